/*
 * Runs a network scan through the plug-in and stores what locked. RunNetworkScan drives two
 * objects from here: a source that tunes by filling the shared SourceContext and feeds received
 * buffers to a collector, and a progress object that prints and counts the results. The outcome
 * then goes to the terrestrial list, to one satellite file for each orbital position, and, for
 * cable, to stdout. The tuning fields are changed in place, so values that a multiplex does not
 * supply carry over from the tune before it.
 */
#include "host/host_network_scan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "base/delivery_ring_reader.h"
#include "base/dvb_text.h"
#include "host/host_run.h"
#include "host/terminal.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/import/import_run.h"
#include "sourcehelper/import/satellite_writer.h"
#include "sourcehelper/import/transponder_mapping.h"
#include "sourcehelper/satellite/modulations.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/switch_calculation.h"
#include "sourcehelper/terrestrial/channel_lists.h"

namespace zv::host {
namespace {

constexpr int kLineWidth = 79;
constexpr unsigned kPollMs = 2;
constexpr int kSameTransponderMhz = 2;
constexpr int kUniversalLow = 9750, kUniversalHigh = 10600, kUniversalSwitch = 11700;

// The plug-in as the scan drives it: a tune is the record's fields and
// Zarvelon_Tune; receiving is a start, the ring taken into the collector,
// and a stop.
class PluginSource : public NetworkScanSource {
 public:
  PluginSource(HostContext* ctx, const SourcePlugin& plugin, size_t buffer_size)
      : ctx_(ctx), plugin_(plugin), buffer_size_(buffer_size) {}

  // Zarvelon_Tune is called without arguments, so the record's fields must be set before the call.
  // An answer other than 1 counts as no lock.
  bool Tune(const Multiplex& m) override {
    SetTuning(m, ctx_);
    return plugin_.Tune() == 1;
  }

  // False means that Ctrl-C stopped it. A timeout, a finished collector and a reader that gave up
  // all return true, so true does not promise that any data came.
  bool Receive(ts::ServiceInformationCollector* si, const std::function<bool()>& done,
               int timeout_ms) override {
    SourceContext* sc = &ctx_->SourceContext;
    DeliveryRingReader reader(sc, buffer_size_);
    // The reader is reset before the plug-in starts to deliver, not while buffers are arriving.
    reader.Reset();
    auto sink = [si](const uint8_t* data, size_t size) {
      si->Feed(data, size);
      return true;
    };
    plugin_.Start();
    const uint64_t start = plat::MonotonicMs();
    bool stopped = false;
    for (;;) {
      // Remembered before the poll so that the end of the loop can tell whether this round took a
      // buffer.
      const uint64_t taken = reader.buffers_taken();
      // The poll stands first, so done() judges the tables with the newest data already fed in.
      if (!reader.Poll(sink) || done()) break;
      if (Interrupted()) {
        stopped = true;
        break;
      }
      if (plat::MonotonicMs() - start >= static_cast<uint64_t>(timeout_ms)) break;
      // Sleeps only after a round that took nothing; while buffers are waiting the next poll
      // follows at once, which helps the host keep up with the plug-in.
      if (reader.buffers_taken() == taken) plat::Sleep(kPollMs);
    }
    // The loop is left by break alone, so each way out passes this stop and the next tune does not
    // meet a running stream.
    plugin_.Stop();
    return !stopped;
  }

 private:
  HostContext* ctx_;
  const SourcePlugin& plugin_;
  size_t buffer_size_;
};

// The services' names joined by `separator`.
std::string ServiceNames(const FoundMultiplex& f, const char* separator = ", ") {
  // Services without a name are skipped together with their separator. The result is empty when
  // none has a name, which Tried takes as nothing to print.
  std::string names;
  for (const FoundService& s : f.services) {
    if (s.name.empty()) continue;
    names += (names.empty() ? "" : separator) + s.name;
  }
  return names;
}

// Prints each multiplex as it is tried, above a bar on a terminal.
class ScanLines : public NetworkScanProgress {
 public:
  explicit ScanLines(bool bar) : bar_(bar) {}
  ~ScanLines() override { terminal_.End(false); }

