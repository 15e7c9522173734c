// The helper library's small exports and the services of services.h.
#include "sourcehelper/core/services.h"

#include <cstdint>
#include <cstring>

#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sh {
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

}  // namespace zv::sh

namespace {

int ReadLine(HANDLE file, char* line, int size) {
  return zv::sh::ReadLineEndingWith(file, line, size, '\r', '\n');
}

// The host's folder uses the platform's separator: a backslash on Windows,
// '/' on Linux.
int GetZarvelonEXEDirectory(HMODULE module, char* path, int size) {
  if (path == nullptr || size <= 0) return 0;
  path[0] = '\0';
  zv::plat::ModuleFileName(module, path, size);
  return zv::sh::CutAtLastSeparator(path, zv::plat::kPathSeparator);
}

char* ConvertPolarity(char* text) {
  if (text == nullptr) return nullptr;
  char* blank = std::strchr(text, ' ');
  if (blank == nullptr) return nullptr;
  char* letter = blank + 1;
  switch (*letter) {
    case 'H':
    case 'h':
    case 'L':
    case 'l':
      *letter = '1';
      break;
    case 'V':
    case 'v':
    case 'R':
    case 'r':
      *letter = '0';
      break;
    default:
      break;
  }
  return letter;
}

int GetZarvelonVersion(int* major, int* minor, int* build) {
  if (major != nullptr) *major = 2;
  if (minor != nullptr) *minor = 7;
  if (build != nullptr) *build = 45;
  return 1;
}

int GetProfileName() { return 0; }

void CheckContinuity() {}

}  // namespace

extern "C" {

int SourceHelper_ReadLine(HANDLE file, char* line, int size) {
  return zv::GuardExport("SourceHelper_ReadLine", 0, [&] { return ReadLine(file, line, size); });
}

int SourceHelper_GetZarvelonEXEDirectory(HMODULE module, char* path, int size) {
  return zv::GuardExport("SourceHelper_GetZarvelonEXEDirectory", 0,
                         [&] { return GetZarvelonEXEDirectory(module, path, size); });
}

char* SourceHelper_ConvertPolarity(char* text) {
  return zv::GuardExport("SourceHelper_ConvertPolarity", static_cast<char*>(nullptr),
                         [&] { return ConvertPolarity(text); });
}

int SourceHelper_GetZarvelonVersion(int* major, int* minor, int* build) {
  return zv::GuardExport("SourceHelper_GetZarvelonVersion", 0,
                         [&] { return GetZarvelonVersion(major, minor, build); });
}

int SourceHelper_GetProfileName(void) {
  return zv::GuardExport("SourceHelper_GetProfileName", 0, [&] { return GetProfileName(); });
}

void SourceHelper_CheckContinuity(void) {
  zv::GuardExport("SourceHelper_CheckContinuity", [&] { CheckContinuity(); });
}

}  // extern "C"
