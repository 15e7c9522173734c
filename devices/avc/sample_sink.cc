/*
 * Copies the transport packets out of a sample directly into the ring's current buffer, delivering
 * each buffer once it is filled.
 */
#include "devices/avc/sample_sink.h"

#include <algorithm>
#include <cstring>

namespace zv::avc {

int SampleSink::Take(const uint8_t* sample, long length) {
  long whole = 0;
  if (sample != nullptr && length > 0) {
    whole = length / kSourcePacketSize;
    partial_bytes_dropped_ += static_cast<uint64_t>(length % kSourcePacketSize);
  }
  int buffers = 0;
  long done = 0;
  // The body runs once even for an empty sample, giving its empty buffer. 200 packets make two
  // rounds, 174 and 26.
  do {
    int count = static_cast<int>(std::min<long>(whole - done, kPacketsPerDescriptor));
    if (count > 0) {
      uint8_t* out = writer_.Current().pData;
      const uint8_t* in = sample + done * kSourcePacketSize + kSourcePacketHeaderSize;
      for (int i = 0; i < count; ++i) {
        std::memcpy(out, in, kTransportPacketSize);
        out += kTransportPacketSize;
        in += kSourcePacketSize;
      }
    }
    writer_.Deliver(count * kTransportPacketSize);
    done += count;
    ++buffers;
  } while (done < whole);
  return buffers;
}

}  // namespace zv::avc
