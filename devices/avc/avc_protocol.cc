/*
 * Stateless helpers that decide from a configuration ROM whether a node is an AV/C unit, build the
 * subunit query and classify its answer, and convert the output plug register between its packed
 * form and separate fields. Nothing is kept between calls, so they can be used in any order. The
 * ROM search works on host-order quadlets; the byte helpers at the end convert to and from wire
 * order.
 */
#include "devices/avc/avc_protocol.h"

namespace zv::avc {
namespace {

constexpr uint8_t kKeyUnitDirectory = 0xD1;  // directory, id 0x11
constexpr uint8_t kKeySpecifierId = 0x12;    // immediate
constexpr uint8_t kAvcCtypeStatus = 0x01;
constexpr uint8_t kAvcUnitAddress = 0xFF;
constexpr uint8_t kAvcOpcodeSubunitInfo = 0x31;
constexpr uint8_t kAvcResponseStable = 0x0C;
constexpr uint8_t kSubunitTypeTape = 0x04;

bool UnitDirectoryIsAvc(const uint32_t* rom, size_t quadlets, size_t start) {
  // The start index comes from an offset in the ROM itself, so it is checked before the first
  // read.
  if (start >= quadlets) return false;
  size_t length = rom[start] >> 16;
  for (size_t i = 1; i <= length && start + i < quadlets; ++i) {
    uint32_t entry = rom[start + i];
    if ((entry >> 24) == kKeySpecifierId && (entry & 0xFFFFFF) == kAvcSpecifierId) return true;
  }
  return false;
}

}  // namespace

bool HasAvcUnit(const uint32_t* rom, size_t quadlets) {
  if (rom == nullptr || quadlets < 2) return false;
  size_t bus_info_length = rom[0] >> 24;
  // A top byte of 4 in quadlet 0 puts the root directory at index 5.
  size_t root = 1 + bus_info_length;
  if (root >= quadlets) return false;
  size_t length = rom[root] >> 16;
  for (size_t i = 1; i <= length && root + i < quadlets; ++i) {
    uint32_t entry = rom[root + i];
    if ((entry >> 24) != kKeyUnitDirectory) continue;
    // A directory entry points forward by its offset in quadlets.
    size_t offset = entry & 0xFFFFFF;
    // Offset 0 would point back at this entry and read it as a directory header.
    if (offset == 0) continue;
    if (UnitDirectoryIsAvc(rom, quadlets, root + i + offset)) return true;
  }
  return false;
}

std::array<uint8_t, 8> SubunitInfoCommand() {
  return {kAvcCtypeStatus, kAvcUnitAddress, kAvcOpcodeSubunitInfo, 0x07, 0xFF, 0xFF, 0xFF, 0xFF};
}

SubunitInfoAnswer ParseSubunitInfoResponse(const uint8_t* frame, size_t length) {
  if (frame == nullptr || length < 4) return SubunitInfoAnswer::kNotAnAnswer;
  // Response codes start at 8, so a command frame with the same opcode is not taken for an answer.
  if (frame[1] != kAvcUnitAddress || frame[2] != kAvcOpcodeSubunitInfo ||
      (frame[0] & 0x0F) < 0x08) {
    return SubunitInfoAnswer::kNotAnAnswer;
  }
  if ((frame[0] & 0x0F) != kAvcResponseStable) return SubunitInfoAnswer::kRejected;
  // The type is the upper five bits of an entry: 0x20 >> 3 is 4, a tape. A four-byte frame has no
  // entries and gives kNoTape.
  for (size_t i = 4; i < length && i < 8; ++i) {
    if (frame[i] != 0xFF && (frame[i] >> 3) == kSubunitTypeTape) return SubunitInfoAnswer::kTape;
  }
  return SubunitInfoAnswer::kNoTape;
}

OutputPlug DecodeOutputPlug(uint32_t v) {
  OutputPlug plug;
  plug.online = (v >> 31) & 1;
  plug.broadcast = (v >> 30) & 1;
  plug.point_to_point = static_cast<int>((v >> 24) & 0x3F);
  plug.channel = static_cast<int>((v >> 16) & 0x3F);
  plug.data_rate = static_cast<int>((v >> 14) & 0x3);
  plug.overhead_id = static_cast<int>((v >> 10) & 0xF);
  plug.payload = static_cast<int>(v & 0x3FF);
  return plug;
}

// The masks keep an oversized field out of its neighbours: channel 64 becomes 0. Bits 22 and 23
// have no field, so they do not survive a decode and encode.
uint32_t EncodeOutputPlug(const OutputPlug& p) {
  return (uint32_t{p.online} << 31) | (uint32_t{p.broadcast} << 30) |
         (static_cast<uint32_t>(p.point_to_point & 0x3F) << 24) |
         (static_cast<uint32_t>(p.channel & 0x3F) << 16) |
         (static_cast<uint32_t>(p.data_rate & 0x3) << 14) |
         (static_cast<uint32_t>(p.overhead_id & 0xF) << 10) |
         static_cast<uint32_t>(p.payload & 0x3FF);
}

int BandwidthUnits(const OutputPlug& plug) {
  int overhead = plug.overhead_id == 0 ? 512 : plug.overhead_id * 32;
  // Each speed step halves a quadlet's time. Rate 1, overhead_id 2 and payload 122 give 64 + 125 *
  // 8 = 1064.
  int per_quadlet = 16 >> (plug.data_rate & 0x3);
  int payload = plug.payload == 0 ? 1024 : plug.payload;  // 0 stands for 1024
  return overhead + (payload + 3) * per_quadlet;
}

uint32_t ReadBigEndian32(const uint8_t* b) {
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void WriteBigEndian32(uint32_t v, uint8_t* b) {
  b[0] = static_cast<uint8_t>(v >> 24);
  b[1] = static_cast<uint8_t>(v >> 16);
  b[2] = static_cast<uint8_t>(v >> 8);
  b[3] = static_cast<uint8_t>(v);
}

}  // namespace zv::avc
