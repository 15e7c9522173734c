#include "platform/system_channels.h"

#include <windows.h>

namespace zv::plat {

// A debugger sees every line, whether or not a sink has it too.
void SystemDebugString(const char* line, bool) { ::OutputDebugStringA(line); }

int SystemMessageBox(HWND owner, const char* text, const char* caption, unsigned flags) {
  return ::MessageBoxA(owner, text, caption, flags);
}

}  // namespace zv::plat
