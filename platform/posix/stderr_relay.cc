#include "platform/stderr_relay.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <thread>

namespace zv::plat {

struct StderrRelay::Pipe {
  int tty_fd = -1;  // the terminal fd 2 was
  int read_fd = -1, wake_read = -1, wake_write = -1;
  std::thread reader;
};

namespace {

void WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void Read(int read_fd, int wake_read, StderrRelay::Sink sink, void* user) {
  char buffer[4096];
  bool stopping = false;
  for (;;) {
    pollfd fds[2] = {{read_fd, POLLIN, 0}, {wake_read, POLLIN, 0}};
    if (!stopping && poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      stopping = true;
    }
    if (fds[1].revents != 0) stopping = true;
    const ssize_t n = ::read(read_fd, buffer, sizeof buffer);
    if (n > 0) {
      sink(buffer, static_cast<size_t>(n), false, user);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // End of the pipe, or (once told to stop) nothing more in it: a writer
    // of another process may still hold its end.
    if (n == 0 || stopping) break;
  }
  sink(nullptr, 0, true, user);
}

}  // namespace

StderrRelay::StderrRelay() : pipe_(std::make_unique<Pipe>()) {}
StderrRelay::~StderrRelay() { Stop(); }

bool StderrRelay::Start(Sink sink, void* user) {
  if (active_) return true;
  if (!isatty(STDERR_FILENO)) return false;
  std::fflush(stderr);
  int data[2] = {-1, -1}, wake[2] = {-1, -1};
  const int tty = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (tty < 0 || pipe2(data, O_CLOEXEC) != 0 || pipe2(wake, O_CLOEXEC) != 0 ||
      fcntl(data[0], F_SETFL, O_NONBLOCK) != 0 || dup2(data[1], STDERR_FILENO) < 0) {
    for (int fd : {tty, data[0], data[1], wake[0], wake[1]}) {
      if (fd >= 0) close(fd);
    }
    return false;
  }
  close(data[1]);
  pipe_->tty_fd = tty;
  pipe_->read_fd = data[0];
  pipe_->wake_read = wake[0];
  pipe_->wake_write = wake[1];
  active_ = true;  // before the reader runs: its sink may write to the terminal
  pipe_->reader = std::thread(&Read, data[0], wake[0], sink, user);
  return true;
}

// Giving fd 2 back closes the pipe's writing end; the wake tells the reader
// to take what is left and stop even if another process holds the end.
void StderrRelay::Stop() {
  if (!active_) return;
  std::fflush(stderr);
  dup2(pipe_->tty_fd, STDERR_FILENO);
  const char stop = 0;
  while (::write(pipe_->wake_write, &stop, 1) < 0 && errno == EINTR) {
  }
  pipe_->reader.join();
  for (int fd : {pipe_->read_fd, pipe_->wake_read, pipe_->wake_write}) close(fd);
  active_ = false;
  close(pipe_->tty_fd);
  *pipe_ = Pipe();
}

void StderrRelay::WriteTerminal(const char* data, size_t size) {
  if (active_) {
    WriteAll(pipe_->tty_fd, data, size);
    return;
  }
  std::fwrite(data, 1, size, stderr);
  std::fflush(stderr);
}

}  // namespace zv::plat
