// The anonymous pipe on Linux: a kernel pipe, enlarged toward the suggested
// capacity. A write to a pipe whose reader is gone returns EPIPE instead of
// killing the process with SIGPIPE.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "platform/faults.h"
#include "platform/platform.h"
#include "platform/posix/fd_handle.h"

namespace zv::plat {
namespace {

constexpr long kDefaultPipeBytes = 65536;

long PipeMaxSize() {
  long size = 0;
  if (FILE* f = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
    if (std::fscanf(f, "%ld", &size) != 1) size = 0;
    std::fclose(f);
  }
  return size;
}

void Enlarge(int fd, size_t suggested) {
  long want = suggested > static_cast<size_t>(1L << 30) ? (1L << 30) : static_cast<long>(suggested);
  long max = PipeMaxSize();
  if (max > 0 && want > max) want = max;
  // Per-user page limits can refuse a size that pipe-max-size allows.
  while (want > kDefaultPipeBytes) {
    if (fcntl(fd, F_SETPIPE_SZ, static_cast<int>(want)) >= 0) return;
    if (errno != EPERM && errno != EINVAL && errno != EBUSY && errno != ENOMEM) return;
    want /= 2;
  }
}

// Blocks SIGPIPE around a write, and swallows a SIGPIPE the write raised,
// leaving one that was already pending alone.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_set_);
    sigaddset(&pipe_set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_set_, &old_mask_);
  }
  ~SigpipeGuard() {
    if (raised_ && !was_pending_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_set_, nullptr, &zero) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  void Raised() { raised_ = true; }

 private:
  sigset_t pipe_set_;
  sigset_t old_mask_;
  bool was_pending_ = false;
  bool raised_ = false;
};

}  // namespace

bool CreatePipe(HANDLE* read_end, HANDLE* write_end, size_t suggested_capacity) {
  if (read_end == nullptr || write_end == nullptr) return false;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  Enlarge(fds[1], suggested_capacity);
  *read_end = HandleFromFd(fds[0]);
  *write_end = HandleFromFd(fds[1]);
  return true;
}

int PipeRead(HANDLE read_end, void* buffer, int size) {
  int fd = FdFromHandle(read_end);
  if (fd < 0 || buffer == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kPipeRead)) return 0;
  for (;;) {
    ssize_t n = read(fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return 0;
  }
}

int PipeWrite(HANDLE write_end, const void* data, int size) {
  int fd = FdFromHandle(write_end);
  if (fd < 0 || data == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kPipeWrite)) return 0;
  SigpipeGuard guard;
  const char* p = static_cast<const char*>(data);
  int done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, static_cast<size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (n < 0 && errno == EPIPE) guard.Raised();
      break;
    }
  }
  return done;
}

void ClosePipe(HANDLE end) {
  int fd = FdFromHandle(end);
  if (fd >= 0) close(fd);
}

}  // namespace zv::plat
