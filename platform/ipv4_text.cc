// Dotted IPv4 text, the same on every platform.
#include <cstdio>

#include "platform/platform.h"

namespace zv::plat {

// Leaves *address untouched unless the whole text parses.
bool ParseIPv4(const char* text, uint32_t* address) {
  if (text == nullptr) return false;
  uint32_t value = 0;
  const char* p = text;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (*p != '.') return false;
      ++p;
    }
    if (*p < '0' || *p > '9') return false;
    unsigned number = 0;
    int digits = 0;
    while (*p >= '0' && *p <= '9') {
      number = number * 10 + static_cast<unsigned>(*p - '0');
      // Tested at each digit, so number cannot overflow; leading zeros count as decimal: 010 is
      // 10, 0010 is refused.
      if (++digits > 3 || number > 255) return false;
      ++p;
    }
    value = (value << 8) | number;
  }
  if (*p != '\0') return false;
  *address = value;
  return true;
}

bool PlausibleHostName(const char* name) {
  if (name == nullptr || *name == '\0') return false;
  size_t length = 0, label = 0;
  bool only_digits_and_dots = true;
  for (const char* p = name; *p != '\0'; ++p, ++length) {
    char c = *p;
    if (c == '.') {
      // An empty label shows only at the dot that ends it: "a..b" is refused, while "a." passes.
      if (label == 0) return false;  // empty label
      label = 0;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '_') return false;
    if (!digit) only_digits_and_dots = false;
    if (++label > 63) return false;
  }
  // A dotted number that is no IPv4 address (999.1.1.1) is no name either.
  return length <= 253 && !only_digits_and_dots;
}

std::string FormatIPv4(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", static_cast<int>(address >> 24),
                static_cast<int>((address >> 16) & 0xFF), static_cast<int>((address >> 8) & 0xFF),
                static_cast<int>(address & 0xFF));
  return text;
}

}  // namespace zv::plat
