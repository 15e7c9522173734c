/*
 * Runs an import from the command line. RunImportCommand turns the options into a request and
 * passes it to imp::RunImport with a TerminalSession, through which the import reports progress
 * and problems and asks its question. Question, warnings and errors go to stderr, the summary to
 * stdout, and the way the import ended decides the exit code.
 */
#include "host/host_import.h"

#include <string_view>

#include "host/data_folder.h"
#include "host/host_messages.h"
#include "host/terminal.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/import/import_run.h"

namespace zv::host {
namespace {

class TerminalSession : public imp::ImportSession {
 public:
  TerminalSession(bool yes, std::FILE* answer, bool bar) : yes_(yes), answer_(answer), bar_(bar) {}
  // Leaves the bar on a line of its own, so what follows starts on the next.
  void EndBar() { terminal_.End(true); }
  // Ctrl-C came at the overwrite question.
  bool interrupted() const { return interrupted_; }

  void Status(std::string_view) override {}  // the bar and the summary say it all
  bool Confirm(std::string_view question) override {
    EndBar();
    if (yes_) return true;
    std::fprintf(stderr, "%.*s [y/N] ", static_cast<int>(question.size()), question.data());
    std::fflush(stderr);
    char line[16] = "";
    bool interrupted = false;
    // No answer stream, a failed read and Ctrl-C all count as No. Only Ctrl-C sets interrupted_,
    // which later turns "not confirmed" into "stopped". The newline ends the line the question was
    // left on.
    if (answer_ == nullptr || !ReadAnswer(answer_, line, sizeof line, &interrupted)) {
      std::fputs("\n", stderr);
      if (interrupted) {
        interrupted_ = true;
        Say("stopped at the question by Ctrl-C");
      }
      return false;
    }
    // Only the first character counts: "yes" agrees, an empty line declines.
    return line[0] == 'y' || line[0] == 'Y';
  }
  void Warn(std::string_view text) override { Report("warning", text); }
  void Fail(std::string_view text) override { Report("error", text); }
  void Progress(int done, int total) override {
    if (!bar_ || total <= 0) return;
    terminal_.Draw(BarText(done, total, std::to_string(done) + "/" + std::to_string(total)));
  }

 private:
  void Report(const char* kind, std::string_view text) {
    terminal_.PrintAbove(stderr, HostLine(std::string(kind) + ": " + std::string(text)));
  }
  bool interrupted_ = false;
  bool yes_;
  std::FILE* answer_;
  bool bar_;
  TerminalBar terminal_;
};

}  // namespace

std::string HostSatellitesFolder() {
  return HostDataFolder() + "Satellites" + plat::kPathSeparator;
}

// RunImportCommand casts these numbers to imp::ImportKind, so they must stay equal to that enum's
// values.
int ImportKindOf(const std::string& word) {
  if (word == "sdx") return 0;
  if (word == "csv") return 1;
  if (word == "xml") return 2;
  if (word == "scan-tables") return 3;
  return -1;
}

int RunImportCommand(const HostOptions& options, const std::string& satellites_folder,
                     std::FILE* answer) {
  imp::ImportRequest request;
  // The word must be one that ImportKindOf knows: its -1 for another word is not caught here.
  request.kind = static_cast<imp::ImportKind>(ImportKindOf(options.import.kind));
  request.path = options.import.path;
  request.dcii_path = options.import.dcii_path;
  const std::string folder = satellites_folder.empty() ? HostSatellitesFolder() : satellites_folder;
  TerminalSession session(options.import.yes, answer, StderrIsTerminal());
  const imp::ImportSummary summary = imp::RunImport(request, session, folder);
  session.EndBar();

  // The summary's lines: indented ones continue the line above.
  for (const std::string& line : imp::SummaryLines(summary, request.path, folder)) {
    // rfind with position 0 tests only the start of the line, so a line beginning with two spaces
    // is printed without the "import: " prefix.
    std::printf(line.rfind("  ", 0) == 0 ? "%s\n" : "import: %s\n", line.c_str());
  }
  switch (summary.end) {
    case imp::ImportEnd::kNothingFound:
      return kExitImport;
    case imp::ImportEnd::kStopped:
      std::printf("import: stopped; nothing written\n");
      return kExitImport;
    case imp::ImportEnd::kDeclined:
      std::printf("import: %s; nothing written\n",
                  session.interrupted() ? "stopped" : "not confirmed");
      return kExitCancelled;
    case imp::ImportEnd::kWritten:
      break;
  }
  // An import that wrote its data but failed on some files still ends with kExitImport.
  return summary.written.failed_files.empty() ? kExitOk : kExitImport;
}

}  // namespace zv::host
