#include "sourcehelper/core/crc32.h"

#include <array>

#include "zarvelon/sourcehelper.h"

namespace zv::sh {
namespace {

constexpr uint32_t kGenerator = 0x04C11DB7u;
constexpr int kSlices = 16;

using Tables = std::array<std::array<uint32_t, 256>, kSlices>;

// tables[0] is the classic table; tables[k][b] is the register after byte b
// followed by k zero bytes, so sixteen bytes fold into sixteen lookups.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t b = 0; b < 256; ++b) {
    uint32_t r = b << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ kGenerator : r << 1;
    t[0][b] = r;
  }
  for (int k = 1; k < kSlices; ++k) {
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t prev = t[k - 1][b];
      t[k][b] = (prev << 8) ^ t[0][prev >> 24];
    }
  }
  return t;
}

constexpr Tables kTables = MakeTables();

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc) {
  const auto& t = kTables;
  while (size >= 16) {
    uint32_t a = crc ^ LoadBigEndian(data);
    uint32_t b = LoadBigEndian(data + 4);
    uint32_t c = LoadBigEndian(data + 8);
    uint32_t d = LoadBigEndian(data + 12);
    crc = t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF] ^
          t[11][b >> 24] ^ t[10][(b >> 16) & 0xFF] ^ t[9][(b >> 8) & 0xFF] ^ t[8][b & 0xFF] ^
          t[7][c >> 24] ^ t[6][(c >> 16) & 0xFF] ^ t[5][(c >> 8) & 0xFF] ^ t[4][c & 0xFF] ^
          t[3][d >> 24] ^ t[2][(d >> 16) & 0xFF] ^ t[1][(d >> 8) & 0xFF] ^ t[0][d & 0xFF];
    data += 16;
    size -= 16;
  }
  while (size-- > 0) crc = (crc << 8) ^ t[0][(crc >> 24) ^ *data++];
  return crc;
}

}  // namespace zv::sh

extern "C" {

uint32_t SourceHelper_CRC_Calc(const unsigned char* data, int length) {
  if (data == nullptr || length <= 0) return zv::sh::kCrcInitial;
  return zv::sh::Crc32Mpeg2(data, static_cast<size_t>(length));
}

int SourceHelper_CRC_Check(const unsigned char* data, int length) {
  return SourceHelper_CRC_Calc(data, length) == 0 ? 1 : 0;
}

// The table is constant data; there is nothing to prepare.
int SourceHelper_CRC_Init(void) { return 1; }

}  // extern "C"
