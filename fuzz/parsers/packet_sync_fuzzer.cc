// The packet synchroniser: bytes in, the host's ring out, checked against
// the packet-by-packet reading of the same bytes (tests/core/sync_reference.h)
// descriptor by descriptor, with the counts of buffers, bytes and losses.
//
// The first byte picks the sync byte and packet size, the second the sizes
// in which the bytes arrive; the rest is the stream, repeated up to about
// 400 kB when the third byte asks for it, since the ten buffers dropped after
// each acquisition need a third of a megabyte before anything is delivered.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "sourcehelper/core/packet_sync.h"
#include "tests/core/sync_reference.h"

namespace {

class Chunks : public zv::core::ByteSource {
 public:
  Chunks(const std::vector<uint8_t>& bytes, uint32_t seed) : bytes_(bytes), state_(seed | 1) {}
  int Read(uint8_t* buffer, int size) override {
    if (at_ == bytes_.size()) return 0;
    state_ = state_ * 1664525u + 1013904223u;
    const size_t most = size_t{1} << (state_ >> 28);  // 1 .. 32768
    size_t n = std::min({static_cast<size_t>(size), most, bytes_.size() - at_});
    n = std::max<size_t>(n, 1);
    std::memcpy(buffer, bytes_.data() + at_, n);
    at_ += n;
    return static_cast<int>(n);
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t at_ = 0;
  uint32_t state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 4) return 0;
  static const int kSizes[] = {188, 192, 204, 131};
  const int packet_size = kSizes[bytes[0] & 3];
  const int sync = (bytes[0] & 4) != 0 ? 0xB8 : 0x47;
  const uint32_t seed = bytes[1] * 2654435761u;
  std::vector<uint8_t> stream(bytes + 3, bytes + size);
  if ((bytes[2] & 1) != 0 && !stream.empty()) {
    const size_t pattern = stream.size();
    while (stream.size() < 400000) stream.insert(stream.end(), stream.begin(), stream.begin() + pattern);
  }

  const zv::test::ReferenceRing want = zv::test::RunReference(stream, sync, packet_size);

  static std::vector<uint8_t> memory(size_t{ZV_BUFFER_COUNT} * zv::core::kFillLimit);
  auto ring = std::make_unique<SourceContext>();
  std::memset(ring.get(), 0, sizeof(SourceContext));
  zv_lock_init(&ring->csBufferCount);
  zv_lock_init(&ring->csByteCount);
  for (int k = 0; k < ZV_BUFFER_COUNT; ++k) {
    ring->aBuffers[k].pData = memory.data() + static_cast<size_t>(k) * zv::core::kFillLimit;
  }
  volatile int losses = 0;
  Chunks source(stream, seed);
  zv::core::PacketSync sync_loop(ring.get(), sync, packet_size, zv::core::SyncObserver{&losses},
                               &source);
  sync_loop.Run();

  ZV_FUZZ_CHECK(ring->nBuffersReady == want.ready);
  ZV_FUZZ_CHECK(ring->nBytesDelivered == want.bytes);
  ZV_FUZZ_CHECK(losses == want.losses);
  for (int k = 0; k < ZV_BUFFER_COUNT; ++k) {
    ZV_FUZZ_CHECK(ring->aBuffers[k].nFill == want.fill[k]);
    ZV_FUZZ_CHECK(std::memcmp(ring->aBuffers[k].pData, want.data[k].data(),
                              static_cast<size_t>(want.fill[k])) == 0);
  }
  zv_lock_delete(&ring->csBufferCount);
  zv_lock_delete(&ring->csByteCount);
  return 0;
}
