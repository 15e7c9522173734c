// Linux has no debugger channel or message box of its own: lines go to
// stderr, and a message box is a line there answered by its default button.
#include "platform/system_channels.h"

#include <cstdio>

#include "platform/platform.h"

namespace zv::plat {

void SystemDebugString(const char* line, bool sink_set) {
  if (!sink_set) std::fputs(line, stderr);
}

int SystemMessageBox(HWND, const char* text, const char* caption, unsigned flags) {
  // The debug channel has it; stderr too when a sink took the channel.
  DebugPrintf("%s: %s\n", caption, text);
  if (DebugSinkIsSet()) std::fprintf(stderr, "%s: %s\n", caption, text);
  if ((flags & 0xF) == kMbYesNo) return (flags & kMbDefButton2) ? kIdNo : kIdYes;
  return kIdOk;
}

}  // namespace zv::plat
