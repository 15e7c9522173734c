// The reference host's command line.
//
//   zarvelon-host [options] [-- plug-in arguments...]
//
// Everything after "--" (joined by spaces) or the text of --args goes to the
// plug-in's Zarvelon_ParseCommandLine.
#ifndef ZARVELON_HOST_HOST_OPTIONS_H_
#define ZARVELON_HOST_HOST_OPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zv::host {

// --import KIND PATH [--dcii PATH] [--yes]: an import instead of a stream;
// KIND is sdx, csv, xml or scan-tables.
struct ImportOptions {
  std::string kind;  // empty: no import
  std::string path;
  std::string dcii_path;
  bool yes = false;  // answer the overwrite question with Yes
};

// --scan SYSTEM [PLAN]: a channel scan instead of a stream. SYSTEM is dvbt
// (with a bandplan name), atsc or qam; uhf_only starts the ATSC scan at
// channel 14, hrc scans the HRC cable plan. nit is the network scan from
// the multiplex the dialogs or the plug-in's arguments tune; other takes
// the networks its NIT other names too.
struct ScanOptions {
  std::string system;  // empty: no scan
  std::string bandplan;
  bool uhf_only = false;
  bool hrc = false;
  bool other = false;
};

// Serial receiver control: modules in the order HostContext lists them, the
// receiver type to select, the port (at most 10 characters) and the integer
// handed to SourceHelper_TuneSerialControl.
struct SerialOptions {
  std::vector<std::string> modules;  // empty: no serial control
  std::string type;
  std::string port;
  int tune = 0;
};

struct HostOptions {
  std::string plugin = "Zarvelon_TTUSB20";  // name beside the executable, or a path
  bool plugin_given = false;                // --plugin was on the command line
  std::string helper;                       // empty: the helper beside the executable
  std::string settings;                     // empty: zarvelon-host.ini in the data folder
  bool has_args = false;                    // plug-in arguments were given
  std::string args;
  std::string output;    // empty: no output; "-": stdout
  double seconds = 0;    // 0: no time limit
  uint64_t packets = 0;  // 0: no packet limit
  // Dialogs to open in order: "tune" (the plug-in's own tune dialog even
  // with arguments), or a helper dialog: dvbs, dss, adv, positioner.
  std::vector<std::string> dialogs;
  bool no_stream = false;  // stop after tuning (dialogs only)
  bool meter = false;      // after tuning, the signal text five times a second (host_meter.h)
  bool list_exports = false;
  bool quiet = false;   // fQuiet: no message boxes from the plug-in
  int device_skip = 0;  // nDeviceSkip
  int status = -1;      // status line: -1 when stderr is a terminal, 0 never, 1 always
  bool help = false;
  bool version = false;
  // The modes that replace the stream, and the serial control beside it.
  ImportOptions import;
  ScanOptions scan;
  SerialOptions serial;
};

// Parses argv[1..argc-1]. On a usage error returns false with a message.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error);

// The usage text printed by --help and after a usage error.
const char* HostUsage();

// The helper export that opens a named dialog, or null for an unknown name
// ("tune" is the plug-in's own and has no helper export).
const char* DialogExport(const std::string& name);
// The kind of SourceHelper_ImportSatelliteList a dialog name opens
// ("import-sdx" 0 ... "import-scan-tables" 3), -1 for any other name.
int ImportDialogKind(const std::string& name);

// Whether the helper dialog of this name is a tune dialog (its row in the
// export table says so): accepted, it is the tuning; cancelled, it cancels.
bool IsTuneDialog(const std::string& dialog);
// The word a tune dialog tells the plug-in's command line before it opens:
// the delivery system of a terrestrial or cable dialog ("dvbt", "atsc",
// ...), the mode of a network dialog ("multicast", "unicast", "tcp"); null
// for the satellite dialogs and the others.
const char* DialogPluginWord(const std::string& dialog);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_OPTIONS_H_
