#include "base/crc32.h"

#include <array>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zv {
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
constexpr uint32_t MultiplyModulo(uint32_t a, uint32_t b) {
  uint32_t r = 0;
  for (int bit = 31; bit >= 0; --bit) {
    r = (r & 0x80000000u) ? (r << 1) ^ kGenerator : r << 1;
    if ((b >> bit) & 1u) r ^= a;
  }
  return r;
}

// x^(8 * bytes) modulo the generator: what a register is multiplied by when
// that many further bytes pass through it.
constexpr uint32_t ShiftFactor(size_t bytes) {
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

#if defined(__x86_64__) || defined(__i386__)
// Carry-less multiplication, where the processor has it. A block of 16
// bytes, most significant byte first, is a polynomial A = H x^64 + L of
// degree < 128; moving it n bits further along the message multiplies it by
// x^n, and modulo the generator A x^n = H (x^(n+64) mod G) + L (x^n mod G):
// two 64 x 32-bit products of degree < 96, XORed into the block n bits on.
// Four lanes fold 64 bytes per step; at the end the lanes fold into one,
// whose 16 bytes through the table from a zero register give the CRC.
constexpr size_t kFoldFrom = 256;
constexpr uint64_t kFold128High = ShiftFactor(24);  // x^192 mod G
constexpr uint64_t kFold128Low = ShiftFactor(16);   // x^128 mod G
constexpr uint64_t kFold512High = ShiftFactor(72);  // x^576 mod G
constexpr uint64_t kFold512Low = ShiftFactor(64);   // x^512 mod G

[[gnu::target("pclmul,ssse3")]] inline __m128i LoadBlock(const uint8_t* p, __m128i reverse) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), reverse);
}

[[gnu::target("pclmul,ssse3")]] inline __m128i Fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// REQUIRES: size >= 64. Consumes whole blocks of 16 bytes; returns the
// register after them and advances data and size.
[[gnu::target("pclmul,ssse3")]] uint32_t FoldBlocks(const uint8_t*& data, size_t& size,
                                                    uint32_t crc) {
  const __m128i reverse = _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i by512 =
      _mm_set_epi64x(static_cast<long long>(kFold512High), static_cast<long long>(kFold512Low));
  const __m128i by128 =
      _mm_set_epi64x(static_cast<long long>(kFold128High), static_cast<long long>(kFold128Low));
  // The register enters as the first four bytes XORed with it.
  const __m128i entry = _mm_set_epi32(static_cast<int>(crc), 0, 0, 0);
  __m128i a0 = _mm_xor_si128(LoadBlock(data, reverse), entry);
  __m128i a1 = LoadBlock(data + 16, reverse);
  __m128i a2 = LoadBlock(data + 32, reverse);
  __m128i a3 = LoadBlock(data + 48, reverse);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    a0 = _mm_xor_si128(Fold(a0, by512), LoadBlock(data, reverse));
    a1 = _mm_xor_si128(Fold(a1, by512), LoadBlock(data + 16, reverse));
    a2 = _mm_xor_si128(Fold(a2, by512), LoadBlock(data + 32, reverse));
    a3 = _mm_xor_si128(Fold(a3, by512), LoadBlock(data + 48, reverse));
  }
  __m128i a = _mm_xor_si128(Fold(a0, by128), a1);
  a = _mm_xor_si128(Fold(a, by128), a2);
  a = _mm_xor_si128(Fold(a, by128), a3);
  for (; size >= 16; data += 16, size -= 16) {
    a = _mm_xor_si128(Fold(a, by128), LoadBlock(data, reverse));
  }
  alignas(16) uint8_t bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), _mm_shuffle_epi8(a, reverse));
  return Step16(0, bytes);
}

bool HasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("ssse3");
  return has;
}
#endif

}  // namespace

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc) {
#if defined(__x86_64__) || defined(__i386__)
  if (size >= kFoldFrom && HasCarrylessMultiply()) crc = FoldBlocks(data, size, crc);
#endif
  return Crc32Mpeg2Tables(data, size, crc);
}

// Long inputs run as four independent lanes, so the lookups of one lane do
// not wait for another's; the CRC being linear, the lanes' registers are
// joined by shifting each over the bytes that follow it:
// crc(A B) = crc(A) * x^(8 |B|) + crc0(B), crc0 starting from 0.
uint32_t Crc32Mpeg2Tables(const uint8_t* data, size_t size, uint32_t crc) {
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

}  // namespace zv
