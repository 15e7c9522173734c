/*
 * Decodes and encodes CIP headers and joins the data blocks behind them into whole source packets.
 * Add checks the header, compares the block counter with the expected one and appends blocks to a
 * single buffer, where whole packets come first and the unfinished one sits at the end. The caller
 * reads the whole packets and then calls TakeSample to make room.
 */
#include "devices/avc/cip.h"

#include "devices/avc/sample_sink.h"

namespace zv::avc {

std::optional<CipHeader> ParseCipHeader(const uint8_t* h) {
  // Quadlet 0: EOH 0, form 0, SID; DBS; FN, QPC, SPH; DBC.
  // Quadlet 1: EOH 1, form 0, FMT; FDF (24 bits).
  if ((h[0] & 0xC0) != 0x00 || (h[4] & 0xC0) != 0x80) return std::nullopt;
  CipHeader cip;
  cip.sid = h[0] & 0x3F;
  cip.dbs = h[1];
  // A third byte of 0xC4 gives fn 3, qpc 0 and sph true.
  cip.fn = static_cast<uint8_t>(h[2] >> 6);
  cip.qpc = static_cast<uint8_t>((h[2] >> 3) & 0x07);
  cip.sph = (h[2] & 0x04) != 0;
  cip.dbc = h[3];
  cip.fmt = h[4] & 0x3F;
  cip.fdf = (uint32_t{h[5]} << 16) | (uint32_t{h[6]} << 8) | h[7];
  return cip;
}

void WriteCipHeader(const CipHeader& cip, uint8_t* h) {
  h[0] = cip.sid & 0x3F;
  h[1] = cip.dbs;
  h[2] = static_cast<uint8_t>((cip.fn << 6) | ((cip.qpc & 0x07) << 3) | (cip.sph ? 0x04 : 0));
  h[3] = cip.dbc;
  h[4] = static_cast<uint8_t>(0x80 | (cip.fmt & 0x3F));
  h[5] = static_cast<uint8_t>(cip.fdf >> 16);
  h[6] = static_cast<uint8_t>(cip.fdf >> 8);
  h[7] = static_cast<uint8_t>(cip.fdf);
}

bool IsTransportStream(const CipHeader& cip) {
  return cip.fmt == kCipFormatMpeg2Ts && cip.dbs == kCipTsDataBlockQuadlets &&
         cip.fn == kCipTsFractionCode && cip.qpc == 0 && cip.sph;
}

SourcePacketAssembler::SourcePacketAssembler(size_t sample_capacity_packets)
    : capacity_bytes_((sample_capacity_packets + 1) * kSourcePacketSize) {
  buffer_.reserve(capacity_bytes_);
}

SourcePacketAssembler::Result SourcePacketAssembler::Add(const uint8_t* cip_header,
                                                         const uint8_t* payload, size_t length) {
  ++stats_.iso_packets;
  std::optional<CipHeader> cip = ParseCipHeader(cip_header);
  if (!cip || !IsTransportStream(*cip)) {
    ++stats_.ignored_packets;
    return Result::kIgnored;
  }
  if (length % kCipTsDataBlockSize != 0) {
    ++stats_.malformed_packets;
    Restart();
    // Without a whole block count the next counter value cannot be predicted, so the next packet
    // is accepted without a continuity check.
    have_expected_dbc_ = false;
    return Result::kMalformed;
  }
  size_t blocks = length / kCipTsDataBlockSize;
  if (have_expected_dbc_ && cip->dbc != expected_dbc_) {
    ++stats_.discontinuities;
    Restart();
  }
  // The counter wraps at 256: 252 plus 8 blocks expects 4. An empty packet leaves the expected
  // value at its own counter.
  expected_dbc_ = static_cast<uint8_t>(cip->dbc + blocks);
  have_expected_dbc_ = true;
  for (size_t i = 0; i < blocks; ++i) {
    const uint8_t* block = payload + i * kCipTsDataBlockSize;
    uint8_t dbc = static_cast<uint8_t>(cip->dbc + i);
    if (!aligned_) {
      // A packet starting at counter 13 loses blocks 13, 14 and 15, and assembly begins at 16.
      // Since 256 is a multiple of 8, wrapping does not move the boundaries.
      if (dbc % kCipTsBlocksPerSourcePacket != 0) {
        ++stats_.blocks_discarded;
        continue;
      }
      aligned_ = true;
    }
    if (buffer_.size() + kCipTsDataBlockSize > capacity_bytes_) {
      // More than a batch holds: keep what is whole rather than grow while
      // streaming, and start again at the next packet boundary.
      Restart();
      ++stats_.blocks_discarded;
      continue;
    }
    buffer_.insert(buffer_.end(), block, block + kCipTsDataBlockSize);
    partial_ += kCipTsDataBlockSize;
    if (partial_ == static_cast<size_t>(kSourcePacketSize)) {
      partial_ = 0;
      ++stats_.source_packets;
    }
  }
  return Result::kData;
}

void SourcePacketAssembler::TakeSample() {
  size_t whole = buffer_.size() - partial_;
  // The unfinished packet moves to the front, so a pointer from sample() no longer marks the data
  // it did.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(whole));
}

uint64_t SourcePacketAssembler::TakeNewDiscontinuities() {
  uint64_t fresh = stats_.discontinuities - reported_discontinuities_;
  reported_discontinuities_ = stats_.discontinuities;
  return fresh;
}

void SourcePacketAssembler::Restart() {
  // Counting and trimming both need partial_, so it is cleared last. With 72 bytes pending, 3
  // blocks are counted as discarded; whole packets before them stay.
  stats_.blocks_discarded += partial_ / kCipTsDataBlockSize;
  buffer_.resize(buffer_.size() - partial_);
  partial_ = 0;
  aligned_ = false;
}

}  // namespace zv::avc
