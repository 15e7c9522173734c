/*
 * Sends bytes through a real pipe and checks that they arrive whole and in order, that a full pipe
 * holds the writer back, and that closed ends, bad arguments and injected faults give 0. Each test
 * gets a new pipe from the fixture. Tests that write more than the pipe can hold do so from a
 * second thread, because one thread doing both would block in its own write.
 */
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv::plat {
namespace {

// Owns both ends. An end closed early is set to null, so TearDown does not close it a second time.
class PipeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreatePipe(&read_end_, &write_end_, 1 << 20)); }
  void TearDown() override {
    ClearFaults();
    if (read_end_) ClosePipe(read_end_);
    if (write_end_) ClosePipe(write_end_);
  }
  void CloseWriteEnd() {
    ClosePipe(write_end_);
    write_end_ = nullptr;
  }
  void CloseReadEnd() {
    ClosePipe(read_end_);
    read_end_ = nullptr;
  }
  HANDLE read_end_ = nullptr;
  HANDLE write_end_ = nullptr;
};

// Repeatable bytes for a given seed. The top byte of the state is used because the low bits of
// such a generator repeat after a few steps.
std::vector<unsigned char> Pattern(size_t size, unsigned seed) {
  std::vector<unsigned char> bytes(size);
  uint32_t x = seed;
  for (auto& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<unsigned char>(x >> 24);
  }
  return bytes;
}

TEST_F(PipeTest, LargeBlocksCrossThreadsIntactThenEndOfStream) {
  // Writes of several sizes, some far beyond the pipe's capacity.
  const std::vector<unsigned char> data = Pattern(24u << 20, 7);
  const int blocks[] = {1, 188, 4096, 65536, 188 * 1024, 3 << 20};
  std::thread writer([&] {
    size_t at = 0;
    for (int i = 0; at < data.size(); ++i) {
      int size = blocks[i % 6];
      // Trims the last block to what is left, so the writes add up to exactly the size of the
      // data.
      if (static_cast<size_t>(size) > data.size() - at) size = static_cast<int>(data.size() - at);
      int n = PipeWrite(write_end_, data.data() + at, size);
      EXPECT_EQ(n, size);
      if (n != size) break;
      at += static_cast<size_t>(size);
    }
    // The reader stops only on a 0, which comes once the write end is closed and the pipe is
    // drained. It is reached after a failed write too; without it the reader would wait forever.
    CloseWriteEnd();
  });
  std::vector<unsigned char> got;
  got.reserve(data.size());
  std::vector<unsigned char> buffer(1 << 18);
  for (;;) {
    int n = PipeRead(read_end_, buffer.data(), static_cast<int>(buffer.size()));
    if (n == 0) break;
    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
  }
  writer.join();
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

TEST_F(PipeTest, FullPipeBlocksWriterUntilRead) {
  const std::vector<unsigned char> data = Pattern(8u << 20, 3);  // beyond any pipe size
  std::atomic<bool> done{false};
  std::atomic<int> written{0};
  std::thread writer([&] {
    written = PipeWrite(write_end_, data.data(), static_cast<int>(data.size()));
    done = true;
  });
  // Gives the writer time to fill the pipe and block. A slow start can't fail the test, since done
  // is then still false.
  Sleep(100);
  EXPECT_FALSE(done.load()) << "the writer returned while the pipe was full";
  std::vector<unsigned char> got;
  std::vector<unsigned char> buffer(65536);
  // Counts bytes and does not wait for a 0, as the write end stays open here and one read too many
  // would block.
  while (got.size() < data.size()) {
    int n = PipeRead(read_end_, buffer.data(), static_cast<int>(buffer.size()));
    ASSERT_GT(n, 0);
    got.insert(got.end(), buffer.begin(), buffer.begin() + n);
  }
  writer.join();
  EXPECT_EQ(written.load(), static_cast<int>(data.size()));
  EXPECT_TRUE(got == data);
}

TEST_F(PipeTest, WriteAfterReaderGoneFailsWithoutKillingProcess) {
  CloseReadEnd();
  const char bytes[16] = {};
  // On POSIX systems a write to a pipe without a reader raises SIGPIPE, which ends the process by
  // default; here it has to come back as a plain 0.
  EXPECT_EQ(PipeWrite(write_end_, bytes, sizeof bytes), 0);
  EXPECT_EQ(PipeWrite(write_end_, bytes, sizeof bytes), 0);
}

TEST_F(PipeTest, InjectedFaultsFailOnlyTheChosenCall) {
  const char in[4] = {'a', 'b', 'c', 'd'};
  char out[4] = {};
  InjectFault(Fault::kPipeWrite, 2);
  EXPECT_EQ(PipeWrite(write_end_, in, 2), 2);
  // The failed write must pass nothing on and the failed read below must take nothing out, or the
  // final read would not give abcd.
  EXPECT_EQ(PipeWrite(write_end_, in + 2, 2), 0);
  EXPECT_EQ(PipeWrite(write_end_, in + 2, 2), 2);
  InjectFault(Fault::kPipeRead, 1);
  EXPECT_EQ(PipeRead(read_end_, out, 4), 0);
  EXPECT_EQ(PipeRead(read_end_, out, 4), 4);
  EXPECT_EQ(std::string(out, 4), "abcd");
}

TEST_F(PipeTest, BadArgumentsAreRefused) {
  char byte = 0;
  EXPECT_EQ(PipeRead(nullptr, &byte, 1), 0);
  EXPECT_EQ(PipeWrite(nullptr, &byte, 1), 0);
  EXPECT_EQ(PipeRead(read_end_, &byte, 0), 0);
  EXPECT_EQ(PipeWrite(write_end_, &byte, -1), 0);
  EXPECT_FALSE(CreatePipe(nullptr, &write_end_, 4096));
}

}  // namespace
}  // namespace zv::plat
