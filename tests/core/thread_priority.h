// The priority the calling thread runs at, as a Win32 priority value, for
// tests that check which priority a library gave a thread. On Linux the
// thread's nice value is mapped back the way platform/posix/threads.cc maps
// it; a nice value outside that mapping comes back as kUnmappedPriority.
#ifndef ZARVELON_TESTS_CORE_THREAD_PRIORITY_H_
#define ZARVELON_TESTS_CORE_THREAD_PRIORITY_H_

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <atomic>

#include "platform/platform.h"

namespace zv::test {

inline constexpr int kUnmappedPriority = 1000;
// Expected of a selector that must leave a thread as it was created.
inline constexpr int kLeftAlone = -999;

inline int OwnThreadPriority() {
#ifdef _WIN32
  return ::GetThreadPriority(::GetCurrentThread());
#else
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
  switch (nice) {
    case 19:
      return plat::kPriorityIdle;
    case 0:
      return plat::kPriorityNormal;
    case -10:
      return plat::kPriorityHighest;
    case -20:
      return plat::kPriorityTimeCritical;
    default:
      return kUnmappedPriority + nice;
  }
#endif
}

// Whether this process may raise a thread above normal (on Linux that needs
// a privilege; without it the library's request fails and changes nothing).
inline bool CanRaiseThreadPriority() {
  auto proc = [](void*) -> unsigned { return 0; };
  HANDLE thread = plat::CreateSuspendedThread(proc, nullptr);
  if (thread == nullptr) return false;
  bool raised = plat::SetThreadPriority(thread, plat::kPriorityTimeCritical);
  plat::ResumeThread(thread);
  plat::ReleaseThreadHandle(thread);
  return raised;
}

// A thread that, once it runs, notes the priority it runs at.
struct PriorityProbe {
  std::atomic<bool> done{false};
  int priority = kUnmappedPriority;

  static unsigned Run(void* arg) {
    auto* probe = static_cast<PriorityProbe*>(arg);
    probe->priority = OwnThreadPriority();
    probe->done = true;
    return 0;
  }
  // Resumes the thread and waits, with no time limit, until it has noted.
  void ResumeAndWait(HANDLE thread) {
    plat::ResumeThread(thread);
    while (!done.load()) plat::Sleep(1);
  }
};

// What a new thread runs at when nobody sets its priority.
inline int PriorityOfANewThread() {
  PriorityProbe probe;
  HANDLE thread = plat::CreateSuspendedThread(&PriorityProbe::Run, &probe);
  if (thread == nullptr) return kUnmappedPriority;
  probe.ResumeAndWait(thread);
  plat::ReleaseThreadHandle(thread);
  return probe.priority;
}

}  // namespace zv::test

#endif  // ZARVELON_TESTS_CORE_THREAD_PRIORITY_H_
