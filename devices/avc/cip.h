// The two-quadlet CIP header of isochronous packets and the assembly of the
// MPEG-2 transport-stream data blocks they carry into 192-byte source packets.
//
// An MPEG-2 TS stream (FMT 0x20) has data blocks of DBS 6 quadlets, 8 of
// them (FN 3) to a source packet, with a source packet header (SPH 1). The
// data block counter (DBC) numbers the data blocks; a source packet starts at
// a block whose DBC is a multiple of 8. A jump of the counter means lost
// packets: the source packet being assembled is dropped and assembly starts
// again at the next source packet boundary, so no corrupted packet is passed
// on.
//
// Platform-free; not thread-safe (one receive loop owns an assembler).
#ifndef ZARVELON_DEVICES_AVC_CIP_H_
#define ZARVELON_DEVICES_AVC_CIP_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zv::avc {

inline constexpr uint8_t kCipFormatMpeg2Ts = 0x20;
inline constexpr uint8_t kCipTsDataBlockQuadlets = 6;
inline constexpr uint8_t kCipTsFractionCode = 3;
inline constexpr int kCipHeaderSize = 8;
inline constexpr int kCipTsDataBlockSize = kCipTsDataBlockQuadlets * 4;      // 24
inline constexpr int kCipTsBlocksPerSourcePacket = 1 << kCipTsFractionCode;  // 8

struct CipHeader {
  uint8_t sid = 0;   // source node
  uint8_t dbs = 0;   // data block size, quadlets
  uint8_t fn = 0;    // fraction number code: 2^fn blocks per source packet
  uint8_t qpc = 0;   // quadlet padding count
  bool sph = false;  // source packet header present
  uint8_t dbc = 0;   // data block counter of the first block in the packet
  uint8_t fmt = 0;
  uint32_t fdf = 0;  // 24 bits
};

// Parses the two header quadlets as they stand on the wire (big-endian).
// Returns nothing when the end-of-header bits are not 0 and 1, or the form
// bits are not 0 (not a two-quadlet CIP header).
std::optional<CipHeader> ParseCipHeader(const uint8_t* header);

// Writes the wire form of a header (used by the simulated bus in tests).
void WriteCipHeader(const CipHeader& cip, uint8_t* header);

// True when the header announces the MPEG-2 TS layout this assembler takes.
bool IsTransportStream(const CipHeader& cip);

class SourcePacketAssembler {
 public:
  enum class Result {
    kData,       // blocks taken (possibly none)
    kIgnored,    // not an MPEG-2 TS CIP packet; nothing taken
    kMalformed,  // payload not whole data blocks; dropped, assembly restarts
  };

  struct Stats {
    uint64_t iso_packets = 0;
    uint64_t ignored_packets = 0;
    uint64_t malformed_packets = 0;
    uint64_t discontinuities = 0;
    uint64_t source_packets = 0;    // whole packets assembled
    uint64_t blocks_discarded = 0;  // blocks of packets that could not be completed
  };

  // sample_capacity_packets: whole source packets one batch may hold before
  // the caller must take them (reserved once, no allocation afterwards).
  explicit SourcePacketAssembler(size_t sample_capacity_packets);

  // One isochronous packet: its two CIP quadlets and the data blocks after
  // them (length bytes).
  Result Add(const uint8_t* cip_header, const uint8_t* payload, size_t length);

  // The whole source packets assembled since the last TakeSample: a pointer
  // valid until the next Add, and its byte count (a multiple of 192).
  const uint8_t* sample() const { return buffer_.data(); }
  size_t sample_size() const { return buffer_.size() - partial_; }
  // Drops the whole packets handed out; the packet being assembled stays.
  void TakeSample();

  // Discontinuities since the last call (for the debug channel).
  uint64_t TakeNewDiscontinuities();

  const Stats& stats() const { return stats_; }

 private:
  void Restart();  // drop the packet being assembled, wait for a boundary

  std::vector<uint8_t> buffer_;
  size_t capacity_bytes_;
  size_t partial_ = 0;  // bytes of the packet being assembled, at the end
  bool aligned_ = false;
  bool have_expected_dbc_ = false;
  uint8_t expected_dbc_ = 0;
  uint64_t reported_discontinuities_ = 0;
  Stats stats_;
};

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_CIP_H_
