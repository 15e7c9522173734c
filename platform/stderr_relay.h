// stderr as one stream for a host that draws on the terminal. Every module
// writes its debug lines to fd 2 through its own copy of the platform layer,
// which the host cannot reach; while a relay runs, fd 2 is a pipe that a
// thread of the relay reads, handing what comes to the host, and the host
// writes to the terminal through the relay. Only on a POSIX terminal: on
// Windows the debug channel is not stderr, and without a terminal there is
// nothing to draw on, so Start says no and stderr stays as it is.
#ifndef ZARVELON_PLATFORM_STDERR_RELAY_H_
#define ZARVELON_PLATFORM_STDERR_RELAY_H_

#include <cstddef>
#include <memory>

namespace zv::plat {

class StderrRelay {
 public:
  // Called on the relay's thread with each piece read from the pipe, and
  // once more with last set (and no data) after the pipe has been emptied.
  using Sink = void (*)(const char* data, size_t size, bool last, void* user);

  StderrRelay();
  ~StderrRelay();  // Stop()
  StderrRelay(const StderrRelay&) = delete;
  StderrRelay& operator=(const StderrRelay&) = delete;

  // Points fd 2 at the pipe; true when relaying (also when it already was).
  // False, and nothing changed, when fd 2 is no terminal, on Windows, or
  // when a step fails.
  bool Start(Sink sink, void* user);
  // Gives fd 2 back, waits until the sink has had the rest. Safe without a
  // Start. Called on the thread that called Start.
  void Stop();
  // Whether fd 2 is the pipe. Changed only by Start and Stop.
  bool active() const { return active_; }
  // Writes to the terminal behind the pipe (while active) or to stderr.
  void WriteTerminal(const char* data, size_t size);

  struct Pipe;  // the descriptors and the reader thread

 private:
  bool active_ = false;
  std::unique_ptr<Pipe> pipe_;
};

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_STDERR_RELAY_H_
