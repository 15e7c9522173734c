// The reference host's whole run: load the helper and one plug-in, drive the
// contract's calls in order, take the stream, report. main() is a call of
// RunHost; tests call it in-process too.
#ifndef ZARVELON_HOST_HOST_RUN_H_
#define ZARVELON_HOST_HOST_RUN_H_

#include "host/host_options.h"

namespace zv::host {

// Exit codes of zarvelon-host.
enum ExitCode {
  kExitOk = 0,
  kExitUsage = 1,
  kExitNoLibrary = 2,   // the helper or the plug-in cannot be loaded
  kExitNoExport = 3,    // an export the host calls is missing
  kExitInitFailed = 4,  // SourceHelper_Init gave null or Zarvelon_Init 0
  kExitArguments = 5,   // Zarvelon_ParseCommandLine refused the arguments
  kExitCancelled = 6,   // the tune dialog was cancelled, or Ctrl-C stopped a scan
  kExitNotLocked = 7,   // Zarvelon_Tune found nothing usable (a scan: no lock at all)
  kExitOutput = 8,      // the output (or a scan's list file) cannot be written
  kExitDataLost = 9,    // the host fell behind and buffers were overwritten
  kExitImport = 10,     // --import found nothing, stopped, or could not write a file
  kExitNoData = 11,     // the source ended on its own without delivering a byte
};

int RunHost(const HostOptions& options);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_RUN_H_
