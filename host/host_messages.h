// What zarvelon-host says and how it ends: its exit codes and the one way
// its own lines reach stderr ("zarvelon-host: " and the text).
#ifndef ZARVELON_HOST_HOST_MESSAGES_H_
#define ZARVELON_HOST_HOST_MESSAGES_H_

#include <string>

namespace zv::host {

// Exit codes of zarvelon-host.
enum ExitCode {
  kExitOk = 0,
  kExitUsage = 1,
  kExitNoLibrary = 2,      // the helper or the plug-in cannot be loaded
  kExitNoExport = 3,       // an export the host calls is missing
  kExitInitFailed = 4,     // SourceHelper_Init gave null or Zarvelon_Init 0
  kExitArguments = 5,      // Zarvelon_ParseCommandLine refused the arguments
  kExitCancelled = 6,      // the tune dialog was cancelled, or Ctrl-C stopped a scan
  kExitNotLocked = 7,      // Zarvelon_Tune found nothing usable (a scan: no lock at all)
  kExitOutput = 8,         // the output (or a scan's list file) cannot be written
  kExitDataLost = 9,       // the host fell behind and buffers were overwritten
  kExitImport = 10,        // --import found nothing, stopped, or could not write a file
  kExitNoData = 11,        // the stream ended (any way) without delivering a byte
  kExitSourceFailed = 12,  // the source failed while streaming (a reset, an unplugged adapter)
};

// "zarvelon-host: " + text, as every line of the host's own starts.
std::string HostLine(const std::string& text);
// Prints HostLine(text) and a line end on stderr, at once.
void Say(const std::string& text);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_MESSAGES_H_