  void Position(int done, int total) override {
    done_ = done;
    total_ = total;
    Draw();
  }
  void Status(const std::string& text) override {
    status_ = text;
    Draw();
  }
  // Counts the locks as well as printing them; RunNetworkScanCommand takes its exit code from that
  // count.
  void Tried(const FoundMultiplex& f) override {
    std::string line = DescribeMultiplex(f.multiplex);
    switch (f.state) {
      case MultiplexState::kLocked:
        line += " - locked";
        ++locked_;
        break;
      case MultiplexState::kNotLocked:
        line += " - not locked";
        break;
      case MultiplexState::kNotTried:
        line += " - not tried";
        break;
    }
    std::string names = ServiceNames(f);
    if (!names.empty()) line += ": " + names;
    if (!f.announced_actual) line += " (NIT other: " + f.network_name + ")";
    // The finished line goes above the bar, and the bar is then drawn again under it.
    terminal_.PrintAbove(stdout, line);
    Draw();
  }
  int locked() const { return locked_; }

 private:
  void Draw() {
    if (!bar_) return;
    // A total of 0, as before the first Position call, would divide by zero. Otherwise the
    // percentage is cut, not rounded: 3 of 8 gives 37.
    const int percent = total_ > 0 ? 100 * done_ / total_ : 0;
    char tail[kLineWidth + 1];
    FormatText(tail, sizeof tail, "%3d%% %s  ", percent, status_.c_str());
    // Cut to 79 characters so that the bar stays within one row of an 80-column terminal, where it
    // can be redrawn in place.
    terminal_.Draw(BarText(done_, total_, tail).substr(0, kLineWidth));
  }

  bool bar_;
  TerminalBar terminal_;
  int done_ = 0, total_ = 0, locked_ = 0;
  std::string status_;
};

// Bandwidth in Hz to the record's code: 6 MHz is 0 and 7 MHz is 1. Everything else gives 2, so 8
// MHz and an unknown bandwidth are treated alike.
int BandwidthCode(uint32_t hz) { return hz == 6000000 ? 0 : hz == 7000000 ? 1 : 2; }

}  // namespace

// *added is only incremented here, so the caller must start it at 0; the test for nothing new
// relies on that. The list is loaded into ctx, extended and sorted there, and saved from there.
bool SaveTerrestrialFinds(const NetworkScanOutcome& outcome, const std::string& folder,
                          HostContext* ctx, int* added) {
  terr::ListFile file;  // its lines beyond the room are written back too
  terr::LoadDVBTMuxes(*ctx, folder, file);
  for (const FoundMultiplex& f : outcome.multiplexes) {
    const Multiplex& m = f.multiplex;
    if (m.kind != MultiplexKind::kTerrestrial || f.state != MultiplexState::kLocked) continue;
    // The names arrive as UTF-8, while the list's descriptions are kept in Latin-1.
    std::string description = ts::Utf8ToLatin1(ServiceNames(f));
    if (terr::AppendDVBTMux(*ctx, static_cast<int>(m.frequency_khz), 0,
                            BandwidthCode(m.bandwidth_hz), description) == terr::Append::kAdded) {
      ++*added;
    }
  }
  // With nothing new the file is not touched, and the answer is true because no write failed.
  if (*added == 0) return true;
  terr::SortDVBTMuxes(*ctx);
  return terr::SaveDVBTMuxes(*ctx, folder, file);
}

namespace {

// The import's record of a satellite find, mapped as an import maps a
// transponder of a list; false for one no tune dialog can tune.
bool SatelliteRecord(const FoundMultiplex& f, imp::ImportRecord* r) {
  // Indexed by fec_inner: 3 gives "3/4". The empty text at 0 also serves for a value outside 0..9,
  // so an unknown rate is passed on as no rate.
  static const char* const kRates[] = {"",    "1/2", "2/3", "3/4", "5/6",
                                       "7/8", "8/9", "3/5", "4/5", "9/10"};
  static constexpr imp::Modulation kModulations[] = {imp::Modulation::kAuto, imp::Modulation::kQpsk,
                                                     imp::Modulation::k8Psk,
                                                     imp::Modulation::k16Qam};
  static constexpr int kPolarisations[] = {1, 0, 2, 3};  // the record's V H L R from H V L R
  const Multiplex& m = f.multiplex;
  *r = imp::ImportRecord{};
  // The record keeps kHz, but in whole MHz steps: 11778500 becomes 11779000.
  r->nOrbitalCode = m.orbital_position;
  // The files keep whole MHz: rounded, not cut, as the dialog would show it.
  r->nFrequencyKHz = static_cast<int>((m.frequency_khz + 500) / 1000 * 1000);
  r->nSymbolRate = static_cast<int>(m.symbol_rate / 1000);
  // The mask keeps the index inside the four entries; H, which is 0 in the multiplex, becomes 1 in
  // the record.
  r->nPolarisation = kPolarisations[m.polarisation & 3];
  // A comma ends a field of a mux line: the names are joined otherwise.
  std::string names = ServiceNames(f, " / ");
  std::replace(names.begin(), names.end(), ',', ' ');
  CopyText(r->szName, ts::Utf8ToLatin1(names));
  const char* rate = m.fec_inner >= 0 && m.fec_inner <= 9 ? kRates[m.fec_inner] : "";
  return imp::MapTransponder(m.dvb_s2 ? imp::Delivery::kDvbS2 : imp::Delivery::kDvbS,
                             kModulations[m.modulation & 3], rate, *r);
}

// The file of a position code: the first in name order that says it is of
// that code, else "%04d.ini" (or "%04d-2.ini" ... when that name is taken).
std::string SatelliteFileName(const std::string& folder, int code) {
  // Code 192 is looked for as "0192". The text inside each file decides, not its name, so a file
  // the user has named freely is found too.
  char wanted[16];
  FormatText(wanted, sizeof wanted, "%04d", code);
  for (const std::string& name : imp::SortedListing(folder, "*.ini")) {
    if (sat::SatelliteFile::Load(folder + name).CodeText() == wanted) return name;
  }
  for (int attempt = 1;; ++attempt) {
    std::string name =
        std::string(wanted) + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".ini";
    // A name taken at this point belongs to a file that did not match the code above, so the next
    // number is tried instead of writing into it: "0192.ini", then "0192-2.ini".
    if (!plat::FileExists((folder + name).c_str())) return name;
  }
}

// A DVB section's FEC number (1 1/2, 2 2/3, 3 3/4, 5 5/6, 7 7/8, 0 auto)
// as the index of the DVB-S QPSK code rates.
int DvbCodeRateIndex(int fec) {
  switch (fec) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 3:
      return 2;
    case 5:
      return 3;
    case 7:
      return 4;
    // Numbers without a rate of their own here, such as 4, are treated like 0.
    default:
      return 5;  // "Auto"
  }
}

}  // namespace

