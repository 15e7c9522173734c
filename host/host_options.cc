/*
 * Turns the command line into a HostOptions and supplies the usage text and the lookups for dialog
 * names. ParseHostOptions walks the arguments once, checks values as it reads them, and leaves the
 * serial and scan rules, which tie several options together, until the last option is read. It
 * stops at the first error with a message and false. Dialog names come from the helper's export
 * table, the four import names and "tune"; the parser only accepts or refuses a name, and the host
 * later asks DialogExport and ImportDialogKind what to open.
 */
#include "host/host_options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/helper_export_table.h"
#include "host/host_import.h"
#include "host/host_scan.h"
#include "sourcehelper/terrestrial/channel_plans.h"

namespace zv::host {
namespace {

// "tune" is the plug-in's own dialog; the others are the helper's, named in
// its export table.
const char* DialogExportOf(const std::string& name) {
  for (const HelperExport& e : kHelperExports) {
    // Table entries without a dialog have a null name, which must not reach the comparison.
    if (e.dialog != nullptr && name == e.dialog) return e.name;
  }
  return nullptr;
}

bool KnownDialog(const std::string& name) {
  return name == "tune" || DialogExportOf(name) != nullptr || ImportDialogKind(name) >= 0;
}

// One export opens the four import dialogs, told apart by its kind.
constexpr const char* kImportDialogNames = "import-sdx, import-csv, import-xml, import-scan-tables";
constexpr const char* kImportExport = "SourceHelper_ImportSatelliteList";

// Appends the words of text to out as lines of at most width characters,
// each after indent.
void AppendWrapped(const std::string& text, const std::string& indent, size_t width,
                   std::string* out) {
  // Words are split at single spaces. A word too long for the width is not broken but stands on a
  // line of its own.
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // The 1 is the space before the word. With the usage text's indent of 23 and width of 79, a
    // line of 50 characters still takes a word of 5 (23 + 50 + 1 + 5 = 79) but not one of 6.
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      *out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) *out += indent + line + "\n";
}

bool ParseUnsigned(const char* text, uint64_t* value) {
  // strtoull would skip blanks and accept a sign, turning "-1" into a huge count, so the text must
  // begin with a digit.
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

bool ParseSeconds(const char* text, double* value) {
  // Letting only a digit or a point start the text keeps out signs, blanks, "inf" and "nan"; "1e3"
  // still passes as 1000.
  if ((*text < '0' || *text > '9') && *text != '.') return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // A lone "." converts nothing and leaves end at the point. An overflow such as 1e999 becomes
  // infinity and fails the upper bound.
  if (*end != '\0' || !(v >= 0) || v > 1e9) return false;
  *value = v;
  return true;
}

// The serial options make sense only together.
bool CheckSerialOptions(const HostOptions& options, std::string* error) {
  // The module list decides: without one, a type or port is refused; with one, a type is required
  // while the port may be left out.
  bool any = !options.serial_type.empty() || !options.serial_port.empty();
  if (options.serial_modules.empty() && any) {
    *error = "--serial-type and --serial-port need --serial-module";
    return false;
  }
  if (!options.serial_modules.empty() && options.serial_type.empty()) {
    *error = "--serial-module needs --serial-type";
    return false;
  }
  return true;
}

// CheckScanOptions returns its message as text, so an empty string means the options agree. The
// error is overwritten either way, which is why callers run this check last.
bool CheckScan(const HostOptions& options, std::string* error) {
  *error = CheckScanOptions(options);
  return error->empty();
}

}  // namespace

const char* HostUsage() {
  // Built on the first call and kept in a static, so the returned pointer stays valid after the
  // function returns.
  static const std::string usage = [] {
    std::string text =
        "usage: zarvelon-host [options] [-- plug-in arguments]\n"
        "  --plugin NAME|PATH   source plug-in (default Zarvelon_TTUSB20, beside the host)\n"
        "  --helper PATH        helper library (default: Zarvelon_SourceHelper beside the host)\n"
        "  --settings FILE      settings file (default: zarvelon-host.ini beside the host)\n"
        "  --args \"TEXT\"        plug-in arguments (the same as after --)\n"
        "  -o FILE | -o -       write the received packets to FILE or to stdout\n"
        "  --seconds S          stop after S seconds of streaming\n"
        "  --packets N          stop after N packets (the output holds exactly N)\n"
        "  --dialog NAME        open a dialog first: tune (the plug-in's, also with\n";
    AppendWrapped(std::string("arguments), ") + kHelperDialogNames + ", " + kImportDialogNames +
                      " (the helper's)",
                  std::string(23, ' '), 79, &text);
    text +=
        "  --import KIND PATH   fill the satellite database beside the host, then exit:\n"
        "                       sdx FOLDER, csv FILE [--dcii FILE], xml FILE,\n"
        "                       scan-tables FOLDER (--yes: overwrite without asking)\n"
        "  --scan dvbt PLAN | --scan atsc | --scan qam\n"
        "                       scan with --plugin's Zarvelon_Tune, print each lock and\n"
        "                       add what locks to DVBT.lst, ATSC.lst or QAM.lst beside\n"
        "                       the host, then exit; PLAN is a DVB-T bandplan (\"UK UHF\")\n"
        "  --uhf-only           the ATSC scan starts at channel 14\n"
        "  --hrc                the QAM scan takes the HRC cable plan (default IRC)\n"
        "  --no-stream          tune only, do not stream\n"
        "  --skip N             pass over N eligible devices (nDeviceSkip)\n"
        "  --quiet              no message boxes from the plug-in\n"
        "  --status | --no-status  live status line on stderr (default: on a terminal)\n"
        "  --serial-module FILE load a serial receiver module (again for more)\n"
        "  --serial-type NAME   the receiver type to control (a module's name)\n"
        "  --serial-port PORT   its serial port (COM1; on Linux ttyS0, pts/3, /dev/ttyS0)\n"
        "  --serial-tune N      the integer handed to the module with the tuning\n"
        "  --list-exports       show which exports the two libraries have, then exit\n"
        "  --help               this text\n";
    return text;
  }();
  return usage.c_str();
}

// The four import names share one export, so a caller also needs ImportDialogKind to pass the
// kind. An unknown name and "tune" both give null.
const char* DialogExport(const std::string& name) {
  return ImportDialogKind(name) >= 0 ? kImportExport : DialogExportOf(name);
}

int ImportDialogKind(const std::string& name) {
  constexpr std::string_view kPrefix = "import-";
  // "import-csv" leaves "csv", kind 1. A name shorter than the prefix compares unequal, and
  // "import-" alone leaves an empty word; both give -1.
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  return ImportKindOf(name.substr(kPrefix.size()));
}

const char* NetworkModeWord(const std::string& dialog) {
  if (dialog == "udp-multicast") return "multicast";
  if (dialog == "udp-unicast") return "unicast";
  if (dialog == "tcp") return "tcp";
  return nullptr;
}

// The result starts from the defaults and on false may be partly filled, so it is not to be used
// then. A repeated --plugin or --seconds replaces the earlier value, while --dialog and
// --serial-module add up.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error) {
  *options = HostOptions();
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      options->has_args = true;
      // What follows "--" replaces an earlier --args. With nothing after it has_args is still true
      // and the plug-in gets an empty text.
      options->args.clear();
      for (int j = i + 1; j < argc; ++j) {
        if (j > i + 1) options->args += ' ';
        options->args += argv[j];
      }
      return CheckSerialOptions(*options, error) && CheckScan(*options, error);
    }
    // Takes the next argument whatever it looks like, so "--seconds --quiet" reads "--quiet" as
    // the value. Moving i on keeps the loop from seeing the value as an option.
    auto value = [&](const char** out) {
      if (i + 1 >= argc) {
        *error = arg + " needs a value";
        return false;
      }
      *out = argv[++i];
      return true;
    };
    const char* v = nullptr;
    if (arg == "--plugin" || arg == "--helper" || arg == "--settings" || arg == "--args" ||
        arg == "-o") {
      if (!value(&v)) return false;
      // For the helper, settings and output an empty text means not given, so it is refused as a
      // value.
      if (*v == '\0') {
        *error = arg + " needs a value";
        return false;
      }
      if (arg == "--plugin") {
        options->plugin = v;
        options->plugin_given = true;
      }
      if (arg == "--helper") options->helper = v;
      if (arg == "--settings") options->settings = v;
      if (arg == "-o") options->output = v;
      if (arg == "--args") {
        options->has_args = true;
        options->args = v;
      }
    } else if (arg == "--seconds") {
      if (!value(&v)) return false;
      if (!ParseSeconds(v, &options->seconds)) {
        *error = std::string("--seconds: not a number of seconds: ") + v;
        return false;
      }
    } else if (arg == "--packets" || arg == "--skip") {
      if (!value(&v)) return false;
      uint64_t n = 0;
      // The cap on --skip keeps the value within int for the cast below; --packets uses the full
      // 64 bits.
      if (!ParseUnsigned(v, &n) || (arg == "--skip" && n > 1000000)) {
        *error = arg + ": not a count: " + v;
        return false;
      }
      if (arg == "--packets") options->packets = n;
      if (arg == "--skip") options->device_skip = static_cast<int>(n);
    } else if (arg == "--dialog") {
      if (!value(&v)) return false;
      if (!KnownDialog(v)) {
        *error = std::string("--dialog: unknown dialog ") + v + " (tune, " + kHelperDialogNames +
                 ", " + kImportDialogNames + ")";
        return false;
      }
      options->dialogs.push_back(v);
    } else if (arg == "--import") {
      const char* path = nullptr;
      if (!value(&v) || !value(&path)) return false;
      if (ImportKindOf(v) < 0) {
        *error = std::string("--import: unknown kind ") + v + " (sdx, csv, xml, scan-tables)";
        return false;
      }
      options->import_kind = v;
      options->import_path = path;
    } else if (arg == "--scan") {
      if (!value(&v)) return false;
      if (!IsScanSystem(v)) {
        *error = std::string("--scan: unknown delivery system ") + v + " (dvbt PLAN, atsc, qam)";
        return false;
      }
      options->scan_system = v;
      if (options->scan_system == "dvbt") {
        if (i + 1 >= argc) {
          *error = "--scan dvbt needs a bandplan: " + QuotedBandplanNames();
          return false;
        }
        options->scan_bandplan = argv[++i];
        if (terr::FindBandplan(options->scan_bandplan) == nullptr) {
          *error = "--scan dvbt: unknown bandplan \"" + options->scan_bandplan +
                   "\"; the bandplans: " + QuotedBandplanNames();
          return false;
        }
      }
    } else if (arg == "--uhf-only") {
      options->uhf_only = true;
    } else if (arg == "--hrc") {
      options->hrc = true;
    } else if (arg == "--dcii") {
      if (!value(&v)) return false;
      options->dcii_path = v;
    } else if (arg == "--yes") {
      options->yes = true;
    } else if (arg == "--serial-module" || arg == "--serial-type" || arg == "--serial-port") {
      if (!value(&v)) return false;
      std::string text = v;
      // The record's fields: a type of 63 characters, a port of 10.
      size_t limit = arg == "--serial-type" ? 63 : arg == "--serial-port" ? 10 : 4096;
      // An empty text would look to CheckSerialOptions like an option not given.
      if (text.empty() || text.size() > limit) {
        *error = arg + ": needs a value of at most " + std::to_string(limit) + " characters";
        return false;
      }
      if (arg == "--serial-module") options->serial_modules.push_back(text);
      if (arg == "--serial-type") options->serial_type = text;
      if (arg == "--serial-port") options->serial_port = text;
    } else if (arg == "--serial-tune") {
      if (!value(&v)) return false;
      char* end = nullptr;
      errno = 0;
      long n = std::strtol(v, &end, 10);
      // For an empty text strtol leaves end on the terminator, which would pass as 0. The explicit
      // range matters where long has 64 bits: 3000000000 parses there without an error but does
      // not fit int.
      if (*v == '\0' || *end != '\0' || errno != 0 || n < -2147483647L - 1 || n > 2147483647L) {
        *error = std::string("--serial-tune: not an integer: ") + v;
        return false;
      }
      options->serial_tune = static_cast<int>(n);
    } else if (arg == "--no-stream") {
      options->no_stream = true;
    } else if (arg == "--list-exports") {
      options->list_exports = true;
    } else if (arg == "--quiet") {
      options->quiet = true;
    } else if (arg == "--status") {
      options->status = 1;
    } else if (arg == "--no-status") {
      options->status = 0;
    } else if (arg == "--help" || arg == "-h") {
      // Parsing goes on, so a wrong option later on the line still makes the call fail.
      options->help = true;
    } else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  // Tested after the loop, since --dcii may stand before --import on the line.
  if (!options->dcii_path.empty() && options->import_kind != "csv") {
    *error = "--dcii goes with --import csv";
    return false;
  }
  return CheckSerialOptions(*options, error) && CheckScan(*options, error);
}

}  // namespace zv::host
