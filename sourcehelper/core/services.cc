#include "sourcehelper/core/services.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"

namespace zv::core {
namespace {

// One byte at a time, as the list files are read: the handle's position must
// stand right after the line when the call returns, and the platform seam
// has no way to give back bytes read ahead. The files are small.
int ReadLineEndingWith(HANDLE file, char* line, int size, char ends, char skipped) {
  if (line == nullptr || size <= 0) return 0;
  int stored = 0;
  while (stored < size - 2) {
    char c;
    if (file == nullptr || plat::ReadFile(file, &c, 1) != 1) break;
    if (c == ends) break;
    if (c == skipped) continue;
    line[stored++] = c;
  }
  line[stored] = '\0';
  return stored;
}

}  // namespace

int ReadCsvLine(HANDLE file, char* line, int size) {
  return ReadLineEndingWith(file, line, size, '\n', '\r');
}

int CompareFirstInt(const void* a, const void* b) {
  int32_t x;
  int32_t y;
  std::memcpy(&x, a, sizeof(x));
  std::memcpy(&y, b, sizeof(y));
  return x < y ? -1 : (x > y ? 1 : 0);
}

int CutAtLastSeparator(char* path, char separator) {
  const char* found = std::strrchr(path, separator);
  if (found == nullptr || found == path) return 0;
  int position = static_cast<int>(found - path);
  path[position] = '\0';
  return position;
}

int ReadLine(HANDLE file, char* line, int size) {
  return ReadLineEndingWith(file, line, size, '\r', '\n');
}

}  // namespace zv::core
