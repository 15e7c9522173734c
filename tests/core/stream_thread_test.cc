// The shared start/stop handshake, driven as a plug-in drives it, with a
// stream thread that delivers through the synchroniser.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "base/shared_word.h"
#include "platform/platform.h"
#include "plugins/common/stream_thread.h"
#include "tests/core/host_record.h"
#include "tests/core/stream_maker.h"
#include "tests/core/thread_priority.h"

namespace zv::test {
namespace {

constexpr int kPacketsPerBuffer = 174;

// A fake plug-in: its device "streams" a numbered 188-byte packet stream,
// starting at first_packet, into the synchroniser until stopped.
struct FakeDevice {
  uint32_t first_packet = 0;
  int packets = 0;              // how much the device has; then it ends
  bool end_on_its_own = false;  // the thread ends without a stop
  std::atomic<bool> body_finished{false};
  std::mutex lock;
  std::vector<std::string> events;

  void Note(const char* event) {
    std::lock_guard<std::mutex> hold(lock);
    events.emplace_back(event);
  }
};

void Body(StreamThread& thread, void* user) {
  auto* dev = static_cast<FakeDevice*>(user);
  dev->body_finished = false;
  dev->Note("body");
  SourceHelper_StartSyncThread(thread.context(), 0);
  std::vector<uint8_t> stream;
  std::mt19937 rng(dev->first_packet);
  AppendPackets(&stream, StreamLayout{}, dev->first_packet, dev->packets, rng);
  SourceHelper_SyncData(stream.data(), static_cast<int>(stream.size()));
  while (!dev->end_on_its_own && !thread.StopRequested()) plat::Sleep(1);
  SourceHelper_StopSyncThread();
  // Late enough that a Stop which did not wait for this thread has
  // returned already.
  plat::Sleep(30);
  dev->Note("exit");
  dev->body_finished = true;
}

void DeviceStart(void* user) { static_cast<FakeDevice*>(user)->Note("start"); }
void DeviceStop(void* user) { static_cast<FakeDevice*>(user)->Note("stop"); }

class StreamThreadTest : public ::testing::Test {
 protected:
  StreamThreadTest() {
    plat::SetDebugSink([](const char*, void*) {}, nullptr);
  }
  ~StreamThreadTest() override { plat::SetDebugSink(nullptr, nullptr); }

  HostRecord rec_;
  FakeDevice dev_;
  StreamThread thread_;
};

TEST_F(StreamThreadTest, TwoCyclesEachWaitForTheirOwnThreadAndRestartTheRingAtZero) {
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    rec_.source().nBuffersReady = 0;
    dev_.first_packet = 100000 * cycle;
    // The packet after the second buffer lets it go before the stop.
    dev_.packets = 44 + 12 * kPacketsPerBuffer + 1;
    dev_.events.clear();
    ASSERT_EQ(thread_.Start(&rec_.source(), &Body, &dev_, &DeviceStart), 1);
    // Two buffers delivered, then stop.
    while (rec_.BuffersReady() < 2) plat::Sleep(1);
    ASSERT_EQ(thread_.Stop(&DeviceStop), 1);

    EXPECT_TRUE(dev_.body_finished);
    EXPECT_EQ(dev_.events, (std::vector<std::string>{"start", "body", "exit", "stop"}));
    EXPECT_EQ(rec_.BuffersReady(), ZV_END_OF_STREAM);
    EXPECT_EQ(rec_.source().fThreadDone, 1);
    EXPECT_EQ(rec_.source().fStop, 0);
    // Descriptor 0 holds this cycle's first delivered buffer.
    std::vector<uint8_t> first = rec_.Buffer(0);
    ASSERT_EQ(first.size(), static_cast<size_t>(kPacketsPerBuffer * 188));
    EXPECT_EQ(PacketNumber(first.data()), dev_.first_packet + 44 + 10 * kPacketsPerBuffer);
  }
}

TEST_F(StreamThreadTest, StopStraightAfterStartIsNeverLost) {
  for (int n = 0; n < 20; ++n) {
    dev_.packets = 0;
    rec_.source().nBuffersReady = 5;
    ASSERT_EQ(thread_.Start(&rec_.source(), &Body, &dev_, nullptr), 1);
    ASSERT_EQ(thread_.Stop(nullptr), 1);
    ASSERT_TRUE(dev_.body_finished);
    ASSERT_EQ(rec_.BuffersReady(), ZV_END_OF_STREAM);
    ASSERT_EQ(rec_.source().fStop, 0);
  }
}

TEST_F(StreamThreadTest, StopAfterTheThreadEndedOnItsOwnReturnsAndClearsTheRequest) {
  dev_.end_on_its_own = true;
  dev_.packets = 10;
  rec_.source().nBuffersReady = 3;
  ASSERT_EQ(thread_.Start(&rec_.source(), &Body, &dev_, &DeviceStart), 1);
  while (LoadShared(&rec_.source().fThreadDone) == 0) plat::Sleep(1);
  EXPECT_EQ(rec_.BuffersReady(), ZV_END_OF_STREAM);
  ASSERT_EQ(thread_.Stop(&DeviceStop), 1);
  EXPECT_EQ(rec_.source().fStop, 0);
  EXPECT_EQ(dev_.events, (std::vector<std::string>{"start", "body", "exit", "stop"}));
}

TEST_F(StreamThreadTest, StaleDoneFlagOfTheLastRunDoesNotEndTheNextWait) {
  dev_.end_on_its_own = true;
  ASSERT_EQ(thread_.Start(&rec_.source(), &Body, &dev_, nullptr), 1);
  while (LoadShared(&rec_.source().fThreadDone) == 0) plat::Sleep(1);
  // fThreadDone is still 1 from the run above when the next one starts.
  dev_.end_on_its_own = false;
  ASSERT_EQ(thread_.Start(&rec_.source(), &Body, &dev_, nullptr), 1);
  ASSERT_EQ(thread_.Stop(nullptr), 1);
  EXPECT_TRUE(dev_.body_finished);
}

// Start gives the thread the host's stream priority before it runs (idle:
// lowering needs no privilege).
TEST_F(StreamThreadTest, ThreadRunsAtTheHostsStreamPriority) {
  struct Seen {
    std::atomic<int> priority{kUnmappedPriority};
  } seen;
  auto body = [](StreamThread&, void* user) {
    static_cast<Seen*>(user)->priority = OwnThreadPriority();
  };
  rec_.source().nStreamThreadPriority = 2;
  ASSERT_EQ(thread_.Start(&rec_.source(), body, &seen, nullptr), 1);
  ASSERT_EQ(thread_.Stop(nullptr), 1);
  EXPECT_EQ(seen.priority.load(), plat::kPriorityIdle);
}

TEST(StreamThreadWithoutStart, StopReturnsAtOnce) {
  StreamThread thread;
  EXPECT_EQ(thread.Stop(nullptr), 1);
}

}  // namespace
}  // namespace zv::test
