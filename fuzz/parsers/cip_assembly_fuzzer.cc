// The FireWire path's assembly of isochronous packets into 192-byte source
// packets. The input is a run of packets, each a length byte (in data
// blocks, plus a few odd bytes), its two CIP header quadlets and payload; a
// second byte per packet says whether the caller takes the sample after it.
// Invariants: a sample is whole source packets within the capacity; every
// source packet handed out is eight data blocks that arrived one after the
// other in MPEG-2 TS packets, the first at a counter that is a multiple of
// eight, with no jump of the counter inside; the counts add up.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/avc/cip.h"
#include "fuzz/fuzz_file.h"

namespace {

constexpr size_t kPacket = 192;
constexpr size_t kBlock = zv::avc::kCipTsDataBlockSize;

// A run of data blocks with consecutive counters, as they arrived.
struct Run {
  uint8_t first_dbc = 0;
  std::string blocks;
};

bool Arrived(const std::vector<Run>& runs, const uint8_t* packet) {
  for (const Run& run : runs) {
    for (size_t at = 0; at + kPacket <= run.blocks.size(); at += kBlock) {
      const uint8_t dbc = static_cast<uint8_t>(run.first_dbc + at / kBlock);
      if (dbc % 8 == 0 && std::memcmp(run.blocks.data() + at, packet, kPacket) == 0) return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  const size_t capacity = 1 + bytes[0] % 8;
  zv::avc::SourcePacketAssembler assembler(capacity);
  std::vector<Run> runs;
  bool continues = false;
  uint8_t next_dbc = 0;
  uint64_t packets_out = 0;
  size_t at = 1;
  while (at + 2 + zv::avc::kCipHeaderSize <= size) {
    const uint8_t shape = bytes[at], take = bytes[at + 1];
    const uint8_t* header = bytes + at + 2;
    at += 2 + zv::avc::kCipHeaderSize;
    size_t length = (shape % 16) * kBlock + ((shape & 0x80) != 0 ? shape % 5 : 0);
    length = std::min(length, size - at);
    const uint8_t* payload = bytes + at;
    at += length;

    std::optional<zv::avc::CipHeader> cip = zv::avc::ParseCipHeader(header);
    const bool ts = cip && zv::avc::IsTransportStream(*cip);
    const auto result = assembler.Add(header, payload, length);
    ZV_FUZZ_CHECK((result == zv::avc::SourcePacketAssembler::Result::kIgnored) == !ts);
    if (ts && length % kBlock == 0) {
      if (!continues || cip->dbc != next_dbc) runs.push_back(Run{cip->dbc, std::string()});
      runs.back().blocks.append(reinterpret_cast<const char*>(payload), length);
      next_dbc = static_cast<uint8_t>(cip->dbc + length / kBlock);
      continues = true;
    } else if (ts) {
      continues = false;  // malformed: the counter is no longer known
    }

    const size_t sample = assembler.sample_size();
    ZV_FUZZ_CHECK(sample % kPacket == 0);
    ZV_FUZZ_CHECK(sample <= (capacity + 1) * kPacket);
    if ((take & 1) != 0 || at + 2 + zv::avc::kCipHeaderSize > size) {
      for (size_t p = 0; p < sample; p += kPacket) {
        ZV_FUZZ_CHECK(Arrived(runs, assembler.sample() + p));
      }
      packets_out += sample / kPacket;
      assembler.TakeSample();
      ZV_FUZZ_CHECK(assembler.sample_size() == 0);
    }
  }
  const auto& stats = assembler.stats();
  ZV_FUZZ_CHECK(stats.source_packets >= packets_out);
  ZV_FUZZ_CHECK(stats.ignored_packets + stats.malformed_packets <= stats.iso_packets);
  return 0;
}
