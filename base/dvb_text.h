// Text fields of the DVB service information (network and service names):
// the first bytes may select a character table, otherwise the text is the
// Latin table of ISO 6937. Decoding never fails: what a table cannot say
// becomes U+FFFD, control codes are dropped and the line-break code becomes
// a blank, so a name always fits on one line of a list file.
#ifndef ZARVELON_BASE_DVB_TEXT_H_
#define ZARVELON_BASE_DVB_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::ts {

// The table a text field selects with its first bytes.
enum class DvbCharacterTable {
  kIso6937,     // no selector (first byte 0x20 or above)
  kIso8859,     // 0x01..0x0B, or 0x10 0x00 n
  kUcs2,        // 0x11, and the 0x14 subset: big-endian 16-bit units
  kUtf8,        // 0x15
  kUnsupported  // the Asian multi-byte tables, encoding_type_id and reserved values
};

struct DvbTextSelection {
  DvbCharacterTable table = DvbCharacterTable::kIso6937;
  int iso8859_part = 0;  // for kIso8859
  size_t selector_bytes = 0;
};

DvbTextSelection SelectDvbTable(const uint8_t* text, size_t size);

// The code points a text field stands for.
std::u32string DecodeDvbText(const uint8_t* text, size_t size);

// The same as UTF-8, and as the 8-bit text the records keep (Latin-1; '?'
// for what Latin-1 cannot hold, marks that could not be composed dropped).
std::string DvbTextToUtf8(const uint8_t* text, size_t size);
std::string DvbTextToLatin1(const uint8_t* text, size_t size);

// Text in ISO 8859 part `part` (1 to 16) prefixed by its selector, the way a
// broadcaster sends it; code points the part lacks become '?'. Part 1 and
// plain ASCII get the explicit three-byte selector only when they need it.
std::vector<uint8_t> EncodeDvbTextIso8859(std::u32string_view text, int part);
// UTF-8 text behind the 0x15 selector.
std::vector<uint8_t> EncodeDvbTextUtf8(std::string_view utf8);

// UTF-8 to the 8-bit text the records keep: Latin-1, '?' for the rest.
std::string Utf8ToLatin1(std::string_view utf8);

// UTF-8 to code points; a broken sequence gives U+FFFD per byte.
std::u32string Utf8ToCodePoints(std::string_view utf8);
std::string CodePointsToUtf8(std::u32string_view text);

}  // namespace zv::ts

#endif  // ZARVELON_BASE_DVB_TEXT_H_
