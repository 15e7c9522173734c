#include "base/crc32.h"

#include <array>

#if defined(__x86_64__)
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

#if defined(__x86_64__)
// 32-bit x86 keeps the tables: its Windows threads run on stacks aligned to
// 4 bytes, where the folding's vectors fault.
//
// Carry-less multiplication, where the processor has it. A block of 16
// bytes, most significant byte first, is a polynomial A = H x^64 + L of
// degree < 128; moving it n bits further along the message multiplies it by
// x^n, and modulo the generator A x^n = H (x^(n+64) mod G) + L (x^n mod G):
// two 64 x 32-bit products of degree < 96, XORed into the block n bits on.
// Four accumulators of one register width each fold four registers per
// step; at the end they fold into one block of 16 bytes, the bytes short of
// a whole block are folded in by shifting that block, and the block is
// reduced to the register by two more folds and a Barrett reduction.
#define ZV_CRC_SSE "pclmul,ssse3,sse4.1"
#define ZV_CRC_AVX2 ZV_CRC_SSE ",avx2,vpclmulqdq"
#define ZV_CRC_AVX512 ZV_CRC_AVX2 ",avx512f,avx512bw"

// The two factors of a fold over the given number of bytes: x^(8n+64) and
// x^(8n) modulo the generator, high and low quadword.
struct FoldFactors {
  long long high, low;
};
constexpr FoldFactors By(size_t bytes) {
  return {static_cast<long long>(ShiftFactor(bytes + 8)), static_cast<long long>(ShiftFactor(bytes))};
}

// floor(x^64 / G), the Barrett factor.
constexpr uint64_t BarrettFactor() {
  constexpr uint64_t full = (uint64_t{1} << 32) | kGenerator;
  uint64_t rest = uint64_t{kGenerator} << 32;  // x^64 minus G x^32
  uint64_t quotient = uint64_t{1} << 32;
  for (int bit = 63; bit >= 32; --bit) {
    if ((rest >> bit) & 1u) {
      quotient |= uint64_t{1} << (bit - 32);
      rest ^= full << (bit - 32);
    }
  }
  return quotient;
}

// Loaded at 16 - r it shifts a block r bytes up, at 32 - r it brings the
// block's top r bytes down; 0x80 gives a zero byte.
alignas(16) constexpr uint8_t kShifts[48] = {
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80,
    0,    1,    2,    3,    4,    5,    6,    7,    8,    9,    10,   11,   12,   13,   14,   15,
    0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80};

[[gnu::target(ZV_CRC_SSE)]] inline __m128i Reverse128() {
  return _mm_set_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

[[gnu::target(ZV_CRC_SSE)]] inline __m128i LoadBlock(const uint8_t* p) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), Reverse128());
}

[[gnu::target(ZV_CRC_SSE)]] inline __m128i Factors128(FoldFactors f) {
  return _mm_set_epi64x(f.high, f.low);
}

[[gnu::target(ZV_CRC_SSE)]] inline __m128i Fold(__m128i a, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x11), _mm_clmulepi64_si128(a, k, 0x00));
}

// The register entering as the first four bytes XORed with it.
[[gnu::target(ZV_CRC_SSE)]] inline __m128i Entry(uint32_t crc) {
  return _mm_set_epi32(static_cast<int>(crc), 0, 0, 0);
}

// A block A reduced to the register it leaves, A x^32 mod G: the high
// quadword folded onto the low one shifted up by 32 bits, the top 32 bits of
// the 96 left folded onto the low 64, and the 64 bits reduced by Barrett.
[[gnu::target(ZV_CRC_SSE)]] inline uint32_t Reduce(__m128i a) {
  const __m128i k = _mm_set_epi64x(static_cast<long long>(ShiftFactor(8)),
                                   static_cast<long long>(ShiftFactor(12)));
  __m128i v = _mm_xor_si128(_mm_clmulepi64_si128(a, k, 0x01),
                            _mm_slli_si128(_mm_move_epi64(a), 4));
  __m128i w = _mm_xor_si128(_mm_clmulepi64_si128(v, k, 0x11), _mm_move_epi64(v));
  const __m128i barrett = _mm_set_epi64x(static_cast<long long>(kGenerator),
                                         static_cast<long long>(BarrettFactor()));
  __m128i quotient = _mm_srli_si128(_mm_clmulepi64_si128(_mm_srli_epi64(w, 32), barrett, 0x00), 4);
  return static_cast<uint32_t>(
      _mm_cvtsi128_si32(_mm_xor_si128(w, _mm_clmulepi64_si128(quotient, barrett, 0x10))));
}

