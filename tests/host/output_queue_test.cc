// The queue between the host's polling thread and its writes.
#include "host/output_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace zv::host {
namespace {

std::vector<uint8_t> Bytes(size_t count, uint32_t seed) {
  std::vector<uint8_t> out(count);
  for (uint8_t& b : out) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 16);
  }
  return out;
}

// Puts of every size, many times round a small ring, against a consumer
// that is sometimes slow: every byte arrives once, in order.
TEST(OutputQueueTest, EveryByteInOrderAcrossTheRingsEnd) {
  const struct {
    size_t capacity, bytes;
  } cases[] = {{1, 20000}, {997, 1000000}, {65536, 3000000}};
  for (const auto& c : cases) {
    const size_t capacity = c.capacity;
    SCOPED_TRACE(capacity);
    const std::vector<uint8_t> stream = Bytes(c.bytes, 7);
    std::vector<uint8_t> got;
    size_t calls = 0;
    {
      OutputQueue queue(capacity, [&](const uint8_t* data, size_t size) {
        EXPECT_GT(size, 0u);
        EXPECT_LE(size, capacity);
        got.insert(got.end(), data, data + size);
        if (++calls % 97 == 0) plat::Sleep(1);
        return true;
      });
      size_t at = 0, step = 1;
      while (at < stream.size()) {
        size_t n = std::min(step, stream.size() - at);
        ASSERT_TRUE(queue.Put(stream.data() + at, n));
        at += n;
        step = step * 3 % 70001 + 1;
      }
      EXPECT_TRUE(queue.Finish());
      EXPECT_TRUE(queue.Finish());  // a second time changes nothing
    }
    EXPECT_EQ(got, stream);
  }
}

// A write that fails ends the taking: the Puts after it say so, the bytes
// after the refused call are not passed on, and Finish reports it.
TEST(OutputQueueTest, AFailedWriteIsReportedAndEndsTheConsuming) {
  const std::vector<uint8_t> chunk = Bytes(1000, 3);
  std::atomic<size_t> consumed{0};
  std::atomic<int> refusals{0};
  OutputQueue queue(4096, [&](const uint8_t*, size_t size) {
    if (consumed + size > 10000) {
      ++refusals;
      return false;
    }
    consumed += size;
    return true;
  });
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) refused = !queue.Put(chunk.data(), chunk.size());
  EXPECT_TRUE(refused);
  EXPECT_FALSE(queue.Put(chunk.data(), chunk.size()));
  EXPECT_FALSE(queue.Finish());
  EXPECT_LE(consumed.load(), 10000u);
  EXPECT_EQ(refusals.load(), 1);
}

// Finish without a Put, and a queue destroyed without Finish, end cleanly.
TEST(OutputQueueTest, EndsWithoutAnyBytes) {
  int calls = 0;
  {
    OutputQueue queue(16, [&](const uint8_t*, size_t) { return ++calls > 0; });
    EXPECT_TRUE(queue.Finish());
  }
  { OutputQueue unfinished(16, [&](const uint8_t*, size_t) { return ++calls > 0; }); }
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace zv::host
