/*
 * Trims, folds ASCII case and reads decimals from text that need not be null-terminated. The
 * trimming functions return views into the caller's characters, so a result lasts only as long as
 * they do, while the case functions return copies. Both number readers stop at the first character
 * that is no digit and leave the output alone when they return false.
 */
#include "base/text.h"

#include <climits>

namespace zv {

std::string_view TrimStart(std::string_view text) {
  size_t k = 0;
  while (k < text.size() && IsBlank(text[k])) ++k;
  return text.substr(k);
}

std::string_view Trim(std::string_view text) {
  text = TrimStart(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsBlankText(std::string_view text) { return Trim(text).empty(); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = LowerChar(c);
  return lower;
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

bool ReadDecimal(std::string_view text, Overflow overflow, int* value, size_t* used) {
  size_t k = 0;
  while (k < text.size() && IsSpace(text[k])) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) negative = text[k++] == '-';
  // One past INT_MAX holds INT_MIN's magnitude; further digits only overflow.
  constexpr long long kCap = static_cast<long long>(INT_MAX) + 2;
  long long magnitude = 0;
  const size_t first = k;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    // At the cap, further digits are consumed without being added, so long long cannot overflow
    // and used still covers the whole number: "99999999999" stops growing at 9999999999.
    if (magnitude < kCap) magnitude = magnitude * 10 + (text[k] - '0');
  }
  if (k == first) return false;
  long long n = negative ? -magnitude : magnitude;
  if (n > INT_MAX || n < INT_MIN) {
    if (overflow == Overflow::kNoNumber) return false;
    n = n > INT_MAX ? INT_MAX : INT_MIN;
  }
  *value = static_cast<int>(n);
  if (used != nullptr) *used = k;
  return true;
}

bool ReadUnsignedDecimal(std::string_view text, uint32_t* value) {
  uint64_t n = 0;
  size_t k = 0;
  for (; k < text.size() && IsDigit(text[k]); ++k) {
    n = n * 10 + static_cast<uint64_t>(text[k] - '0');
    // Checking after every digit keeps n within 32 bits before the next multiplication, so 64 bits
    // suffice.
    if (n > UINT32_MAX) return false;
  }
  if (k == 0) return false;
  *value = static_cast<uint32_t>(n);
  return true;
}

}  // namespace zv
