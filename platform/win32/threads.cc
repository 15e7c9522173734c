// Threads on Win32: the HANDLE is the system's own thread handle. The
// thread starts through a small trampoline because our procedure uses the
// C calling convention and a Win32 thread procedure does not.
#include <windows.h>

#include "platform/platform.h"

namespace zv::plat {
namespace {

struct Start {
  ThreadProc proc;
  void* arg;
};

DWORD WINAPI Trampoline(LPVOID param) {
  Start start = *static_cast<Start*>(param);
  delete static_cast<Start*>(param);
  return start.proc(start.arg);
}

}  // namespace

HANDLE CreateSuspendedThread(ThreadProc proc, void* arg) {
  if (proc == nullptr) return nullptr;
  auto* start = new Start{proc, arg};
  DWORD id;
  HANDLE thread = ::CreateThread(nullptr, 0, Trampoline, start, CREATE_SUSPENDED, &id);
  if (thread == nullptr) delete start;
  return thread;
}

bool ResumeThread(HANDLE thread) {
  return thread != nullptr && ::ResumeThread(thread) != static_cast<DWORD>(-1);
}

// A thread released before it was ever resumed stays suspended, as Windows
// has it; nothing here does that.
void ReleaseThreadHandle(HANDLE thread) {
  if (thread != nullptr) ::CloseHandle(thread);
}

bool SetThreadPriority(HANDLE thread, int priority) {
  switch (priority) {
    case kPriorityIdle:
    case -2:
    case -1:
    case kPriorityNormal:
    case 1:
    case kPriorityHighest:
    case kPriorityTimeCritical:
      return thread != nullptr && ::SetThreadPriority(thread, priority) != 0;
    default:
      return false;
  }
}

void Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

uint64_t MonotonicMs() { return ::GetTickCount64(); }

}  // namespace zv::plat
