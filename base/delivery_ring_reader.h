// Takes the buffers a source delivers into the ring of SourceContext, in
// ring order, on the host's thread.
//
// The source never waits: if the host falls 256 buffers behind, the oldest
// unread ones are overwritten. The reader notices that from the count of
// ready buffers, skips what is gone, and after copying each buffer checks
// that the source had not yet come round to it again, so a buffer torn by an
// overwrite is counted as lost, never passed on.
//
// The end marker (-1000) replaces the count of buffers not yet taken, so at
// the end the reader takes the rest by bytes: nBytesDelivered is final once
// the stream thread has ended.
#ifndef ZARVELON_BASE_DELIVERY_RING_READER_H_
#define ZARVELON_BASE_DELIVERY_RING_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "zarvelon/records.h"

namespace zv {

class DeliveryRingReader {
 public:
  // Receives each buffer's bytes; returning false stops the taking.
  using Sink = std::function<bool(const uint8_t* data, size_t size)>;

  // buffer_size: the capacity of every pData buffer.
  DeliveryRingReader(SourceContext* ctx, size_t buffer_size);

  // Before each Zarvelon_Start: descriptor 0, fills and nBuffersReady zero,
  // nBytesDelivered the host's starting count (it counts modulo 2^32).
  void Reset(int first_byte_count = 0);
  // Takes every buffer delivered so far. Returns false once the stream has
  // ended (the end marker was seen and the rest taken) or the sink refused.
  bool Poll(const Sink& sink);
  // After Zarvelon_Stop returned: takes what was delivered and not taken.
  void Drain(const Sink& sink);

  bool ended() const { return ended_; }
  uint64_t buffers_taken() const { return buffers_taken_; }
  uint64_t bytes_taken() const { return bytes_taken_; }
  // Buffers overwritten before they could be taken, and how often it happened.
  uint64_t buffers_lost() const { return buffers_lost_; }
  uint64_t overruns() const { return overruns_; }
  // The end could not be taken by bytes (after an overrun, or a fill that
  // does not add up).
  bool tail_unknown() const { return tail_unknown_; }

 private:
  enum class TakeResult { kTaken, kTorn, kEnded };
  void Lose(uint64_t count);
  // Copies the buffer of sequence number seq out and passes it on unless it
  // was torn, or the stream ended meanwhile (then Drain decides).
  TakeResult Take(uint64_t seq, uint64_t delivered, const Sink& sink, bool* refused);
  void Pass(int fill, const Sink& sink, bool* refused);

  SourceContext* ctx_;
  size_t buffer_size_;
  std::vector<uint8_t> scratch_;
  uint64_t next_seq_ = 0;  // sequence number of the next buffer to take
  uint64_t buffers_taken_ = 0;
  uint64_t bytes_taken_ = 0;
  uint32_t bytes_accounted_ = 0;  // modulo 2^32, as nBytesDelivered
  uint64_t buffers_lost_ = 0;
  uint64_t overruns_ = 0;
  bool bytes_known_ = true;
  bool ended_ = false;
  bool refused_ = false;
  bool tail_unknown_ = false;
};

}  // namespace zv

#endif  // ZARVELON_BASE_DELIVERY_RING_READER_H_
