// The dish behind a simulated satellite front end, as one cable reaches it:
//
//   receiver -- single-cable router -- committed switch (DiSEqC 1.0, also
//               (EN 50494 and 50607)    tone burst: A port 1, B port 2)
//                                        port 1  Astra 19.2E
//                                        port 2  Hot Bird 13.0E
//                                        port 3  uncommitted switch (1.1)
//                                                  input 1 Astra 28.2E
//                                                  input 2 Astra 23.5E
//                                        port 4  a motorised dish (DiSEqC
//                                                1.2 / USALS, site 52.0 N
//                                                0.0 E) seeing Thor 0.8W,
//                                                Hot Bird and Astra 19.2E
//
// Every LNB is universal (9750 / 10600 MHz, the tone for the high band,
// 13 V vertical, 18 V horizontal). The router passes the switch tree
// through until it hears a channel-change command, and again after a
// switch message; it serves EN 50494 user bands 1..8 at 1284 + 116 (n - 1)
// MHz and EN 50607 user bands 1..32 at 1000 + 36 (n - 1) MHz, with banks
// from the positions (Astra 19.2E, Hot Bird, Astra 28.2E, Astra 23.5E), and
// wants the PIN 42 for EN 50494 band 8 and EN 50607 band 32.
//
// The dish hears the bus as a careful one would: the steps are played on a
// clock of their own (the waits), and a message or burst counts only with
// the tone off, a supply on for 15 ms, 15 ms after the last one, and when
// the tone does not come back within 15 ms of it; a channel-change only at
// 18 V. A tune whose steps do not start with DTV_CLEAR does not lock (its
// old properties stay in the front end's cache). Everything heard goes into
// the bus log, with what was refused and why. Not thread-safe: the front
// end holds its lock around it.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SAT_DISH_H_
#define ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SAT_DISH_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend.h"
#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/satbus/sat_bus.h"

namespace zv::dvbfe {

struct SatTransponder {
  Transmitter carrier;  // system dvbs or dvbs2, frequency the downlink's kHz
  char polarity = 'H';
  Modulation modulation = Modulation::kQpsk;
  CodeRate code_rate = CodeRate::k3_4;
};

struct SatOrbit {
  const char* name;
  double position;  // degrees, east positive
  std::vector<SatTransponder> transponders;
};

// The satellites of the default line-up, in the order of the tree above
// plus Thor for the motor.
std::vector<SatOrbit> DefaultSatellites();

class SatDish {
 public:
  explicit SatDish(int collisions = 0);

  // The steps of a tune or of a pass-through message; a tune's must start
  // with the cache cleared.
  void Play(const satbus::Sequence& steps, bool tune);
  // Time that passed on the bus between two plays (the caller's own waits).
  void Advance(int64_t ms) { now_ += ms; }

  // The transponder a tune receives now, or null with *why.
  const Transmitter* Receive(const TuneRequest& request, std::string* why) const;

  const std::vector<std::string>& log() const { return log_; }
  const std::vector<SatOrbit>& orbits() const { return orbits_; }
  void ClearLog() { log_.clear(); }
  double motor_angle() const { return state_.motor; }

  static constexpr int kUserBands50494 = 8;
  static constexpr int kUserBands50607 = 32;
  static constexpr int kPin = 42;
  static int UserBandMhz(satbus::Protocol protocol, int slot);
  static constexpr double kSiteLatitude = 52.0, kSiteLongitude = 0.0;

 private:
  struct Router {
    bool active = false;  // serving user bands rather than passing through
    satbus::Protocol protocol = satbus::Protocol::kNone;
    int slot = 0;
    int t = 0;
    int bank = 0;  // position << 2 | polarity << 1 | band
  };
  struct State {
    int port = 1;         // committed switch
    int uncommitted = 1;  // behind port 3
    Router router;
    double motor = 0;
    std::array<std::optional<double>, 256> memory{};
  };
  bool Command(const std::vector<uint8_t>& bytes, std::string* refused);
  void Note(const std::string& line) { log_.push_back(line); }
  const SatOrbit* Orbit(int port) const;

  std::vector<SatOrbit> orbits_;
  State state_;
  State before_last_;   // to take back a command the tone cut short
  int collisions_left_;
  // The bus as heard, on the dish's own clock.
  int64_t now_ = 0;
  int voltage_ = 0;
  int64_t supply_since_ = 0;
  bool tone_ = false;
  int64_t last_command_ = -1000;
  bool cleared_ = false;  // this tune's steps began with DTV_CLEAR
  std::vector<std::string> log_;
};

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SAT_DISH_H_
