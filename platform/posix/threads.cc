// Suspended threads on pthreads. The handle object is shared by the thread
// and its handle: each holds a reference, and whichever lets go last frees
// it, so the handle may be released while the thread still runs.
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/platform.h"

namespace zv::plat {
namespace {

struct ThreadObject {
  ThreadProc proc = nullptr;
  void* arg = nullptr;
  std::atomic<int> refs{2};  // the thread and the handle
  std::mutex lock;
  std::condition_variable changed;
  pid_t tid = 0;          // kernel id, for the per-thread nice value
  bool finished = false;  // the id may belong to another thread by then
  bool resumed = false;
  bool released = false;
};

void Unref(ThreadObject* object) {
  if (object->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete object;
}

void* ThreadMain(void* param) {
  auto* object = static_cast<ThreadObject*>(param);
  bool run;
  {
    std::unique_lock<std::mutex> hold(object->lock);
    object->tid = static_cast<pid_t>(syscall(SYS_gettid));
    object->changed.notify_all();
    object->changed.wait(hold, [object] { return object->resumed || object->released; });
    // A handle released before it was ever resumed: the thread never runs
    // (on Windows it would stay suspended for ever).
    run = object->resumed;
  }
  if (run) object->proc(object->arg);
  {
    std::lock_guard<std::mutex> hold(object->lock);
    object->finished = true;
  }
  Unref(object);
  return nullptr;
}

ThreadObject* FromHandle(HANDLE thread) { return static_cast<ThreadObject*>(thread); }

// Win32 priority value -> nice value of the thread.
bool NiceFor(int priority, int* nice) {
  switch (priority) {
    case kPriorityIdle:
      *nice = 19;
      return true;
    case -2:
      *nice = 10;
      return true;  // lowest
    case -1:
      *nice = 5;
      return true;  // below normal
    case kPriorityNormal:
      *nice = 0;
      return true;
    case 1:
      *nice = -5;
      return true;  // above normal
    case kPriorityHighest:
      *nice = -10;
      return true;
    case kPriorityTimeCritical:
      *nice = -20;
      return true;
    default:
      return false;
  }
}

}  // namespace

HANDLE CreateSuspendedThread(ThreadProc proc, void* arg) {
  if (proc == nullptr) return nullptr;
  auto* object = new ThreadObject;
  object->proc = proc;
  object->arg = arg;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t id;
  int rc = pthread_create(&id, &attr, ThreadMain, object);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete object;
    return nullptr;
  }
  // Wait for the kernel id so that SetThreadPriority works before resuming.
  std::unique_lock<std::mutex> hold(object->lock);
  object->changed.wait(hold, [object] { return object->tid != 0; });
  return object;
}

bool ResumeThread(HANDLE thread) {
  ThreadObject* object = FromHandle(thread);
  if (object == nullptr) return false;
  std::lock_guard<std::mutex> hold(object->lock);
  object->resumed = true;
  object->changed.notify_all();
  return true;
}

void ReleaseThreadHandle(HANDLE thread) {
  ThreadObject* object = FromHandle(thread);
  if (object == nullptr) return;
  {
    std::lock_guard<std::mutex> hold(object->lock);
    object->released = true;
    object->changed.notify_all();
  }
  Unref(object);
}

bool SetThreadPriority(HANDLE thread, int priority) {
  ThreadObject* object = FromHandle(thread);
  int nice;
  if (object == nullptr || !NiceFor(priority, &nice)) return false;
  // Held across the call so that the thread cannot end (and its id be
  // reused) in between. Raising priority needs privileges; without them
  // this fails harmlessly.
  std::lock_guard<std::mutex> hold(object->lock);
  if (object->finished) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(object->tid), nice) == 0;
}

void Sleep(unsigned milliseconds) {
  timespec want{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
  timespec left;
  while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

}  // namespace zv::plat
