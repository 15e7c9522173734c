/*
 * Plays a receiver on the air without hardware. Tune picks a transmitter from the settings, or has
 * the dish find one, and leaves it in tuned_ with matches_ and the time of tuning. ReadStatus and
 * Read work out the lock from these and the clock, so no thread or timer is involved. Read builds
 * a stream generator at the first locked read and hands out its packets. packets_streamed_ serves
 * the pacing, the bit count and the limit after which the adapter is gone. The public calls take
 * lock_ themselves; the private helpers expect it held.
 */
#include "devices/dvbfrontend/simulated/simulated_frontend.h"

#include <algorithm>
#include <cstdlib>

#include "devices/dvbfrontend/simulated/line_up_tables.h"
#include "platform/platform.h"

namespace zv::dvbfe {
namespace {

constexpr int kPacket = 188;

// An empty list accepts every bandwidth. Otherwise a listed value must match exactly once turned
// into Hz: 8 stands for 8000000.
bool BandwidthLocks(const Transmitter& t, uint32_t bandwidth_hz) {
  if (t.bandwidths_mhz.empty()) return true;
  for (int mhz : t.bandwidths_mhz)
    if (static_cast<uint32_t>(mhz) * 1000000u == bandwidth_hz) return true;
  return false;
}

// Annex A and annex C are one cable standard on the air.
bool SameSystem(System a, System b) {
  auto cable = [](System s) { return s == System::kDvbC || s == System::kDvbCAnnexC; };
  return a == b || (cable(a) && cable(b));
}

}  // namespace

SimulatedFrontend::SimulatedFrontend(const SimulationSettings& settings)
    : settings_(settings), dish_(settings.unicable_collisions) {}

bool SimulatedFrontend::Tune(const TuneRequest& r) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Gone()) return false;
  // Cleared before the checks below, so a request refused by them leaves the front end tuned to
  // nothing, not to the previous transmitter.
  tuned_ = nullptr;
  matches_ = false;
  tuned_at_ms_ = plat::MonotonicMs();
  if (std::find(settings_.systems.begin(), settings_.systems.end(), r.system) ==
      settings_.systems.end())
    return false;
  if (IsSatellite(r.system)) {
    AdvanceDish();
    dish_.Play(r.bus, true);
    why_.clear();
    tuned_ = dish_.Receive(r, &why_);
    matches_ = tuned_ != nullptr;
    if (!matches_) plat::DebugPrintf("DVBFrontend: simulated dish: %s\n", why_.c_str());
    return true;
  }
  // What a demodulator without these capabilities does with "auto".
  const bool cable = r.system == System::kDvbC || r.system == System::kDvbCAnnexC ||
                     r.system == System::kQam;
  if (cable && r.modulation == Modulation::kAuto && !settings_.qam_auto) return false;
  if (r.inversion == Inversion::kAuto && !settings_.inversion_auto) return false;
  const int64_t khz = r.frequency_hz / 1000;
  // The first transmitter of the system within tolerance is taken, even if its parameters do not
  // match and a later one's would. With a tolerance of 200 kHz, a request for 506166 kHz finds one
  // at 506000 kHz.
  for (const Transmitter& t : settings_.transmitters) {
    if (!SameSystem(t.system, r.system)) continue;
    if (std::llabs(khz - t.frequency_khz) > t.tolerance_khz) continue;
    tuned_ = &t;
    bool matches = !t.analog;
    switch (r.system) {
      case System::kDvbT:
      case System::kDvbT2:
      case System::kIsdbT:
        matches = matches && BandwidthLocks(t, r.bandwidth_hz);
        break;
      case System::kDvbC:
      case System::kDvbCAnnexC:
        // A symbol rate of 0 in the settings accepts any request; 6900 asks for exactly 6900000.
        // The modulation test below then applies to these systems too.
        matches = matches && (t.symbol_rate_ksym == 0 ||
                              static_cast<uint32_t>(t.symbol_rate_ksym) * 1000u == r.symbol_rate);
        [[fallthrough]];
      case System::kQam:
        matches = matches && (t.modulation == Modulation::kAuto ||
                              r.modulation == Modulation::kAuto || r.modulation == t.modulation);
        break;
      default:
        break;
    }
    matches_ = matches;
    break;
  }
  // Finding no transmitter is not a failure: the tune was accepted, and ReadStatus goes on to
  // report no signal.
  return true;
}

void SimulatedFrontend::AdvanceDish() {
  // Plays come one at a time through the plug-in, each a whole transaction
  // its caller spaced (the helper waits 15 ms between messages); a clock
  // coarser than that (Windows') must not make them look too close.
  const uint64_t now = plat::MonotonicMs();
  // Zero means nothing has been played yet, so there is no gap to account for.
  if (last_bus_ms_ != 0)
    dish_.Advance(std::max<int64_t>(static_cast<int64_t>(now - last_bus_ms_), satbus::kQuietMs));
  last_bus_ms_ = now;
}

bool SimulatedFrontend::Locked() const {
  return tuned_ != nullptr && matches_ &&
         plat::MonotonicMs() - tuned_at_ms_ >= static_cast<uint64_t>(tuned_->lock_time_ms);
}

// Once true this stays true: only StartStream and Read reset the count, and both check here first.
// A limit of 0 or less never triggers it.
bool SimulatedFrontend::Gone() const {
  return settings_.vanish_after_packets > 0 &&
         packets_streamed_ >= static_cast<uint64_t>(settings_.vanish_after_packets);
}

