/*
 * Checks the conversions between the positioner dialog's text fields and whole numbers. Degrees
 * are held as thousandths in an int, and memory numbers run from 0 to 255. The reading tests are
 * tables of text and result; the showing test compares with printf and feeds the shown text back
 * to the reader, which holds the two directions to each other.
 */
#include "sourcehelper/positioner/degree_text.h"

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace zv::pos {
namespace {

// Digits past the third decimal are cut, not rounded: "-1.0009" is -1000.9 thousandths and gives
// -1000. Text without a leading number gives 0, and a value too large for an int stops at INT_MAX
// or INT_MIN.
TEST(DegreeTextTest, ReadsDecimalsTimesThousandTruncatedTowardZero) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"19.2", 19200},
      {"-30.000", -30000},
      {"-0.0005", 0},
      {"0.0009", 0},
      {"-1.0009", -1000},
      {"13", 13000},
      {"  +7.5xyz", 7500},
      {".25", 250},
      {"5.", 5000},
      {"1e-3", 1},
      {"-2.5E1", -25000},
      {"3e", 3000},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {".", 0},
      {"0x10", 0},
      {"inf", 0},
      {"nan", 0},
      {"1.001", 1001},
      {"99999999", INT_MAX},
      {"-99999999", INT_MIN},
      {"1e300", INT_MAX},
      {"5e-300", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadThousandths(c.text), c.value) << '"' << c.text << '"';
}

TEST(DegreeTextTest, ReadsOnlyWhatTheFieldHolds) {
  // 127 characters fit; what stands after them is not part of the field.
  EXPECT_EQ(ReadThousandths(std::string(126, ' ') + "7"), 7000);
  EXPECT_EQ(ReadThousandths(std::string(127, ' ') + "7"), 0);
  // The 1 is character 127 and the 2 is cut off, so 1 degree is read, not 12.
  EXPECT_EQ(ReadThousandths(std::string(126, ' ') + "12"), 1000);
}

TEST(DegreeTextTest, ShowsAsPrintfWouldAndReadsBackUnchanged) {
  // A step of 7 reaches every last digit, on both sides of zero.
  for (int value = -200000; value <= 200000; value += 7) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.3f", value / 1000.0);
    const std::string shown = ShowThousandths(value);
    ASSERT_EQ(shown, expected);
    ASSERT_EQ(ReadThousandths(shown), value) << shown;
  }
  for (int value : {INT_MIN, INT_MAX, -1, 1})
    EXPECT_EQ(ReadThousandths(ShowThousandths(value)), value);
}

TEST(DegreeTextTest, MemoryNumbers) {
  struct Case {
    const char* text;
    bool valid;
    int number;
  };
  const Case cases[] = {
      {"", true, 0},
      {"0", true, 0},
      {"7", true, 7},
      {"255", true, 255},
      {"00255", true, 255},
      {"256", false, 0},
      {"4294967296", false, 0},
      {"99999999999999999999", false, 0},
      {"abc", true, 0},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a valid 0 must have been written by the call.
    int number = -1;
    EXPECT_EQ(ReadMemoryNumber(c.text, &number), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

}  // namespace
}  // namespace zv::pos
