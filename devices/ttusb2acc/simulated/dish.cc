/*
 * Models which transponder reaches a simulated receiver. Message and Burst change the selected
 * input or the motor state, and Receive combines that state with a tune request to find a match in
 * the settings. No timer runs: the motor's position is computed from the start of the drive and
 * the time passed in. Callers should therefore use one clock for all calls.
 */
#include "devices/ttusb2acc/simulated/dish.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zv::ttusb {
namespace {

constexpr int kLBandLowMhz = 950, kLBandHighMhz = 2150;
constexpr int kFrequencyToleranceKhz = 3000;

bool IsPositioner(uint8_t address) { return address >= 0x30 && address <= 0x32; }
bool IsSwitch(uint8_t address) { return address >= 0x10 && address <= 0x17; }

// 13 V passes V and R, 18 V passes H and L; another voltage matches nothing.
bool PolarityMatches(char polarity, int voltage) {
  if (voltage == 13) return polarity == 'V' || polarity == 'R';
  if (voltage == 18) return polarity == 'H' || polarity == 'L';
  return false;
}

}  // namespace

Dish::Dish(const SimulationSettings& settings) : settings_(settings), angle_(settings.motor.angle) {
  // Direct must be selected here, because switch messages reach only the four ports and bursts
  // only the two burst inputs.
  if (settings_.inputs[static_cast<int>(DishInput::kDirect)].present) {
    selected_ = DishInput::kDirect;
  }
}

void Dish::Message(const uint8_t* bytes, int length, uint64_t now_ms) {
  // The length test comes first because bytes 1 and 2 are read next. The mask accepts first bytes
  // 0xE0 to 0xE3.
  if (length < 3 || (bytes[0] & 0xFC) != 0xE0) return;
  uint8_t address = bytes[1], command = bytes[2];
  // Example: data byte 0xF4 shifted right by two and masked gives 1, which is kPort2. The two
  // lowest bits are ignored, since Receive takes voltage and tone from the request.
  if (IsSwitch(address) && command == 0x38 && length >= 4) {
    // Committed switch: position and option bits pick one of four inputs.
    selected_ = static_cast<DishInput>((bytes[3] >> 2) & 0x3);
  } else if (IsPositioner(address)) {
    Positioner(command, bytes + 3, length - 3, now_ms);
  }
}

void Dish::Burst(bool b, uint64_t) { selected_ = b ? DishInput::kBurstB : DishInput::kBurstA; }

void Dish::Positioner(uint8_t command, const uint8_t* data, int count, uint64_t now_ms) {
  switch (command) {
    case 0x60:  // halt
      Halt(now_ms);
      break;
    case 0x63:  // limits off
      Halt(now_ms);
      // The stored limits remain; setting either one later puts both back in force.
      limits_on_ = false;
      break;
    case 0x66:  // east limit here
      Halt(now_ms);
      east_limit_ = angle_;
      limits_on_ = true;
      break;
    case 0x67:
      Halt(now_ms);
      west_limit_ = angle_;
      limits_on_ = true;
      break;
    case 0x68:
    case 0x69:
      if (count >= 1) Drive(command == 0x68 ? 1 : -1, data[0], now_ms);
      break;
    case 0x6A:
      if (count >= 1) {
        Halt(now_ms);
        memory_[data[0]] = angle_;
      }
      break;
    case 0x6B:
      if (count >= 1) {
        Halt(now_ms);
        // Position 0 is angle 0 whatever was stored. For a position never stored, the motor just
        // stays where it was halted.
        std::optional<double> target = data[0] == 0 ? std::optional<double>(0.0) : memory_[data[0]];
        if (target) angle_ = Clamp(*target);
      }
      break;
    case 0x6E:
      if (count >= 2) {
        Halt(now_ms);
        angle_ = Clamp(DecodeGoToAngle(data[0], data[1]));
      }
      break;
    default:
      break;
  }
}

