/*
 * Hands filled ring slots to the host by updating two shared counters, each under its own lock.
 */
#include "base/delivery_ring_writer.h"

namespace zv {

void DeliveryRingWriter::Restart() {
  index_ = 0;
  ctx_->aBuffers[0].nFill = 0;
}

void DeliveryRingWriter::Deliver(int fill) {
  BufferDescriptor& desc = ctx_->aBuffers[index_];
  desc.nFill = fill;
  zv_lock_enter(&ctx_->csByteCount);
  ctx_->nBytesDelivered = AddDeliveredBytes(ctx_->nBytesDelivered, fill);
  zv_lock_leave(&ctx_->csByteCount);
  index_ = (index_ + 1) % ZV_BUFFER_COUNT;
  zv_lock_enter(&ctx_->csBufferCount);
  // Comes last: a reader that sees the new count goes straight to this slot's fill and data.
  ctx_->nBuffersReady += 1;
  zv_lock_leave(&ctx_->csBufferCount);
}

void DeliveryRingWriter::End() {
  zv_lock_enter(&ctx_->csBufferCount);
  ctx_->nBuffersReady = ZV_END_OF_STREAM;
  zv_lock_leave(&ctx_->csBufferCount);
}

}  // namespace zv
