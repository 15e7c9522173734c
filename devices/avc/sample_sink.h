// SampleSink: turns media samples of 192-byte source packets into buffers of
// the host's delivery ring, dropping the 4-byte header of every source packet.
//
// Every capture path (the DirectShow sink pin, the firewire-cdev receiver and
// the simulated deck) hands its samples to this one class, so the ring is
// filled the same way everywhere.
//
// Two choices keep every byte safe:
// - Only whole source packets are copied; a trailing fragment of a sample is
//   counted in partial_bytes_dropped() and never read past the sample's end.
// - A descriptor receives at most kPacketsPerDescriptor packets (32712 bytes,
//   the whole packets that fit the ZV_SYNC_FILL_LIMIT bytes every host
//   buffer holds). A larger sample is split across consecutive descriptors,
//   each delivered in order.
// A sample with no whole packet still gives one buffer, with nFill 0.
//
// Not thread-safe: the caller serialises Take() (the sink's receive lock).
#ifndef ZARVELON_DEVICES_AVC_SAMPLE_SINK_H_
#define ZARVELON_DEVICES_AVC_SAMPLE_SINK_H_

#include <cstddef>
#include <cstdint>

#include "base/delivery_ring_writer.h"
#include "zarvelon/records.h"

namespace zv::avc {

inline constexpr int kSourcePacketSize = 192;
inline constexpr int kSourcePacketHeaderSize = 4;
inline constexpr int kTransportPacketSize = 188;
inline constexpr int kPacketsPerDescriptor = ZV_SYNC_FILL_LIMIT / kTransportPacketSize;
static_assert(kPacketsPerDescriptor == 174, "174 packets, 32712 bytes per descriptor");

class SampleSink {
 public:
  // ctx belongs to the host and outlives the sink. The write index starts at
  // descriptor 0.
  explicit SampleSink(SourceContext* ctx) : writer_(ctx) {}

  // Converts one sample of length bytes; a null sample or a length <= 0 counts
  // as empty. Returns the number of buffers delivered (at least 1).
  int Take(const uint8_t* sample, long length);

  int write_index() const { return writer_.index(); }
  uint64_t partial_bytes_dropped() const { return partial_bytes_dropped_; }

 private:
  DeliveryRingWriter writer_;
  uint64_t partial_bytes_dropped_ = 0;
};

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_SAMPLE_SINK_H_