void Dish::Drive(int direction, uint8_t data, uint64_t now_ms) {
  // Settles a running drive before its direction and start time are overwritten.
  Halt(now_ms);
  // Example: 0xF8 is 256 - 248 = 8 steps, or 1 degree.
  if (data >= 0x80) {  // (256 - data) steps, at once
    angle_ = Clamp(angle_ + direction * (256 - data) * kStepDegrees);
    return;
  }
  direction_ = direction;
  move_start_ms_ = now_ms;
  // 0: until a halt or a limit; 1..127: for that many seconds.
  move_limit_ = data == 0 ? std::numeric_limits<double>::infinity() : data * settings_.motor.speed;
}

void Dish::Halt(uint64_t now_ms) {
  // Must precede clearing direction_, or the travel so far would be lost.
  angle_ = MotorAngle(now_ms);
  direction_ = 0;
}

double Dish::Clamp(double angle) const {
  angle = std::clamp(angle, -90.0, 90.0);
  if (!limits_on_) return angle;
  if (east_limit_ && angle > *east_limit_) angle = *east_limit_;
  if (west_limit_ && angle < *west_limit_) angle = *west_limit_;
  return angle;
}

// At 2 degrees per second, 3.5 s gives 7 degrees, but a drive with data 2 stops at 4.
double Dish::MotorAngle(uint64_t now_ms) {
  if (direction_ == 0) return angle_;
  // The inner min keeps the unsigned difference from wrapping if now_ms lies before the start.
  double elapsed = static_cast<double>(now_ms - std::min(now_ms, move_start_ms_)) / 1000.0;
  double travel = std::min(elapsed * settings_.motor.speed, move_limit_);
  return Clamp(angle_ + direction_ * travel);
}

const Satellite* Dish::SatelliteOf(const InputSettings& input, uint64_t now_ms) {
  if (!input.motor) return settings_.FindSatellite(input.satellite);
  double angle = MotorAngle(now_ms);
  const MotorSettings& m = settings_.motor;
  for (const Satellite& s : settings_.satellites) {
    double wanted = MotorAngleFor(m.latitude, m.longitude, s.position);
    // Satellites without a finite motor angle are skipped; if two lie within the tolerance, the
    // first in the file wins.
    if (std::isfinite(wanted) && std::fabs(wanted - angle) <= kPointingTolerance) return &s;
  }
  return nullptr;
}

std::optional<Reception> Dish::Receive(const TuneRequest& request, uint64_t now_ms) {
  if (!selected_) return std::nullopt;
  const InputSettings& input = settings_.inputs[static_cast<int>(*selected_)];
  if (!input.present || request.voltage == 0) return std::nullopt;
  const Satellite* sat = SatelliteOf(input, now_ms);
  if (sat == nullptr) return std::nullopt;
  // The tuner tunes |f - LO| of the LO it was told; the LNB applies the LO
  // that the tone really selects.
  int64_t if_khz = request.IntermediateKhz();
  if (if_khz < kLBandLowMhz * 1000LL || if_khz > kLBandHighMhz * 1000LL) return std::nullopt;
  const Lnb& lnb = input.lnb;
  // Example with LOs 9750 and 10750: a request for 12380 MHz assuming 10750 has an IF of 1630.
  // With tone this gives 12380 again; without it 11380, so nothing matches.
  int64_t lo_khz = 1000LL * (request.tone && lnb.switch_mhz != 0 ? lnb.high_mhz : lnb.low_mhz);
  bool inverted = request.lnb_khz > request.frequency_khz;  // C band: LO above the signal
  int64_t rf_khz = inverted ? lo_khz - if_khz : lo_khz + if_khz;
  for (size_t i = 0; i < sat->transponders.size(); ++i) {
    const Transponder& tp = sat->transponders[i];
    int64_t sr_delta = static_cast<int64_t>(request.symbol_rate) - tp.symbol_rate_ksym * 1000LL;
    // Both bounds are inclusive. The symbol rate may differ by 1/200: for 27500 ksymbols/s, by
    // 137500 symbols/s.
    if (std::llabs(rf_khz - tp.frequency_mhz * 1000LL) <= kFrequencyToleranceKhz &&
        PolarityMatches(tp.polarity, request.voltage) &&
        std::llabs(sr_delta) * 200 <= tp.symbol_rate_ksym * 1000LL) {
      return Reception{sat, &tp, static_cast<int>(i)};
    }
  }
  return std::nullopt;
}

}  // namespace zv::ttusb
