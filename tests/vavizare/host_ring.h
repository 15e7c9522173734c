// A host's side of the delivery ring for the tests: a SourceContext with its
// locks initialised and 256 buffers of the size every host provides.
#ifndef ZARVELON_TESTS_VAVIZARE_HOST_RING_H_
#define ZARVELON_TESTS_VAVIZARE_HOST_RING_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "zarvelon/records.h"

namespace zv::test {

struct HostRing {
  HostRing() : memory(ZV_BUFFER_COUNT * static_cast<size_t>(ZV_SYNC_FILL_LIMIT), 0xEE) {
    ctx = std::make_unique<SourceContext>();
    std::memset(ctx.get(), 0, sizeof(SourceContext));
    zv_lock_init(&ctx->csBufferCount);
    zv_lock_init(&ctx->csByteCount);
    for (int i = 0; i < ZV_BUFFER_COUNT; ++i) {
      ctx->aBuffers[i].pData = memory.data() + static_cast<size_t>(i) * ZV_SYNC_FILL_LIMIT;
      ctx->aBuffers[i].nFill = -1;  // "never written"
    }
  }
  ~HostRing() {
    zv_lock_delete(&ctx->csBufferCount);
    zv_lock_delete(&ctx->csByteCount);
  }
  int BuffersReady() {
    zv_lock_enter(&ctx->csBufferCount);
    int n = ctx->nBuffersReady;
    zv_lock_leave(&ctx->csBufferCount);
    return n;
  }
  int BytesDelivered() {
    zv_lock_enter(&ctx->csByteCount);
    int n = ctx->nBytesDelivered;
    zv_lock_leave(&ctx->csByteCount);
    return n;
  }
  // The bytes of descriptors first..first+count-1 (ring order), joined.
  std::vector<uint8_t> Joined(int first, int count) const {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
      const BufferDescriptor& d = ctx->aBuffers[(first + i) % ZV_BUFFER_COUNT];
      if (d.nFill > 0) out.insert(out.end(), d.pData, d.pData + d.nFill);
    }
    return out;
  }

  std::vector<uint8_t> memory;
  std::unique_ptr<SourceContext> ctx;
};

// Source packet i: a 4-byte header, then a transport packet whose bytes
// depend on i, so order and completeness show.
inline void MakeSourcePacket(uint32_t i, uint8_t* out) {
  out[0] = 0x01;
  out[1] = static_cast<uint8_t>(i >> 16);
  out[2] = static_cast<uint8_t>(i >> 8);
  out[3] = static_cast<uint8_t>(i);
  out[4] = 0x47;
  for (int j = 1; j < 188; ++j) out[4 + j] = static_cast<uint8_t>(i * 131 + j * 7);
}

inline std::vector<uint8_t> SourcePackets(uint32_t first, uint32_t count) {
  std::vector<uint8_t> v(count * 192);
  for (uint32_t i = 0; i < count; ++i) MakeSourcePacket(first + i, v.data() + i * 192);
  return v;
}

// The transport packets of SourcePackets(first, count), headers gone.
inline std::vector<uint8_t> TransportPackets(uint32_t first, uint32_t count) {
  std::vector<uint8_t> sp = SourcePackets(first, count);
  std::vector<uint8_t> ts;
  for (uint32_t i = 0; i < count; ++i)
    ts.insert(ts.end(), sp.begin() + i * 192 + 4, sp.begin() + (i + 1) * 192);
  return ts;
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_VAVIZARE_HOST_RING_H_
