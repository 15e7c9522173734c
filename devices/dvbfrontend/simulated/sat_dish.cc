/*
 * Simulates the satellite equipment behind a receiver: LNBs, committed and uncommitted switches, a
 * motorised dish and a single-cable router. Play runs a bus sequence against a clock that its wait
 * steps advance, checks supply, tone and spacing, and hands accepted messages to Command, which
 * changes state_. Receive then works out from that state, the voltage and the tone which
 * satellite, polarisation and band reach the tuner, and looks for a transponder there. A tune
 * therefore needs Play with tune set before Receive, and a refused step shows up as a wrong or
 * missing signal, with its reason in the notes.
 */
#include "devices/dvbfrontend/simulated/sat_dish.h"

#include <cmath>
#include <cstdlib>

namespace zv::dvbfe {
namespace {

using satbus::Protocol;
using K = satbus::Step::Kind;

// The LNB subtracts its oscillator frequency, so Receive adds it back: 11836 MHz in the high band
// arrives at 11836 - 10600 = 1236 MHz.
constexpr int kLowLoMhz = 9750, kHighLoMhz = 10600;
constexpr int64_t kToleranceKhz = 1000;   // the demodulator's capture range
constexpr int64_t kUserBandKhz = 20000;   // half a user band's width
// In degrees of motor angle, not of orbital position.
constexpr double kPointingTolerance = 0.4;
constexpr double kStepDegrees = 0.125;
constexpr int kThor = 4;                  // index in DefaultSatellites

SatTransponder Tp(const char* name, System system, int mhz, char pol, int sr, Modulation m,
                  CodeRate fec) {
  SatTransponder t;
  t.carrier.name = name;
  t.carrier.system = system;
  t.carrier.frequency_khz = mhz * 1000;
  t.carrier.symbol_rate_ksym = sr;
  t.carrier.lock_time_ms = 80;
  t.carrier.cnr_db = system == System::kDvbS2 ? 11.5 : 9.0;
  t.carrier.bitrate_kbit = system == System::kDvbS2 ? 36000 : 38000;
  t.polarity = pol;
  t.modulation = m;
  t.code_rate = fec;
  return t;
}

// The supply voltage can tell just two polarisations apart, so circular ones pair up with linear
// ones: R goes with V, and L with H.
bool PolarityMatches(char wanted, char polarity) {
  auto vertical = [](char c) { return c == 'V' || c == 'R'; };
  return vertical(wanted) == vertical(polarity);
}

}  // namespace

// The order matters. Orbit and the router part of Receive pick satellites by index, and kThor must
// remain the index of Thor.
std::vector<SatOrbit> DefaultSatellites() {
  const System s = System::kDvbS, s2 = System::kDvbS2;
  const Modulation qpsk = Modulation::kQpsk, psk8 = Modulation::kPsk8;
  return {
      {"Astra 19.2E", 19.2,
       {Tp("Astra 19.2E 11244 V", s, 11244, 'V', 22000, qpsk, CodeRate::k5_6),
        Tp("Astra 19.2E 11362 H HD", s2, 11362, 'H', 22000, psk8, CodeRate::k2_3),
        Tp("Astra 19.2E 11494 H HD", s2, 11494, 'H', 22000, psk8, CodeRate::k2_3),
        Tp("Astra 19.2E 11836 H", s, 11836, 'H', 27500, qpsk, CodeRate::k3_4),
        Tp("Astra 19.2E 12188 H", s, 12188, 'H', 27500, qpsk, CodeRate::k3_4)}},
      {"Hot Bird 13.0E", 13.0,
       {Tp("Hot Bird 10971 H HD", s2, 10971, 'H', 29700, psk8, CodeRate::k2_3),
        Tp("Hot Bird 11766 V", s, 11766, 'V', 27500, qpsk, CodeRate::k2_3),
        Tp("Hot Bird 12380 V", s, 12380, 'V', 27500, qpsk, CodeRate::k3_4)}},
      {"Astra 28.2E", 28.2,
       {Tp("Astra 28.2E 10773 H", s, 10773, 'H', 22000, qpsk, CodeRate::k5_6),
        Tp("Astra 28.2E 11426 H HD", s2, 11426, 'H', 27500, qpsk, CodeRate::k3_4)}},
      {"Astra 23.5E", 23.5, {Tp("Astra 23.5E 11739 V", s, 11739, 'V', 27500, qpsk, CodeRate::k3_4)}},
      {"Thor 0.8W", -0.8, {Tp("Thor 0.8W 11216 V", s, 11216, 'V', 24500, qpsk, CodeRate::k7_8)}},
  };
}

SatDish::SatDish(int collisions) : orbits_(DefaultSatellites()), collisions_left_(collisions) {}

// Centre frequency of a user band, with slots counted from 1. EN 50494 slot 3 is 1284 + 116 * 2 =
// 1516 MHz and EN 50607 slot 2 is 1036 MHz. An unknown protocol or slot gives 0.
int SatDish::UserBandMhz(Protocol protocol, int slot) {
  if (protocol == Protocol::kEn50494 && slot >= 1 && slot <= kUserBands50494)
    return 1284 + 116 * (slot - 1);
  if (protocol == Protocol::kEn50607 && slot >= 1 && slot <= kUserBands50607)
    return 1000 + 36 * (slot - 1);
  return 0;
}

// With tune set, the sequence must start with a clear step, or Receive will refuse until a later
// tune does. The steps are still played, so the notes show the whole sequence.
void SatDish::Play(const satbus::Sequence& steps, bool tune) {
  if (tune) {
    cleared_ = !steps.empty() && steps.front().kind == K::kClear;
    if (!cleared_) Note("refused: the tune did not clear the front end's cache first");
  }
  for (const satbus::Step& step : steps) {
    Note(satbus::StepText(step));
    switch (step.kind) {
      case K::kClear:
        break;
      case K::kWait:
        now_ += step.value;
        break;
      case K::kVoltage:
        // Sending the voltage already present does not restart the settling time.
        if (step.value != voltage_) supply_since_ = now_;
        voltage_ = step.value;
        break;
      case K::kTone:
        // A tone that returns too early spoils the last command, so the state from before it is
        // put back. The tone itself still comes on.
        if (step.value != 0 && !tone_ && now_ - last_command_ < satbus::kQuietMs) {
          state_ = before_last_;
          Note("refused: the tone came back within 15 ms of the last command");
        }
        tone_ = step.value != 0;
        break;
      case K::kMessage:
      case K::kBurst: {
        std::string refused;
        // The first rule broken gives the reason. A refused message leaves last_command_ alone, so
        // the quiet time still runs from the last accepted one.
        if (tone_) {
          refused = "the tone was on";
        } else if (voltage_ == 0) {
          refused = "no supply";
        } else if (now_ - supply_since_ < satbus::kQuietMs) {
          refused = "the supply had not settled";
        } else if (now_ - last_command_ < satbus::kQuietMs) {
          refused = "too soon after the last command";
        } else {
          // Command changes state_ in place, so the copy has to be made first. It becomes the undo
          // state only if the command was accepted.
          const State kept = state_;
          std::vector<uint8_t> bytes = step.bytes;
          // A burst carries no bytes, so it is given to Command as a single made-up byte, which
          // the size tells from a real message.
          if (step.kind == K::kBurst) bytes = {static_cast<uint8_t>(step.value == 0 ? 0xA : 0xB)};
          if (Command(bytes, &refused)) {
            before_last_ = kept;
            last_command_ = now_;
          }
        }
        if (!refused.empty()) Note("refused: " + refused);
        break;
      }
    }
  }
}

// False means refused, with the reason in *refused and state_ unchanged. Messages that are known
// but have no effect here, such as power on, return true.
bool SatDish::Command(const std::vector<uint8_t>& b, std::string* refused) {
  if (b.size() == 1) {  // a burst: the committed switch takes A for port 1, B for port 2
    state_.port = b[0] == 0xA ? 1 : 2;
    state_.router.active = false;
    return true;
  }
  // Shared by both single-cable protocols. Voltage and PIN are checked before the collision count,
  // so only a change that would have succeeded uses up a simulated collision.
  auto channel_change = [&](Protocol protocol, int slot, int t, int bank, bool with_pin, int pin) {
    if (voltage_ != 18) {
      *refused = "a channel change wants 18 V";
      return false;
    }
    // The highest user band of either protocol is PIN protected; the others take the message with
    // or without a PIN.
    const bool locked_band = (protocol == Protocol::kEn50494 && slot == kUserBands50494) ||
                             (protocol == Protocol::kEn50607 && slot == kUserBands50607);
    if (locked_band && (!with_pin || pin != kPin)) {
      *refused = "user band " + std::to_string(slot) + " wants its PIN";
      return false;
    }
    if (collisions_left_ > 0) {
      --collisions_left_;
      *refused = "lost: another receiver on the cable spoke at the same time";
      return false;
    }
    state_.router = {true, protocol, slot, t, bank};
    return true;
  };
  // EN 50607 messages have no framing or address byte. In 70 0A 34 05 the second byte gives slot
  // (0x0A >> 3) + 1 = 2 and the top tuning bits 2, so t is 0x234 = 564, and the bank is 5.
  if ((b[0] == 0x70 && b.size() == 4) || (b[0] == 0x71 && b.size() == 5)) {
    return channel_change(Protocol::kEn50607, (b[1] >> 3) + 1, (b[1] & 0x07) << 8 | b[2],
                          b[3] & 0x0F, b[0] == 0x71, b.size() == 5 ? b[4] : -1);
  }
  if (b.size() < 3 || (b[0] & 0xFE) != 0xE0) {
    *refused = "not a message the dish knows";
    return false;
  }
  const uint8_t address = b[1], command = b[2];
  if (address >= 0x10 && address <= 0x17) {
    // EN 50494 packs slot, bank and the top two tuning bits into one byte. For data 55 40 the slot
    // is 3, the bank 5 and t is 1 << 8 | 0x40 = 320.
    if ((command == 0x5A && b.size() == 5) || (command == 0x5C && b.size() == 6)) {
      return channel_change(Protocol::kEn50494, (b[3] >> 5) + 1, (b[3] & 0x03) << 8 | b[4],
                            (b[3] >> 2) & 0x07, command == 0x5C, b.size() == 6 ? b[5] : -1);
    }
    if (command == 0x38 && b.size() >= 4) {
      // Bits 2 and 3 hold the port: 0xF4 gives port 2. The polarisation and band bits are not
      // read, because Receive takes both from the voltage and tone. Any switch command also ends
      // router operation.
      state_.port = ((b[3] >> 2) & 0x03) + 1;
      state_.router.active = false;
      return true;
    }
    if (command == 0x39 && b.size() >= 4) {
      // Sixteen inputs, counted from 1: 0xF1 selects input 2. Only port 3 looks at it, in Orbit.
      state_.uncommitted = (b[3] & 0x0F) + 1;
      state_.router.active = false;
      return true;
    }
    return true;  // power on, reset: nothing to change
  }
  if (address >= 0x30 && address <= 0x32) {
    const uint8_t data = b.size() > 3 ? b[3] : 0;
    switch (command) {
      case 0x68:
      case 0x69:
        // Steps at once; timed and continuous drives are the other
        // simulation's (the USB receiver's dish).
        if (data >= 0x80)
          state_.motor += (command == 0x68 ? 1 : -1) * (256 - data) * kStepDegrees;
        break;
      case 0x6A:
        if (b.size() > 3) state_.memory[data] = state_.motor;
        break;
      case 0x6B:
        if (b.size() > 3) {
          // Position 0 is the reference at angle 0; recalling a position that was never stored
          // leaves the dish where it is.
          if (data == 0) state_.motor = 0;
          else if (state_.memory[data]) state_.motor = *state_.memory[data];
        }
        break;
      case 0x6E:
        if (b.size() >= 5) state_.motor = satbus::DecodeGoToAngle(b[3], b[4]);
        break;
      default:
        break;  // power on, halt, limits: the dish is always in range
    }
    // Holds the motor within 90 degrees either way, whichever command moved it.
    state_.motor = std::fmax(-90.0, std::fmin(90.0, state_.motor));
    return true;
  }
  *refused = "not a message the dish knows";
  return false;
}

// Ports 1 and 2 see fixed satellites, port 3 depends on the uncommitted switch, and port 4 is the
// motorised dish, which sees a satellite only within the pointing tolerance. Null means nothing is
// in view.
const SatOrbit* SatDish::Orbit(int port) const {
  switch (port) {
    case 1: return &orbits_[0];
    case 2: return &orbits_[1];
    case 3:
      return state_.uncommitted == 1 ? &orbits_[2] : state_.uncommitted == 2 ? &orbits_[3] : nullptr;
    case 4:
      for (size_t i : {size_t{0}, size_t{1}, size_t{kThor}}) {
        double wanted = satbus::MotorAngleFor(kSiteLatitude, kSiteLongitude, orbits_[i].position);
        if (std::fabs(wanted - state_.motor) <= kPointingTolerance) return &orbits_[i];
      }
      return nullptr;
    default:
      return nullptr;
  }
}

// Returns the carrier inside orbits_, whose address MultiplexConfig can match when given the same
// orbits, or null with the reason in *why.
const Transmitter* SatDish::Receive(const TuneRequest& r, std::string* why) const {
  if (!cleared_) {
    *why = "the tune did not clear the front end's cache first";
    return nullptr;
  }
  const int64_t tuner_khz = r.frequency_hz / 1000;
  const SatOrbit* orbit = nullptr;
  int64_t if_khz = tuner_khz;
  char polarity;
  int lo_mhz;
  const Router& router = state_.router;
  if (router.active) {
    // Channel changes are sent at 18 V, so the supply must have gone back to 13 V for the router
    // to deliver.
    if (voltage_ != 13 || tone_) {
      *why = "the router serves its user bands at 13 V without the tone";
      return nullptr;
    }
    const int64_t ub_khz = 1000LL * UserBandMhz(router.protocol, router.slot);
    if (std::llabs(tuner_khz - ub_khz) > kUserBandKhz) {
      *why = "nothing on the cable there: the router serves user band " +
             std::to_string(router.slot) + " at " + std::to_string(ub_khz / 1000) + " MHz";
      return nullptr;
    }
    // The intermediate frequency the router moves to the centre of the user band. With EN 50494
    // slot 3 and t = 320 it is 4 * 670 - 1516 = 1164 MHz.
    const int64_t moved_khz = router.protocol == Protocol::kEn50494
                                  ? 4000LL * (router.t + 350) - ub_khz
                                  : 1000LL * (router.t + 100);
    // Adds the tuner's offset from the band centre, which makes up for the 4 MHz steps: at 1518
    // MHz the example gives 1166 MHz, and with the high oscillator 11766 MHz.
    if_khz = tuner_khz - ub_khz + moved_khz;
    // Bank bits from the top: satellite, polarisation, band. Bank 5 is the second satellite,
    // vertical, high band. At most four bits arrive, so the fifth satellite cannot be reached
    // through the router.
    const int position = router.bank >> 2;
    orbit = position < 4 ? &orbits_[static_cast<size_t>(position)] : nullptr;
    polarity = (router.bank & 2) ? 'H' : 'V';
    lo_mhz = (router.bank & 1) ? kHighLoMhz : kLowLoMhz;
  } else {
    if (voltage_ == 0) {
      *why = "no supply for the LNB";
      return nullptr;
    }
    orbit = Orbit(state_.port);
    polarity = voltage_ == 18 ? 'H' : 'V';
    lo_mhz = tone_ ? kHighLoMhz : kLowLoMhz;
  }
  if (orbit == nullptr) {
    *why = state_.port == 4 ? "the dish points at no satellite" : "no LNB on that input";
    return nullptr;
  }
  const int64_t rf_khz = 1000LL * lo_mhz + if_khz;
  for (const SatTransponder& tp : orbit->transponders) {
    const Transmitter& c = tp.carrier;
    // The symbol rate may be off by one part in 200, so 27500 ksym/s accepts a difference of up to
    // 137.5 ksym/s.
    const int64_t sr_delta = static_cast<int64_t>(r.symbol_rate) - c.symbol_rate_ksym * 1000LL;
    if (std::llabs(rf_khz - c.frequency_khz) > kToleranceKhz || !PolarityMatches(tp.polarity, polarity) ||
        std::llabs(sr_delta) * 200 > c.symbol_rate_ksym * 1000LL)
      continue;
    // Frequency, polarisation and symbol rate have settled on this transponder. From here a
    // mismatch ends the search with its own reason instead of trying the next one.
    if (c.system != r.system) {
      *why = std::string(c.system == System::kDvbS2 ? "a DVB-S2" : "a DVB-S") + " transponder";
      return nullptr;
    }
    if (r.modulation != Modulation::kAuto && r.modulation != tp.modulation) {
      *why = std::string("the transponder sends ") + ModulationName(tp.modulation);
      return nullptr;
    }
    if (r.code_rate != CodeRate::kAuto && r.code_rate != tp.code_rate) {
      *why = std::string("the transponder's code rate is ") + CodeRateName(tp.code_rate);
      return nullptr;
    }
    return &c;
  }
  *why = "no transponder at " + std::to_string(rf_khz / 1000) + " MHz " + polarity + " on " +
         orbit->name;
  return nullptr;
}

}  // namespace zv::dvbfe
