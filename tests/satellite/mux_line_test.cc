// Mux lines and the numbers of files and fields.
#include "sourcehelper/satellite/satellite_file.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::sat {
namespace {

// One line of text and the fields expected from it, with frequency and symbol rate after their
// conversion.
struct MainCase {
  const char* line;
  int frequency;
  const char* polarity;
  int symbol_rate;
  int code_rate;
  const char* name;
};

// Values above 99999 are divided by 1000, so 11778000 becomes 11778 and 100000 becomes 100. Codes
// 12, 23, 34, 56 and 78 give code rates 0 to 4, anything else 5. The name is the text after the
// last comma, given at least three commas, unless it is a FEC code: a final "34" leaves the name
// empty, while "89" is kept as a name.
const MainCase kMainCases[] = {
    {"11778000,h,27500000,34,Name", 11778, "H", 27500, 2, "Name"},
    {"12015,V,27500,34", 12015, "V", 27500, 2, ""},
    {"12015,V,27500,89", 12015, "V", 27500, 5, "89"},
    {"12015,V,27500", 12015, "V", 27500, 5, ""},
    {"10744,H,22000,56,First mux", 10744, "H", 22000, 3, "First mux"},
    {"10744,l,22000,12,", 10744, "L", 22000, 0, ""},
    {"10744,R,22000,23,23", 10744, "R", 22000, 1, ""},
    {"10744,V,22000,78,00", 10744, "V", 22000, 4, ""},
    {"11000,H,27500,00,A,B", 11000, "H", 27500, 5, "B"},
    {"99999,V,99999,,x", 99999, "V", 99999, 5, "x"},  // at the conversion edge
    {"100000,V,100000,,x", 100, "V", 100, 5, "x"},    // just past it
    {"", 0, "", 0, 5, ""},
    {",,,", 0, "", 0, 5, ""},
    {"abc,vertical,xyz,34,n", 0, "V", 0, 2, "n"},
};

// Missing or unreadable fields must come out as 0 or empty text, without upsetting the fields
// after them.
TEST(MuxLine, MainLines) {
  for (const MainCase& c : kMainCases) {
    SCOPED_TRACE(c.line);
    const MuxEntry mux = ParseMainLine(c.line);
    EXPECT_EQ(mux.nFrequency, c.frequency);
    EXPECT_STREQ(mux.szPolarity, c.polarity);
    EXPECT_EQ(mux.nSymbolRate, c.symbol_rate);
    EXPECT_EQ(mux.nCodeRate, c.code_rate);
    EXPECT_STREQ(mux.szName, c.name);
    EXPECT_EQ(mux.fAdvancedOnly, 0);
  }
}

// Both numbers stay as written, and the code rate is a plain number here, so -1 is kept where a
// main line would give 5. Only the polarity is still changed to upper case.
TEST(MuxLine, AdvancedLinesAreNotConverted) {
  const MuxEntry mux = ParseAdvancedLine("11778000,r,27500000,-1,8,S2 mux");
  EXPECT_EQ(mux.nFrequency, 11778000);
  EXPECT_STREQ(mux.szPolarity, "R");
  EXPECT_EQ(mux.nSymbolRate, 27500000);
  EXPECT_EQ(mux.nCodeRate, -1);
  EXPECT_EQ(mux.nModulation, 8);
  EXPECT_STREQ(mux.szName, "S2 mux");
  EXPECT_EQ(mux.fAdvancedOnly, 1);
  EXPECT_EQ(mux.nKind, kKindAdvanced);

  // The name rule is the same: after the last of at least three commas,
  // never a FEC code.
  EXPECT_STREQ(ParseAdvancedLine("12000,H,27500,2").szName, "2");
  // "23" is a FEC code and is dropped, while the "2" above is not one and stays a name.
  EXPECT_STREQ(ParseAdvancedLine("12000,H,27500,23").szName, "");
  EXPECT_STREQ(ParseAdvancedLine("12000,H,27500,2,1,56").szName, "");
}

TEST(MuxLine, LongNamesAreCutToTheField) {
  const std::string name(300, 'n');
  const MuxEntry mux = ParseMainLine("12000,H,27500,34," + name);
  // One byte of the field is kept for the terminating zero, so the name is one character shorter
  // than the array.
  EXPECT_EQ(std::string(mux.szName), name.substr(0, sizeof mux.szName - 1));
}

// Builds a record from the fields a line can carry; the rest, the kind and the advanced flag among
// them, stay 0.
MuxEntry Mux(int frequency, const char* polarity, int symbol_rate, int code_rate, int modulation,
             const char* name) {
  MuxEntry mux{};
  mux.nFrequency = frequency;
  CopyText(mux.szPolarity, polarity);
  mux.nSymbolRate = symbol_rate;
  mux.nCodeRate = code_rate;
  mux.nModulation = modulation;
  CopyText(mux.szName, name);
  return mux;
}

// A DVB line writes code rates 0 to 4 as their two digits and any other value, such as -1 or 9, as
// "00". A DSS line has "00" whatever the record holds, and an advanced line writes the code rate
// and modulation as plain numbers.
TEST(MuxLine, WrittenFormats) {
  struct Case {
    int code_rate;
    const char* dvb;
  } const cases[] = {
      {0, "11000,H,27500,12,Mux"},  {1, "11000,H,27500,23,Mux"}, {2, "11000,H,27500,34,Mux"},
      {3, "11000,H,27500,56,Mux"},  {4, "11000,H,27500,78,Mux"}, {5, "11000,H,27500,00,Mux"},
      {-1, "11000,H,27500,00,Mux"}, {9, "11000,H,27500,00,Mux"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code_rate);
    const MuxEntry mux = Mux(11000, "H", 27500, c.code_rate, 0, "Mux");
    EXPECT_EQ(FormatDvbLine(mux), c.dvb);
    EXPECT_EQ(FormatDssLine(mux), "11000,H,27500,00,Mux");
  }
  EXPECT_EQ(FormatAdvancedLine(Mux(12100, "L", 30000, -1, 8, "S2")), "12100,L,30000,-1,8,S2");
  EXPECT_EQ(FormatDvbLine(Mux(11778, "V", 27500, 0, 0, "")), "11778,V,27500,12,");
}

// What is written reads back as it was, names with commas excepted (only
// the text after the last comma is a name).
TEST(MuxLine, RoundTrips) {
  // Code rate 3 is written as "56" and must be read back as 3.
  const MuxEntry dvb = Mux(10744, "H", 22000, 3, 0, "First mux");
  const MuxEntry back = ParseMainLine(FormatDvbLine(dvb));
  EXPECT_EQ(back.nFrequency, 10744);
  EXPECT_EQ(back.nCodeRate, 3);
  EXPECT_STREQ(back.szName, "First mux");

  // Here the 4 travels as the number itself, in "12100,R,30000,4,2,8psk".
  const MuxEntry adv = Mux(12100, "R", 30000, 4, 2, "8psk");
  const MuxEntry adv_back = ParseAdvancedLine(FormatAdvancedLine(adv));
  EXPECT_EQ(adv_back.nCodeRate, 4);
  EXPECT_EQ(adv_back.nModulation, 2);
  EXPECT_STREQ(adv_back.szName, "8psk");

  EXPECT_STREQ(ParseMainLine(FormatDvbLine(Mux(11000, "H", 27500, 5, 0, "A,B"))).szName, "B");
}

// Digits after the first decimal are dropped, not rounded: "19.25" gives 192. Leading blanks and
// trailing text are ignored, and a huge number gives 1000000 instead of overflowing.
TEST(NumberText, Tenths) {
  struct Case {
    const char* text;
    int tenths;
  } const cases[] = {
      {"13", 130},
      {"19.2", 192},
      {"19.25", 192},
      {"28.25", 282},
      {"5.", 50},
      {"0.1", 1},
      {".5", 5},
      {"", 0},
      {"abc", 0},
      {" 7.9x", 79},
      {"999999999999", 1000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadTenths(c.text), c.tenths);
  }
}

// The two readers part on signs and large values. ReadUnsigned gives 0 for "-5" and for
// 4294967296, one past its largest value; ReadInt keeps the sign and stops at the limits of a
// 32-bit int.
TEST(NumberText, FieldsAndFileValues) {
  struct Case {
    const char* text;
    unsigned field;  // ReadUnsigned
    int value;       // ReadInt
  } const cases[] = {
      {"11778", 11778, 11778},
      {"", 0, 0},
      {"x12", 0, 0},
      {"12x", 12, 12},
      {"-5", 0, -5},
      {" 42", 42, 42},
      {"4294967295", 4294967295u, 2147483647},
      {"4294967296", 0, 2147483647},
      {"-99999999999", 0, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadUnsigned(c.text), c.field);
    EXPECT_EQ(ReadInt(c.text), c.value);
  }
  // The position is in tenths of a degree and the flag picks the letter, so 300 with true is "30.0
  // W".
  EXPECT_EQ(ShowPosition(192, false), "19.2 E");
  EXPECT_EQ(ShowPosition(300, true), "30.0 W");
  EXPECT_EQ(ShowUnsigned(9750), "9750");
}

}  // namespace
}  // namespace zv::sat
