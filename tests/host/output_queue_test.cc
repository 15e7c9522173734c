// The queue between the host's polling thread and its writes.
#include "host/output_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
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
      OutputQueue queue(capacity, {[&](const uint8_t* data, size_t size) {
                          EXPECT_GT(size, 0u);
                          EXPECT_LE(size, capacity);
                          got.insert(got.end(), data, data + size);
                          if (++calls % 97 == 0) plat::Sleep(1);
                          return true;
                        }});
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
  std::atomic<size_t> beside{0};
  OutputQueue queue(4096, {[&](const uint8_t*, size_t size) {
                             if (consumed + size > 10000) {
                               ++refusals;
                               return false;
                             }
                             consumed += size;
                             return true;
                           },
                           [&](const uint8_t*, size_t size) {
                             beside += size;
                             return true;
                           }});
  bool refused = false;
  for (int i = 0; i < 1000 && !refused; ++i) refused = !queue.Put(chunk.data(), chunk.size());
  EXPECT_TRUE(refused);
  EXPECT_FALSE(queue.Put(chunk.data(), chunk.size()));
  EXPECT_FALSE(queue.Finish());
  EXPECT_LE(consumed.load(), 10000u);
  EXPECT_EQ(refusals.load(), 1);
  // The consumer beside it is ended too, never handed what was not put.
  EXPECT_LE(beside.load(), 1000u * 1000u);
}

// Finish without a Put, and a queue destroyed without Finish, end cleanly.
TEST(OutputQueueTest, EndsWithoutAnyBytes) {
  int calls = 0;
  {
    OutputQueue queue(16, {[&](const uint8_t*, size_t) { return ++calls > 0; }});
    EXPECT_TRUE(queue.Finish());
  }
  { OutputQueue unfinished(16, {[&](const uint8_t*, size_t) { return ++calls > 0; }}); }
  EXPECT_EQ(calls, 0);
}

// A gate a consumer waits at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait(hold, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// Waits (without a time limit of its own: the suite's timeout ends a hang)
// until the count reaches at least the target.
void AwaitCount(const std::atomic<size_t>& count, size_t target) {
  while (count.load() < target) plat::Sleep(1);
}

// Two consumers each see every byte, in order, and one that is held up
// does not hold up the other: it takes everything put meanwhile.
TEST(OutputQueueTest, ConsumersRunBesideEachOther) {
  const std::vector<uint8_t> stream = Bytes(3000000, 11);
  Gate gate;
  std::vector<uint8_t> first, second;
  std::atomic<size_t> second_count{0};
  {
    OutputQueue queue(4u << 20, {[&](const uint8_t* data, size_t size) {
                                   gate.Wait();
                                   first.insert(first.end(), data, data + size);
                                   return true;
                                 },
                                 [&](const uint8_t* data, size_t size) {
                                   second.insert(second.end(), data, data + size);
                                   second_count += size;
                                   return true;
                                 }});
    for (size_t at = 0; at < stream.size(); at += 32712) {
      ASSERT_TRUE(queue.Put(stream.data() + at, std::min<size_t>(32712, stream.size() - at)));
    }
    AwaitCount(second_count, stream.size());
    gate.Open();
    EXPECT_TRUE(queue.Finish());
  }
  EXPECT_EQ(first, stream);
  EXPECT_EQ(second, stream);
}

// A full queue gives room back as each block is done, not once the whole
// backlog is: a Put waiting for room goes on while the consumer is still
// held up in its next block, and no consumer is handed more than a block.
TEST(OutputQueueTest, RoomComesBackPieceByPiece) {
  const size_t capacity = 3 * OutputQueue::kPieceBytes;
  const std::vector<uint8_t> stream = Bytes(capacity + OutputQueue::kPieceBytes / 2, 5);
  Gate gate;
  std::atomic<size_t> calls{0}, largest{0};
  std::vector<uint8_t> got;
  {
    OutputQueue queue(capacity, {[&](const uint8_t* data, size_t size) {
                        largest = std::max(largest.load(), size);
                        if (++calls == 2) gate.Wait();
                        got.insert(got.end(), data, data + size);
                        return true;
                      }});
    ASSERT_TRUE(queue.Put(stream.data(), capacity));
    // Beyond the capacity: only the first piece's room can take it.
    ASSERT_TRUE(queue.Put(stream.data() + capacity, stream.size() - capacity));
    EXPECT_LE(calls.load(), 2u);  // the second piece is still held up
    EXPECT_LE(queue.high_water(), capacity);
    EXPECT_GT(queue.high_water(), capacity - OutputQueue::kPieceBytes);
    gate.Open();
    EXPECT_TRUE(queue.Finish());
  }
  EXPECT_LE(largest.load(), OutputQueue::kPieceBytes);
  EXPECT_EQ(got, stream);
}

// A trickle smaller than a gathering still reaches the consumer without
// Finish, and the bytes of a stream's end are all handed over by Finish.
TEST(OutputQueueTest, ATrickleFlowsWithoutFinish) {
  const std::vector<uint8_t> stream = Bytes(1000, 9);
  std::atomic<size_t> count{0};
  std::vector<uint8_t> got;
  OutputQueue queue(1u << 20, {[&](const uint8_t* data, size_t size) {
                      got.insert(got.end(), data, data + size);
                      count += size;
                      return true;
                    }});
  ASSERT_TRUE(queue.Put(stream.data(), 400));
  AwaitCount(count, 400);
  ASSERT_TRUE(queue.Put(stream.data() + 400, 600));
  EXPECT_TRUE(queue.Finish());
  EXPECT_EQ(got, stream);
}

}  // namespace
}  // namespace zv::host