// REQUIRES: at least 16 bytes were folded into a, and data is where they
// ended. Folds in the whole blocks left, then the last 1 to 15 bytes: the
// block is shifted up by them, they fill its bottom, and the top bytes that
// were shifted out are folded in from 16 bytes back.
[[gnu::target(ZV_CRC_SSE)]] uint32_t Finish(__m128i a, const uint8_t* data, size_t size) {
  const __m128i by16 = Factors128(By(16));
  for (; size >= 16; data += 16, size -= 16) a = _mm_xor_si128(Fold(a, by16), LoadBlock(data));
  if (size > 0) {
    const __m128i up = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShifts + 16 - size));
    const __m128i down = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kShifts + 32 - size));
    const __m128i tail = _mm_and_si128(LoadBlock(data + size - 16),
                                       _mm_cmplt_epi8(up, _mm_setzero_si128()));
    a = _mm_xor_si128(Fold(_mm_shuffle_epi8(a, down), by16),
                      _mm_or_si128(_mm_shuffle_epi8(a, up), tail));
  }
  return Reduce(a);
}

// REQUIRES: size >= 16.
[[gnu::target(ZV_CRC_SSE)]] uint32_t Fold128(const uint8_t* data, size_t size, uint32_t crc) {
  __m128i a = _mm_xor_si128(LoadBlock(data), Entry(crc));
  data += 16;
  size -= 16;
  if (size >= 48) {
    const __m128i by64 = Factors128(By(64));
    const __m128i by16 = Factors128(By(16));
    __m128i a1 = LoadBlock(data);
    __m128i a2 = LoadBlock(data + 16);
    __m128i a3 = LoadBlock(data + 32);
    data += 48;
    size -= 48;
    for (; size >= 64; data += 64, size -= 64) {
      a = _mm_xor_si128(Fold(a, by64), LoadBlock(data));
      a1 = _mm_xor_si128(Fold(a1, by64), LoadBlock(data + 16));
      a2 = _mm_xor_si128(Fold(a2, by64), LoadBlock(data + 32));
      a3 = _mm_xor_si128(Fold(a3, by64), LoadBlock(data + 48));
    }
    a = _mm_xor_si128(Fold(a, by16), a1);
    a = _mm_xor_si128(Fold(a, by16), a2);
    a = _mm_xor_si128(Fold(a, by16), a3);
  }
  return Finish(a, data, size);
}

// The lanes of a wider register, first block lowest, joined into one block.
[[gnu::target(ZV_CRC_SSE)]] inline __m128i JoinLanes(__m128i l0, __m128i l1, __m128i l2,
                                                     __m128i l3) {
  return _mm_xor_si128(_mm_xor_si128(Fold(l0, Factors128(By(48))), Fold(l1, Factors128(By(32)))),
                       _mm_xor_si128(Fold(l2, Factors128(By(16))), l3));
}

[[gnu::target(ZV_CRC_AVX2)]] inline __m256i Load256(const uint8_t* p, __m256i reverse) {
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), reverse);
}

[[gnu::target(ZV_CRC_AVX2)]] inline __m256i Fold256(__m256i a, __m256i k) {
  return _mm256_xor_si256(_mm256_clmulepi64_epi128(a, k, 0x11),
                          _mm256_clmulepi64_epi128(a, k, 0x00));
}

// REQUIRES: size >= 16. Four registers of 32 bytes fold 128 bytes a step.
[[gnu::target(ZV_CRC_AVX2)]] uint32_t Fold256Blocks(const uint8_t* data, size_t size,
                                                    uint32_t crc) {
  if (size < 256) return Fold128(data, size, crc);
  const __m256i reverse = _mm256_broadcastsi128_si256(Reverse128());
  const __m256i by128 = _mm256_broadcastsi128_si256(Factors128(By(128)));
  const __m256i by32 = _mm256_broadcastsi128_si256(Factors128(By(32)));
  __m256i a0 = _mm256_xor_si256(Load256(data, reverse), _mm256_castsi128_si256(Entry(crc)));
  __m256i a1 = Load256(data + 32, reverse);
  __m256i a2 = Load256(data + 64, reverse);
  __m256i a3 = Load256(data + 96, reverse);
  data += 128;
  size -= 128;
  for (; size >= 128; data += 128, size -= 128) {
    a0 = _mm256_xor_si256(Fold256(a0, by128), Load256(data, reverse));
    a1 = _mm256_xor_si256(Fold256(a1, by128), Load256(data + 32, reverse));
    a2 = _mm256_xor_si256(Fold256(a2, by128), Load256(data + 64, reverse));
    a3 = _mm256_xor_si256(Fold256(a3, by128), Load256(data + 96, reverse));
  }
  a0 = _mm256_xor_si256(Fold256(a0, by32), a1);
  a0 = _mm256_xor_si256(Fold256(a0, by32), a2);
  a0 = _mm256_xor_si256(Fold256(a0, by32), a3);
  const __m128i a = _mm_xor_si128(Fold(_mm256_castsi256_si128(a0), Factors128(By(16))),
                                  _mm256_extracti128_si256(a0, 1));
  return Finish(a, data, size);
}

