/*
 * Builds the step lists that steer a satellite cable and does the arithmetic behind them; nothing
 * here touches a device. SwitchSequence and PassThroughSequence give complete lists for switches
 * and raw messages. For a shared cable, SingleCableCommand first works out the command and the
 * frequency to tune to, and SingleCableSequence then wraps that command in its voltages and waits.
 * The motor functions compute a dish angle and decode one from its two command bytes. No state is
 * kept between calls.
 */
#include "devices/satbus/sat_bus.h"

#include <cmath>
#include <cstdio>

namespace zv::satbus {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kRadians = kPi / 180.0;
constexpr double kEarthToOrbit = 0.1513;  // earth radius / geostationary radius

Step Make(Step::Kind kind, int value = 0, std::vector<uint8_t> bytes = {}) {
  Step s;
  s.kind = kind;
  s.value = value;
  s.bytes = std::move(bytes);
  return s;
}

struct Limits {
  int slots, positions, t_max;
};
// The largest T fills the bits the command has for it: 10 bits give 1023, 11 bits give 2047. Any
// protocol but EN 50494 gets the second set, so kNone must be ruled out first.
Limits LimitsOf(Protocol p) {
  return p == Protocol::kEn50494 ? Limits{8, 2, 1023} : Limits{32, 4, 2047};
}

}  // namespace

std::string StepText(const Step& step) {
  switch (step.kind) {
    case Step::Kind::kClear: return "clear";
    case Step::Kind::kTone: return step.value != 0 ? "tone on" : "tone off";
    case Step::Kind::kVoltage: return step.value == 0 ? "supply off" : std::to_string(step.value) + " V";
    case Step::Kind::kWait: return "wait " + std::to_string(step.value);
    case Step::Kind::kBurst: return step.value == 0 ? "burst A" : "burst B";
    case Step::Kind::kMessage: {
      std::string text;
      char hex[4];
      for (uint8_t b : step.bytes) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        if (!text.empty()) text += ' ';
        text += hex;
      }
      return text;
    }
  }
  return "";
}

const char* ProtocolName(Protocol protocol) {
  switch (protocol) {
    case Protocol::kEn50494: return "EN 50494";
    case Protocol::kEn50607: return "EN 50607";
    case Protocol::kNone: break;
  }
  return "";
}

// Inputs 1 to 4 send a committed switch message, 5 and 6 a tone burst, and any other input sets
// just voltage and tone. The tone is off from the start, since it would disturb messages and
// bursts on the same cable.
Sequence SwitchSequence(const SwitchPlan& plan) {
  using K = Step::Kind;
  Sequence s = {Make(K::kClear), Make(K::kTone, 0), Make(K::kVoltage, plan.voltage),
                Make(K::kWait, kQuietMs)};
  if (plan.input >= 1 && plan.input <= 4) {
    // Port and option bits, then what the LNB is told of polarity and band.
    const uint8_t data = static_cast<uint8_t>(0xF0 | (plan.input - 1) << 2 |
                                              (plan.voltage == 18 ? 2 : 0) | (plan.tone ? 1 : 0));
    // Input 3 at 18 V with the tone gives 0xF0 + 8 + 2 + 1 = 0xFB. Repeats carry 0xE1 in place of
    // 0xE0, which marks them as a retransmission.
    for (int send = 0; send <= plan.repeats; ++send) {
      if (send > 0) s.push_back(Make(K::kWait, kQuietMs));
      s.push_back(Make(K::kMessage, 0, {static_cast<uint8_t>(send == 0 ? 0xE0 : 0xE1), 0x10, 0x38, data}));
    }
    // Sent after the committed message, because an uncommitted switch behind a committed port
    // hears nothing until that port is selected. Input 2 gives 0xF1; 16 is the most the low nibble
    // can hold.
    if (plan.uncommitted >= 1 && plan.uncommitted <= 16) {
      s.push_back(Make(K::kWait, kQuietMs));
      s.push_back(Make(K::kMessage, 0,
                       {0xE0, 0x10, 0x39, static_cast<uint8_t>(0xF0 | (plan.uncommitted - 1))}));
    }
    s.push_back(Make(K::kWait, kQuietMs));
  }
  if (plan.input == 5 || plan.input == 6) {
    s.push_back(Make(K::kBurst, plan.input - 5));
    s.push_back(Make(K::kWait, kQuietMs));
  }
  // The tone comes last, after the final wait, and selects the LNB's band for the reception
  // itself.
  s.push_back(Make(K::kTone, plan.tone ? 1 : 0));
  return s;
}

// The tone is taken off around the message and put back after it. With the tone already off and
// the supply on, the list is the message alone, so spacing from earlier messages is up to the
// caller.
Sequence PassThroughSequence(const uint8_t* bytes, int length, bool tone_on, int voltage) {
  using K = Step::Kind;
  Sequence s;
  // A supply that is off powers nothing on the bus: the message goes at 13 V.
  if (voltage == 0) s.push_back(Make(K::kVoltage, 13));
  if (tone_on) s.push_back(Make(K::kTone, 0));
  if (tone_on || voltage == 0) s.push_back(Make(K::kWait, kQuietMs));
  s.push_back(Make(K::kMessage, 0, std::vector<uint8_t>(bytes, bytes + length)));
  if (tone_on) {
    s.push_back(Make(K::kWait, kQuietMs));
    s.push_back(Make(K::kTone, 1));
  }
  return s;
}

