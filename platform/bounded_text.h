// The one way fixed-size text fields are written: always bounded, always
// terminated, never reading past the source's terminator.
#ifndef ZARVELON_PLATFORM_BOUNDED_TEXT_H_
#define ZARVELON_PLATFORM_BOUNDED_TEXT_H_

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace zv {

// Copies at most capacity - 1 characters of text into dest and terminates
// it. Returns the number of characters stored. capacity 0 stores nothing.
inline size_t CopyText(char* dest, size_t capacity, std::string_view text) {
  if (dest == nullptr || capacity == 0) return 0;
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  if (n > 0) std::memmove(dest, text.data(), n);
  dest[n] = '\0';
  return n;
}

// Same, for a C string that may be null.
inline size_t CopyText(char* dest, size_t capacity, const char* text) {
  return CopyText(dest, capacity, text ? std::string_view(text) : std::string_view());
}

template <size_t N>
inline size_t CopyText(char (&dest)[N], std::string_view text) {
  return CopyText(dest, N, text);
}
template <size_t N>
inline size_t CopyText(char (&dest)[N], const char* text) {
  return CopyText(dest, N, text);
}

// snprintf into a fixed field: cut to the capacity, always terminated.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
inline int
FormatText(char* dest, size_t capacity, const char* format, ...) {
  if (dest == nullptr || capacity == 0) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(dest, capacity, format, args);
  va_end(args);
  dest[capacity - 1] = '\0';
  if (n < 0) {
    dest[0] = '\0';
    return 0;
  }
  return static_cast<size_t>(n) < capacity ? n : static_cast<int>(capacity - 1);
}

}  // namespace zv

#endif  // ZARVELON_PLATFORM_BOUNDED_TEXT_H_
