// zarvelon-host --scan nit [--other]: the network scan of host/network_scan.h
// on the plug-in, after the tune the dialog or the command line gave, and
// what it found written where each kind belongs: terrestrial multiplexes
// into DVBT.lst, satellite transponders into the satellite database, cable
// multiplexes (whose list the host only reads) reported on stdout.
#ifndef ZARVELON_HOST_HOST_NETWORK_SCAN_H_
#define ZARVELON_HOST_HOST_NETWORK_SCAN_H_

#include <cstddef>
#include <string>
#include <vector>

#include "host/host_libraries.h"
#include "host/network_scan.h"
#include "zarvelon/records.h"

namespace zv::host {

struct NetworkScanRequest {
  bool other = false;             // the multiplexes of NIT other too
  bool bar = false;               // a progress bar on the terminal
  size_t buffer_size = 0;         // of every delivery buffer
  std::string folder;             // where the list files live
  std::string satellites_folder;  // the satellite database, ending with a separator
};

// Sets the record's tuning fields for `m` as the dialogs would: frequency,
// bandwidth or symbol rate and modulation and, for a satellite, LNB
// frequency, tone and supply from the input the first tune used.
void SetTuning(const Multiplex& m, HostContext* ctx);

// Terrestrial finds into DVBT.lst as a scan of the dialog leaves them: the
// list loaded, what locked added with its services' names (no frequency
// twice), sorted, written back; *added counts the new entries. False when
// the list could not be written.
bool SaveTerrestrialFinds(const NetworkScanOutcome& outcome, const std::string& folder,
                          HostContext* ctx, int* added);

// Satellite finds that locked, added to the files of their orbital
// positions in `folder` (ending with a separator) through the satellite
// file's codec: a transponder already in the file (same frequency and
// polarity, in any section) is left as it is, every other line is kept,
// and a position without a file gets one named after the network. A file
// that cannot be read is never written over.
struct SatelliteWrite {
  int added = 0;
  std::vector<std::string> files;   // written
  std::vector<std::string> failed;  // left as they were
};
SatelliteWrite SaveSatelliteFinds(const NetworkScanOutcome& outcome, const std::string& folder);

// The whole command once the first multiplex is tuned; an exit code.
int RunNetworkScanCommand(const NetworkScanRequest& request, HostContext* ctx,
                          const SourcePlugin& plugin);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_NETWORK_SCAN_H_
