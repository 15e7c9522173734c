/*
 * Hands the buffers a source fills in a shared ring to a sink, counting what was taken or lost.
 * Poll claims the ready count and passes each buffer to Take, which copies it first and then
 * checks that the source had not lapped it. Running sequence numbers pick the slot modulo
 * ZV_BUFFER_COUNT. The end marker replaces the ready count, so Drain finds the last buffers from
 * the byte total instead.
 */
#include "host/delivery_ring_reader.h"

#include <cstring>

namespace zv::host {
namespace {

int ReadyNow(SourceContext* ctx) {
  zv_lock_enter(&ctx->csBufferCount);
  int n = ctx->nBuffersReady;
  zv_lock_leave(&ctx->csBufferCount);
  return n;
}

}  // namespace

DeliveryRingReader::DeliveryRingReader(SourceContext* ctx, size_t buffer_size)
    : ctx_(ctx), buffer_size_(buffer_size), scratch_(buffer_size) {}

void DeliveryRingReader::Reset() {
  // A zero fill stops the walk in Drain, so fills from an earlier run are not mistaken for its
  // tail.
  for (BufferDescriptor& b : ctx_->aBuffers) b.nFill = 0;
  zv_lock_enter(&ctx_->csByteCount);
  ctx_->nBytesDelivered = 0;
  zv_lock_leave(&ctx_->csByteCount);
  zv_lock_enter(&ctx_->csBufferCount);
  ctx_->nBuffersReady = 0;
  zv_lock_leave(&ctx_->csBufferCount);
  next_seq_ = 0;
  bytes_accounted_ = 0;
  bytes_known_ = true;
  ended_ = false;
  refused_ = false;
  tail_unknown_ = false;
}

void DeliveryRingReader::Lose(uint64_t count) {
  buffers_lost_ += count;
  next_seq_ += count;
  // The sizes of skipped buffers are never learned, so Drain can no longer compare its byte sum
  // with the source's total.
  bytes_known_ = false;
}

bool DeliveryRingReader::Take(uint64_t seq, uint64_t delivered, const Sink& sink, bool* refused) {
  const BufferDescriptor& b = ctx_->aBuffers[seq % ZV_BUFFER_COUNT];
  int fill = b.nFill;
  if (fill < 0 || static_cast<size_t>(fill) > buffer_size_) return false;
  std::memcpy(scratch_.data(), b.pData, static_cast<size_t>(fill));
  // The source begins to overwrite this buffer once it has delivered the
  // 255 that follow it.
  int more = ReadyNow(ctx_);
  uint64_t now = delivered + (more > 0 ? static_cast<uint64_t>(more) : 0);
  // The count is read after the copy, so an overwrite during the copy shows up here. Buffer 45 is
  // good while now is at most 300; at 301 its slot may be in use again.
  if (now > seq + (ZV_BUFFER_COUNT - 1)) return false;
  ++buffers_taken_;
  bytes_taken_ += static_cast<uint64_t>(fill);
  bytes_accounted_ += static_cast<uint32_t>(fill);
  if (!sink(scratch_.data(), static_cast<size_t>(fill))) *refused = true;
  return true;
}

bool DeliveryRingReader::Poll(const Sink& sink) {
  if (ended_ || refused_) return false;
  zv_lock_enter(&ctx_->csBufferCount);
  int ready = ctx_->nBuffersReady;
  if (ready > 0) ctx_->nBuffersReady -= ready;
  zv_lock_leave(&ctx_->csBufferCount);
  if (ready == ZV_END_OF_STREAM) {
    Drain(sink);
    return false;
  }
  if (ready <= 0) return true;
  uint64_t delivered = next_seq_ + static_cast<uint64_t>(ready);
  if (ready > ZV_BUFFER_COUNT - 1) {
    ++overruns_;
    // With 300 ready, the oldest 45 are given up and 255 are tried.
    Lose(static_cast<uint64_t>(ready - (ZV_BUFFER_COUNT - 1)));
  }
  bool torn = false;
  while (next_seq_ < delivered && !refused_) {
    if (Take(next_seq_, delivered, sink, &refused_)) {
      ++next_seq_;
    } else {
      // Torn: this and every older one still waiting are being overwritten.
      torn = true;
      Lose(1);
    }
  }
  if (torn) ++overruns_;
  return !refused_;
}

void DeliveryRingReader::Drain(const Sink& sink) {
  ended_ = true;
  if (refused_) return;
  zv_lock_enter(&ctx_->csBufferCount);
  int ready = ctx_->nBuffersReady;
  zv_lock_leave(&ctx_->csBufferCount);
  if (ready > 0) {
    // Stopped without the end marker (a source that has not ended): take
    // what the count says.
    Poll(sink);
    ended_ = true;
    return;
  }
  if (!bytes_known_) {
    tail_unknown_ = true;
    return;
  }
  zv_lock_enter(&ctx_->csByteCount);
  uint32_t delivered_bytes = static_cast<uint32_t>(ctx_->nBytesDelivered);
  zv_lock_leave(&ctx_->csByteCount);
  // Unsigned subtraction survives a wrap of the 32-bit total: 100 delivered less 4294967290
  // accounted leaves 106.
  uint32_t remaining = delivered_bytes - bytes_accounted_;
  for (int n = 0; remaining > 0 && n < ZV_BUFFER_COUNT - 1 && !refused_; ++n) {
    int fill = ctx_->aBuffers[next_seq_ % ZV_BUFFER_COUNT].nFill;
    // A fill that is empty or exceeds the remainder cannot be part of the tail; the rest is then
    // reported as unknown.
    if (fill <= 0 || static_cast<uint32_t>(fill) > remaining) break;
    // The thread has ended: nothing can overwrite the buffer any more.
    if (!Take(next_seq_, next_seq_, sink, &refused_)) break;
    ++next_seq_;
    remaining -= static_cast<uint32_t>(fill);
  }
  if (remaining > 0 && !refused_) tail_unknown_ = true;
}

}  // namespace zv::host
