// The DVB plug-in's settings file, "Zarvelon_DVBFrontend.ini" beside the
// plug-in:
//
//   [frontend]
//   backend=simulated      ; simulated | linuxdvb (Linux only); required
//   standard=dvbt          ; dvbt | dvbc | atsc | qam | isdbt | dvbs: the dialog
//                          ; the plug-in opens unless its command line names one
//   device=                ; adapterN/frontendM; empty: the first front end
//                          ; that receives the standard (nDeviceSkip counts)
//   antenna_power=0        ; linuxdvb: the adapters power an active antenna
//                          ; through the supply ioctl
//   signal_wait=300        ; ms a tune waits for any signal (0..10000)
//   lock_wait=2000         ; ms it then waits for lock (0..30000)
//
//   [satellite]
//   dialog=dvbs            ; dvbs | adv: the helper's DVB-S dialog, or the
//                          ; advanced one whose modulation and code rate count
//   repeats=2              ; committed messages repeated after the first (0..3)
//   retries=2              ; single cable: tunes again after a random short
//                          ; wait when the lock fails (0..5)
//
//   [input 7]              ; an input code 1..20 of the dialogs
//   uncommitted=2          ; DiSEqC 1.1: the uncommitted switch's input 1..16
//                          ; behind committed port 1..4, sent after its message
//   single_cable=en50494   ; en50494 | en50607: a single-cable LNB or router
//   slot=3                 ; its user band: 1..8 (EN 50494), 1..32 (EN 50607)
//   user_band=1516         ; the user band's centre in MHz
//   pin=                   ; 0..255 where the band is protected; empty none
//   position=0             ; the satellite position: 0..1, 0..3 (EN 50607)
//
//   [simulated]
//   frontends=1            ; how many simulated front ends (1..8)
//   systems=dvbt,dvbt2,dvbc,atsc,qam,isdbt,dvbs,dvbs2   ; what each lists
//   unicable_collisions=0  ; channel changes the router loses at first, as
//                          ; when another receiver on the cable speaks
//   antenna_power=1        ; they can power an active antenna
//   qam_auto=1             ; 0: they refuse QAM auto (as many cable and ATSC
//                          ; demodulators do), a mode must be named
//   inversion_auto=1       ; 0: they refuse inversion auto
//   realtime=1             ; 1 paced at the transmitter's bitrate, 0 as fast
//                          ; as the stream is read
//   vanish_after=0         ; packets streamed before the adapter disappears;
//                          ; 0 never
//
//   [transmitter Crystal Palace PSB1]   ; the name the SDT gives; one section
//   system=dvbt            ; dvbt dvbt2 dvbc dvbc-c atsc qam isdbt
//   frequency=490000       ; centre in kHz
//   tolerance=50           ; kHz either side that still locks
//   bandwidth=8            ; MHz that lock, a list ("7,8"); dvbt, dvbt2, isdbt
//   symbol_rate=6900       ; ksymbols/s that locks; dvbc
//   modulation=qam64       ; dvbc, qam: qam16..qam256, the one that locks; empty any
//   analog=0               ; 1: an analogue carrier, never a lock
//   lock_time=50           ; ms from the tune to lock
//   cnr=30.0               ; dB while locked
//   bitrate=24000          ; kbit/s of the multiplex
//
// Without any [transmitter] section the default line-up is used: UK UHF
// DVB-T/T2 multiplexes (two of them offset by 167 kHz), US ATSC stations and
// an analogue NTSC carrier, North American QAM cable, DVB-C and ISDB-T.
// Parsing is strict: a bad value is an error naming its line.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_SETTINGS_H_
#define ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_SETTINGS_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/dvbfrontend/frontend.h"

namespace zv::dvbfe {

inline constexpr char kSettingsFileName[] = "Zarvelon_DVBFrontend.ini";

enum class Backend { kNone, kSimulated, kLinuxDvb };

struct Transmitter {
  std::string name;
  System system = System::kDvbT;
  int frequency_khz = 0;
  int tolerance_khz = 50;
  std::vector<int> bandwidths_mhz;  // empty: any
  int symbol_rate_ksym = 0;         // 0: any
  Modulation modulation = Modulation::kAuto;  // kAuto: any
  bool analog = false;
  int lock_time_ms = 50;
  double cnr_db = 30.0;
  int bitrate_kbit = 24000;
};

struct SimulationSettings {
  int frontends = 1;
  std::vector<System> systems = {System::kDvbT, System::kDvbT2, System::kDvbC,
                                 System::kAtsc, System::kQam,   System::kIsdbT,
                                 System::kDvbS, System::kDvbS2};
  int unicable_collisions = 0;
  bool antenna_power = true;
  bool qam_auto = true;
  bool inversion_auto = true;
  bool realtime = true;
  long long vanish_after_packets = 0;
  std::vector<Transmitter> transmitters;
};

// What the input record of the dialogs cannot hold about an input.
struct InputOptions {
  int uncommitted = 0;  // 0 none
  satbus::SingleCable single_cable;
};

struct SatelliteOptions {
  bool advanced = false;  // the advanced dialog
  int repeats = 2;
  int retries = 2;
  InputOptions inputs[21];  // by input code; 0 unused
};

struct FrontendSettings {
  Backend backend = Backend::kNone;
  Standard standard = Standard::kDvbT;
  std::string device;
  bool antenna_power = false;
  int signal_wait_ms = 300;
  int lock_wait_ms = 2000;
  SatelliteOptions satellite;
  SimulationSettings simulation;
};

struct SettingsResult {
  FrontendSettings settings;
  std::string error;  // empty when accepted
};

SettingsResult ParseFrontendSettings(std::string_view text);
SettingsResult LoadFrontendSettings(const std::string& path);

// The line-up used when the file names no transmitter.
std::vector<Transmitter> DefaultTransmitters();

// The backend the settings choose; null with *error set when there is none.
std::unique_ptr<FrontendBackend> MakeBackend(const FrontendSettings& settings, std::string* error);

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_SETTINGS_H_
