// The USB 2.0 receiver's settings file, "Zarvelon_TTUSB20.ini" beside the
// plug-in. It says which backend answers and, for the simulation, what the
// receivers and the dish behind them are:
//
//   [receiver]
//   backend=simulated        ; simulated | linuxdvb (Linux only); required
//   realtime=1               ; simulated: 1 paced at the transponder's bitrate,
//                            ; 0 every read filled at once
//
//   [simulated]
//   receivers=1              ; how many the library reports (0..16)
//   in_use=                  ; indexes held by another application
//   other_type=              ; indexes whose front end is not DVB-S
//   snr=12.5                 ; dB while locked
//   unlocked_snr=0.0         ; dB otherwise
//   lock_loss=5000,2000      ; optional: no lock from 5 s after opening, for 2 s
//   corrupt_every=0          ; spoil the sync byte of every nth packet
//
//   [input port2]            ; port1..port4, burstA, burstB or direct
//   lnb=9750,10750,11700     ; low LO, high LO, switch frequency (MHz);
//                            ; lnb=10750 for a single-LO LNB
//   satellite=Hot Bird 13.0E ; the [satellite ...] behind it, or "motor"
//
//   [satellite Hot Bird 13.0E]
//   position=13.0            ; orbital position in degrees, east positive
//   transponder=12380 H 27500 ; MHz, H/V/L/R, ksymbols/s; one line each
//
//   [motor]                  ; the DiSEqC 1.2 positioner of "motor" inputs
//   site=52.0,0.0            ; latitude, longitude in degrees
//   angle=0.0                ; motor angle at power-on, degrees east positive
//   speed=2.0                ; degrees per second while driving
//
// Comments start with ';' or '#' at the start of a line. Section and key
// names are case-insensitive. Parsing is strict: a bad value is an error
// that names its line, so a typing error is never a silent "no signal".
#ifndef ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_SETTINGS_H_
#define ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv::ttusb {

inline constexpr char kSettingsFileName[] = "Zarvelon_TTUSB20.ini";

enum class Backend { kNone, kSimulated, kLinuxDvb };

// Switch inputs of the dish, in the order a committed switch numbers them.
enum class DishInput { kPort1, kPort2, kPort3, kPort4, kBurstA, kBurstB, kDirect };
inline constexpr int kDishInputs = 7;

struct Transponder {
  int frequency_mhz = 0;
  char polarity = 'H';  // H, V, L or R
  int symbol_rate_ksym = 0;
  // QPSK 3/4 after Reed-Solomon: the bitrate of the generated stream.
  uint64_t BitsPerSecond() const {
    return static_cast<uint64_t>(symbol_rate_ksym) * 1000u * 2u * 3u / 4u * 188u / 204u;
  }
};

struct Satellite {
  std::string name;
  double position = 0;  // degrees, east positive
  std::vector<Transponder> transponders;
};

struct Lnb {
  int low_mhz = 0;
  int high_mhz = 0;
  int switch_mhz = 0;  // 0: a single LO (low_mhz)
};

struct InputSettings {
  bool present = false;
  Lnb lnb;
  bool motor = false;     // the satellite is the one the motor points at
  std::string satellite;  // otherwise this one
};

struct MotorSettings {
  bool present = false;
  double latitude = 0, longitude = 0;
  double angle = 0;
  double speed = 2.0;
};

struct SimulationSettings {
  int receivers = 1;
  std::vector<int> in_use;
  std::vector<int> other_type;
  double snr_db = 12.5;
  double unlocked_snr_db = 0;
  uint64_t lock_loss_after_ms = 0, lock_loss_for_ms = 0;  // for 0: none
  uint64_t corrupt_every = 0;
  InputSettings inputs[kDishInputs];
  std::vector<Satellite> satellites;
  MotorSettings motor;

  const Satellite* FindSatellite(std::string_view name) const;
};

struct ReceiverSettings {
  Backend backend = Backend::kNone;
  bool realtime = true;
  SimulationSettings simulation;
};

struct SettingsResult {
  ReceiverSettings settings;
  std::string error;  // empty when accepted
};

SettingsResult ParseReceiverSettings(std::string_view text);
// A missing file is an error too: the backend must be chosen. Every error
// names the path once ("cannot read PATH: why", "PATH: line 7: ...").
SettingsResult LoadReceiverSettings(const std::string& path);

const char* DishInputName(DishInput input);

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_SETTINGS_H_
