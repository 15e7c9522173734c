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
#include <signal.h>
#include <unistd.h>
#endif

#include "platform/stderr_relay.h"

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

bool ReadAnswer(std::FILE* input, char* line, int size, bool* interrupted) {
  *interrupted = false;
#ifdef _WIN32
  CatchInterrupt();
  const bool read = std::fgets(line, size, input) != nullptr;
#else
  // Without SA_RESTART, so that Ctrl-C ends the wait.
  struct sigaction quit = {}, before_int = {}, before_term = {};
  quit.sa_handler = OnInterrupt;
  sigemptyset(&quit.sa_mask);
  sigaction(SIGINT, &quit, &before_int);
  sigaction(SIGTERM, &quit, &before_term);
  const bool read = std::fgets(line, size, input) != nullptr;
  sigaction(SIGINT, &before_int, nullptr);
  sigaction(SIGTERM, &before_term, nullptr);
#endif
  if (Interrupted()) {
    *interrupted = true;
    return false;
  }
  return read;
}

// The terminal's state (the bar's text, whether it is on the screen) is
// shared by the thread that draws the bar and the relay's thread that reads
// stderr's pipe, under one mutex.
class TerminalBar::Relay {
 public:
  ~Relay() { End(false); }

  void Draw(const std::string& text) {
    if (!relay_.active()) relay_.Start(&Relay::FromPipe, this);
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = text;
    if (!mid_line_) DrawLocked();
  }

  void PrintAbove(std::FILE* stream, const std::string& line) {
    if (stream == stderr && relay_.active()) {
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
    relay_.Stop();
    std::lock_guard<std::mutex> lock(mutex_);
    mid_line_ = false;
    pending_.clear();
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

  static void FromPipe(const char* data, size_t size, bool last, void* self) {
    static_cast<Relay*>(self)->Take(data, size, last);
  }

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
    if (size > 0) pending_.append(data, size);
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

  void Write(const char* data, size_t size) { relay_.WriteTerminal(data, size); }

  plat::StderrRelay relay_;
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

std::string BarText(long long done, long long total, const std::string& tail) {
  constexpr int kWidth = 40;
  const long long part = total > 0 ? std::clamp(done, 0LL, total) : 0;
  const int filled = total > 0 ? static_cast<int>(kWidth * part / total) : 0;
  return "[" + std::string(static_cast<size_t>(filled), '#') +
         std::string(static_cast<size_t>(kWidth - filled), ' ') + "] " + tail;
}

}  // namespace zv::host
