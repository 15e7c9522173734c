// zarvelon-host --import: fills the satellite database beside the host from
// a SatcoDX folder, a DVB (and DCII) CSV file, a satellites.xml file or a
// folder of DVB-S scan tables, without a dialog: a progress bar on a
// terminal, the overwrite question on the terminal unless --yes, and a
// summary of what was read, kept, dropped and written.
#ifndef ZARVELON_HOST_HOST_IMPORT_H_
#define ZARVELON_HOST_HOST_IMPORT_H_

#include <cstdio>
#include <string>

#include "host/host_options.h"

namespace zv::host {

// The import kinds of --import and --dialog import-*: "sdx" 0, "csv" 1,
// "xml" 2, "scan-tables" 3; -1 for another word.
int ImportKindOf(const std::string& word);

// "Satellites" beside the executable, ending with a separator: the
// satellite database the host's imports and network scans write.
std::string HostSatellitesFolder();

// Runs the import options describe into the Satellites folder (the host's
// folder, or satellites_folder when not empty, ending with a separator).
// answer: where the overwrite question is read from without --yes (null:
// it is answered No). Returns an exit code.
int RunImportCommand(const HostOptions& options, const std::string& satellites_folder,
                     std::FILE* answer);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_IMPORT_H_
