/*
 * Checks the scan options and runs one DVB-T, ATSC or QAM channel scan on the calling thread, with
 * a plug-in that is already loaded. RunScanCommand gives the plug-in its words, loads the list
 * into the HostContext, lets the engine run with a TerminalScanProgress as its listener, and saves
 * the list with the same ListFile that the load was given. The HostContext is the shared state:
 * the choices of the options go into it before the load, and Ctrl-C reaches the engine through its
 * fScanStop. RunScanCommand does not check how options combine, so CheckScanOptions has to come
 * first.
 */
#include "host/host_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/shared_word.h"
#include "host/data_folder.h"
#include "host/host_messages.h"
#include "host/terminal.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/terrestrial/channel_lists.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "sourcehelper/terrestrial/scan.h"

namespace zv::host {
namespace {

// The engine's status text of an attempt that locked ("529.833 - locked",
// "22 - locked", either maybe followed by ", list full").
constexpr const char* kLockedMark = " - locked";
// A line that fills the last column can make a terminal wrap, so the bar stays one short of the
// usual 80.
constexpr int kLineWidth = 79;

// Prints each lock with the plug-in's tuner text, draws the bar on a
// terminal, and turns Ctrl-C into fScanStop: the engine polls it before
// every attempt. All on the one thread that runs the scan.
class TerminalScanProgress : public terr::ScanProgress {
 public:
  // Keeps ctx and plugin without owning them; both must outlive this object.
  TerminalScanProgress(HostContext* ctx, const SourcePlugin& plugin, bool bar)
      : ctx_(ctx), plugin_(plugin), bar_(bar) {
#ifndef _WIN32
    // The engine's debug lines go to stderr here and would break the bar,
    // which shows each of them. (The plug-in's own lines come through its
    // own channel; the bar prints them above itself.)
    if (bar_) plat::SetDebugSink(&ShownByTheBar, this);
#endif
  }
  // Ends the bar here as well as in Finished, so a scan that returns without calling Finished
  // still gives the terminal back.
  ~TerminalScanProgress() override {
    terminal_.End(false);
#ifndef _WIN32
    // The sink was registered with this object's address, so it must be gone before the object is.
    if (bar_) plat::SetDebugSink(nullptr, nullptr);
#endif
  }

  // The position goes back to low, so a new range starts its bar at 0% whatever the range before
  // it reached.
  void Range(int low, int high) override {
    PollInterrupt();
    low_ = low;
    high_ = high;
    position_ = low;
    Draw();
  }
  void Position(int position) override {
    PollInterrupt();
    position_ = position;
    Draw();
  }
  void Bandwidth(int /*index*/) override { PollInterrupt(); }
  // The text is kept in last_ and stays in the bar's tail through later Position calls. A lock is
  // known only by the mark in the text; the count made here later decides between kExitOk and
  // kExitNotLocked.
  void Status(const std::string& text) override {
    PollInterrupt();
    last_ = text;
    if (text.find(kLockedMark) != std::string::npos) {
      ++locks_;
      // Starts empty, so a plug-in that writes nothing gives a line without parentheses. The zero
      // forced into the last byte ends a text that fills the whole buffer.
      char tuner[ZV_PLUGIN_TEXT_SIZE] = "";
      plugin_.GetTunerString(tuner);
      tuner[sizeof tuner - 1] = '\0';
      terminal_.PrintAbove(stdout, tuner[0] != '\0' ? text + " (" + tuner + ")" : text);
    }
    Draw();
  }
  void Finished(const terr::ScanOutcome& /*outcome*/) override { terminal_.End(false); }

  int locks() const { return locks_; }

 private:
  static void ShownByTheBar(const char*, void*) {}
  // Latches the first interrupt, so fScanStop is stored once however many callbacks follow.
  void PollInterrupt() {
    if (!interrupted_ && Interrupted()) {
      interrupted_ = true;
      StoreShared(&ctx_->fScanStop, 1);
    }
  }
  void Draw() {
    // An empty range, such as the 0 to 0 before the first Range call, draws nothing; this also
    // keeps the division below from dividing by zero.
    if (!bar_ || high_ <= low_) return;
    // The clamp keeps a position outside the range between 0% and 100%. With low 21, high 69 and
    // position 33, done is 12 and the bar shows 100 * 12 / 48 = 25%.
    const long long done = std::clamp(position_, low_, high_) - low_;
    const int percent = static_cast<int>(100 * done / (high_ - low_));
    char tail[kLineWidth + 1];
    FormatText(tail, sizeof tail, "%3d%% %s  ", percent, last_.c_str());
    terminal_.Draw(BarText(done, high_ - low_, tail).substr(0, kLineWidth));
  }

