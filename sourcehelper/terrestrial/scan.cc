#include "sourcehelper/terrestrial/scan.h"

#include <memory>
#include <utility>
#include <vector>

#include "base/shared_word.h"
#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/terrestrial/channel_lists.h"
#include "sourcehelper/terrestrial/channel_plans.h"

namespace zv::terr {
namespace {

constexpr const char* kListFull = ", list full";

bool StopRequested(const HostContext& host) { return LoadShared(&host.fScanStop) != 0; }

// A result other than 1 or -1 leaves the number without a verdict. With "474.000", result 1 and a
// full list the text is "474.000 - locked, list full".
std::string Judged(const char* number, int result, const char* analog, bool full) {
  std::string text = number;
  if (result == 1) {
    text += " - locked";
  } else if (result == -1) {
    text += analog;
  }
  if (full) text += kListFull;
  return text;
}

void Report(ScanProgress& progress, const std::string& text) {
  progress.Status(text);
  plat::DebugPrintf("%s\n", text.c_str());
}

void CannotScan(ScanProgress& progress, ScanOutcome* outcome) {
  outcome->cannot_scan = true;
  plat::DebugString("SourceHelper: the source has no Zarvelon_Tune; the scan ends\n");
  progress.Status(kCannotScanText);
}

// Allocated by StartScanThread and owned by the thread once that has been created, since the
// starter returns before the body ends.
struct ThreadStart {
  HostContext* host;
  std::function<void()> body;
};

unsigned ScanThreadProc(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  HostContext* host = start->host;
  start->body();
  // Destroys the body and whatever it captured while fScanRunning is still set, so no captured
  // object is released after the dialog has gone.
  start.reset();
  // The last touch: the dialog may end as soon as it sees this.
  StoreShared(&host->fScanRunning, 0);
  return 0;
}

}  // namespace

TuneFunction FindTune(const HostContext& host) {
  if (host.hSourceModule == nullptr) return nullptr;
  return reinterpret_cast<TuneFunction>(plat::FindExport(host.hSourceModule, "Zarvelon_Tune"));
}

ScanOutcome RunDvbtScan(HostContext& host, ScanProgress& progress) {
  SourceContext& src = host.SourceContext;
  ScanOutcome outcome;
  const int remembered = src.nFrequency;
  const Bandplan* plan = FindBandplan(FixedText(host.szBandplan));
  TuneFunction tune = nullptr;
  if (plan == nullptr) {
    plat::DebugString("SourceHelper: Unable to locate bandplan table 1\n");
    outcome.no_plan = true;
  } else if (plan->frequencies.empty()) {
    plat::DebugString("SourceHelper: Unable to locate bandplan table 2\n");
    outcome.no_plan = true;
  } else {
    const int length = static_cast<int>(plan->frequencies.size());
    progress.Range(0, length);
    tune = FindTune(host);
    if (tune == nullptr) CannotScan(progress, &outcome);
  }
  if (tune != nullptr) {
    src.fQuiet = 1;
    int done = 0;
    for (const int f : plan->frequencies) {
      for (const int bandwidth : plan->bandwidths) {
        progress.Bandwidth(bandwidth);
        src.nBandwidth = bandwidth;
        std::vector<int> attempts = {f};
        if (plan->offset_search) {
          attempts.push_back(f + kOffsetKHz);
          attempts.push_back(f - kOffsetKHz);
        }
        for (const int attempt : attempts) {
          if (StopRequested(host)) {
            outcome.stopped = true;
            break;
          }
          src.nFrequency = attempt;
          const int result = tune();
          char number[32];
          FormatText(number, sizeof number, "%.3f", attempt * 0.001);
          bool locked = result == 1;
          if (locked) {
            progress.Apply([&] {
              const Append added = FindDVBTMux(host, attempt) >= 0
                                       ? Append::kDuplicate
                                       : AppendDVBTMux(host, attempt, src.fSpectrumInversion,
                                                       bandwidth, "");
              if (added == Append::kAdded) ++outcome.found;
              if (added == Append::kFull && !outcome.list_full) {
                outcome.list_full = true;
                plat::DebugString("SourceHelper: the DVB-T list is full; the scan adds no more\n");
              }
            });
          }
          Report(progress, Judged(number, result, " - analog", outcome.list_full));
          if (locked) break;
        }
        if (outcome.stopped) break;
      }
      if (outcome.stopped) break;
      progress.Position(++done);
    }
    // A stopped scan runs the bar to its end.
    if (outcome.stopped) progress.Position(static_cast<int>(plan->frequencies.size()));
  }
  progress.Apply([&] { SortDVBTMuxes(host); });
  progress.Finished(outcome);
  src.nFrequency = remembered;
  if (tune != nullptr) src.fQuiet = 0;
  return outcome;
}

ScanOutcome RunAtscScan(HostContext& host, bool uhf_only, ScanProgress& progress) {
  SourceContext& src = host.SourceContext;
  ScanOutcome outcome;
  const int remembered = src.nFrequency;
  const bool cable = host.fQAM == 1;
  // Cable takes precedence: uhf_only has no effect when fQAM is 1.
  const int first = cable ? kFirstCableChannel : uhf_only ? kFirstUhfChannel : kFirstAtscChannel;
  const int last = cable ? kLastCableChannel : kLastAtscChannel;
  TuneFunction tune = FindTune(host);
  if (tune == nullptr) {
    CannotScan(progress, &outcome);
  } else {
    src.fQuiet = 1;
    progress.Range(first, last);
    for (int channel = first; channel <= last; ++channel) {
      if (StopRequested(host)) {
        outcome.stopped = true;
        break;
      }
      const int mhz = cable ? CableFrequency(channel, host.fHRC == 1) : AtscFrequency(channel);
      src.nFrequency = mhz;
      const int result = tune();
      // A stop that arrives during tune() discards its result, so even a lock is neither added nor
      // reported.
      if (StopRequested(host)) {
        outcome.stopped = true;
        break;
      }
      if (result == 1) {
        progress.Apply([&] {
          const Append added =
              FindATSCMux(host, mhz) >= 0 ? Append::kDuplicate : AppendATSCMux(host, mhz, "");
          if (added == Append::kAdded) ++outcome.found;
          if (added == Append::kFull && !outcome.list_full) {
            outcome.list_full = true;
            plat::DebugString("SourceHelper: the channel list is full; the scan adds no more\n");
          }
        });
      }
      Report(progress, Judged(std::to_string(channel).c_str(), result, " - NTSC", outcome.list_full));
      // The range was set to channel numbers, so the channel itself is the position, not a count
      // from zero.
      progress.Position(channel);
    }
    if (!outcome.stopped) progress.Apply([&] { SortATSCMuxes(host); });
  }
  progress.Finished(outcome);
  src.nFrequency = remembered;
  if (tune != nullptr) src.fQuiet = 0;
  return outcome;
}

bool StartScanThread(HostContext& host, std::function<void()> body) {
  // Both flags are set before the thread exists. Set later, they could wipe out a stop request or
  // mark a scan that had already finished as running.
  StoreShared(&host.fScanStop, 0);
  StoreShared(&host.fScanRunning, 1);
  auto* start = new ThreadStart{&host, std::move(body)};
  HANDLE thread = plat::CreateSuspendedThread(&ScanThreadProc, start);
  if (thread == nullptr) {
    // No thread took ownership, so the start block is freed here and the running flag is taken
    // back.
    delete start;
    StoreShared(&host.fScanRunning, 0);
    plat::DebugString("SourceHelper: cannot start the scan thread\n");
    return false;
  }
  plat::ResumeThread(thread);
  plat::ReleaseThreadHandle(thread);
  return true;
}

bool ScanRunning(const HostContext& host) { return LoadShared(&host.fScanRunning) != 0; }

}  // namespace zv::terr
