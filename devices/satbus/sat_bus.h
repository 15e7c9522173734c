// What goes down the cable to a dish before a satellite tune, as a list of
// steps that a kernel backend turns into ioctls and the simulated dish
// plays against its switches: the careful order a receiver sends, the
// single-cable (EN 50494 and EN 50607) commands and their tuner frequency,
// and the motor geometry both simulations share. Every target.
#ifndef ZARVELON_DEVICES_SATBUS_SAT_BUS_H_
#define ZARVELON_DEVICES_SATBUS_SAT_BUS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace zv::satbus {

// One thing done on the bus. kClear empties the front end's property cache
// (DTV_CLEAR), so nothing of the last tune stays behind.
struct Step {
  enum class Kind { kClear, kTone, kVoltage, kWait, kMessage, kBurst };
  Kind kind = Kind::kClear;
  int value = 0;               // kTone 0/1, kVoltage 0/13/18, kWait ms, kBurst 0 A / 1 B
  std::vector<uint8_t> bytes;  // kMessage
};
using Sequence = std::vector<Step>;

// "clear", "tone on", "18 V", "wait 15", "E0 10 38 F3", "burst A"
std::string StepText(const Step& step);

// The quiet time around a message: supply to message, message to burst,
// burst to tone.
inline constexpr int kQuietMs = 15;

enum class Protocol { kNone, kEn50494, kEn50607 };
const char* ProtocolName(Protocol protocol);  // "EN 50494", "EN 50607", ""

// One single-cable input: which user band this receiver owns.
struct SingleCable {
  Protocol protocol = Protocol::kNone;
  int slot = 1;          // 1..8 (EN 50494), 1..32 (EN 50607)
  int user_band_mhz = 0; // the user band's centre
  int pin = -1;          // 0..255, -1 none
  int position = 0;      // satellite position: 0..1 (EN 50494), 0..3 (EN 50607)
};

// What a switch tree asks for one input of a tune.
struct SwitchPlan {
  int voltage = 13;      // 13, 18, 0 (off)
  bool tone = false;
  int input = 0;         // input code: 0 none, 1-4 committed ports, 5/6 tone burst A/B
  int repeats = 2;       // of the committed message after the first, 0..3
  int uncommitted = 0;   // DiSEqC 1.1 input 1..16 behind the committed port, 0 none
};

// DTV_CLEAR, tone off, the supply, 15 ms, the committed message (E0 then
// E1 for each repeat, 15 ms apart), the uncommitted message, 15 ms, the
// burst for inputs 5 and 6, 15 ms, the tone.
Sequence SwitchSequence(const SwitchPlan& plan);

// A message outside a tune (a positioner's): DTV_CLEAR not sent; tone off
// 15 ms before it when on, and back on 15 ms after it.
Sequence PassThroughSequence(const uint8_t* bytes, int length, bool tone_on, int voltage);

struct SingleCableTune {
  std::vector<uint8_t> command;  // the ODU channel-change message
  int t = 0;                     // the tuning word sent
  uint32_t tuner_khz = 0;        // where the transponder lands on the cable
};

// The command for an intermediate frequency (|transponder - LO|, kHz) and
// the band and polarity bank, and the tuner frequency corrected for T's
// rounding. False with *error when the slot, PIN, position or frequency
// do not fit the protocol.
bool SingleCableCommand(const SingleCable& cable, uint32_t if_khz, bool high_band,
                        bool horizontal, SingleCableTune* tune, std::string* error);

// DTV_CLEAR, tone off, 18 V, 15 ms, the command, 15 ms, 13 V: the supply
// stays at 13 V and the tone off while the tuner sits on the user band.
Sequence SingleCableSequence(const SingleCableTune& tune);

// The motor angle that points a dish at a satellite (degrees, east and
// north positive), between -90 and 90; south of the equator the hour
// angle mirrored, as a mount facing north turns.
double MotorAngleFor(double latitude, double longitude, double satellite);
// The go-to-angle data bytes b1 b2 decoded into degrees.
double DecodeGoToAngle(uint8_t b1, uint8_t b2);

}  // namespace zv::satbus

#endif  // ZARVELON_DEVICES_SATBUS_SAT_BUS_H_
