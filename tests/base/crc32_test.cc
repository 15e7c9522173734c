/*
 * Checks the CRC in layers, each resting on the one before. A bit-by-bit computation serves as the
 * reference for the table method, and the table method then serves as the reference for the faster
 * methods the processor offers. Other tests pin a known check value, the chaining of one call's
 * result into the next, and the zero remainder of a section that carries its own CRC. Test data
 * comes from fixed seeds, so a failure repeats exactly.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/psi_sections.h"

namespace zv::ts {
namespace {

// Bit by bit, straight from the generator polynomial.
uint32_t BitwiseCrc(const uint8_t* data, size_t length) {
  // The register starts as all ones and is returned without a final inversion, so empty input
  // gives 0xFFFFFFFF.
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    // Bytes enter at the top of the register because this CRC takes the highest bit first.
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(Crc32Mpeg2, CheckValueAndEmptyInput) {
  const char* check = "123456789";
  EXPECT_EQ(Crc32Mpeg2(reinterpret_cast<const uint8_t*>(check), 9), 0x0376E6E7u);
  EXPECT_EQ(Crc32Mpeg2(nullptr, 0), 0xFFFFFFFFu);
}

TEST(Crc32Mpeg2, MatchesBitwiseComputation) {
  std::vector<uint8_t> data(1000);
  uint32_t x = 12345;
  for (uint8_t& b : data) {
    // The unsigned product wraps modulo 2^32 by design; bits 16 to 23 are taken because the low
    // bits of such a generator repeat quickly.
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  for (size_t length : {1u, 2u, 3u, 4u, 7u, 188u, 999u, 1000u}) {
    EXPECT_EQ(Crc32Mpeg2(data.data(), length), BitwiseCrc(data.data(), length)) << length;
  }
}

TEST(Crc32Mpeg2, ContinuesAcrossPieces) {
  const uint8_t data[] = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xE1, 0x00};
  uint32_t whole = Crc32Mpeg2(data, sizeof data);
  for (size_t cut = 0; cut <= sizeof data; ++cut) {
    // The first piece's result is the second's starting register. Cuts at 0 and 12 make one piece
    // empty, which must leave the register as it was.
    EXPECT_EQ(Crc32Mpeg2(data + cut, sizeof data - cut, Crc32Mpeg2(data, cut)), whole) << cut;
  }
}

// Every method the processor has against the table, over the lengths where
// the folding changes course (one block, the four-lane entry, each register
// width's step, the tails of 1 to 15 bytes) and at every alignment, from
// both the initial register and a continued one.
TEST(Crc32Mpeg2, EveryMethodMatchesTheTable) {
  std::vector<uint8_t> data(4096 + 64);
  uint32_t x = 777;
  for (uint8_t& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t base : {511u, 512u, 767u, 768u, 1023u, 1024u, 1500u, 4096u}) {
    for (size_t d : {0u, 1u, 15u, 16u, 17u}) lengths.push_back(base + d);
  }
  const std::vector<CrcMethod>& methods = CrcMethodsAvailable();
  ASSERT_FALSE(methods.empty());
  EXPECT_EQ(methods.front(), CrcMethod::kTables);
  for (CrcMethod method : methods) {
    SCOPED_TRACE(CrcMethodName(method));
    for (size_t offset = 0; offset < 64; offset += 7) {
      for (size_t length : lengths) {
        // The longest lengths do not fit at the highest offsets: 4113 bytes from offset 49 would
        // end at 4162, past the 4160 available.
        if (offset + length > data.size()) continue;
        const uint8_t* p = data.data() + offset;
        for (uint32_t start : {kCrcInitial, 0u, 0x8F3C21A5u}) {
          ASSERT_EQ(Crc32Mpeg2With(method, p, length, start), Crc32Mpeg2Tables(p, length, start))
              << "length " << length << " offset " << offset << " start " << start;
        }
      }
    }
  }
  // Whatever was chosen is what the plain call gives.
  for (size_t length : {188u, 4096u}) {
    EXPECT_EQ(Crc32Mpeg2(data.data() + 3, length), Crc32Mpeg2Tables(data.data() + 3, length));
  }
}

TEST(Crc32Mpeg2, TablesMatchBitwiseComputation) {
  std::vector<uint8_t> data(5000);
  uint32_t x = 99;
  for (uint8_t& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  for (size_t length : {0u, 5u, 16u, 1023u, 1024u, 1040u, 4099u, 5000u}) {
    EXPECT_EQ(Crc32Mpeg2Tables(data.data(), length), BitwiseCrc(data.data(), length)) << length;
  }
}

TEST(Crc32Mpeg2, SectionWithItsCrcGivesZero) {
  Section pat = BuildPat(0x1234, 3, {{1, 0x100}, {2, 0x101}});
  // With no final inversion, running the CRC over data followed by its own CRC, high byte first,
  // cancels the register to zero.
  EXPECT_EQ(Crc32Mpeg2(pat.data(), pat.size()), 0u);
  pat[5] ^= 0x02;  // version bit
  EXPECT_NE(Crc32Mpeg2(pat.data(), pat.size()), 0u);
}

}  // namespace
}  // namespace zv::ts