// Works position by position: load the file, gather the transponders it has, append the finds that
// are new, bring the counts up to date, save. One file that fails does not keep the other
// positions from being written.
SatelliteWrite SaveSatelliteFinds(const NetworkScanOutcome& outcome, const std::string& folder) {
  SatelliteWrite result;
  // Grouping first means that each position's file is loaded and saved once. The pointers refer to
  // the entries of outcome, which has to stay unchanged until the function returns.
  std::map<int, std::vector<const FoundMultiplex*>> by_code;
  for (const FoundMultiplex& f : outcome.multiplexes) {
    if (f.multiplex.kind == MultiplexKind::kSatellite && f.state == MultiplexState::kLocked) {
      by_code[f.multiplex.orbital_position].push_back(&f);
    }
  }
  if (by_code.empty()) return result;
  plat::CreateDirectory(folder.c_str());
  for (const auto& [code, finds] : by_code) {
    const std::string name = SatelliteFileName(folder, code);
    sat::SatelliteFile file = sat::SatelliteFile::Load(folder + name);
    // A missing file is no error and is started below; one that exists but reports an error is
    // refused.
    if (file.Exists() && !file.Error().empty()) {
      result.failed.push_back(name);  // its lines could not be read: never written over
      continue;
    }
    if (!file.Exists()) {
      // A group exists only because a find was put into it, so finds[0] is there. The network name
      // is cut to 47 characters after the conversion to Latin-1, where a character is one byte, so
      // none is split.
      file.SetHeader(code, ts::Utf8ToLatin1(finds[0]->network_name).substr(0, 47), "", "",
                     sat::WritingOrder::kSatelliteTable);
    }
    // Shared by the three kinds, so a transponder listed in one section is not added again in
    // another.
    std::vector<std::pair<int, std::string>> present;
    // Transponders of one polarity lie many MHz apart; a MHz or two off is
    // the same one, written down with another rounding.
    auto known = [&present](const MuxEntry& mux) {
      for (const auto& [mhz, polarity] : present) {
        // With 11778 V in the file, 11780 V is the same transponder and 11781 V is a new one;
        // 11778 H is new as well.
        if (polarity == mux.szPolarity && std::abs(mhz - mux.nFrequency) <= kSameTransponderMhz)
          return true;
      }
      return false;
    };
    int counts[sat::kMuxKinds];
    for (int kind : {sat::kKindDvb, sat::kKindAdvanced, sat::kKindDss}) {
      const char* section = sat::SectionOfKind(kind);
      counts[kind] = std::max(0, file.WrittenCount(section));
      const int lines = std::max(counts[kind], file.NumberedLines(section));
      for (int k = 1; k <= lines; ++k) {
        std::string line = file.Value(section, std::to_string(k), 255);
        if (line.empty()) continue;
        MuxEntry mux =
            kind == sat::kKindAdvanced ? sat::ParseAdvancedLine(line) : sat::ParseMainLine(line);
        present.push_back({mux.nFrequency, mux.szPolarity});
      }
    }
    int added = 0;
    for (const FoundMultiplex* f : finds) {
      imp::ImportRecord record;
      std::string line;
      // A find that cannot be mapped or written as a line is passed over: it is neither counted
      // nor reported as failed.
      int kind = SatelliteRecord(*f, &record) ? imp::RecordLine(record, &line) : -1;
      if (kind < 0) continue;
      // The new line is parsed back, so the comparison uses frequency and polarity exactly as a
      // later load of the file would read them.
      MuxEntry mux =
          kind == sat::kKindAdvanced ? sat::ParseAdvancedLine(line) : sat::ParseMainLine(line);
      if (known(mux)) continue;
      // Entered at once, so two finds of the same transponder in a single scan give one line.
      present.push_back({mux.nFrequency, mux.szPolarity});
      file.SetLine(sat::SectionOfKind(kind), ++counts[kind], line);
      ++added;
    }
    // The counts after the lines, as the satellite table writes them.
    for (int kind : {sat::kKindDvb, sat::kKindAdvanced, sat::kKindDss}) {
      const char* section = sat::SectionOfKind(kind);
      // A count that has not changed is not set again.
      if (counts[kind] != std::max(0, file.WrittenCount(section)))
        file.SetCount(section, counts[kind]);
    }
    // Nothing is saved without a new line, so no empty file appears for a position whose finds
    // could not be mapped.
    if (added == 0) continue;
    if (file.Save()) {
      // Counted only after the save succeeded, so the total holds just what reached a file.
      result.added += added;
      result.files.push_back(name);
    } else {
      result.failed.push_back(name);
    }
  }
  return result;
}

