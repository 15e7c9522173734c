// A numbered transport stream and the datagrams that carry it, for the
// network tests: packet i holds i in bytes 4..7, so any slice of the stream
// can be checked for what it holds. The rest of each packet is filler: 0xA1
// reads as an RTP version-2 header of payload type 33 wherever a datagram
// is cut in it.
#ifndef ZARVELON_TESTS_NETWORK_TS_STREAM_H_
#define ZARVELON_TESTS_NETWORK_TS_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::test {

inline std::vector<uint8_t> NumberedPackets(uint32_t first, uint32_t count, int size = 188,
                                            uint8_t filler = 0xFF) {
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * size, filler);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* p = &bytes[static_cast<size_t>(i) * size];
    uint32_t n = first + i;
    p[0] = 0x47;
    p[1] = 0x01;
    p[2] = 0x00;
    p[3] = static_cast<uint8_t>(0x10 | (n & 0x0F));
    p[4] = static_cast<uint8_t>(n >> 24);
    p[5] = static_cast<uint8_t>(n >> 16);
    p[6] = static_cast<uint8_t>(n >> 8);
    p[7] = static_cast<uint8_t>(n);
  }
  return bytes;
}

inline uint32_t PacketNumber(const uint8_t* packet) {
  return (static_cast<uint32_t>(packet[4]) << 24) | (static_cast<uint32_t>(packet[5]) << 16) |
         (static_cast<uint32_t>(packet[6]) << 8) | packet[7];
}

// An RTP datagram (version 2, payload type 33) around payload.
struct RtpOptions {
  uint32_t ssrc = 0x1234ABCD;
  int csrc_count = 0;
  int extension_words = -1;  // -1: no extension
  int padding = 0;           // bytes, the last of them the count
};
inline std::vector<uint8_t> RtpDatagram(uint16_t sequence, const std::vector<uint8_t>& payload,
                                        const RtpOptions& o = RtpOptions()) {
  std::vector<uint8_t> d;
  d.push_back(static_cast<uint8_t>(0x80 | (o.padding > 0 ? 0x20 : 0) |
                                   (o.extension_words >= 0 ? 0x10 : 0) | o.csrc_count));
  d.push_back(33);
  d.push_back(static_cast<uint8_t>(sequence >> 8));
  d.push_back(static_cast<uint8_t>(sequence));
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(sequence * 90 >> (24 - 8 * i)));
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(o.ssrc >> (24 - 8 * i)));
  for (int i = 0; i < o.csrc_count * 4; ++i) d.push_back(0xC5);
  if (o.extension_words >= 0) {
    d.insert(d.end(), {0xBE, 0xDE, 0, static_cast<uint8_t>(o.extension_words)});
    for (int i = 0; i < o.extension_words * 4; ++i) d.push_back(0xE7);
  }
  d.insert(d.end(), payload.begin(), payload.end());
  for (int i = 0; i < o.padding; ++i) d.push_back(i + 1 == o.padding ? o.padding : 0);
  return d;
}

// A byte stream cut into datagrams of size bytes (the last one shorter).
inline std::vector<std::vector<uint8_t>> CutInto(const std::vector<uint8_t>& stream, size_t size) {
  std::vector<std::vector<uint8_t>> datagrams;
  for (size_t at = 0; at < stream.size(); at += size) {
    size_t n = stream.size() - at < size ? stream.size() - at : size;
    datagrams.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                           stream.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  return datagrams;
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_NETWORK_TS_STREAM_H_
