/*
 * Turns text from files and dialog fields into integers and back. ParseLeadingInt and ReadInt take
 * signed file values and clamp them, ReadUnsigned takes unsigned fields and answers 0 on overflow,
 * and ReadTenths keeps one decimal inside an integer that ShowPosition divides by ten again. The
 * functions share no state.
 */
#include "sourcehelper/satellite/number_text.h"

#include <climits>
#include <cstdint>
#include <cstdio>

namespace zv::sat {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

bool ParseLeadingInt(std::string_view text, int* value) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) negative = text[k++] == '-';
  if (k >= text.size() || !IsDigit(text[k])) return false;
  int64_t magnitude = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    // Past INT_MAX the magnitude stops growing while digits are still consumed, so int64_t cannot
    // overflow: "99999999999" stops at 9999999999 and is clamped below.
    if (magnitude <= INT_MAX) magnitude = magnitude * 10 + (text[k] - '0');
  }
  int64_t signed_value = negative ? -magnitude : magnitude;
  if (signed_value > INT_MAX) signed_value = INT_MAX;
  if (signed_value < INT_MIN) signed_value = INT_MIN;
  *value = static_cast<int>(signed_value);
  return true;
}

int ReadInt(std::string_view text) {
  int value = 0;
  return ParseLeadingInt(text, &value) ? value : 0;
}

unsigned ReadUnsigned(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  if (k >= text.size() || !IsDigit(text[k])) return 0;
  uint64_t value = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    value = value * 10 + static_cast<unsigned>(text[k] - '0');
    if (value > UINT32_MAX) return 0;
  }
  return static_cast<unsigned>(value);
}

// The cast mirrors the unsigned fields: -1 shows as 4294967295.
std::string ShowUnsigned(int value) { return std::to_string(static_cast<unsigned>(value)); }

int ReadTenths(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  int whole = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    // Growth stops at six digits: 99999 can still become 999999, which the cut below brings to
    // 100000.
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