// Only the fields that belong to the kind of multiplex are written. The others, such as the DiSEqC
// input, keep what the first tune left there.
void SetTuning(const Multiplex& m, HostContext* ctx) {
  SourceContext& sc = ctx->SourceContext;
  switch (m.kind) {
    case MultiplexKind::kTerrestrial:
      sc.nFrequency = static_cast<int>(m.frequency_khz);
      sc.nBandwidth = BandwidthCode(m.bandwidth_hz);
      break;
    case MultiplexKind::kCable:
      sc.nFrequency = static_cast<int>(m.frequency_khz);
      sc.nSymbolRate = static_cast<int>(m.symbol_rate / 1000);
      // The record counts from 0 where the multiplex counts from 1: 3 becomes 2. A value outside
      // 1..5 leaves the mode of the previous tune in place.
      if (m.modulation >= 1 && m.modulation <= 5) sc.nQAMMode = m.modulation - 1;
      break;
    case MultiplexKind::kSatellite: {
      const int mhz = static_cast<int>((m.frequency_khz + 500) / 1000);
      // Left circular (2) is grouped with horizontal (0), and vertical and right circular form the
      // other group, since an LNB takes the same supply voltage for both members of a pair.
      const int horizontal = m.polarisation == 0 || m.polarisation == 2 ? 1 : 0;
      sc.nFrequency = mhz;
      sc.nSymbolRate = static_cast<int>(m.symbol_rate / 1000);
      // The modulation and code rate as the advanced dialog keeps them (the
      // DVB-S dialog's tunes ignore them).
      FoundMultiplex as_found;
      // SatelliteRecord expects a find, so the multiplex is wrapped in one. It has no services,
      // which leaves the record's name empty; the name is not used here.
      as_found.multiplex = m;
      imp::ImportRecord record;
      // When the transponder cannot be mapped, modulation and code rate stay as they were and the
      // tune goes ahead with them.
      if (SatelliteRecord(as_found, &record)) {
        if (imp::SectionOf(record.nType) == imp::kSectionAdv) {
          sc.nModulation = imp::ModulationOf(record.nType);
          sc.nCodeRate = record.nFEC;
        } else {
          sc.nModulation = sat::kModulationDvbsQpsk;
          sc.nCodeRate = DvbCodeRateIndex(record.nFEC);
        }
      }
      const int code = sc.nDiSEqCInput;
      // The input number is 1-based and the table 0-based; a number outside 1..ZV_LNB_INPUTS means
      // that no input is described and the LNB fields themselves decide.
      if (code >= 1 && code <= ZV_LNB_INPUTS) {
        int lof = sc.nLNBFrequency, tone = sc.f22kHz, supply = sc.nPolarity;
        // The three copies enter with the record's present values, and whatever CalculateSwitch
        // leaves in them is written back.
        sat::CalculateSwitch(ctx->aLNBInputs[code - 1], mhz, horizontal, &lof, &tone, &supply);
        sc.nLNBFrequency = lof;
        sc.f22kHz = tone;
        sc.nPolarity = supply;
      } else {
        // An LNB set by hand: a universal one changes band at 11.7 GHz; the
        // supply follows the polarity unless it was switched off.
        if (sc.nLNBFrequency == kUniversalLow || sc.nLNBFrequency == kUniversalHigh) {
          // At 11700 MHz the high band begins: 10600 with tone 1; 11699 still gives 9750 with tone
          // 0. An LNB with another oscillator frequency skips this and keeps its frequency and
          // tone.
          const bool high = mhz >= kUniversalSwitch;
          sc.nLNBFrequency = high ? kUniversalHigh : kUniversalLow;
          sc.f22kHz = high ? 1 : 0;
        }
        if (sc.nPolarity != -1) sc.nPolarity = horizontal;
      }
      break;
    }
  }
}

