#include "host/terminal.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <thread>
#endif

namespace zv::host {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void OnInterrupt(int) { g_interrupted = 1; }

}  // namespace

void SetStdoutBinary() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

void CatchInterrupt() {
  std::signal(SIGINT, OnInterrupt);
#ifdef SIGTERM
  std::signal(SIGTERM, OnInterrupt);
#endif
}

bool Interrupted() { return g_interrupted != 0; }

// The terminal's state (the bar's text, whether it is on the screen) is
// shared by the thread that draws the bar and the one that reads stderr's
// pipe, under one mutex.
class TerminalBar::Relay {
 public:
  ~Relay() { End(false); }

  void Draw(const std::string& text) {
    Capture();
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    if (!mid_line_) DrawLocked();
  }

  void PrintAbove(std::FILE* stream, const std::string& line) {
    if (stream == stderr && capturing_) {
      // Through the pipe, in order with what the modules wrote before it.
      std::fprintf(stderr, "%s\n", line.c_str());
      std::fflush(stderr);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    const bool shown = shown_;
    ClearLocked();
    std::fprintf(stream, "%s\n", line.c_str());
    std::fflush(stream);
    if (shown) DrawLocked();
  }

  void End(bool keep) {
    Release();
    std::lock_guard<std::mutex> lock(mutex_);
    if (shown_ && keep) {
      Write("\n", 1);
      shown_ = false;
      drawn_ = 0;
    }
    ClearLocked();
    text_.clear();
  }

 private:
  // Longer than this without a line end, a module's text is passed through
  // as it comes, the bar kept off the screen until its line ends.
  static constexpr size_t kLongLine = 4096;

  void DrawLocked() {
    const int length = static_cast<int>(text_.size());
    std::string line = "\r" + text_;
    // Covers a longer bar drawn before.
    line.append(static_cast<size_t>(std::max(drawn_ - length, 0)), ' ');
    Write(line.data(), line.size());
    drawn_ = std::max(drawn_, length);
    shown_ = true;
  }

  // Leaves the cursor at the start of an empty line.
  void ClearLocked() {
    if (!shown_) return;
    std::string blank = "\r" + std::string(static_cast<size_t>(drawn_), ' ') + "\r";
    Write(blank.data(), blank.size());
    shown_ = false;
    drawn_ = 0;
  }

  // What came through the pipe: whole lines above the bar, an overlong
  // piece of a line as it is; at the end (`last`) the rest, ended.
  void Take(const char* data, size_t size, bool last) {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.append(data, size);
    const size_t newline = pending_.rfind('\n');
    size_t out = newline == std::string::npos ? 0 : newline + 1;
    if (last || pending_.size() - out > kLongLine) out = pending_.size();
    bool wrote = false;
    if (out > 0) {
      ClearLocked();
      Write(pending_.data(), out);
      mid_line_ = pending_[out - 1] != '\n';
      pending_.erase(0, out);
      wrote = true;
    }
    if (last && mid_line_) {
      Write("\n", 1);
      mid_line_ = false;
      wrote = true;
    }
    if (wrote && !mid_line_ && !text_.empty()) DrawLocked();
  }

  void Write(const char* data, size_t size) {
#ifndef _WIN32
    if (capturing_) {
      while (size > 0) {
        const ssize_t n = ::write(tty_fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
      }
      return;
    }
#endif
    std::fwrite(data, 1, size, stderr);
    std::fflush(stderr);
  }

#ifdef _WIN32
  // The debug channel is not stderr here: nothing to take.
  void Capture() {}
  void Release() {}
  bool capturing_ = false;
#else
  // Points fd 2 at a pipe, the bar at a duplicate of the terminal. Without
  // a terminal, or when any step fails, the bar is drawn on stderr as is.
  void Capture() {
    if (capturing_ || !isatty(STDERR_FILENO)) return;
    std::fflush(stderr);
    int data[2] = {-1, -1}, wake[2] = {-1, -1};
    const int tty = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (tty < 0 || pipe2(data, O_CLOEXEC) != 0 || pipe2(wake, O_CLOEXEC) != 0 ||
        fcntl(data[0], F_SETFL, O_NONBLOCK) != 0 || dup2(data[1], STDERR_FILENO) < 0) {
      for (int fd : {tty, data[0], data[1], wake[0], wake[1]}) {
        if (fd >= 0) close(fd);
      }
      return;
    }
    close(data[1]);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      tty_fd_ = tty;
      capturing_ = true;
      mid_line_ = false;
      pending_.clear();
    }
    read_fd_ = data[0];
    wake_read_ = wake[0];
    wake_write_ = wake[1];
    reader_ = std::thread([this] { Read(); });
  }

  // Gives fd 2 back (which closes the pipe's writing end) and wakes the
  // reader, which takes what is left and stops.
  void Release() {
    if (!capturing_) return;
    std::fflush(stderr);
    dup2(tty_fd_, STDERR_FILENO);
    const char stop = 0;
    while (::write(wake_write_, &stop, 1) < 0 && errno == EINTR) {
    }
    reader_.join();
    for (int fd : {read_fd_, wake_read_, wake_write_}) close(fd);
    std::lock_guard<std::mutex> lock(mutex_);
    capturing_ = false;
    close(tty_fd_);
    tty_fd_ = -1;
  }

  void Read() {
    char buffer[4096];
    bool stopping = false;
    for (;;) {
      pollfd fds[2] = {{read_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
      if (!stopping && poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        stopping = true;
      }
      if (fds[1].revents != 0) stopping = true;
      const ssize_t n = ::read(read_fd_, buffer, sizeof buffer);
      if (n > 0) {
        Take(buffer, static_cast<size_t>(n), false);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // End of the pipe, or (once told to stop) nothing more in it: a
      // writer of another process may still hold its end.
      if (n == 0 || stopping) break;
    }
    Take(nullptr, 0, true);
  }

  bool capturing_ = false;  // changed by the drawing thread only
  int tty_fd_ = -1;
  int read_fd_ = -1, wake_read_ = -1, wake_write_ = -1;
  std::thread reader_;
#endif

  std::mutex mutex_;
  std::string text_;       // the bar
  bool shown_ = false;     // on the screen
  int drawn_ = 0;          // characters of the bar on its line
  bool mid_line_ = false;  // a module's overlong line is being passed through
  std::string pending_;    // the start of a line from the pipe
};

TerminalBar::TerminalBar() : relay_(std::make_unique<Relay>()) {}
TerminalBar::~TerminalBar() = default;

void TerminalBar::Draw(const std::string& text) { relay_->Draw(text); }
void TerminalBar::PrintAbove(std::FILE* stream, const std::string& line) {
  relay_->PrintAbove(stream, line);
}
void TerminalBar::End(bool keep) { relay_->End(keep); }

}  // namespace zv::host
