/*
 * Checks the table-driven or otherwise optimised CRC against a known value, a plain bitwise
 * computation, chained calls and a complete section. The bitwise version shares no code with the
 * function under test, so the two agree only if polynomial, start value and bit order match.
 */
#include "base/crc32.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/psi_sections.h"

namespace zv::ts {
namespace {

// Bit by bit, straight from the generator polynomial.
uint32_t BitwiseCrc(const uint8_t* data, size_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < length; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(Crc32Mpeg2, CheckValueAndEmptyInput) {
  // The customary check string for CRC catalogues; the terminating zero is not counted in the 9
  // bytes.
  const char* check = "123456789";
  EXPECT_EQ(Crc32Mpeg2(reinterpret_cast<const uint8_t*>(check), 9), 0x0376E6E7u);
  EXPECT_EQ(Crc32Mpeg2(nullptr, 0), 0xFFFFFFFFu);
}

TEST(Crc32Mpeg2, MatchesBitwiseComputation) {
  std::vector<uint8_t> data(1000);
  // A fixed seed makes the bytes the same on each run, so a failing length can be reproduced.
  uint32_t x = 12345;
  for (uint8_t& b : data) {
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
  // Runs from an empty first piece to an empty second one, so continuing with no bytes must leave
  // the value unchanged.
  for (size_t cut = 0; cut <= sizeof data; ++cut) {
    EXPECT_EQ(Crc32Mpeg2(data + cut, sizeof data - cut, Crc32Mpeg2(data, cut)), whole) << cut;
  }
}

TEST(Crc32Mpeg2, SectionWithItsCrcGivesZero) {
  Section pat = BuildPat(0x1234, 3, {{1, 0x100}, {2, 0x101}});
  EXPECT_EQ(Crc32Mpeg2(pat.data(), pat.size()), 0u);
  // One flipped bit must leave a nonzero remainder.
  pat[5] ^= 0x02;  // version bit
  EXPECT_NE(Crc32Mpeg2(pat.data(), pat.size()), 0u);
}

}  // namespace
}  // namespace zv::ts
