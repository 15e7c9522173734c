// The helper library's small exports, on the services of services.h.
#include <cstdint>
#include <cstring>

#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/services.h"
#include "zarvelon/sourcehelper.h"
#include "zarvelon/version.h"

namespace {

// The host's folder uses the platform's separator: a backslash on Windows,
// '/' on Linux.
int GetZarvelonEXEDirectory(HMODULE module, char* path, int size) {
  if (path == nullptr || size <= 0) return 0;
  path[0] = '\0';
  zv::plat::ModuleFileName(module, path, size);
  return zv::core::CutAtLastSeparator(path, zv::plat::kPathSeparator);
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
  if (major != nullptr) *major = ZARVELON_VERSION_MAJOR;
  if (minor != nullptr) *minor = ZARVELON_VERSION_MINOR;
  if (build != nullptr) *build = ZARVELON_VERSION_BUILD;
  return 1;
}

int GetProfileName() { return 0; }

void CheckContinuity() {}

}  // namespace

extern "C" {

int SourceHelper_ReadLine(HANDLE file, char* line, int size) {
  return zv::GuardExport("SourceHelper_ReadLine", 0,
                         [&] { return zv::core::ReadLine(file, line, size); });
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
