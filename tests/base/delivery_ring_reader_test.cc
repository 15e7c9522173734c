#include "base/delivery_ring_reader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "base/delivery_ring_writer.h"

namespace zv {
namespace {

constexpr size_t kSize = 4096;

// A source as the contract describes it, through the one ring writer: fills
// the ring in order, adds the bytes, then the count, each under its lock,
// and never waits.
class FakeSource {
 public:
  FakeSource()
      : ctx_(std::make_unique<SourceContext>()),
        memory_(kSize * ZV_BUFFER_COUNT),
        writer_(ctx_.get()) {
    for (int i = 0; i < ZV_BUFFER_COUNT; ++i) {
      ctx_->aBuffers[i].pData = memory_.data() + static_cast<size_t>(i) * kSize;
    }
    zv_lock_init(&ctx_->csBufferCount);
    zv_lock_init(&ctx_->csByteCount);
  }
  ~FakeSource() {
    zv_lock_delete(&ctx_->csBufferCount);
    zv_lock_delete(&ctx_->csByteCount);
  }

  // Buffer number seq: its first 8 bytes are seq, the rest a pattern of it;
  // the length varies so that the byte count matters.
  void Deliver() {
    BufferDescriptor& b = writer_.Current();
    int fill = static_cast<int>(188 * (1 + next_ % 20));
    std::memcpy(b.pData, &next_, sizeof next_);
    std::memset(b.pData + sizeof next_, static_cast<int>(next_ & 0xFF), fill - sizeof next_);
    writer_.Deliver(fill);
    ++next_;
  }
  void End() { writer_.End(); }
  SourceContext* ctx() { return ctx_.get(); }

