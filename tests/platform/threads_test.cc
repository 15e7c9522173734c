#include <atomic>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv::plat {
namespace {

// Waits for a flag with no time limit: a hang is a failure the test runner
// reports, and nothing here asserts how long anything took.
void WaitFor(const std::atomic<bool>& flag) {
  while (!flag.load()) Sleep(1);
}

struct Gate {
  std::atomic<bool> started{false};
  std::atomic<bool> may_finish{false};
  std::atomic<bool> finished{false};
  HANDLE self = nullptr;
  bool release_self = false;
};

unsigned GatedProc(void* arg) {
  auto* gate = static_cast<Gate*>(arg);
  gate->started = true;
  WaitFor(gate->may_finish);
  if (gate->release_self) ReleaseThreadHandle(gate->self);
  gate->finished = true;
  return 0;
}

TEST(ThreadTest, StaysSuspendedUntilResumed) {
  Gate gate;
  gate.may_finish = true;
  HANDLE thread = CreateSuspendedThread(GatedProc, &gate);
  ASSERT_NE(thread, nullptr);
  Sleep(50);  // room for a wrongly started thread to show itself
  EXPECT_FALSE(gate.started.load());
  ASSERT_TRUE(ResumeThread(thread));
  WaitFor(gate.finished);
  ReleaseThreadHandle(thread);
}

TEST(ThreadTest, HandleReleasedWhileThreadRuns) {
  Gate gate;
  HANDLE thread = CreateSuspendedThread(GatedProc, &gate);
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(ResumeThread(thread));
  WaitFor(gate.started);
  ReleaseThreadHandle(thread);  // the thread goes on without its handle
  gate.may_finish = true;
  WaitFor(gate.finished);
}

TEST(ThreadTest, ThreadReleasesItsOwnHandle) {
  Gate gate;
  gate.release_self = true;
  gate.self = CreateSuspendedThread(GatedProc, &gate);
  ASSERT_NE(gate.self, nullptr);
  ASSERT_TRUE(ResumeThread(gate.self));
  gate.may_finish = true;
  WaitFor(gate.finished);
}

TEST(ThreadTest, ManyThreadsEachRunOnce) {
  constexpr int kThreads = 32;
  std::atomic<int> runs{0};
  auto proc = [](void* arg) -> unsigned {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
    return 0;
  };
  HANDLE threads[kThreads];
  for (HANDLE& t : threads) {
    t = CreateSuspendedThread(proc, &runs);
    ASSERT_NE(t, nullptr);
  }
  for (HANDLE t : threads) {
    ASSERT_TRUE(ResumeThread(t));
    ReleaseThreadHandle(t);
  }
  while (runs.load() < kThreads) Sleep(1);
  Sleep(20);
  EXPECT_EQ(runs.load(), kThreads);
}

TEST(ThreadTest, PriorityValues) {
  Gate gate;
  HANDLE thread = CreateSuspendedThread(GatedProc, &gate);
  ASSERT_NE(thread, nullptr);
  // Lowering always works; raising may need privileges and must then fail
  // harmlessly, so only the answer for a value that is not a Win32
  // priority is certain.
  EXPECT_TRUE(SetThreadPriority(thread, kPriorityNormal));
  EXPECT_FALSE(SetThreadPriority(thread, 7));
  EXPECT_FALSE(SetThreadPriority(nullptr, kPriorityNormal));
  SetThreadPriority(thread, kPriorityHighest);
  SetThreadPriority(thread, kPriorityTimeCritical);
  EXPECT_TRUE(SetThreadPriority(thread, kPriorityIdle));
  ASSERT_TRUE(ResumeThread(thread));
  gate.may_finish = true;
  WaitFor(gate.finished);
  ReleaseThreadHandle(thread);
}

TEST(ThreadTest, NullProcIsRefused) { EXPECT_EQ(CreateSuspendedThread(nullptr, nullptr), nullptr); }

TEST(ClockTest, MonotonicMsAdvancesAcrossSleep) {
  uint64_t before = MonotonicMs();
  Sleep(30);
  uint64_t after = MonotonicMs();
  EXPECT_GT(after, before);
}

}  // namespace
}  // namespace zv::plat
