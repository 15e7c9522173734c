// The reference host's whole run: load the helper and one plug-in, drive the
// contract's calls in order, take the stream, report. main() is a call of
// RunHost; tests call it in-process too.
#ifndef ZARVELON_HOST_HOST_RUN_H_
#define ZARVELON_HOST_HOST_RUN_H_

#include "host/host_messages.h"
#include "host/host_options.h"

namespace zv::host {

// Returns one of the exit codes of host_messages.h (included here): 0 for a
// run that ended as asked, a code of its own for each way a run fails.
int RunHost(const HostOptions& options);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_RUN_H_