bool SimulatedFrontend::ReadStatus(FrontendStatus* status) {
  *status = FrontendStatus();
  std::lock_guard<std::mutex> guard(lock_);
  if (Gone()) return false;
  if (tuned_ == nullptr) return true;
  status->signal = true;
  status->carrier = matches_;
  status->analog_only = tuned_->analog;
  status->locked = Locked();
  status->strength.scale = Figure::Scale::kDecibel;
  // Varies with the frequency between -40 and just above -47 dB, so transmitters can be told
  // apart: 506000 kHz leaves 2000 and gives -42 dB.
  status->strength.decibels = -40.0 - (tuned_->frequency_khz % 7000) / 1000.0;
  if (status->locked) {
    status->cnr.scale = Figure::Scale::kDecibel;
    status->cnr.decibels = tuned_->cnr_db;
    // The added million keeps the count above zero before the first packet, so an error rate can
    // be divided by it.
    status->bit_count = packets_streamed_ * kPacket * 8 + 1000000;
    status->bit_errors = 0;
    status->has_block_errors = true;
  }
  return true;
}

void SimulatedFrontend::SetAntennaPower(bool on) {
  std::lock_guard<std::mutex> guard(lock_);
  antenna_power_ = on && settings_.antenna_power;
}

bool SimulatedFrontend::SendBus(const satbus::Sequence& steps) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Gone()) return false;
  AdvanceDish();
  dish_.Play(steps, false);
  return true;
}

std::vector<std::string> SimulatedFrontend::bus_log() const {
  // The log is returned as a copy, since a reference would be read after the lock is released.
  std::lock_guard<std::mutex> guard(lock_);
  return dish_.log();
}

std::string SimulatedFrontend::why() const {
  std::lock_guard<std::mutex> guard(lock_);
  return why_;
}

double SimulatedFrontend::motor_angle() const {
  std::lock_guard<std::mutex> guard(lock_);
  return dish_.motor_angle();
}

bool SimulatedFrontend::antenna_power() const {
  std::lock_guard<std::mutex> guard(lock_);
  return antenna_power_;
}

bool SimulatedFrontend::StartStream() {
  std::lock_guard<std::mutex> guard(lock_);
  if (Gone()) return false;
  streaming_ = true;
  stream_started_ms_ = plat::MonotonicMs();
  packets_streamed_ = 0;
  // With generating_ null, the next locked Read builds a new generator, even for the same
  // transmitter.
  generator_.reset();
  generating_ = nullptr;
  return true;
}

void SimulatedFrontend::StopStream() {
  std::lock_guard<std::mutex> guard(lock_);
  streaming_ = false;
  generator_.reset();
  generating_ = nullptr;
}

// Returns -1 when the adapter is gone or no stream was started, and 0 while there is no lock yet.
// Only whole packets are written: a buffer of 1000 bytes takes at most 5, or 940 bytes.
int SimulatedFrontend::Read(uint8_t* buffer, int size) {
  std::lock_guard<std::mutex> guard(lock_);
  if (Gone() || !streaming_) return -1;
  if (!Locked()) return 0;
  // Reached after a start or a change of transmitter. The clock and count restart here, so time
  // spent waiting for the lock is not made up in a burst. Retuning to the same transmitter keeps
  // the generator running.
  if (generating_ != tuned_) {
    generator_ = std::make_unique<ts::TransportStreamGenerator>(
        MultiplexConfig(settings_.transmitters, dish_.orbits(), *tuned_));
    generating_ = tuned_;
    stream_started_ms_ = plat::MonotonicMs();
    packets_streamed_ = 0;
  }
  uint64_t want = static_cast<uint64_t>(size / kPacket);
  if (settings_.realtime) {
    uint64_t elapsed = plat::MonotonicMs() - stream_started_ms_;
    // Milliseconds times kbit/s gives bits, and a packet has 1504 of them: after 1000 ms at 15040
    // kbit/s, 10000 packets are due.
    uint64_t due = elapsed * static_cast<uint64_t>(tuned_->bitrate_kbit) / (8 * kPacket);
    want = std::min(want, due > packets_streamed_ ? due - packets_streamed_ : 0);
  }
  if (settings_.vanish_after_packets > 0) {
    // Cannot wrap below zero: Gone() was false above, so the count is still under the limit.
    want = std::min<uint64_t>(
        want, static_cast<uint64_t>(settings_.vanish_after_packets) - packets_streamed_);
  }
  size_t n = generator_->Fill(buffer, static_cast<size_t>(want));
  packets_streamed_ += n;
  return static_cast<int>(n * kPacket);
}

std::vector<FrontendInfo> SimulatedBackend::List() {
  std::vector<FrontendInfo> list;
  for (int i = 0; i < settings_.frontends; ++i) {
    FrontendInfo info;
    info.id = "adapter" + std::to_string(i) + "/frontend0";
    info.name = "Zarvelon simulated multi-standard front end";
    info.systems = settings_.systems;
    info.antenna_power = settings_.antenna_power;
    info.qam_auto = settings_.qam_auto;
    info.inversion_auto = settings_.inversion_auto;
    list.push_back(std::move(info));
  }
  return list;
}

// Which entry is opened makes no difference; each front end has its own copy of the settings and
// its own dish.
std::unique_ptr<Frontend> SimulatedBackend::Open(const FrontendInfo&) {
  return std::make_unique<SimulatedFrontend>(settings_);
}

}  // namespace zv::dvbfe
