// The small text and number helpers every floor above shares: blanks,
// trimming, ASCII case, fixed text fields and one decimal reader. Fixed
// fields are written with CopyText/FormatText (platform/bounded_text.h,
// which platform/ itself needs) and read with FixedText below.
//
// Each caller names the rule it reads by: which blanks it skips, what a
// number beyond the int range is. The rules differ between the files the
// system reads, on purpose.
#ifndef ZARVELON_BASE_TEXT_H_
#define ZARVELON_BASE_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"

namespace zv {

// Blank inside a line: space, TAB, CR, VT, FF (a line feed ends the line).
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
// White space as "%d" skips it: the blanks and the line feed.
inline bool IsSpace(char c) { return IsBlank(c) || c == '\n'; }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Without the blanks at either end / at the start.
std::string_view Trim(std::string_view text);
std::string_view TrimStart(std::string_view text);
// Text of blanks only, or empty.
bool IsBlankText(std::string_view text);

// ASCII case only: the files are 8-bit text of any code page.
inline char LowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline char UpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string Lower(std::string_view text);
std::string Upper(std::string_view text);
bool EqualsNoCase(std::string_view a, std::string_view b);

// A fixed text field of a record, up to its terminator or its end: the
// host may hand over fields it never terminated.
template <size_t N>
std::string_view FixedText(const char (&field)[N]) {
  return std::string_view(field, strnlen(field, N));
}

// What a decimal reader makes of a number beyond the int range.
enum class Overflow {
  kNoNumber,  // the text counts as no number
  kClamp,     // INT_MAX or INT_MIN
};

// A signed decimal at the start of text the way "%d" reads one: white space
// (IsSpace), an optional sign, digits up to the first other character.
// False without digits, or beyond the int range under kNoNumber; value is
// then left alone. used, when given, gets the characters read.
bool ReadDecimal(std::string_view text, Overflow overflow, int* value, size_t* used = nullptr);
// The same, with a fallback for text that is no number.
inline int DecimalOr(std::string_view text, Overflow overflow, int otherwise) {
  int value = otherwise;
  return ReadDecimal(text, overflow, &value) ? value : otherwise;
}
// Digits at the very start of text (no blanks, no sign), as the platform
// reads an unsigned dialog field: false without digits or beyond 32 bits.
bool ReadUnsignedDecimal(std::string_view text, uint32_t* value);

}  // namespace zv

#endif  // ZARVELON_BASE_TEXT_H_
