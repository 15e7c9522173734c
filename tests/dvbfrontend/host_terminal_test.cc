// The host's progress bar on a terminal while the plug-in writes its debug
// lines to stderr: the host run on a pseudo-terminal and the terminal's
// text read back as a screen shows it. POSIX only: on Windows the debug
// lines do not go to stderr.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "host/terminal.h"
#include "tests/host/end_to_end.h"

namespace zv::e2e {
namespace {

// A pseudo-terminal without output processing, so that what is read from
// its master is exactly what was written.
struct Pty {
  int master = -1, slave = -1;
  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    return tcsetattr(slave, TCSANOW, &raw) == 0;
  }
  // Everything written to the slave until every copy of it is closed.
  std::string ReadAll() {
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<size_t>(n));
      } else if (!(n < 0 && errno == EINTR)) {
        return text;  // EIO once the last slave is closed
      }
    }
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
};

// The lines a terminal shows after `raw`: a carriage return goes back to
// the line's start, later text overwrites, trailing blanks do not count.
std::vector<std::string> Screen(const std::string& raw) {
  std::vector<std::string> lines(1);
  size_t column = 0;
  for (char c : raw) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (column < line.size()) {
        line[column] = c;
      } else {
        line.push_back(c);
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

std::vector<std::string> NonBlank(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (!line.empty()) kept.push_back(line);
  }
  return kept;
}

struct ScanRun {
  int code = -1;
  std::string out, err;  // err: the terminal's text, or the file's
};

// The host's DVB-T scan with stdout in a file and stderr on a terminal
// (terminal) or in a file; the bar as the host chooses it.
ScanRun Scan(bool terminal) {
  ScanRun run;
  const std::string base = BinFolder() + "e2e_hostbar";
  Pty pty;
  if (terminal && !pty.Open()) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const std::string out = base + ".out", err = base + ".err";
  const pid_t child = fork();
  if (child == 0) {
    const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err_fd = terminal ? pty.slave : open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int in_fd = open("/dev/null", O_RDONLY);
    if (out_fd < 0 || err_fd < 0 || in_fd < 0) _exit(126);
    dup2(in_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    const std::string settings = base + ".ini";
    execl("./zarvelon-host", "./zarvelon-host", "--settings", settings.c_str(), "--plugin",
          "Zarvelon_DVBFrontend", "--scan", "dvbt", "UK UHF", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return run;
  }
  if (terminal) {
    close(pty.slave);
    pty.slave = -1;
    run.err = pty.ReadAll();
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = Slurp(out);
  if (!terminal) run.err = Slurp(err);
  for (const char* ext : {".ini", ".out", ".err"}) zv::plat::DeleteFile((base + ext).c_str());
  for (const char* list : {"DVBT.lst", "ATSC.lst", "QAM.lst"}) {
    zv::plat::DeleteFile((BinFolder() + list).c_str());
  }
  return run;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

constexpr const char* kFailedLock = "DVBFrontend: Failed to lock signal";

// Without a terminal: no bar, the plug-in's lines as it writes them. On a
// terminal: the bar redrawn on one line, every one of those lines above it
// in the same order, and the bar's line empty at the end.
TEST(HostTerminalTest, DebugLinesPrintAboveTheBarAndNoneIsLost) {
  const ScanRun plain = Scan(false);
  SCOPED_TRACE(plain.out + plain.err);
  ASSERT_EQ(plain.code, 0);
  EXPECT_EQ(plain.err.find('\r'), std::string::npos);
  EXPECT_EQ(plain.err.find("] "), std::string::npos) << "a bar without a terminal";
  // The plug-in's lines; the scan engine's own (each attempt's text) the
  // bar shows instead of printing them.
  std::vector<std::string> lines;
  for (const std::string& line : NonBlank(Screen(plain.err))) {
    if (line.rfind("DVBFrontend: ", 0) == 0) lines.push_back(line);
  }
  ASSERT_GT(Count(plain.err, kFailedLock), 10u);

  const ScanRun shown = Scan(true);
  SCOPED_TRACE(shown.err);
  ASSERT_EQ(shown.code, 0);
  EXPECT_GT(Count(shown.err, "\r["), 10u) << "the bar is redrawn";
  EXPECT_EQ(NonBlank(Screen(shown.err)), lines);
  EXPECT_EQ(Screen(shown.err).back(), "") << "the bar's line is cleared at the end";
  EXPECT_EQ(Count(shown.err, kFailedLock), Count(plain.err, kFailedLock));
  // The locks on stdout, as without the bar.
  EXPECT_EQ(shown.out, plain.out);
  EXPECT_NE(shown.out.find("529.833 - locked (DVB-T 529.833 MHz 8 MHz)\n"), std::string::npos);
}

// Text the bar cannot take as lines: a line longer than any buffer, and a
// last line without its end, written to stderr in this process while the
// bar is on a terminal that stands in for fd 2.
TEST(HostTerminalTest, LongLinesPassWholeAndTheLastPieceIsFlushed) {
  Pty pty;
  ASSERT_TRUE(pty.Open());
  std::fflush(stderr);
  const int saved = dup(2);
  ASSERT_GE(saved, 0);
  dup2(pty.slave, 2);
  close(pty.slave);
  pty.slave = -1;
  std::string terminal;
  std::thread reader([&] { terminal = pty.ReadAll(); });

  const std::string long_line(20000, 'x');
  {
    host::TerminalBar bar;
    bar.Draw("[#    ] 10%");
    std::fprintf(stderr, "first\n%s", long_line.c_str());
    bar.Draw("[##   ] 20%");
    std::fprintf(stderr, "y\nsecond\n");
    bar.Draw("[###  ] 30%");
    bar.PrintAbove(stderr, "host says");
    std::fputs("no end", stderr);
    bar.End(false);
    std::fputs("after\n", stderr);  // stderr is the terminal again
  }
  std::fflush(stderr);
  dup2(saved, 2);  // the last copy of the slave: the reader ends
  close(saved);
  reader.join();

  const std::vector<std::string> expected = {"first", long_line + "y", "second", "host says",
                                             "no end", "after"};
  EXPECT_EQ(NonBlank(Screen(terminal)), expected);
  EXPECT_NE(terminal.find(long_line + "y\n"), std::string::npos) << "the long line in one piece";
  EXPECT_NE(terminal.find("\r[###  ] 30%"), std::string::npos);
}

}  // namespace
}  // namespace zv::e2e