// Checks everything before writing to *tune, so on failure it is untouched and *error says why.
// Slots count from 1 here and from 0 in the command; a negative PIN means none.
bool SingleCableCommand(const SingleCable& c, uint32_t if_khz, bool high_band, bool horizontal,
                        SingleCableTune* tune, std::string* error) {
  if (c.protocol == Protocol::kNone) {
    *error = "not a single-cable input";
    return false;
  }
  const Limits limits = LimitsOf(c.protocol);
  if (c.slot < 1 || c.slot > limits.slots) {
    *error = std::string(ProtocolName(c.protocol)) + " has user bands 1 to " +
             std::to_string(limits.slots);
    return false;
  }
  if (c.position < 0 || c.position >= limits.positions) {
    *error = std::string(ProtocolName(c.protocol)) + " has positions 0 to " +
             std::to_string(limits.positions - 1);
    return false;
  }
  if (c.pin > 255 || c.user_band_mhz <= 0) {
    *error = "bad PIN or user band";
    return false;
  }
  const int64_t ub_khz = static_cast<int64_t>(c.user_band_mhz) * 1000;
  const int64_t if64 = if_khz;
  int64_t t;
  int64_t lands_khz;
  if (c.protocol == Protocol::kEn50494) {
    // T = (IF + UB) / 4 - 350 in MHz, to the nearest step of 4 MHz; the
    // router then puts IF' = 4 (T + 350) - UB on the user band, so the
    // transponder lands IF - IF' away from the band's centre.
    t = (if64 + ub_khz + 2000) / 4000 - 350;
    // For an IF of 1211 MHz and a user band of 1284, T is 624 - 350 = 274. The router then centres
    // on 1212, so the tuner must go to 1283 MHz. Rounding costs at most 2 MHz.
    lands_khz = ub_khz + if64 - (4000 * (t + 350) - ub_khz);
  } else {
    // T = IF - 100 in whole MHz.
    t = (if64 + 500) / 1000 - 100;
    // An IF of 1210.4 MHz gives T = 1110, and the 0.4 MHz left over is added to the user band.
    lands_khz = ub_khz + if64 - 1000 * (t + 100);
  }
  // Without this check, extra bits of T would spill into the bank or slot bits packed beside it.
  if (t < 0 || t > limits.t_max) {
    *error = "the intermediate frequency is outside the router's range";
    return false;
  }
  const uint8_t bank = static_cast<uint8_t>(c.position << 2 | (horizontal ? 2 : 0) | (high_band ? 1 : 0));
  const uint8_t slot = static_cast<uint8_t>(c.slot - 1);
  tune->t = static_cast<int>(t);
  tune->tuner_khz = static_cast<uint32_t>(lands_khz);
  if (c.protocol == Protocol::kEn50494) {
    // Three bits of slot, three of bank, and the top two of T. User band 3, bank 3 and T = 274
    // give 0x40 + 0x0C + 1 = 0x4D, followed by 0x12.
    const uint8_t d1 = static_cast<uint8_t>(slot << 5 | bank << 2 | (t >> 8));
    tune->command = {0xE0, 0x10, static_cast<uint8_t>(c.pin >= 0 ? 0x5C : 0x5A), d1,
                     static_cast<uint8_t>(t & 0xFF)};
  } else {
    // Five bits of slot and the top three of T, the bank having a byte of its own. User band 3,
    // bank 3 and T = 1110 give 70 14 56 03.
    const uint8_t d1 = static_cast<uint8_t>(slot << 3 | (t >> 8));
    tune->command = {static_cast<uint8_t>(c.pin >= 0 ? 0x71 : 0x70), d1,
                     static_cast<uint8_t>(t & 0xFF), bank};
  }
  if (c.pin >= 0) tune->command.push_back(static_cast<uint8_t>(c.pin));
  return true;
}

// The router listens at 18 V. Going back to 13 V afterwards frees the shared cable for other
// receivers. The tone stays off, as the band travels inside the command.
Sequence SingleCableSequence(const SingleCableTune& tune) {
  using K = Step::Kind;
  return {Make(K::kClear),         Make(K::kTone, 0),       Make(K::kVoltage, 18),
          Make(K::kWait, kQuietMs), Make(K::kMessage, 0, tune.command),
          Make(K::kWait, kQuietMs), Make(K::kVoltage, 13)};
}

// Works out where the satellite stands in the site's sky, then turns that into a rotation about
// the polar axis. East of the site is positive: from 52 N, 0 E, a satellite at 19.2 E needs about
// 21.1 degrees, more than the difference in longitude because the site is nearer to the orbit than
// the earth's centre is.
double MotorAngleFor(double latitude, double longitude, double satellite) {
  double lat = latitude * kRadians;
  double d = (satellite - longitude) * kRadians;
  // The half turn of the azimuth belongs to sites north of the equator
  // only; south of it the mount faces north and its motor turns the other
  // way: the hour angle with its sign mirrored.
  const bool south = lat < 0;
  double az = std::atan(std::tan(d) / std::sin(lat)) + (south ? 0.0 : kPi);
  // The angle at the earth's centre between the site and the point below the satellite; the
  // elevation follows from it.
  double x = std::acos(std::cos(d) * std::cos(lat));
  double el = std::atan((std::cos(x) - kEarthToOrbit) / std::sin(x));
  double angle =
      std::atan(-(std::cos(el) * std::sin(az)) /
                (std::sin(el) * std::cos(lat) - std::cos(el) * std::cos(az) * std::sin(lat))) /
      kRadians;
  return south ? -angle : angle;
}

// A high nibble of 0xD makes the angle negative, any other leaves it positive. E1 52 reads as 16 +
// 5 + 2/16 = 21.125 degrees, and D1 52 as -21.125.
double DecodeGoToAngle(uint8_t b1, uint8_t b2) {
  // The low nibble counts sixteenths of a degree, as the motor reads it.
  double a = (b1 & 0x0F) * 16.0 + (b2 >> 4) + (b2 & 0x0F) / 16.0;
  return (b1 & 0xF0) == 0xD0 ? -a : a;
}

}  // namespace zv::satbus
