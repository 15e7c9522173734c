/*
 * Converts the numbers of satellite files and dialog fields between text and int. ParseLeadingInt
 * reports failure to its caller, while the other readers give 0 for text without a number.
 */
#include "sourcehelper/satellite/number_text.h"

#include <cstdint>
#include <cstdio>

#include "base/text.h"

namespace zv::sat {
namespace {

// The satellite files and dialog fields skip only spaces and TABs before a
// number, where "%d" would skip any white space.
std::string_view AfterSpacesAndTabs(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  return text.substr(k);
}

}  // namespace

bool ParseLeadingInt(std::string_view text, int* value) {
  text = AfterSpacesAndTabs(text);
  // White space still at the front is a newline or the like, which is refused: "\n5" is not a
  // number here, while " 5" is.
  if (!text.empty() && IsSpace(text.front())) return false;
  return ReadDecimal(text, Overflow::kClamp, value);
}

int ReadInt(std::string_view text) {
  int value = 0;
  return ParseLeadingInt(text, &value) ? value : 0;
}

unsigned ReadUnsigned(std::string_view text) {
  uint32_t value = 0;
  return ReadUnsignedDecimal(AfterSpacesAndTabs(text), &value) ? value : 0;
}

std::string ShowUnsigned(int value) { return std::to_string(static_cast<unsigned>(value)); }

int ReadTenths(std::string_view text) {
  text = AfterSpacesAndTabs(text);
  size_t k = 0;
  int whole = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    // Further digits are skipped rather than added, so the loop still reaches the point and whole
    // cannot overflow: 99999 may take one more digit, 100000 none.
    if (whole < 100000) whole = whole * 10 + (text[k] - '0');
  }
  if (whole > 100000) whole = 100000;
  int tenths = 0;
  if (k < text.size() && text[k] == '.' && k + 1 < text.size() && IsDigit(text[k + 1])) {
    tenths = text[k + 1] - '0';
  }
  return whole * 10 + tenths;
}

std::string ShowPosition(int tenths, bool west) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", tenths / 10.0, west ? "W" : "E");
  return text;
}

}  // namespace zv::sat
