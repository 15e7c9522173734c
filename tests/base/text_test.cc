// The shared text and number helpers.
#include "base/text.h"

#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace zv {
namespace {

TEST(TextTest, TrimCutsBlanksAtBothEndsOnly) {
  struct Case {
    std::string text, trimmed, start_trimmed;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\r\v\f", "", ""},
      {"  a b  ", "a b", "a b  "},
      {"\tname\r", "name", "name\r"},
      // A line feed is no blank inside a line: it stays.
      {"\nx\n", "\nx\n", "\nx\n"},
  };
  // IsBlankText has no column of its own: it must be true exactly when the trimmed text is empty.
  // So "" counts as blank, while "\nx\n" does not.
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed) << c.text;
    EXPECT_EQ(TrimStart(c.text), c.start_trimmed) << c.text;
    EXPECT_EQ(IsBlankText(c.text), c.trimmed.empty()) << c.text;
  }
}

// 0xC4 and 0xE4 are one letter's two cases in Latin-1. They must neither change nor compare equal,
// as the helpers work on bytes and not in a locale. A text that is only a prefix of the other is
// not equal either.
TEST(TextTest, CaseChangesAsciiLettersOnly) {
  EXPECT_EQ(Lower("Astra 19.2E \xC4"), "astra 19.2e \xC4");
  EXPECT_EQ(Upper("dvb-s2 \xE4"), "DVB-S2 \xE4");
  EXPECT_TRUE(EqualsNoCase("LinuxDVB", "linuxdvb"));
  EXPECT_FALSE(EqualsNoCase("linuxdvb", "linuxdv"));
  EXPECT_FALSE(EqualsNoCase("\xC4", "\xE4"));
}

TEST(TextTest, FixedTextStopsAtTheTerminatorOrTheFieldsEnd) {
  char terminated[8] = "abc";
  char unterminated[4] = {'w', 'x', 'y', 'z'};
  EXPECT_EQ(FixedText(terminated), "abc");
  EXPECT_EQ(FixedText(unterminated), "wxyz");
  char field[4];
  // One byte of the four goes to the terminator, so "longer" is cut to "lon" and the result is 3,
  // the number of characters stored.
  EXPECT_EQ(CopyText(field, "longer"), 3u);
  EXPECT_EQ(FixedText(field), "lon");
}

TEST(TextTest, ReadDecimalReadsTheWayPercentDDoesWithItsOverflowRuleNamed) {
  struct Case {
    std::string text;
    bool refuse_ok;  // under Overflow::kNoNumber
    int refuse_value;
    bool clamp_ok;  // under Overflow::kClamp
    int clamp_value;
    size_t used;
  };
  const Case cases[] = {
      {"474000", true, 474000, true, 474000, 6},
      {" \t\n+12abc", true, 12, true, 12, 6},
      {"-5\t", true, -5, true, -5, 2},
      {"2147483647", true, INT_MAX, true, INT_MAX, 10},
      {"-2147483648", true, INT_MIN, true, INT_MIN, 11},
      {"2147483648", false, 0, true, INT_MAX, 10},
      {"-2147483649", false, 0, true, INT_MIN, 11},
      {"99999999999999999999999", false, 0, true, INT_MAX, 23},
      {"", false, 0, false, 0, 0},
      {"-", false, 0, false, 0, 0},
      {"x1", false, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // 77 is no expected value of a row, so finding it afterwards proves that a refused text left
    // the output alone.
    int value = 77;
    size_t used = 0;
    EXPECT_EQ(ReadDecimal(c.text, Overflow::kNoNumber, &value, &used), c.refuse_ok) << c.text;
    EXPECT_EQ(value, c.refuse_ok ? c.refuse_value : 77) << c.text;
    value = 77;
    EXPECT_EQ(ReadDecimal(c.text, Overflow::kClamp, &value, &used), c.clamp_ok) << c.text;
    EXPECT_EQ(value, c.clamp_ok ? c.clamp_value : 77) << c.text;
    // The count takes in leading blanks and the sign: " \t\n+12abc" uses three blanks, the plus
    // and two digits, so 6. Under kClamp the digits past the overflow are used up too, hence 23
    // for the long row.
    if (c.clamp_ok) {
      EXPECT_EQ(used, c.used) << c.text;
    }
    EXPECT_EQ(DecimalOr(c.text, Overflow::kClamp, -9), c.clamp_ok ? c.clamp_value : -9) << c.text;
  }
}

TEST(TextTest, ReadUnsignedDecimalTakesDigitsAtTheStartWithin32Bits) {
  struct Case {
    std::string text;
    bool ok;
    uint32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"4294967295", true, UINT32_MAX},
      {"65536x", true, 65536},
      {"4294967296", false, 0},
      {" 5", false, 0},
      {"+5", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    // The 3 must survive a refusal. 4294967296 is one above the range and is refused, not wrapped
    // to 0.
    uint32_t value = 3;
    EXPECT_EQ(ReadUnsignedDecimal(c.text, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 3u) << c.text;
  }
}

}  // namespace
}  // namespace zv
