#include "base/delivery_ring_reader.h"

#include <cstring>

#if defined(__SANITIZE_THREAD__)
#define ZV_RACE_DETECTOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZV_RACE_DETECTOR 1
#endif
#endif

#ifdef ZV_RACE_DETECTOR
extern "C" void AnnotateIgnoreReadsBegin(const char* file, int line);
extern "C" void AnnotateIgnoreReadsEnd(const char* file, int line);
#endif

namespace zv {
namespace {

// The copy out of a ring slot may overlap the source's next write into it;
// the count read afterwards decides whether the copy is kept. The race
// detector is told to look away from that copy alone, since a suppression
// cannot match once the detector has lost the copy's stack.
void LookAwayBegin() {
#ifdef ZV_RACE_DETECTOR
  AnnotateIgnoreReadsBegin(__FILE__, __LINE__);
#endif
}
void LookAwayEnd() {
#ifdef ZV_RACE_DETECTOR
  AnnotateIgnoreReadsEnd(__FILE__, __LINE__);
#endif
}

int ReadyNow(SourceContext* ctx) {
  zv_lock_enter(&ctx->csBufferCount);
  int n = ctx->nBuffersReady;
  zv_lock_leave(&ctx->csBufferCount);
  return n;
}

}  // namespace

DeliveryRingReader::DeliveryRingReader(SourceContext* ctx, size_t buffer_size)
    : ctx_(ctx), buffer_size_(buffer_size), scratch_(buffer_size) {}

void DeliveryRingReader::Reset(int first_byte_count) {
  for (BufferDescriptor& b : ctx_->aBuffers) b.nFill = 0;
  zv_lock_enter(&ctx_->csByteCount);
  ctx_->nBytesDelivered = first_byte_count;
  zv_lock_leave(&ctx_->csByteCount);
  zv_lock_enter(&ctx_->csBufferCount);
  ctx_->nBuffersReady = 0;
  zv_lock_leave(&ctx_->csBufferCount);
  next_seq_ = 0;
  bytes_accounted_ = static_cast<uint32_t>(first_byte_count);
  bytes_known_ = true;
  ended_ = false;
  refused_ = false;
  tail_unknown_ = false;
}

void DeliveryRingReader::Lose(uint64_t count) {
  buffers_lost_ += count;
  next_seq_ += count;
  bytes_known_ = false;
}

DeliveryRingReader::TakeResult DeliveryRingReader::Take(uint64_t seq, uint64_t delivered,
                                                        const Sink& sink, bool* refused) {
  const BufferDescriptor& b = ctx_->aBuffers[seq % ZV_BUFFER_COUNT];
  LookAwayBegin();
  int fill = b.nFill;
  bool fits = fill >= 0 && static_cast<size_t>(fill) <= buffer_size_;
  if (fits) std::memcpy(scratch_.data(), b.pData, static_cast<size_t>(fill));
  LookAwayEnd();
  if (!fits) return TakeResult::kTorn;
  // The source begins to overwrite this buffer once it has delivered the
  // 255 that follow it.
  int more = ReadyNow(ctx_);
  // The end marker hides how many came since: only the byte count can tell
  // now whether this buffer is still whole.
  if (more == ZV_END_OF_STREAM) return TakeResult::kEnded;
  uint64_t now = delivered + (more > 0 ? static_cast<uint64_t>(more) : 0);
  if (now > seq + (ZV_BUFFER_COUNT - 1)) return TakeResult::kTorn;
  Pass(fill, sink, refused);
  return TakeResult::kTaken;
}

void DeliveryRingReader::Pass(int fill, const Sink& sink, bool* refused) {
  ++buffers_taken_;
  bytes_taken_ += static_cast<uint64_t>(fill);
  bytes_accounted_ += static_cast<uint32_t>(fill);
  if (!sink(scratch_.data(), static_cast<size_t>(fill))) *refused = true;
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
    Lose(static_cast<uint64_t>(ready - (ZV_BUFFER_COUNT - 1)));
  }
  bool torn = false;
  while (next_seq_ < delivered && !refused_) {
    TakeResult r = Take(next_seq_, delivered, sink, &refused_);
    if (r == TakeResult::kTaken) {
      ++next_seq_;
    } else if (r == TakeResult::kTorn) {
      // Torn: this and every older one still waiting are being overwritten.
      torn = true;
      Lose(1);
    } else {
      if (torn) ++overruns_;
      Drain(sink);
      return false;
    }
  }
  if (torn) ++overruns_;
  return !refused_;
}

void DeliveryRingReader::Drain(const Sink& sink) {
  if (ended_) return;
  if (refused_) {
    ended_ = true;
    return;
  }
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
  ended_ = true;
  if (!bytes_known_) {
    tail_unknown_ = true;
    return;
  }
  zv_lock_enter(&ctx_->csByteCount);
  uint32_t delivered_bytes = static_cast<uint32_t>(ctx_->nBytesDelivered);
  zv_lock_leave(&ctx_->csByteCount);
  uint32_t remaining = delivered_bytes - bytes_accounted_;
  // The thread has ended, so nothing moves any more. The ring holds the
  // last 256 buffers delivered; the ones not taken are whole only if their
  // fills add up to exactly the bytes not yet taken. Otherwise the source
  // came round past the reader and what the slots hold is not the next in
  // order: nothing of it is passed on.
  uint32_t sum = 0;
  int count = 0;
  while (sum < remaining && count < ZV_BUFFER_COUNT) {
    int fill = ctx_->aBuffers[(next_seq_ + static_cast<uint64_t>(count)) % ZV_BUFFER_COUNT].nFill;
    if (fill <= 0 || static_cast<size_t>(fill) > buffer_size_) break;
    sum += static_cast<uint32_t>(fill);
    ++count;
  }
  if (sum != remaining) {
    tail_unknown_ = true;
    return;
  }
  for (int n = 0; n < count && !refused_; ++n) {
    const BufferDescriptor& b = ctx_->aBuffers[next_seq_ % ZV_BUFFER_COUNT];
    std::memcpy(scratch_.data(), b.pData, static_cast<size_t>(b.nFill));
    Pass(b.nFill, sink, &refused_);
    ++next_seq_;
  }
}

}  // namespace zv