[[gnu::target(ZV_CRC_AVX512)]] inline __m512i Load512(const uint8_t* p, __m512i reverse) {
  return _mm512_shuffle_epi8(_mm512_loadu_si512(p), reverse);
}

// a folded by k, XORed with b, in one three-way XOR.
[[gnu::target(ZV_CRC_AVX512)]] inline __m512i Fold512(__m512i a, __m512i k, __m512i b) {
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(a, k, 0x11),
                                   _mm512_clmulepi64_epi128(a, k, 0x00), b, 0x96);
}

// REQUIRES: size >= 16. Four registers of 64 bytes fold 256 bytes a step.
[[gnu::target(ZV_CRC_AVX512)]] uint32_t Fold512Blocks(const uint8_t* data, size_t size,
                                                      uint32_t crc) {
  if (size < 512) return Fold256Blocks(data, size, crc);
  const __m512i reverse = _mm512_maskz_broadcast_i32x4(0xFFFF, Reverse128());
  const __m512i by256 = _mm512_maskz_broadcast_i32x4(0xFFFF, Factors128(By(256)));
  const __m512i by64 = _mm512_maskz_broadcast_i32x4(0xFFFF, Factors128(By(64)));
  __m512i a0 = _mm512_xor_si512(Load512(data, reverse), _mm512_zextsi128_si512(Entry(crc)));
  __m512i a1 = Load512(data + 64, reverse);
  __m512i a2 = Load512(data + 128, reverse);
  __m512i a3 = Load512(data + 192, reverse);
  data += 256;
  size -= 256;
  for (; size >= 256; data += 256, size -= 256) {
    a0 = Fold512(a0, by256, Load512(data, reverse));
    a1 = Fold512(a1, by256, Load512(data + 64, reverse));
    a2 = Fold512(a2, by256, Load512(data + 128, reverse));
    a3 = Fold512(a3, by256, Load512(data + 192, reverse));
  }
  a0 = Fold512(a0, by64, a1);
  a0 = Fold512(a0, by64, a2);
  a0 = Fold512(a0, by64, a3);
  // Through memory: the lane extracts trip a false warning of GCC 12.
  alignas(64) __m128i lanes[4];
  _mm512_store_si512(lanes, a0);
  const __m128i a = JoinLanes(lanes[0], lanes[1], lanes[2], lanes[3]);
  return Finish(a, data, size);
}

std::vector<CrcMethod> Probe() {
  std::vector<CrcMethod> methods{CrcMethod::kTables};
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("pclmul") || !__builtin_cpu_supports("sse4.1")) return methods;
  methods.push_back(CrcMethod::kFold128);
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("vpclmulqdq")) return methods;
  methods.push_back(CrcMethod::kFold256);
  if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw")) return methods;
  methods.push_back(CrcMethod::kFold512);
  return methods;
}
#else
std::vector<CrcMethod> Probe() { return {CrcMethod::kTables}; }
#endif

using Method = uint32_t (*)(const uint8_t*, size_t, uint32_t);

uint32_t TablesMethod(const uint8_t* data, size_t size, uint32_t crc) {
  return Crc32Mpeg2Tables(data, size, crc);
}

Method Implementation(CrcMethod method) {
#if defined(__x86_64__)
  switch (method) {
    case CrcMethod::kFold128: return Fold128;
    case CrcMethod::kFold256: return Fold256Blocks;
    case CrcMethod::kFold512: return Fold512Blocks;
    case CrcMethod::kTables: break;
  }
#else
  (void)method;
#endif
  return TablesMethod;
}

// Below a block the table is all there is.
constexpr size_t kFoldFrom = 16;

Method Widest() {
  static const Method widest = Implementation(CrcMethodsAvailable().back());
  return widest;
}

}  // namespace

const std::vector<CrcMethod>& CrcMethodsAvailable() {
  static const std::vector<CrcMethod> methods = Probe();
  return methods;
}

const char* CrcMethodName(CrcMethod method) {
  switch (method) {
    case CrcMethod::kFold128: return "pclmul 128-bit folding";
    case CrcMethod::kFold256: return "vpclmulqdq 256-bit folding";
    case CrcMethod::kFold512: return "vpclmulqdq 512-bit folding";
    case CrcMethod::kTables: break;
  }
  return "tables";
}

uint32_t Crc32Mpeg2With(CrcMethod method, const uint8_t* data, size_t size, uint32_t crc) {
  if (size < kFoldFrom) return Crc32Mpeg2Tables(data, size, crc);
  return Implementation(method)(data, size, crc);
}

uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc) {
  if (size < kFoldFrom) return Crc32Mpeg2Tables(data, size, crc);
  return Widest()(data, size, crc);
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
