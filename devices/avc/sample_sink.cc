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
  do {
    int count = static_cast<int>(std::min<long>(whole - done, kPacketsPerDescriptor));
    if (count > 0) {
      uint8_t* out = ctx_->aBuffers[write_index_].pData;
      const uint8_t* in = sample + done * kSourcePacketSize + kSourcePacketHeaderSize;
      for (int i = 0; i < count; ++i) {
        std::memcpy(out, in, kTransportPacketSize);
        out += kTransportPacketSize;
        in += kSourcePacketSize;
      }
    }
    Deliver(count * kTransportPacketSize);
    done += count;
    ++buffers;
  } while (done < whole);
  return buffers;
}

void SampleSink::Deliver(int fill) {
  // Byte count first, then the buffer count, each under its own lock and
  // never both at once: the host takes a buffer only after both moved.
  zv_lock_enter(&ctx_->csByteCount);
  ctx_->nBytesDelivered += fill;
  zv_lock_leave(&ctx_->csByteCount);
  ctx_->aBuffers[write_index_].nFill = fill;
  write_index_ = (write_index_ + 1) % ZV_BUFFER_COUNT;
  zv_lock_enter(&ctx_->csBufferCount);
  ctx_->nBuffersReady += 1;
  zv_lock_leave(&ctx_->csBufferCount);
}

}  // namespace zv::avc
