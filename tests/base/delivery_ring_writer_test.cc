/*
 * Drives the ring writer without a reader and checks what it leaves in the shared SourceContext:
 * descriptor fills, the ready count and the byte count. Each test builds its own Ring, so counts
 * start at zero unless the test sets them. The last test runs the writer on a second thread and
 * samples both counts under their locks, to check the order in which they are updated.
 */
#include "base/delivery_ring_writer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <thread>
#include <vector>

namespace zv {
namespace {

constexpr int kSize = 1024;

// Owns the context, the buffer memory and both locks. A writer holds a plain pointer to the
// context, so the Ring is declared first and outlives it.
struct Ring {
  Ring() : ctx(std::make_unique<SourceContext>()), memory(kSize * ZV_BUFFER_COUNT) {
    for (int i = 0; i < ZV_BUFFER_COUNT; ++i) {
      ctx->aBuffers[i].pData = memory.data() + static_cast<size_t>(i) * kSize;
      // A value no test delivers, so an untouched descriptor can be told from one that was written
      // or cleared.
      ctx->aBuffers[i].nFill = 777;  // stale fills of an earlier run
    }
    zv_lock_init(&ctx->csBufferCount);
    zv_lock_init(&ctx->csByteCount);
  }
  ~Ring() {
    zv_lock_delete(&ctx->csBufferCount);
    zv_lock_delete(&ctx->csByteCount);
  }
  std::unique_ptr<SourceContext> ctx;
  std::vector<uint8_t> memory;
};

TEST(DeliveryRingWriter, DeliversInRingOrderAndTouchesNothingBeyond) {
  Ring ring;
  DeliveryRingWriter writer(ring.ctx.get());
  writer.Restart();
  EXPECT_EQ(writer.index(), 0);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 0);
  EXPECT_EQ(&writer.Current(), &ring.ctx->aBuffers[0]);
  writer.Deliver(188);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 188);
  EXPECT_EQ(ring.ctx->nBytesDelivered, 188);
  EXPECT_EQ(ring.ctx->nBuffersReady, 1);
  EXPECT_EQ(writer.index(), 1);
  EXPECT_EQ(ring.ctx->aBuffers[1].nFill, 777) << "the next descriptor is left until written";
  // Round the ring: after 255 comes 0.
  for (int i = 1; i < ZV_BUFFER_COUNT + 2; ++i) writer.Deliver(376);
  // One delivery plus ZV_BUFFER_COUNT + 1 more makes 258 for a ring of 256, and 258 modulo 256 is
  // 2. Descriptors 0 and 1 were therefore filled twice and now hold 376.
  EXPECT_EQ(writer.index(), 2);
  // The ready count is not reduced to the ring size: nobody counts it down here, so it goes past
  // the number of descriptors.
  EXPECT_EQ(ring.ctx->nBuffersReady, ZV_BUFFER_COUNT + 2);
  EXPECT_EQ(ring.ctx->nBytesDelivered, 188 + 376 * (ZV_BUFFER_COUNT + 1));
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 376);
  EXPECT_EQ(ring.ctx->aBuffers[1].nFill, 376);
  // A new start begins at descriptor 0 again.
  writer.Restart();
  EXPECT_EQ(writer.index(), 0);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 0);
}

TEST(DeliveryRingWriter, DiscardCountsNothingAndEndReplacesTheCount) {
  Ring ring;
  DeliveryRingWriter writer(ring.ctx.get());
  writer.Restart();
  // Stands for a partly filled buffer that is given up: Discard must clear the fill and stay on
  // the same descriptor.
  writer.Current().nFill = 564;
  writer.Discard();
  EXPECT_EQ(writer.index(), 0);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 0);
  EXPECT_EQ(ring.ctx->nBuffersReady, 0);
  EXPECT_EQ(ring.ctx->nBytesDelivered, 0);
  writer.Deliver(0);  // an empty buffer is still a buffer
  writer.Deliver(188);
  EXPECT_EQ(ring.ctx->nBuffersReady, 2);
  writer.End();
  EXPECT_EQ(ring.ctx->nBuffersReady, ZV_END_OF_STREAM);
  // The end marker replaces only the buffer count; the byte total survives, so a reader can still
  // work out what remains.
  EXPECT_EQ(ring.ctx->nBytesDelivered, 188);
}

TEST(DeliveryRingWriter, ByteCountWrapsModulo2To32) {
  struct Case {
    int before;
    int fill;
    int after;
  };
  // In the first case INT_MAX - 100 + 188 is 88 past INT_MAX; the first step lands on INT_MIN,
  // leaving INT_MIN + 87.
  const Case cases[] = {
      {INT_MAX - 100, 188, INT_MIN + 87},  // past INT_MAX: no signed overflow
      {-1, 188, 187},                      // past 2^32 - 1: 0 again
      {-32712, 32712, 0},
      {INT_MIN, 32712, INT_MIN + 32712},
  };
  for (const Case& c : cases) {
    Ring ring;
    ring.ctx->nBytesDelivered = c.before;
    DeliveryRingWriter writer(ring.ctx.get());
    writer.Deliver(c.fill);
    EXPECT_EQ(ring.ctx->nBytesDelivered, c.after) << c.before;
    EXPECT_EQ(AddDeliveredBytes(c.before, c.fill), c.after) << c.before;
    // The unsigned difference recovers the fill even across a wrap: from -1 to 187 is 188.
    EXPECT_EQ(DeliveredBytesSince(c.before, c.after), static_cast<uint32_t>(c.fill)) << c.before;
  }
}

TEST(DeliveryRingWriter, TheByteCountCoversEveryBufferTheCountShows) {
  // Bytes are added before the buffer count, so a host that sees n buffers
  // finds at least their bytes once it looks at the byte count.
  Ring ring;
  DeliveryRingWriter writer(ring.ctx.get());
  constexpr int kBuffers = 50000;
  constexpr int kFill = 188;
  std::atomic<bool> done{false};
  std::thread source([&] {
    for (int i = 0; i < kBuffers; ++i) writer.Deliver(kFill);
    done = true;
  });
  int checks = 0;
  bool covered = true;
  // The checks == 0 part forces at least one sample even if the source finishes before this loop
  // starts.
  while (!done || checks == 0) {
    // The buffer count must be read first. Read after the bytes, it could include buffers
    // delivered in between and the comparison would fail without cause.
    zv_lock_enter(&ring.ctx->csBufferCount);
    int ready = ring.ctx->nBuffersReady;
    zv_lock_leave(&ring.ctx->csBufferCount);
    zv_lock_enter(&ring.ctx->csByteCount);
    int bytes = ring.ctx->nBytesDelivered;
    zv_lock_leave(&ring.ctx->csByteCount);
    if (static_cast<int64_t>(bytes) < static_cast<int64_t>(ready) * kFill) covered = false;
    ++checks;
  }
  source.join();
  EXPECT_TRUE(covered);
  EXPECT_EQ(ring.ctx->nBuffersReady, kBuffers);
  // 50000 times 188 is 9400000, well within an int, so no wrap disturbs the comparison above.
  EXPECT_EQ(ring.ctx->nBytesDelivered, kBuffers * kFill);
}

}  // namespace
}  // namespace zv
