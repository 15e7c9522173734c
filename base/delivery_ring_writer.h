// The one writer of a SourceContext's delivery ring: every source (the
// synchroniser, the FireWire sink, the stream threads' end marker) hands its
// buffers over through it, so the contract's order is kept in one place.
//
// A buffer is handed over by writing its fill into nFill, then adding the
// fill to nBytesDelivered while holding csByteCount, then adding 1 to
// nBuffersReady while holding csBufferCount; never both locks at once, and
// never waiting for the host. nBytesDelivered stays the record's signed
// 32-bit int but counts modulo 2^32, so a long capture wraps instead of
// overflowing; readers take differences of it modulo 2^32.
//
// Not thread-safe: one source thread at a time writes through it (the FireWire
// sink serialises its callers with its receive lock).
#ifndef ZARVELON_BASE_DELIVERY_RING_WRITER_H_
#define ZARVELON_BASE_DELIVERY_RING_WRITER_H_

#include <cstdint>

#include "zarvelon/records.h"

namespace zv {

class DeliveryRingWriter {
 public:
  // ctx belongs to the host and outlives the writer; its locks are
  // initialised. Writing begins at descriptor 0.
  explicit DeliveryRingWriter(SourceContext* ctx) : ctx_(ctx) {}

  // Back to descriptor 0 with an empty fill, as at every start of a stream:
  // a fill left from an earlier run must not decide where packets go.
  void Restart();

  // The descriptor being filled and its index (0..255).
  BufferDescriptor& Current() { return ctx_->aBuffers[index_]; }
  int index() const { return index_; }

  // Hands the current descriptor over with fill bytes and moves to the next
  // one (after 255 comes 0), leaving it as it is until it is written.
  void Deliver(int fill);
  // Throws the current descriptor's bytes away: it is filled again.
  void Discard() { Current().nFill = 0; }
  // The end marker: nBuffersReady becomes -1000, whatever it held.
  void End();

 private:
  SourceContext* ctx_;
  int index_ = 0;
};

// nBytesDelivered after adding fill, modulo 2^32 (the record's int holds the
// low 32 bits; C++20 makes the conversion back exact).
inline int AddDeliveredBytes(int delivered, int fill) {
  return static_cast<int>(static_cast<uint32_t>(delivered) + static_cast<uint32_t>(fill));
}

// Bytes delivered between two readings of nBytesDelivered, across a wrap.
inline uint32_t DeliveredBytesSince(int earlier, int later) {
  return static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier);
}

}  // namespace zv

#endif  // ZARVELON_BASE_DELIVERY_RING_WRITER_H_
