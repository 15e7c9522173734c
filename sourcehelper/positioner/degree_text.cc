/*
 * Converts the positioner's number fields between text and integers, using integer arithmetic
 * throughout. The degree reader first collects the digits, the place of the point and the
 * exponent, and only then builds the value, so the point is moved without rounding. Range limits
 * are applied while digits are being added, before anything can overflow.
 */
#include "sourcehelper/positioner/degree_text.h"

#include <climits>
#include <cstdint>

namespace zv::pos {
namespace {

constexpr size_t kFieldCharacters = 127;
// The magnitude of INT_MIN, so one limit serves both signs.
constexpr int64_t kSaturated = int64_t{INT_MAX} + 1;

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

}  // namespace

std::string ShowThousandths(int value) {
  // Widened first, because INT_MIN has no positive counterpart in an int.
  const int64_t v = value;
  const int64_t magnitude = v < 0 ? -v : v;
  std::string whole = std::to_string(magnitude / 1000);
  std::string fraction = std::to_string(magnitude % 1000);
  // Restores the zeros the remainder loses: -5 has the fraction "5", which becomes "005" and so
  // "-0.005".
  fraction.insert(0, 3 - fraction.size(), '0');
  return (v < 0 ? "-" : "") + whole + "." + fraction;
}

int ReadThousandths(std::string_view text) {
  text = text.substr(0, kFieldCharacters);
  size_t at = SkipBlanks(text, 0);
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';

  std::string digits;
  int64_t point = -1;  // digits before the decimal point
  for (; at < text.size(); ++at) {
    if (IsDigit(text[at])) {
      digits += text[at];
    } else if (text[at] == '.' && point < 0) {
      // Only the first point counts; a second one ends the number, so "1.2.3" reads as 1.2.
      point = static_cast<int64_t>(digits.size());
    } else {
      break;
    }
  }
  if (digits.empty()) return 0;
  if (point < 0) point = static_cast<int64_t>(digits.size());

  int64_t exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    size_t e = at + 1;
    bool exponent_negative = false;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) exponent_negative = text[e++] == '-';
    // An "e" without digits after it is ignored: "5e+" reads as 5.
    if (e < text.size() && IsDigit(text[e])) {
      for (; e < text.size() && IsDigit(text[e]); ++e) {
        if (exponent < 100000) exponent = exponent * 10 + (text[e] - '0');
      }
      if (exponent_negative) exponent = -exponent;
    }
  }

  // The digits that stand before the point once it has moved three places
  // right; the rest is truncated.
  const int64_t whole_digits = point + exponent + 3;
  int64_t magnitude = 0;
  // "19.2" has the digits 192 and point 2, so five digits are taken, zeros filling the end: 19200.
  // "1e-3" takes one digit and gives 1. A count of zero or less skips the loop and gives 0.
  // Stopping at kSaturated keeps magnitude within 64 bits.
  for (int64_t k = 0; k < whole_digits && magnitude < kSaturated; ++k) {
    const int digit = k < static_cast<int64_t>(digits.size()) ? digits[k] - '0' : 0;
    magnitude = magnitude * 10 + digit;
  }
  if (negative) return magnitude >= kSaturated ? INT_MIN : static_cast<int>(-magnitude);
  return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

bool ReadMemoryNumber(std::string_view text, int* number) {
  size_t at = SkipBlanks(text, 0);
  int64_t value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - '0');
    // Tested at each digit, so value cannot overflow; "256" fails at its third digit and leaves
    // *number untouched.
    if (value > 255) return false;
  }
  *number = static_cast<int>(value);
  return true;
}

}  // namespace zv::pos
