/*
 * Pins down how settings text is parsed into sections, keys and problems, and how numbers are read
 * from the values. Parse never stops at a bad line: it records the line number and the reason and
 * goes on, so tests look at problems() as well as sections(). Values come back as written, and
 * inline comments and numbers are left to separate functions that the caller applies afterwards.
 */
#include "base/settings_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace zv {
namespace {

TEST(SettingsText, SectionsKeysAndValuesAsWritten) {
  SettingsText text = SettingsText::Parse(
      "top=1\r\n"
      "; a comment\r\n"
      "  # another\r\n"
      "\r\n"
      "[ Satellite Hot Bird ]\r\n"
      "  Position = 13.0  \r\n"
      "transponder=12380 H 27500\r\n"
      "transponder=12400 V 27500\r\n"
      "[receiver]\n"
      "backend=simulated ; not a comment here\n"
      "empty=\n"
      "[SATELLITE hot bird]\n"
      "position=99\n");
  EXPECT_TRUE(text.problems().empty());
  // The four are the keys ahead of any header, the satellite, the receiver and the repeated
  // satellite, which is kept as a section of its own and not merged.
  ASSERT_EQ(text.sections().size(), 4u);
  const SettingsSection& before = text.sections()[0];
  // Lines count from 1, so 0 marks the opening section, which has no header.
  EXPECT_EQ(before.line, 0);
  ASSERT_EQ(before.keys.size(), 1u);
  EXPECT_EQ(before.keys[0].name, "top");

  const SettingsSection* sat = text.Find("satellite hot bird");
  ASSERT_NE(sat, nullptr);
  EXPECT_EQ(sat->name, "Satellite Hot Bird");
  EXPECT_EQ(sat->line, 5);
  ASSERT_EQ(sat->keys.size(), 3u);
  // Key names are turned to lower case, whereas section names keep their spelling and only Find
  // ignores case.
  EXPECT_EQ(sat->keys[0].name, "position");
  EXPECT_EQ(sat->keys[0].value, "13.0");
  EXPECT_EQ(sat->keys[0].line, 6);
  // Repeated keys are all kept in order, so one satellite can list several transponders.
  EXPECT_EQ(sat->keys[2].value, "12400 V 27500");
  EXPECT_EQ(text.Find(" SATELLITE HOT BIRD "), sat) << "the first of a repeated name";

  const SettingsSection* receiver = text.Find("Receiver");
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->keys[0].value, "simulated ; not a comment here");
  EXPECT_EQ(StripInlineComment(receiver->keys[0].value), "simulated");
  EXPECT_EQ(receiver->keys[1].value, "");
  EXPECT_EQ(text.Find("motor"), nullptr);
}

TEST(SettingsText, NamesEveryBadLine) {
  struct Case {
    const char* text;
    int line;
    const char* what;
  };
  const Case cases[] = {
      {"[receiver\nbackend=simulated\n", 1, "a section name without ']'"},
      {"[a]\nk=v\nno equals sign\n", 3, "not a key=value line"},
      {"[a]\r\n\r\n = value\r\n", 3, "a value without a key"},
      {"\xEF\xBB\xBF[a]\n\xEF\xBB\xBF[b]\n", 2, "not a key=value line"},
  };
  for (const Case& c : cases) {
    SettingsText text = SettingsText::Parse(c.text);
    // Exactly one problem: in the first case the good key below the broken header must not be
    // reported as well.
    ASSERT_EQ(text.problems().size(), 1u) << c.text;
    EXPECT_EQ(text.problems()[0].line, c.line) << c.text;
    EXPECT_EQ(text.problems()[0].what, c.what) << c.text;
    EXPECT_EQ(text.problems()[0].Text(), "line " + std::to_string(c.line) + ": " + c.what);
  }
}

TEST(SettingsText, KeysUnderABadHeaderBelongToNoSection) {
  SettingsText text = SettingsText::Parse("[a]\nx=1\n[b\ny=2\n[c]\nz=3\n");
  ASSERT_EQ(text.problems().size(), 1u);
  EXPECT_EQ(text.problems()[0].line, 3);
  ASSERT_NE(text.Find("a"), nullptr);
  EXPECT_EQ(text.Find("a")->keys.size(), 1u);
  EXPECT_EQ(text.Find("b"), nullptr);
  ASSERT_EQ(text.sections().size(), 4u);
  // The broken header opens a nameless section that takes y=2. Without it the key would slip into
  // [a].
  EXPECT_EQ(text.sections()[2].name, "");
  ASSERT_EQ(text.sections()[2].keys.size(), 1u);
  EXPECT_EQ(text.sections()[2].keys[0].name, "y");
  EXPECT_EQ(text.Find("c")->keys[0].line, 6);
}

TEST(SettingsText, SkipsAByteOrderMarkAtTheStartOnly) {
  SettingsText text = SettingsText::Parse("\xEF\xBB\xBF[receiver]\r\nbackend=simulated\r\n");
  EXPECT_TRUE(text.problems().empty());
  ASSERT_NE(text.Find("receiver"), nullptr);
  EXPECT_EQ(text.Find("receiver")->line, 1);
  EXPECT_EQ(text.Find("receiver")->keys[0].line, 2);
}

TEST(SettingsText, ManySectionsAreAllFound) {
  std::string big;
  for (int i = 0; i < 20000; ++i) {
    big += "[satellite S" + std::to_string(i) + "]\nposition=" + std::to_string(i % 180) + "\n";
  }
  SettingsText text = SettingsText::Parse(big);
  EXPECT_TRUE(text.problems().empty());
  for (int i : {0, 1, 9999, 19999}) {
    const SettingsSection* s = text.Find("SATELLITE s" + std::to_string(i));
    ASSERT_NE(s, nullptr) << i;
    EXPECT_EQ(s->line, 2 * i + 1);
    EXPECT_EQ(s->keys[0].value, std::to_string(i % 180));
  }
}

TEST(SettingsNumbers, WholeTextInRange) {
  struct Case {
    const char* text;
    bool ok;
    long long value;
  };
  // Blanks around the number are allowed, but the rest must be plain decimal digits with an
  // optional sign. 101 and -101 fall just outside the range, and the twenty-digit number does not
  // fit into a long long at all.
  const Case integers[] = {
      {"12", true, 12},     {" -7 ", true, -7}, {"", false, 0},     {"12x", false, 0},
      {"1e3", false, 0},    {"101", false, 0},  {"-101", false, 0}, {"99999999999999999999", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : integers) {
    // The 5 shows that a refused text leaves the caller's variable as it was, so a default set
    // beforehand survives.
    long long v = 5;
    EXPECT_EQ(ParseSettingsInteger(c.text, -100, 100, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : 5) << c.text;
  }
  double d = 0;
  EXPECT_TRUE(ParseSettingsNumber("12.5", 0, 100, &d));
  EXPECT_DOUBLE_EQ(d, 12.5);
  // Comparisons with NaN are false, so a plain test for below the minimum or above the maximum
  // would let it through.
  EXPECT_FALSE(ParseSettingsNumber("nan", 0, 100, &d));
  EXPECT_FALSE(ParseSettingsNumber("inf", 0, 1e300, &d));
  EXPECT_FALSE(ParseSettingsNumber("100.5", 0, 100, &d));
  // The comma is no decimal point, and stopping at the 1 would ignore the rest of the text.
  EXPECT_FALSE(ParseSettingsNumber("1,5", 0, 100, &d));
}

}  // namespace
}  // namespace zv
