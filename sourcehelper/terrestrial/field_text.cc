#include "sourcehelper/terrestrial/field_text.h"

#include <climits>
#include <cstdint>

#include "base/text.h"
#include "platform/bounded_text.h"

namespace zv::terr {
namespace {

// Far beyond any int of kHz, and far from overflowing when scaled.
constexpr long long kDigitsCap = 10000000000000LL;

}  // namespace

std::string ShowMHz(int khz) {
  char text[32];
  FormatText(text, sizeof text, "%.3f", khz * 0.001);
  return text;
}

int ReadKHz(std::string_view text) {
  text = text.substr(0, 127);
  size_t k = 0;
  while (k < text.size() && (text[k] == ' ' || text[k] == '\t')) ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) {
    negative = text[k] == '-';
    ++k;
  }
  // Whole kHz in integers, so no binary fraction can take one off.
  long long khz = 0;
  bool digits = false;
  for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
    digits = true;
    // Digits past the cap are dropped. The value stays below 10^14, so the scaling to kHz cannot
    // overflow, and it still ends up clamped.
    if (khz < kDigitsCap) khz = khz * 10 + (text[k] - '0');
  }
  khz *= 1000;
  if (k < text.size() && text[k] == '.') {
    ++k;
    long long scale = 100;
    for (; k < text.size() && text[k] >= '0' && text[k] <= '9'; ++k) {
      digits = true;
      // "474.1666" adds 100, 60 and 6 to 474000; scale is then 0, so further digits add nothing.
      khz += (text[k] - '0') * scale;
      scale /= 10;
    }
  }
  if (!digits) return 0;
  if (negative) khz = -khz;
  if (khz > INT_MAX) return INT_MAX;
  if (khz < INT_MIN) return INT_MIN;
  return static_cast<int>(khz);
}

int ReadWhole(std::string_view text) {
  uint32_t value = 0;
  if (!ReadUnsignedDecimal(text, &value)) return 0;
  return static_cast<int>(value);
}

}  // namespace zv::terr