int RunNetworkScanCommand(const NetworkScanRequest& request, HostContext* ctx,
                          const SourcePlugin& plugin) {
  std::printf("scan: network information on %s\n", ctx->szSourceName);
  // stdout may be buffered when it is not a terminal; without the flush this line could appear
  // long after the scan began.
  std::fflush(stdout);
  // Must come before the scan: Receive asks Interrupted() so that Ctrl-C leaves through the
  // plug-in's stop and the finds so far can still be saved.
  CatchInterrupt();
  PluginSource source(ctx, plugin, request.buffer_size);
  NetworkScanOptions options;
  options.other = request.other;
  NetworkScanOutcome outcome;
  int locked = 0;
  {
    // The block ends the bar before the summary is printed, since the destructor does that. The
    // count has to be read while the object still exists.
    ScanLines lines(request.bar);
    outcome = RunNetworkScan(source, options, lines);
    locked = lines.locked();
  }
  // Leaves before any list is loaded or written.
  if (outcome.no_nit) {
    Say("no network information table on this multiplex: nothing to scan from");
    return kExitNotLocked;
  }
  std::printf("scan: %snetwork \"%s\" (id %d): %d multiplexes announced, %d locked\n",
              outcome.stopped ? "stopped; " : "", outcome.network_name.c_str(), outcome.network_id,
              static_cast<int>(outcome.multiplexes.size()), locked);

  // A stop by the user outranks a scan without locks. Either code, and success too, is replaced by
  // kExitOutput if a file cannot be written further down.
  int code = outcome.stopped ? kExitCancelled : locked == 0 ? kExitNotLocked : kExitOk;
  int added = 0;
  const std::string path = terr::ListPath(request.folder, terr::kDvbtFileName);
  // The finds are saved after a stopped scan as well, and a failure here does not keep the
  // satellite finds from being written.
  if (!SaveTerrestrialFinds(outcome, request.folder, ctx, &added)) {
    Say("cannot write " + path);
    code = kExitOutput;
  } else if (added > 0) {
    std::printf("scan: %d new in %s\n", added, path.c_str());
  }
  SatelliteWrite satellites = SaveSatelliteFinds(outcome, request.satellites_folder);
  for (const std::string& name : satellites.files) {
    std::printf("scan: satellite file %s%s written\n", request.satellites_folder.c_str(),
                name.c_str());
  }
  if (satellites.added > 0)
    std::printf("scan: %d new transponders in the satellite database\n", satellites.added);
  for (const std::string& name : satellites.failed) {
    Say("cannot write " + request.satellites_folder + name + "; it is left as it was");
    code = kExitOutput;
  }
  for (const FoundMultiplex& f : outcome.multiplexes) {
    if (f.multiplex.kind == MultiplexKind::kCable && f.state == MultiplexState::kLocked) {
      // The cable list is read, never written: the finds are for the user.
      std::printf("cable: %s %s\n", DescribeMultiplex(f.multiplex).c_str(),
                  ServiceNames(f).c_str());
    }
  }
  std::fflush(stdout);
  return code;
}

}  // namespace zv::host
