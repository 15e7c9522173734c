// The dish behind a simulated receiver: the switch that the last DiSEqC
// message or tone burst selected, the LNB of each input, and an optional
// DiSEqC 1.2 motor. It answers one question: which transponder, if any, a
// tune request receives right now.
//
// The motor follows halt, limits off, set east/west limit, drive (steps,
// seconds or continuous), store, go to position and go to angle. Drives
// move at the configured speed on the given clock; go-to commands arrive at
// once. Positions are motor angles in degrees as USALS counts them: east
// positive, and for a site south of the equator (a mount facing north) the
// motor's own sense, west of the site positive. Not thread-safe: the receiver holds its lock around it.
#ifndef ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_DISH_H_
#define ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_DISH_H_

#include <array>
#include <cstdint>
#include <optional>

#include "devices/satbus/sat_bus.h"
#include "devices/ttusb2acc/receiver.h"
#include "devices/ttusb2acc/receiver_settings.h"

namespace zv::ttusb {

// The motor geometry is the one the front ends' simulated dish shares.
using satbus::DecodeGoToAngle;
using satbus::MotorAngleFor;

struct Reception {
  const Satellite* satellite = nullptr;
  const Transponder* transponder = nullptr;
  int index = 0;  // of the transponder in its satellite
};

class Dish {
 public:
  // settings must outlive the dish.
  explicit Dish(const SimulationSettings& settings);

  // A DiSEqC message (3 to 6 bytes) or, for length 0, a burst.
  void Message(const uint8_t* bytes, int length, uint64_t now_ms);
  void Burst(bool b, uint64_t now_ms);

  // What request receives at now_ms; nothing when no input is selected,
  // the LNB has no supply, or nothing matches.
  std::optional<Reception> Receive(const TuneRequest& request, uint64_t now_ms);

  double MotorAngle(uint64_t now_ms);
  std::optional<DishInput> selected() const { return selected_; }

  static constexpr double kStepDegrees = 0.125;
  static constexpr double kPointingTolerance = 0.4;

 private:
  void Positioner(uint8_t command, const uint8_t* data, int count, uint64_t now_ms);
  void Drive(int direction, uint8_t data, uint64_t now_ms);
  void Halt(uint64_t now_ms);
  double Clamp(double angle) const;
  const Satellite* SatelliteOf(const InputSettings& input, uint64_t now_ms);

  const SimulationSettings& settings_;
  std::optional<DishInput> selected_;
  // Motor: at rest at angle_, or moving from angle_ since move_start_ms_.
  double angle_;
  int direction_ = 0;  // +1 east, -1 west, 0 at rest
  uint64_t move_start_ms_ = 0;
  double move_limit_ = 0;  // the travel of this drive, degrees
  bool limits_on_ = false;
  std::optional<double> east_limit_, west_limit_;
  std::array<std::optional<double>, 256> memory_{};
};

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_DISH_H_
