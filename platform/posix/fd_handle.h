// File, pipe and serial HANDLEs on Linux are the descriptor plus one, cast
// to a pointer: no allocation, and descriptor 0 is still a non-null handle.
#ifndef ZARVELON_PLATFORM_POSIX_FD_HANDLE_H_
#define ZARVELON_PLATFORM_POSIX_FD_HANDLE_H_

#include <cstdint>

#include "zarvelon/platform_types.h"

namespace zv::plat {

inline HANDLE HandleFromFd(int fd) {
  return fd < 0 ? nullptr : reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1);
}
inline int FdFromHandle(HANDLE handle) {
  return handle == nullptr ? -1 : static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1);
}

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_POSIX_FD_HANDLE_H_
