// Why a file read whole was refused, in the same words on every platform;
// the caller puts the path in front.
#ifndef ZARVELON_PLATFORM_WHOLE_FILE_H_
#define ZARVELON_PLATFORM_WHOLE_FILE_H_

#include <string>

namespace zv::plat {

inline std::string WholeFileNotRegular() { return "not a regular file"; }
inline std::string WholeFileTooLarge() { return "larger than the 64 MiB a file read whole may hold"; }
inline std::string WholeFileOpenError(const std::string& detail) {
  return "cannot be opened (" + detail + ")";
}
inline std::string WholeFileReadError() { return "cannot be read"; }

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_WHOLE_FILE_H_
