// What each operating system does with a debug line or a message box when
// no test hook has taken it (implemented in posix/ and win32/).
#ifndef ZARVELON_PLATFORM_SYSTEM_CHANNELS_H_
#define ZARVELON_PLATFORM_SYSTEM_CHANNELS_H_

#include "zarvelon/platform_types.h"

namespace zv::plat {

// Whether a process debug sink is set now (implemented in channels.cc).
bool DebugSinkIsSet();

// sink_set: a process sink has the line too (Linux then keeps stderr quiet).
void SystemDebugString(const char* line, bool sink_set);
int SystemMessageBox(HWND owner, const char* text, const char* caption, unsigned flags);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_SYSTEM_CHANNELS_H_
