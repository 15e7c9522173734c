// The channel scans: DVB-T through a bandplan, ATSC and QAM through the
// channel plan, each tuning the active plug-in's Zarvelon_Tune (looked up
// in hSourceModule) and appending every frequency that locks to the list.
// The dialogs run them on a thread of their own; the host may run them on
// its own thread with a progress of its own.
//
// The scan writes nFrequency, nBandwidth (DVB-T) and fQuiet while it runs
// and restores nFrequency and fQuiet at its end. It polls fScanStop before
// every attempt. Changes to the list go through ScanProgress::Apply, so a
// dialog makes them on its own thread.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_H_

#include <functional>
#include <string>

#include "zarvelon/records.h"

namespace zv::terr {

using TuneFunction = int (*)(void);

// Zarvelon_Tune of hSourceModule, null when the module or the export is missing.
TuneFunction FindTune(const HostContext& host);

struct ScanOutcome {
  bool stopped = false;      // fScanStop ended it early
  bool cannot_scan = false;  // no Zarvelon_Tune
  bool no_plan = false;      // DVB-T: szBandplan names no plan with frequencies
  bool list_full = false;    // a lock found the list full
  int found = 0;             // entries appended
};

// Called on the scan's thread.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  // Runs fn where the list may change (a dialog: on its thread, waiting).
  virtual void Apply(const std::function<void()>& fn) { fn(); }
  virtual void Range(int /*low*/, int /*high*/) {}
  virtual void Position(int /*position*/) {}
  // DVB-T: the bandwidth index about to be tried.
  virtual void Bandwidth(int /*index*/) {}
  virtual void Status(const std::string& /*text*/) {}
  // After the list is sorted (when the scan sorts it) and before nFrequency
  // is restored.
  virtual void Finished(const ScanOutcome& /*outcome*/) {}
};

// The status text of a source without Zarvelon_Tune.
inline constexpr const char* kCannotScanText = "This source cannot scan: it has no Zarvelon_Tune";

// szBandplan names the plan. The list is sorted at the end, also when the
// scan was stopped.
ScanOutcome RunDvbtScan(HostContext& host, ScanProgress& progress);
// fQAM 1: cable channels 1 to 134 by fHRC; else ATSC channels 14 (uhf_only)
// or 2 to 69. The list is sorted at the end unless the scan was stopped.
ScanOutcome RunAtscScan(HostContext& host, bool uhf_only, ScanProgress& progress);

// A scan on a thread of its own, its handle not kept.
// Start sets fScanRunning and clears fScanStop; the thread clears
// fScanRunning as its very last step. False when no thread could start.
bool StartScanThread(HostContext& host, std::function<void()> body);
bool ScanRunning(const HostContext& host);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_H_
