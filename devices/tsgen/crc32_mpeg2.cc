/*
 * Computes the section checksum a byte at a time from a table built during compilation.
 */
#include "devices/tsgen/crc32_mpeg2.h"

#include <array>

namespace zv::ts {
namespace {

// Entry i is byte i after eight shifts; entry 1 is the generator itself.
constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    table[i] = crc;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();

}  // namespace

// Passing an earlier result as crc continues over further data.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t length, uint32_t crc) {
  for (size_t i = 0; i < length; ++i) {
    crc = (crc << 8) ^ kTable[((crc >> 24) ^ data[i]) & 0xFFu];
  }
  return crc;
}

}  // namespace zv::ts
