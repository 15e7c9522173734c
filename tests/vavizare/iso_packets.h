// Synthesized isochronous packets of an MPEG-2 TS stream: source packets cut
// into 24-byte data blocks, so many blocks to a packet, with CIP headers
// whose data block counter runs on as a deck's would.
#ifndef ZARVELON_TESTS_VAVIZARE_ISO_PACKETS_H_
#define ZARVELON_TESTS_VAVIZARE_ISO_PACKETS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "devices/avc/cip.h"

namespace zv::test {

struct IsoPacket {
  std::array<uint8_t, 8> cip;
  std::vector<uint8_t> payload;
};

inline std::array<uint8_t, 8> TsCipHeader(uint8_t dbc) {
  zv::avc::CipHeader cip;
  cip.sid = 1;
  cip.dbs = 6;
  cip.fn = 3;
  cip.sph = true;
  cip.dbc = dbc;
  cip.fmt = 0x20;
  std::array<uint8_t, 8> h;
  zv::avc::WriteCipHeader(cip, h.data());
  return h;
}

// Cuts stream (whole data blocks) into packets of blocks_pattern[i %
// size] blocks each (0 gives an empty packet), the first block numbered
// first_dbc.
inline std::vector<IsoPacket> CutIntoIsoPackets(const std::vector<uint8_t>& stream,
                                                const std::vector<int>& blocks_pattern,
                                                uint8_t first_dbc = 0) {
  std::vector<IsoPacket> packets;
  size_t offset = 0;
  uint8_t dbc = first_dbc;
  for (size_t i = 0; offset < stream.size(); ++i) {
    size_t blocks = static_cast<size_t>(blocks_pattern[i % blocks_pattern.size()]);
    size_t bytes = std::min(blocks * 24, stream.size() - offset);
    IsoPacket p{TsCipHeader(dbc), {}};
    p.payload.assign(stream.begin() + offset, stream.begin() + offset + bytes);
    packets.push_back(p);
    offset += bytes;
    dbc = static_cast<uint8_t>(dbc + bytes / 24);
  }
  return packets;
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_VAVIZARE_ISO_PACKETS_H_