  HostContext* ctx_;
  const SourcePlugin& plugin_;
  bool bar_;
  TerminalBar terminal_;
  bool interrupted_ = false;
  int low_ = 0, high_ = 0, position_ = 0;
  int locks_ = 0;
  std::string last_;
};

// The plug-in is told the delivery system by the word its command line
// takes, unless the user gave its arguments. A plug-in that refuses the
// word is scanned on the delivery system of its own settings.
bool TellDeliverySystem(const HostOptions& options, SourceContext* sc, const SourcePlugin& plugin) {
  // has_args decides, not the text: arguments given as an empty string still replace the delivery
  // system's word.
  const std::string& words = options.has_args ? options.args : options.scan.system;
  // The plug-in may rewrite the text in place: give it room.
  std::vector<char> text(words.size() + 1024, '\0');
  // The vector is filled with zeros and longer than the words, so the copy is terminated without
  // copying a terminator.
  std::memcpy(text.data(), words.data(), words.size());
  // The plug-in is asked to be quiet about the host's own word, since its refusal does not end the
  // scan. Only the user's own arguments, without options.quiet, are passed with quiet 0.
  const int quiet = options.has_args && !options.quiet ? 0 : 1;
  if (plugin.ParseCommandLine(sc, text.data(), quiet) != 0) return true;
  if (options.has_args) {
    char usage[ZV_PLUGIN_TEXT_SIZE] = "";
    plugin.GetDescription(nullptr, usage, nullptr, nullptr, nullptr);
    usage[sizeof usage - 1] = '\0';
    Say(std::string("the plug-in refused its arguments; usage: ") + usage);
    return false;
  }
  Say("the plug-in does not take \"" + options.scan.system +
      "\" on its command line; it scans on the delivery system its settings give");
  return true;
}

// Reads fHRC from the context, not from the options, so RunScanCommand must have stored the flag
// before it asks for the title.
std::string ScanTitle(const HostOptions& options, const HostContext& ctx) {
  if (options.scan.system == "dvbt") return "DVB-T, " + options.scan.bandplan;
  if (options.scan.system == "qam") {
    return "QAM cable channels " + std::to_string(terr::kFirstCableChannel) + " to " +
           std::to_string(terr::kLastCableChannel) + (ctx.fHRC == 1 ? " (HRC)" : " (IRC)");
  }
  return "ATSC channels " +
         std::to_string(options.scan.uhf_only ? terr::kFirstUhfChannel : terr::kFirstAtscChannel) +
         " to " + std::to_string(terr::kLastAtscChannel);
}

}  // namespace

// The match is exact, so "DVBT" is not accepted. "nit" counts as a scan system too and has its own
// branch in CheckScanOptions.
bool IsScanSystem(const std::string& word) {
  return word == "dvbt" || word == "atsc" || word == "qam" || word == "nit";
}

std::string QuotedBandplanNames() {
  std::string names;
  for (const std::string& name : terr::BandplanNames()) {
    names += (names.empty() ? "\"" : ", \"") + name + "\"";
  }
  return names;
}

// Returns the first conflict found, not a list of them. Without a scan system only the options
// that belong to a scan are refused; the rest are left alone.
std::string CheckScanOptions(const HostOptions& options) {
  if (options.scan.system.empty()) {
    if (options.scan.other) return "--other goes with --scan nit";
    if (options.scan.uhf_only) return "--uhf-only goes with --scan atsc";
    if (options.scan.hrc) return "--hrc goes with --scan qam";
    return std::string();
  }
  if (options.scan.other && options.scan.system != "nit") return "--other goes with --scan nit";
  if (!options.plugin_given) {
    return "--scan needs --plugin: the terrestrial or cable source that tunes "
           "(for example --plugin Zarvelon_DVBFrontend)";
  }
  // Dialogs are not refused in this branch, since one may tune the first multiplex; the channel
  // scans further down do refuse them.
  if (options.scan.system == "nit") {
    // The first multiplex is tuned as for a stream, by a dialog or the
    // plug-in's arguments; nothing is streamed to a file.
    if (!options.import.kind.empty() || !options.output.empty() || options.seconds > 0 ||
        options.packets > 0 || options.no_stream || !options.serial.modules.empty() ||
        options.scan.uhf_only || options.scan.hrc) {
      return "--scan nit does not stream: it goes without --import, -o, --seconds, --packets, "
             "--no-stream, --uhf-only, --hrc and the serial options";
    }
    return std::string();
  }
  if (options.scan.uhf_only && options.scan.system != "atsc") return "--uhf-only goes with --scan atsc";
  if (options.scan.hrc && options.scan.system != "qam") return "--hrc goes with --scan qam";
  if (!options.import.kind.empty() || !options.dialogs.empty() || !options.output.empty() ||
      options.seconds > 0 || options.packets > 0 || options.no_stream ||
      !options.serial.modules.empty()) {
    return "--scan does not stream: it goes without --import, --dialog, -o, --seconds, "
           "--packets, --no-stream and the serial options";
  }
  return std::string();
}

std::string HostListFolder() {
  // Both kinds of separator are stripped, and repeated ones too: "lists//" becomes "lists".
  std::string folder = HostDataFolder();
  while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

// Refused arguments, a plug-in that cannot scan and an unusable bandplan each return early with a
// code of their own and write no list. After a scan that ran, the code comes from the stop and the
// locks, and a list that could not be kept replaces it with kExitOutput.
int RunScanCommand(const HostOptions& options, HostContext* ctx, const SourcePlugin& plugin,
                   const std::string& folder) {
  SourceContext* sc = &ctx->SourceContext;
  if (!TellDeliverySystem(options, sc, plugin)) return kExitArguments;

  const bool dvbt = options.scan.system == "dvbt";
  std::string path;
  // Filled by the load and handed to the save; its writable and refused members explain further
  // down why a list was not written.
  terr::ListFile file;
  if (dvbt) {
    // The load and the engine are given the context and not the options, so the bandplan has to be
    // in place before either is called.
    CopyText(ctx->szBandplan, options.scan.bandplan);
    terr::LoadDVBTMuxes(*ctx, folder, file);
    path = terr::ListPath(folder, terr::kDvbtFileName);
  } else {
    // Both flags must be set before the load and AtscListPath, which get nothing but the context
    // and the folder to choose the list by. They are stored as 0 as well, so a value left in the
    // context cannot turn an ATSC scan into a cable one.
    ctx->fQAM = options.scan.system == "qam" ? 1 : 0;
    ctx->fHRC = options.scan.hrc ? 1 : 0;
    terr::LoadATSCMuxes(*ctx, folder, file);
    path = terr::AtscListPath(*ctx, folder);
  }
  const int loaded = dvbt ? terr::DVBTCount(*ctx) : terr::ATSCCount(*ctx);
  const int room = dvbt ? ZV_DVBT_MUXES : ZV_ATSC_MUXES;
  std::printf("scan: %s on %s; %d in the list before\n", ScanTitle(options, *ctx).c_str(),
              ctx->szSourceName, loaded);
  const std::string note = terr::ListFileNote(file, room);
  if (!note.empty()) std::printf("scan: %s\n", note.c_str());
  // Flushed so that these lines are out before the bar starts drawing.
  std::fflush(stdout);

  CatchInterrupt();
  // Cleared before the engine starts: a stop left over from earlier would end this scan at once.
  StoreShared(&ctx->fScanStop, 0);
  StoreShared(&ctx->fScanRunning, 1);
  terr::ScanOutcome outcome;
  int locks = 0;
  {
    // Status 1 forces the bar, -1 shows it only when stderr is a terminal, and other values leave
    // it off. The block destroys the progress object before the results are printed, so the bar is
    // ended by then.
    TerminalScanProgress progress(ctx, plugin, options.status == 1 ||
                                                   (options.status == -1 && StderrIsTerminal()));
    outcome = dvbt ? terr::RunDvbtScan(*ctx, progress)
                   : terr::RunAtscScan(*ctx, options.scan.uhf_only, progress);
    locks = progress.locks();
  }
  StoreShared(&ctx->fScanRunning, 0);

  if (outcome.cannot_scan) {
    Say(terr::kCannotScanText);
    return kExitNoExport;
  }
  if (outcome.no_plan) {
    Say("no bandplan \"" + options.scan.bandplan + "\" with frequencies; the bandplans: " +
        QuotedBandplanNames());
    return kExitUsage;
  }
  // The two numbers differ when a locked channel is already in the list: scanning again may give
  // "5 locked, 0 new".
  std::printf("scan: %s%d locked, %d new\n", outcome.stopped ? "stopped; " : "", locks,
              outcome.found);
  if (outcome.list_full) {
    std::printf("scan: the list is full (%d entries); later locks were not added\n",
                dvbt ? ZV_DVBT_MUXES : ZV_ATSC_MUXES);
  }
  // Saved as the dialog saves when it closes, a stopped scan's finds too.
  const int count = dvbt ? terr::DVBTCount(*ctx) : terr::ATSCCount(*ctx);
  const bool saved =
      dvbt ? terr::SaveDVBTMuxes(*ctx, folder, file) : terr::SaveATSCMuxes(*ctx, folder, file);
  // A stop outranks a scan without locks. The test is on locks, not on new entries, so finding
  // only known channels still counts as success.
  int code = outcome.stopped ? kExitCancelled : locks == 0 ? kExitNotLocked : kExitOk;
  // Tested first, so an empty list is reported as such and keeps the code chosen above.
  if (count == 0) {
    std::printf("scan: the list is empty; %s not written\n", path.c_str());
  } else if (!file.writable) {
    // The finds are not kept: no success.
    std::printf("scan: %s not written: %s\n", path.c_str(), file.refused.c_str());
    code = kExitOutput;
  } else if (saved) {
    std::printf("scan: %d in the list, written to %s\n", count, path.c_str());
  } else {
    Say("cannot write " + path);
    code = kExitOutput;
  }
  std::fflush(stdout);
  return code;
}

}  // namespace zv::host
