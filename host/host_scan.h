// zarvelon-host --scan: the DVB-T, ATSC and QAM channel scans without a
// dialog. The helper's scan engine runs in the host itself (as the import
// engine does for --import) against the loaded plug-in's Zarvelon_Tune: the
// list file beside the host is loaded first, each lock is appended and
// printed, the list is sorted as the dialog's scan sorts it and saved over
// its own file as a closing dialog saves it. A progress bar shows on a
// terminal; Ctrl-C stops the scan before its next attempt and what was
// found until then is saved.
#ifndef ZARVELON_HOST_HOST_SCAN_H_
#define ZARVELON_HOST_HOST_SCAN_H_

#include <string>

#include "host/host_libraries.h"
#include "host/host_options.h"
#include "zarvelon/records.h"

namespace zv::host {

// "dvbt", "atsc" and "qam".
bool IsScanSystem(const std::string& word);
// The DVB-T bandplan names, each in double quotes, comma-separated.
std::string QuotedBandplanNames();
// A usage error of the scan options, or "" when they are fine.
std::string CheckScanOptions(const HostOptions& options);

// Runs the scan the options ask for with the plug-in initialised and told
// its delivery system; the lists live in folder (the host's folder, without
// a trailing separator). Returns an exit code.
int RunScanCommand(const HostOptions& options, HostContext* ctx, const SourcePlugin& plugin,
                   const std::string& folder);

// The host's folder as the list files take it: without a trailing separator.
std::string HostListFolder();

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_SCAN_H_
