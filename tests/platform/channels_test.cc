/*
 * Installs callbacks in place of the debug output, the message box and the sleep, and checks what
 * reaches them. Each hook is a plain function plus a void pointer, which these tests aim at a
 * local vector or struct. Passing two nulls takes the hook out again, and that has to happen
 * before the local goes out of scope, or a later call would write through a dangling pointer.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv::plat {
namespace {

TEST(DebugChannelTest, SinkSeesEveryLineFromEveryThread) {
  struct Seen {
    std::vector<std::string> lines;
  } seen;
  // The sink appends without a lock of its own, so the test holds only if the channel calls it one
  // line at a time, whichever thread writes.
  SetDebugSink(
      [](const char* line, void* user) { static_cast<Seen*>(user)->lines.push_back(line); }, &seen);
  DebugString("SourceHelper: plain\n");
  DebugPrintf("SourceHelper: Sync with %d byte packets\n", 188);
  std::string long_text(3000, 'q');
  DebugPrintf("%s!", long_text.c_str());  // beyond the small buffer
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 100; ++i) DebugPrintf("t%d\n", t);
    });
  }
  // Joining first makes sure no thread is still writing when the sink is taken out; a line sent
  // later would miss the count.
  for (auto& thread : threads) thread.join();
  SetDebugSink(nullptr, nullptr);
  DebugString("after the sink is gone\n");

  // Three lines from this thread and 4 x 100 from the others. The line sent after the sink was
  // removed would make it 404.
  ASSERT_EQ(seen.lines.size(), 403u);
  EXPECT_EQ(seen.lines[0], "SourceHelper: plain\n");
  EXPECT_EQ(seen.lines[1], "SourceHelper: Sync with 188 byte packets\n");
  EXPECT_EQ(seen.lines[2], long_text + "!");
}

struct BoxCall {
  HWND owner;
  std::string text, caption;
  unsigned flags;
};

TEST(MessageBoxTest, HookSeesAndAnswers) {
  std::vector<BoxCall> calls;
  SetMessageBoxHook(
      [](HWND owner, const char* text, const char* caption, unsigned flags, void* user) {
        static_cast<std::vector<BoxCall>*>(user)->push_back({owner, text, caption, flags});
        return (flags & kMbYesNo) ? kIdNo : kIdOk;
      },
      &calls);
  HWND owner = reinterpret_cast<HWND>(0x1234);
  EXPECT_EQ(
      plat::MessageBox(owner, "Delete?", "Zarvelon Source Helper", kMbYesNo | kMbIconQuestion),
      kIdNo);
  // The hook builds std::string from both pointers, which must not be null, so null text and
  // caption have to arrive as empty strings.
  EXPECT_EQ(plat::MessageBox(nullptr, nullptr, nullptr, kMbOk), kIdOk);
  SetMessageBoxHook(nullptr, nullptr);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, owner);
  EXPECT_EQ(calls[0].text, "Delete?");
  EXPECT_EQ(calls[0].caption, "Zarvelon Source Helper");
  EXPECT_EQ(calls[0].flags, kMbYesNo | kMbIconQuestion);
  EXPECT_EQ(calls[1].text, "");
}

#ifndef _WIN32
// Without a hook Linux answers with the default button and says so on the
// debug channel.
TEST(MessageBoxTest, DefaultButtonAnswersOnLinux) {
  std::vector<std::string> lines;
  SetDebugSink([](const char* line,
                  void* user) { static_cast<std::vector<std::string>*>(user)->push_back(line); },
               &lines);
  EXPECT_EQ(plat::MessageBox(nullptr, "Overwrite?", "Cap", kMbYesNo), kIdYes);
  EXPECT_EQ(plat::MessageBox(nullptr, "Overwrite?", "Cap", kMbYesNo | kMbDefButton2), kIdNo);
  EXPECT_EQ(plat::MessageBox(nullptr, "Done", "Cap", kMbOk | kMbIconInformation), kIdOk);
  SetDebugSink(nullptr, nullptr);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Cap: Overwrite?\n");
}
#endif

TEST(DeviceSleepTest, HookRecordsSleepsInsteadOfWaiting) {
  std::vector<unsigned> sleeps;
  SetSleepHook(
      [](unsigned ms, void* user) { static_cast<std::vector<unsigned>*>(user)->push_back(ms); },
      &sleeps);
  DeviceSleep(250);
  DeviceSleep(15);
  DeviceSleep(0);
  SetSleepHook(nullptr, nullptr);
  DeviceSleep(1);  // really sleeps, not recorded
  EXPECT_EQ(sleeps, (std::vector<unsigned>{250, 15, 0}));
}

}  // namespace
}  // namespace zv::plat