 private:
  std::unique_ptr<SourceContext> ctx_;
  std::vector<uint8_t> memory_;
  DeliveryRingWriter writer_;
  uint64_t next_ = 0;
};

// Records the sequence numbers taken and checks each buffer is whole.
struct Taken {
  std::vector<uint64_t> seqs;
  bool intact = true;
  DeliveryRingReader::Sink Sink() {
    return [this](const uint8_t* data, size_t size) {
      uint64_t seq = 0;
      std::memcpy(&seq, data, sizeof seq);
      if (size != 188 * (1 + seq % 20)) intact = false;
      for (size_t i = sizeof seq; i < size; ++i) {
        if (data[i] != (seq & 0xFF)) intact = false;
      }
      seqs.push_back(seq);
      return true;
    };
  }
};

TEST(DeliveryRingReader, TakesInOrderAndDrainsAfterTheEndMarker) {
  FakeSource source;
  DeliveryRingReader reader(source.ctx(), kSize);
  reader.Reset();
  Taken taken;
  for (int i = 0; i < 3; ++i) source.Deliver();
  EXPECT_TRUE(reader.Poll(taken.Sink()));
  EXPECT_EQ(source.ctx()->nBuffersReady, 0) << "the host counts down what it took";
  EXPECT_TRUE(reader.Poll(taken.Sink()));
  // Three more, then the end marker overwrites their count: taken by bytes.
  for (int i = 0; i < 3; ++i) source.Deliver();
  source.End();
  EXPECT_FALSE(reader.Poll(taken.Sink()));
  EXPECT_TRUE(reader.ended());
  EXPECT_FALSE(reader.tail_unknown());
  EXPECT_EQ(taken.seqs, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(taken.intact);
  EXPECT_EQ(reader.buffers_lost(), 0u);
  EXPECT_EQ(reader.bytes_taken(), static_cast<uint64_t>(source.ctx()->nBytesDelivered));
}

TEST(DeliveryRingReader, TakesTheTailByBytesAcrossTheCounterWrap) {
  // nBytesDelivered counts modulo 2^32: past INT_MAX (where a plain signed
  // addition would overflow) and past 2^32 (where it reads as 0 again).
  for (int first : {INT_MAX - 1000, -1000}) {
    FakeSource source;
    DeliveryRingReader reader(source.ctx(), kSize);
    reader.Reset(first);
    EXPECT_EQ(source.ctx()->nBytesDelivered, first);
    Taken taken;
    for (int i = 0; i < 4; ++i) source.Deliver();
    EXPECT_TRUE(reader.Poll(taken.Sink()));
    for (int i = 0; i < 6; ++i) source.Deliver();
    source.End();
    EXPECT_FALSE(reader.Poll(taken.Sink()));
    EXPECT_FALSE(reader.tail_unknown()) << first;
    EXPECT_EQ(taken.seqs, (std::vector<uint64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << first;
    EXPECT_TRUE(taken.intact);
    EXPECT_EQ(reader.bytes_taken(),
              DeliveredBytesSince(first, source.ctx()->nBytesDelivered)) << first;
    int last = source.ctx()->nBytesDelivered;
    // Past INT_MAX the signed value falls; past 2^32 - 1 the unsigned one.
    if (first > 0) {
      EXPECT_LT(last, first);
    } else {
      EXPECT_LT(static_cast<uint32_t>(last), static_cast<uint32_t>(first));
    }
  }
}

TEST(DeliveryRingReader, ReportsFallingBehind) {
  FakeSource source;
  DeliveryRingReader reader(source.ctx(), kSize);
  reader.Reset();
  Taken taken;
  for (int i = 0; i < 300; ++i) source.Deliver();
  EXPECT_TRUE(reader.Poll(taken.Sink()));
  // 300 ready: the source is refilling the buffer of number 300 - 256 = 44,
  // so 0..44 are gone and 45..299 are whole.
  EXPECT_EQ(reader.overruns(), 1u);
  EXPECT_EQ(reader.buffers_lost(), 45u);
  ASSERT_EQ(taken.seqs.size(), 255u);
  EXPECT_EQ(taken.seqs.front(), 45u);
  EXPECT_EQ(taken.seqs.back(), 299u);
  EXPECT_TRUE(taken.intact);
  // After a loss the end cannot be counted by bytes, and says so.
  source.Deliver();
  source.End();
  EXPECT_FALSE(reader.Poll(taken.Sink()));
  EXPECT_TRUE(reader.tail_unknown());
}

TEST(DeliveryRingReader, SinkStopsTheTakingAndResetStartsAgain) {
  FakeSource source;
  DeliveryRingReader reader(source.ctx(), kSize);
  reader.Reset();
  int calls = 0;
  auto two = [&calls](const uint8_t*, size_t) { return ++calls < 2; };
  for (int i = 0; i < 5; ++i) source.Deliver();
  EXPECT_FALSE(reader.Poll(two));
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(reader.Poll(two)) << "stays stopped";
  EXPECT_EQ(calls, 2);
  reader.Reset();
  EXPECT_EQ(source.ctx()->nBuffersReady, 0);
  EXPECT_EQ(source.ctx()->nBytesDelivered, 0);
  EXPECT_TRUE(reader.Poll(two));
}

TEST(DeliveryRingReader, NeverPassesOnATornBuffer) {
  // A source thread at full speed against a reader that is slow on purpose:
  // whatever is lost is counted, and whatever is passed on is whole.
  FakeSource source;
  DeliveryRingReader reader(source.ctx(), kSize);
  reader.Reset();
  constexpr int kBuffers = 20000;
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int i = 0; i < kBuffers; ++i) source.Deliver();
    source.End();
    done = true;
  });
  Taken taken;
  int slow = 0;
  auto sink = taken.Sink();
  auto slow_sink = [&](const uint8_t* data, size_t size) {
    if (++slow % 64 == 0) std::this_thread::yield();
    return sink(data, size);
  };
  while (reader.Poll(slow_sink)) {
  }
  producer.join();
  EXPECT_TRUE(taken.intact);
  for (size_t i = 1; i < taken.seqs.size(); ++i) ASSERT_LT(taken.seqs[i - 1], taken.seqs[i]);
  if (!reader.tail_unknown()) {
    EXPECT_EQ(taken.seqs.size() + reader.buffers_lost(), static_cast<size_t>(kBuffers));
  }
  EXPECT_LE(taken.seqs.size() + reader.buffers_lost(), static_cast<size_t>(kBuffers));
}

}  // namespace
}  // namespace zv
