// Test streams: numbered packets laid out as a device delivers them.
#ifndef ZARVELON_TESTS_CORE_STREAM_MAKER_H_
#define ZARVELON_TESTS_CORE_STREAM_MAKER_H_

#include <cstdint>
#include <random>
#include <vector>

namespace zv::test {

// Packets of `spacing` bytes: `prefix` bytes, the sync byte, the packet's
// number (PacketNumber), then payload. With clean_payload no byte
// other than the sync bytes equals the sync byte, so the rhythm is found at
// the first sync byte with the true spacing.
struct StreamLayout {
  int spacing = 188;
  int prefix = 0;
  uint8_t sync = 0x47;
  bool clean_payload = true;
};

// The number of a packet that starts with its sync byte.
inline uint32_t PacketNumber(const uint8_t* packet) {
  uint32_t n = 0;
  for (int j = 0; j < 6; ++j) n = (n << 4) | packet[1 + j];
  return n;
}

inline uint8_t NotSync(std::mt19937& rng, uint8_t sync) {
  uint8_t b;
  do b = static_cast<uint8_t>(rng());
  while (b == sync);
  return b;
}

inline void AppendPackets(std::vector<uint8_t>* out, const StreamLayout& l, uint32_t first,
                          int count, std::mt19937& rng) {
  for (int n = 0; n < count; ++n) {
    uint32_t number = first + n;
    size_t at = out->size();
    out->resize(at + l.spacing);
    uint8_t* p = out->data() + at;
    for (int j = 0; j < l.spacing; ++j) {
      p[j] = l.clean_payload ? NotSync(rng, l.sync) : static_cast<uint8_t>(rng());
    }
    p[l.prefix] = l.sync;
    // Six nibbles, each byte below 0x10, so never a sync byte.
    for (int j = 0; j < 6; ++j) p[l.prefix + 1 + j] = (number >> (20 - 4 * j)) & 0xF;
  }
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_CORE_STREAM_MAKER_H_
