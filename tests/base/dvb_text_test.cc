/*
 * Checks DVB text in both directions: bytes to UTF-8, Latin-1 or code points, and code points back
 * to bytes with the table selector in front. One table of cases runs each input through both
 * output forms, so a character that Latin-1 lacks shows as a question mark beside its proper
 * UTF-8. The encoder tests compare exact bytes, and the last test covers the strict UTF-8 reading
 * and writing by themselves.
 */
#include "base/dvb_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::ts {
namespace {

std::string Utf8(const std::vector<uint8_t>& b) { return DvbTextToUtf8(b.data(), b.size()); }
std::string Latin1(const std::vector<uint8_t>& b) { return DvbTextToLatin1(b.data(), b.size()); }

TEST(DvbText, EachTableDecodes) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string utf8;
    std::string latin1;
  };
  // In the caron case the mark 0xCF precedes its letter S, and the two bytes become the single
  // U+0160: C5 A0 in UTF-8, a question mark in Latin-1. Some expected strings are split in two
  // because a hex escape takes in every hex digit that follows, so "\xAC5" would be read as one
  // escape.
  const Case cases[] = {
      {"plain ASCII", {'B', 'B', 'C', ' ', 'O', 'n', 'e'}, "BBC One", "BBC One"},
      {"ISO 6937 acute before e", {'C', 'a', 'f', 0xC2, 'e'}, "Caf\xC3\xA9", "Caf\xE9"},
      {"ISO 6937 caron before S", {0xCF, 'S', 'T', '1'}, "\xC5\xA0T1", "?T1"},
      {"ISO 6937 euro and ring",
       {0xA4, '5', ' ', 0xCA, 'A'},
       "\xE2\x82\xAC"
       "5 \xC3\x85",
       "?5 \xC5"},
      {"ISO 6937 letters of their own", {0xE9, 0xFB}, "\xC3\x98\xC3\x9F", "\xD8\xDF"},
      {"ISO 8859-5 by one byte",
       {0x01, 0xC0, 0xDE, 0xE1, 0xE1, 0xD8, 0xEF},
       "\xD0\xA0\xD0\xBE\xD1\x81\xD1\x81\xD0\xB8\xD1\x8F",
       "??????"},
      {"ISO 8859-9 by one byte", {0x05, 0xDD, 's', 't'}, "\xC4\xB0st", "?st"},
      {"ISO 8859-2 by three bytes",
       {0x10, 0x00, 0x02, 0xA3, 0xF3, 'd', 0xBC},
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       "?\xF3"
       "d?"},
      {"ISO 8859-1 by three bytes", {0x10, 0x00, 0x01, 'N', 0xE9}, "N\xC3\xA9", "N\xE9"},
      {"ISO 8859-15 euro", {0x0B, 0xA4}, "\xE2\x82\xAC", "?"},
      {"UCS-2", {0x11, 0x00, 'A', 0x04, 0x1F}, "A\xD0\x9F", "A?"},
      {"UTF-8", {0x15, 0xCE, 0x95, 0xCE, 0xBB, 'x'}, "\xCE\x95\xCE\xBBx", "??x"},
      {"broken UTF-8", {0x15, 'a', 0xCE}, "a\xEF\xBF\xBD", "a?"},
      {"controls: emphasis dropped, line break a blank",
       {'A', 0x86, 'B', 0x87, 0x8A, 'C'},
       "AB C",
       "AB C"},
      {"UCS-2 line break", {0x11, 0x00, 'a', 0xE0, 0x8A, 0x00, 'b'}, "a b", "a b"},
      {"GB-2312 cannot be shown", {0x13, 'T', 'V', 0xB0, 0xA1}, "TV\xEF\xBF\xBD", "TV?"},
      {"8859-12 does not exist", {0x08, 'Z', 0xE0}, "Z\xEF\xBF\xBD", "Z?"},
      {"empty", {}, "", ""},
      {"selector only", {0x10, 0x00}, "", ""},
      {"mark at the end", {'e', 0xC2}, "e", "e"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(c.bytes), c.utf8) << c.what;
    EXPECT_EQ(Latin1(c.bytes), c.latin1) << c.what;
  }
}

TEST(DvbText, EncodedTextReadsBack) {
  // A broadcaster's coding of each part, read back by the decoder.
  std::u32string russian = U"\u0420\u043E\u0441\u0441\u0438\u044F";
  // Part 5 is selected by the single byte 0x01. These letters sit 0x360 below their code points,
  // so U+0420 becomes 0xC0.
  std::vector<uint8_t> cyrillic = EncodeDvbTextIso8859(russian, 5);
  EXPECT_EQ(cyrillic, (std::vector<uint8_t>{0x01, 0xC0, 0xDE, 0xE1, 0xE1, 0xD8, 0xEF}));
  EXPECT_EQ(DecodeDvbText(cyrillic.data(), cyrillic.size()), russian);

  // Part 1 has no one-byte selector, so it takes the three-byte form 0x10 0x00 0x01. Pure ASCII
  // reads the same in the default table and goes out with no selector.
  std::vector<uint8_t> latin = EncodeDvbTextIso8859(U"Cam\u00E9ra", 1);
  EXPECT_EQ(latin, (std::vector<uint8_t>{0x10, 0x00, 0x01, 'C', 'a', 'm', 0xE9, 'r', 'a'}));
  std::vector<uint8_t> ascii = EncodeDvbTextIso8859(U"Plain", 1);
  EXPECT_EQ(ascii, (std::vector<uint8_t>{'P', 'l', 'a', 'i', 'n'}));
  std::vector<uint8_t> missing = EncodeDvbTextIso8859(U"\u0416", 2);  // no Cyrillic in part 2
  EXPECT_EQ(missing, (std::vector<uint8_t>{0x10, 0x00, 0x02, '?'}));

  std::vector<uint8_t> utf8 = EncodeDvbTextUtf8("\xE2\x82\xAC");
  EXPECT_EQ(Utf8(utf8), "\xE2\x82\xAC");
}

TEST(DvbText, Utf8Checks) {
  // The input holds sequences of one, two, three and four bytes in turn.
  EXPECT_EQ(Utf8ToCodePoints("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x93\xBA"), U"a\u00E9\u20AC\U0001F4FA");
  // Overlong, surrogate and cut sequences are one replacement per byte.
  EXPECT_EQ(Utf8ToCodePoints("\xC0\xAF"), U"\uFFFD\uFFFD");
  // These three bytes would decode to the surrogate U+D800, which UTF-8 does not allow.
  EXPECT_EQ(Utf8ToCodePoints("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(Utf8ToCodePoints("\xE2\x82"), U"\uFFFD\uFFFD");
  EXPECT_EQ(CodePointsToUtf8(U"\U0001F4FA"), "\xF0\x9F\x93\xBA");
}

}  // namespace
}  // namespace zv::ts
