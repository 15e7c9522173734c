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

// One step of sixteen bytes.
[[gnu::always_inline]] inline uint32_t Step16(uint32_t crc, const uint8_t* p) {
  const auto& t = kTables;
  uint32_t a = crc ^ LoadBigEndian(p);
  uint32_t b = LoadBigEndian(p + 4);
  uint32_t c = LoadBigEndian(p + 8);
  uint32_t d = LoadBigEndian(p + 12);
  return t[15][a >> 24] ^ t[14][(a >> 16) & 0xFF] ^ t[13][(a >> 8) & 0xFF] ^ t[12][a & 0xFF] ^
         t[11][b >> 24] ^ t[10][(b >> 16) & 0xFF] ^ t[9][(b >> 8) & 0xFF] ^ t[8][b & 0xFF] ^
         t[7][c >> 24] ^ t[6][(c >> 16) & 0xFF] ^ t[5][(c >> 8) & 0xFF] ^ t[4][c & 0xFF] ^
         t[3][d >> 24] ^ t[2][(d >> 16) & 0xFF] ^ t[1][(d >> 8) & 0xFF] ^ t[0][d & 0xFF];
}

// a * b modulo the generator, polynomials of degree < 32.
uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int bit = 31; bit >= 0; --bit) {
    r = (r & 0x80000000u) ? (r << 1) ^ kGenerator : r << 1;
    if ((b >> bit) & 1u) r ^= a;
  }
  return r;
}

// x^(8 * bytes) modulo the generator: what a register is multiplied by when
// that many further bytes pass through it.
uint32_t ShiftFactor(size_t bytes) {
  uint32_t result = 1;
  uint32_t power = 0x100;  // x^8
  for (; bytes > 0; bytes >>= 1) {
    if (bytes & 1u) result = MultiplyModulo(result, power);
    power = MultiplyModulo(power, power);
  }
  return result;
}

constexpr int kLanes = 4;
constexpr size_t kLanesFrom = 1024;

}  // namespace

// Long inputs run as four independent lanes, so the lookups of one lane do
// not wait for another's; the CRC being linear, the lanes' registers are
// joined by shifting each over the bytes that follow it:
// crc(A B) = crc(A) * x^(8 |B|) + crc0(B), crc0 starting from 0.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc) {
  if (size >= kLanesFrom) {
    const size_t lane = size / kLanes / 16 * 16;
    uint32_t c0 = crc, c1 = 0, c2 = 0, c3 = 0;
    for (size_t at = 0; at < lane; at += 16) {
      c0 = Step16(c0, data + at);
      c1 = Step16(c1, data + lane + at);
      c2 = Step16(c2, data + 2 * lane + at);
      c3 = Step16(c3, data + 3 * lane + at);
    }
    const uint32_t shift = ShiftFactor(lane);
    crc = MultiplyModulo(MultiplyModulo(MultiplyModulo(c0, shift) ^ c1, shift) ^ c2, shift) ^ c3;
    data += kLanes * lane;
    size -= kLanes * lane;
  }
  for (; size >= 16; data += 16, size -= 16) crc = Step16(crc, data);
  while (size-- > 0) crc = (crc << 8) ^ kTables[0][(crc >> 24) ^ *data++];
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
