/*
 * Reads the host's command line into HostOptions and answers questions about dialog names. The
 * parser looks each word up in a table of rules and calls the reader found there, which takes its
 * values through OptionWords and so moves the parser's own index forward. Each reader checks its
 * own values; conditions that span several options are checked after the words are read, so that
 * their order does not matter. The first failure ends the parse with one message for the user.
 * Dialog names are resolved from the helper's export table and, with the prefix "import-", from
 * the import kinds.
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
const HelperExport* DialogRow(const std::string& name) {
  for (const HelperExport& e : kHelperExports) {
    // Exports that open no dialog have a null name here, and comparing a std::string with a null
    // pointer is undefined, so they are skipped first.
    if (e.dialog != nullptr && name == e.dialog) return &e;
  }
  return nullptr;
}

// Null when no row carries the name, which KnownDialog uses as its test.
const char* DialogExportOf(const std::string& name) {
  const HelperExport* row = DialogRow(name);
  return row != nullptr ? row->name : nullptr;
}

// A name may come from three places: the plug-in's own dialog, the helper's table, or an import
// kind behind its prefix.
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
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    // The 1 is the space before the word. With an indent of 23 and a width of 79, 56 characters
    // are left for text. A word longer than that is not split: it stands alone on a line that is
    // too long.
    if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
      *out += indent + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // Steps over the space. After the last word this lands beyond the end of text, which ends the
    // loop.
    start = end + 1;
  }
  if (!line.empty()) *out += indent + line + "\n";
}

// Decimal digits only; *value is left alone when the text is refused.
bool ParseUnsigned(const char* text, uint64_t* value) {
  // strtoull would accept leading blanks and a sign, and would turn "-1" into the largest value.
  // Asking for a digit first keeps both out, and empty text too.
  if (*text < '0' || *text > '9') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text, &end, 10);
  // errno reports a number too large for the type, and a character left over refuses text such as
  // "12x".
  if (errno != 0 || *end != '\0') return false;
  *value = v;
  return true;
}

bool ParseSeconds(const char* text, double* value) {
  // Keeps out signs and blanks, and also the words "inf" and "nan", which strtod would accept.
  // Fractions may start with the point: ".5" is half a second.
  if ((*text < '0' || *text > '9') && *text != '.') return false;
  char* end = nullptr;
  double v = std::strtod(text, &end);
  // A lone "." converts nothing, so end still points at it and it is refused. An exponent is
  // allowed: "1e3" is 1000 seconds, while "2e9" is over the limit.
  if (*end != '\0' || !(v >= 0) || v > 1e9) return false;
  *value = v;
  return true;
}

// The serial options make sense only together.
bool CheckSerialOptions(const HostOptions& options, std::string* error) {
  bool any = !options.serial.type.empty() || !options.serial.port.empty();
  if (options.serial.modules.empty() && any) {
    *error = "--serial-type and --serial-port need --serial-module";
    return false;
  }
  // A module without a type is refused, but the port may be left out.
  if (!options.serial.modules.empty() && options.serial.type.empty()) {
    *error = "--serial-module needs --serial-type";
    return false;
  }
  return true;
}

// CheckScanOptions answers with the message itself, and an empty one means that the options agree.
// *error is therefore overwritten on success too.
bool CheckScan(const HostOptions& options, std::string* error) {
  *error = CheckScanOptions(options);
  return error->empty();
}

}  // namespace

const char* HostUsage() {
  // Built on the first call and kept until the program ends, so the pointer handed out stays valid
  // and the caller must not free it.
  static const std::string usage = [] {
    std::string text =
        "usage: zarvelon-host [options] [-- plug-in arguments]\n"
        "  --plugin NAME|PATH   source plug-in (default Zarvelon_TTUSB20, beside the host)\n"
        "  --helper PATH        helper library (default: Zarvelon_SourceHelper beside the host)\n"
        "  --settings FILE      settings file (default: zarvelon-host.ini in the data folder)\n"
        "  --args \"TEXT\"        plug-in arguments (the same as after --)\n"
        "  -o FILE | -o -       write the received packets to FILE or to stdout\n"
        "  --seconds S          stop after S seconds of streaming\n"
        "  --packets N          stop after N packets (the output holds exactly N)\n"
        "  --dialog NAME        open a dialog first: tune (the plug-in's, also with\n";
    // The dialog names come from the helper's own list and have no fixed length, so they are
    // wrapped at run time. The 23 spaces bring them under the column where the descriptions start,
    // and the first word closes the bracket opened on the line before.
    AppendWrapped(std::string("arguments), ") + kHelperDialogNames + ", " + kImportDialogNames +
                      " (the helper's)",
                  std::string(23, ' '), 79, &text);
    text +=
        "  --import KIND PATH   fill the satellite database in the data folder, then exit:\n"
        "                       sdx FOLDER, csv FILE [--dcii FILE], xml FILE,\n"
        "                       scan-tables FOLDER (--yes: overwrite without asking)\n"
        "  --scan dvbt PLAN | --scan atsc | --scan qam\n"
        "                       scan with --plugin's Zarvelon_Tune, print each lock and\n"
        "                       add what locks to DVBT.lst, ATSC.lst or QAM.lst in the\n"
        "                       data folder, then exit; PLAN is a DVB-T bandplan (\"UK UHF\")\n"
        "  --uhf-only           the ATSC scan starts at channel 14\n"
        "  --hrc                the QAM scan takes the HRC cable plan (default IRC)\n"
        "  --scan nit           tune as the dialogs or the plug-in's arguments say, read\n"
        "                       the network's tables, tune each multiplex they announce,\n"
        "                       add what locks to DVBT.lst or the satellite database\n"
        "                       (cable finds are printed), then exit\n"
        "  --other              --scan nit takes the networks of NIT other too\n"
        "  --no-stream          tune only, do not stream\n"
        "  --meter              after the tune, show the signal (lock, level, C/N, errors)\n"
        "                       five times a second until Ctrl-C or --seconds; no stream\n"
        "  --skip N             pass over N eligible devices (nDeviceSkip)\n"
        "  --quiet              no message boxes from the plug-in\n"
        "  --status | --no-status  live status line on stderr (default: on a terminal)\n"
        "  --serial-module FILE load a serial receiver module (again for more)\n"
        "  --serial-type NAME   the receiver type to control (a module's name)\n"
        "  --serial-port PORT   its serial port (COM1; on Linux ttyS0, pts/3, /dev/ttyS0)\n"
        "  --serial-tune N      the integer handed to the module with the tuning\n"
        "  --list-exports       show which exports the two libraries have, then exit\n"
        "  --version            the version, then exit\n"
        "  --help               this text and the data folder in use\n"
        "The data folder holds the satellite files, the channel and stream lists and\n"
        "the settings: the host's folder when it can be written, else (and for an\n"
        "installed host) the user's folder, filled from the shipped defaults.\n";
    return text;
  }();
  return usage.c_str();
}

// The import dialogs are asked for first because they share one export and are told apart by
// ImportDialogKind. Null means that neither the import kinds nor the table know the name.
const char* DialogExport(const std::string& name) {
  return ImportDialogKind(name) >= 0 ? kImportExport : DialogExportOf(name);
}

// "import-csv" is looked up as "csv". A name without the prefix gives -1, and KnownDialog and
// DialogExport take any negative answer as not an import dialog.
int ImportDialogKind(const std::string& name) {
  constexpr std::string_view kPrefix = "import-";
  // A name shorter than the prefix simply compares unequal, so the substr below never starts
  // beyond its end.
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
  return ImportKindOf(name.substr(kPrefix.size()));
}

// Judged by the table alone: a name without a row there is answered with false.
bool IsTuneDialog(const std::string& dialog) {
  const HelperExport* row = DialogRow(dialog);
  return row != nullptr && row->tunes;
}

const char* DialogPluginWord(const std::string& dialog) {
  const HelperExport* row = DialogRow(dialog);
  return row != nullptr ? row->plugin_word : nullptr;
}

namespace {

// The words after an option, taken one at a time.
class OptionWords {
 public:
  // index points at the parser's loop counter: taking a word moves the parser past it, so a value
  // is not read again as an option. The object keeps the pointers only, so it must not outlive the
  // loop step that made it.
  OptionWords(int argc, const char* const* argv, const std::string& option, int* index,
              std::string* error)
      : argc_(argc), argv_(argv), option_(option), index_(index), error_(error) {}

  const std::string& option() const { return option_; }
  // The next word; without one, "OPTION needs a value".
  bool Take(const char** value) {
    // Only the end of the words counts as a missing value. A word that looks like an option is
    // taken as it stands: "--args --quiet" makes "--quiet" the plug-in's arguments.
    if (*index_ + 1 >= argc_) return Fail(option_ + " needs a value");
    *value = argv_[++*index_];
    return true;
  }
  // The next word, which must not be empty.
  bool TakeText(std::string* value) {
    const char* v = nullptr;
    if (!Take(&v)) return false;
    if (*v == '\0') return Fail(option_ + " needs a value");
    *value = v;
    return true;
  }
  // Answers false so that a reader can set the message and leave in one statement. A later message
  // replaces an earlier one, which ReadScan relies on.
  bool Fail(const std::string& error) {
    *error_ = error;
    return false;
  }

 private:
  int argc_;
  const char* const* argv_;
  std::string option_;
  int* index_;
  std::string* error_;
};

using OptionReader = bool (*)(OptionWords& words, HostOptions* options);

// The flag records that the name came from the user, which the text alone would not show if it
// equals the default.
bool ReadPlugin(OptionWords& words, HostOptions* o) {
  o->plugin_given = true;
  return words.TakeText(&o->plugin);
}
bool ReadHelper(OptionWords& words, HostOptions* o) { return words.TakeText(&o->helper); }
bool ReadSettings(OptionWords& words, HostOptions* o) { return words.TakeText(&o->settings); }
bool ReadOutput(OptionWords& words, HostOptions* o) { return words.TakeText(&o->output); }
bool ReadArgs(OptionWords& words, HostOptions* o) {
  o->has_args = true;
  return words.TakeText(&o->args);
}

bool ReadSeconds(OptionWords& words, HostOptions* o) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  if (!ParseSeconds(v, &o->seconds)) {
    return words.Fail(std::string("--seconds: not a number of seconds: ") + v);
  }
  return true;
}

// A count of at most limit.
bool TakeCount(OptionWords& words, uint64_t limit, uint64_t* count) {
  // The limit is inclusive. The number may already be in *count when it is refused for being too
  // large, so callers use it only after true.
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  if (!ParseUnsigned(v, count) || *count > limit) {
    return words.Fail(words.option() + ": not a count: " + v);
  }
  return true;
}
bool ReadPackets(OptionWords& words, HostOptions* o) {
  // The limit is the largest value of the type, so only the overflow check in ParseUnsigned bounds
  // the number.
  return TakeCount(words, UINT64_MAX, &o->packets);
}
bool ReadSkip(OptionWords& words, HostOptions* o) {
  uint64_t n = 0;
  // Read into a 64-bit number first; the limit makes sure that the cast to int below cannot lose
  // anything.
  if (!TakeCount(words, 1000000, &n)) return false;
  o->device_skip = static_cast<int>(n);
  return true;
}

bool ReadDialog(OptionWords& words, HostOptions* o) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  // Checked while reading, so a misspelt name is reported with the list of valid ones before any
  // dialog opens.
  if (!KnownDialog(v)) {
    return words.Fail(std::string("--dialog: unknown dialog ") + v + " (tune, " +
                      kHelperDialogNames + ", " + kImportDialogNames + ")");
  }
  // The option may be repeated; the names are kept in the order given.
  o->dialogs.push_back(v);
  return true;
}

bool ReadImport(OptionWords& words, HostOptions* o) {
  const char* kind = nullptr;
  const char* path = nullptr;
  // Both words are taken before the kind is looked at, so "--import csv" with nothing after it
  // reports a missing value. A second --import replaces the first.
  if (!words.Take(&kind) || !words.Take(&path)) return false;
  if (ImportKindOf(kind) < 0) {
    return words.Fail(std::string("--import: unknown kind ") + kind +
                      " (sdx, csv, xml, scan-tables)");
  }
  o->import.kind = kind;
  o->import.path = path;
  return true;
}
bool ReadDcii(OptionWords& words, HostOptions* o) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  // Stored without asking for the import kind, because --import may still follow.
  o->import.dcii_path = v;
  return true;
}

// dvbt takes a bandplan name after it; atsc and qam take nothing.
bool ReadScan(OptionWords& words, HostOptions* o) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  if (!IsScanSystem(v)) {
    return words.Fail(std::string("--scan: unknown delivery system ") + v +
                      " (dvbt PLAN, atsc, qam, nit)");
  }
  o->scan.system = v;
  // The other systems need no further word, so whatever comes next is read as an option again.
  if (o->scan.system != "dvbt") return true;
  const char* plan = nullptr;
  if (!words.Take(&plan)) {
    // Replaces the plain "needs a value" that Take has just set with a message that lists the
    // bandplans.
    return words.Fail("--scan dvbt needs a bandplan: " + QuotedBandplanNames());
  }
  o->scan.bandplan = plan;
  // An unknown plan is refused here already, before a device is tuned.
  if (terr::FindBandplan(o->scan.bandplan) == nullptr) {
    return words.Fail("--scan dvbt: unknown bandplan \"" + o->scan.bandplan +
                      "\"; the bandplans: " + QuotedBandplanNames());
  }
  return true;
}

// The serial texts go into the record's fields: a type of 63 characters, a
// port of 10.
bool TakeSerialText(OptionWords& words, size_t limit, std::string* text) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  *text = v;
  // The limit itself is still allowed: a port of 10 characters passes and one of 11 is refused,
  // not cut.
  if (text->empty() || text->size() > limit) {
    return words.Fail(words.option() + ": needs a value of at most " + std::to_string(limit) +
                      " characters");
  }
  return true;
}
bool ReadSerialModule(OptionWords& words, HostOptions* o) {
  std::string module;
  if (!TakeSerialText(words, 4096, &module)) return false;
  // Each use adds a module, whereas a repeated type or port replaces the one before.
  o->serial.modules.push_back(module);
  return true;
}
bool ReadSerialType(OptionWords& words, HostOptions* o) {
  return TakeSerialText(words, 63, &o->serial.type);
}
bool ReadSerialPort(OptionWords& words, HostOptions* o) {
  return TakeSerialText(words, 10, &o->serial.port);
}
bool ReadSerialTune(OptionWords& words, HostOptions* o) {
  const char* v = nullptr;
  if (!words.Take(&v)) return false;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(v, &end, 10);
  // Negative numbers are welcome here, unlike in the counts. errno catches what does not fit a
  // long, and the bounds catch what a 64-bit long holds beyond an int. The lowest int is written
  // as a difference because 2147483648 does not fit a 32-bit long.
  if (*v == '\0' || *end != '\0' || errno != 0 || n < -2147483647L - 1 || n > 2147483647L) {
    return words.Fail(std::string("--serial-tune: not an integer: ") + v);
  }
  o->serial.tune = static_cast<int>(n);
  return true;
}

// The switches.
bool SetUhfOnly(OptionWords&, HostOptions* o) { return o->scan.uhf_only = true; }
// In these switches the assignment's own value, true, is the reader's answer for success, so a
// switch never fails and takes no word.
bool SetHrc(OptionWords&, HostOptions* o) { return o->scan.hrc = true; }
bool SetOther(OptionWords&, HostOptions* o) { return o->scan.other = true; }
bool SetYes(OptionWords&, HostOptions* o) { return o->import.yes = true; }
bool SetNoStream(OptionWords&, HostOptions* o) { return o->no_stream = true; }
bool SetMeter(OptionWords&, HostOptions* o) { return o->meter = true; }
bool SetListExports(OptionWords&, HostOptions* o) { return o->list_exports = true; }
bool SetQuiet(OptionWords&, HostOptions* o) { return o->quiet = true; }
bool SetHelp(OptionWords&, HostOptions* o) { return o->help = true; }
bool SetVersion(OptionWords&, HostOptions* o) { return o->version = true; }
bool SetStatus(OptionWords&, HostOptions* o) {
  o->status = 1;
  return true;
}
// Sets and returns in two steps: the value of the assignment would be 0, which the parser would
// take as a failure. Of --status and --no-status the later one wins.
bool SetNoStatus(OptionWords&, HostOptions* o) {
  o->status = 0;
  return true;
}

struct OptionRule {
  const char* name;
  OptionReader read;
};

// A new option needs a reader and a row here; its line in HostUsage is written separately. Two
// names may share a reader, as --help and -h do.
constexpr OptionRule kOptionRules[] = {
    {"--plugin", ReadPlugin},
    {"--helper", ReadHelper},
    {"--settings", ReadSettings},
    {"--args", ReadArgs},
    {"-o", ReadOutput},
    {"--seconds", ReadSeconds},
    {"--packets", ReadPackets},
    {"--skip", ReadSkip},
    {"--dialog", ReadDialog},
    {"--import", ReadImport},
    {"--dcii", ReadDcii},
    {"--yes", SetYes},
    {"--scan", ReadScan},
    {"--uhf-only", SetUhfOnly},
    {"--hrc", SetHrc},
    {"--other", SetOther},
    {"--serial-module", ReadSerialModule},
    {"--serial-type", ReadSerialType},
    {"--serial-port", ReadSerialPort},
    {"--serial-tune", ReadSerialTune},
    {"--no-stream", SetNoStream},
    {"--meter", SetMeter},
    {"--list-exports", SetListExports},
    {"--quiet", SetQuiet},
    {"--status", SetStatus},
    {"--no-status", SetNoStatus},
    {"--help", SetHelp},
    {"-h", SetHelp},
    {"--version", SetVersion},
};

const OptionRule* FindOptionRule(const std::string& name) {
  for (const OptionRule& rule : kOptionRules) {
    // The whole word must match, so neither an abbreviation nor a joined form such as
    // "--seconds=5" is found.
    if (name == rule.name) return &rule;
  }
  return nullptr;
}

// The checks across options, once all are read.
bool CheckCombinations(const HostOptions& options, std::string* error) {
  // The second check runs only if the first passed, so the message about the serial options is not
  // overwritten.
  return CheckSerialOptions(options, error) && CheckScan(options, error);
}

}  // namespace

// On false, *error holds the message and *options whatever was read up to then, so the caller
// should not use the options. On true, the options have also passed the checks that span several
// of them.
bool ParseHostOptions(int argc, const char* const* argv, HostOptions* options, std::string* error) {
  *options = HostOptions();
  // Starts at 1 because argv[0] is the program's name. The readers move i as well, through
  // OptionWords.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--") {
      options->has_args = true;
      // The words after "--" replace the text of an earlier --args; the two are not joined.
      options->args.clear();
      for (int j = i + 1; j < argc; ++j) {
        // One space between words and none in front: the words "a", "b" and "c" become "a b c".
        if (j > i + 1) options->args += ' ';
        options->args += argv[j];
      }
      // The rest belongs to the plug-in, so reading ends here and a word such as "--help" after
      // "--" is not taken as the host's.
      return CheckCombinations(*options, error);
    }
    const OptionRule* rule = FindOptionRule(arg);
    if (rule == nullptr) {
      *error = "unknown option " + arg;
      return false;
    }
    // Made anew for each option, so that a message names the option being read.
    OptionWords words(argc, argv, arg, &i, error);
    if (!rule->read(words, options)) return false;
  }
  // Asked after the loop, so --dcii may stand before or after the --import it belongs to.
  if (!options->import.dcii_path.empty() && options->import.kind != "csv") {
    *error = "--dcii goes with --import csv";
    return false;
  }
  return CheckCombinations(*options, error);
}

}  // namespace zv::host
