// The little the host needs of its console: binary stdout, whether stderr
// is a terminal, Ctrl-C, and a progress bar that stays one line.
#ifndef ZARVELON_HOST_TERMINAL_H_
#define ZARVELON_HOST_TERMINAL_H_

#include <cstdio>
#include <memory>
#include <string>

namespace zv::host {

void SetStdoutBinary();
bool StderrIsTerminal();
// Ctrl-C sets a flag instead of ending the process, so the host stops the
// source cleanly.
void CatchInterrupt();
bool Interrupted();
// Reads one line of an answer into line (at most size - 1 characters). False
// at the end of the input, and when Ctrl-C came while it waited (then
// *interrupted is set); the read is not restarted after Ctrl-C.
bool ReadAnswer(std::FILE* input, char* line, int size, bool* interrupted);

// "[#####               ]" of done out of total (clamped), 40 wide, then
// `tail`: the bars of the host's scans and imports.
std::string BarText(long long done, long long total, const std::string& tail);

// A progress bar on the last line of the terminal. Modules write their
// debug lines to stderr through their own copies of the debug channel,
// which the host cannot reach; while the bar is shown, stderr runs through
// the platform's relay (platform/stderr_relay.h) and each whole line from
// it is printed above the bar, which is then redrawn. Where the relay does
// not run (no terminal, Windows) the bar is drawn on stderr as it is.
class TerminalBar {
 public:
  TerminalBar();
  ~TerminalBar();  // End(false)
  TerminalBar(const TerminalBar&) = delete;
  TerminalBar& operator=(const TerminalBar&) = delete;

  // Draws the bar, over the one drawn before; the first draw after an
  // End() starts taking stderr's lines.
  void Draw(const std::string& text);
  // Prints `line` and a line end on `stream` above the bar.
  void PrintAbove(std::FILE* stream, const std::string& line);
  // Gives stderr back, prints what its pipe still held, and either leaves
  // the bar on a line of its own (keep) or clears its line. Safe to call
  // again and without a bar.
  void End(bool keep);

  class Relay;  // the relay and the terminal's state

 private:
  std::unique_ptr<Relay> relay_;
};

}  // namespace zv::host

#endif  // ZARVELON_HOST_TERMINAL_H_
