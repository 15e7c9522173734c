/*
 * Plays a receiver whose signal comes from the Dish model and whose data comes from a transport
 * stream generator. SetChannel and SendDiSEqC only record state; reception is worked out afresh at
 * each ReadState and Read, so a moving motor or a timed lock loss shows up without further calls.
 * Read delivers data only after both EnableIsoStream and RecordOnOff have switched it on. One
 * mutex guards the state that changes, while the settings are shared and constant.
 */
#include "devices/ttusb2acc/simulated/simulated_receiver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/dvb_text.h"
#include "base/psi_sections.h"
#include "devices/tsgen/network_line_up.h"
#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"

namespace zv::ttusb {
namespace {

constexpr size_t kStagingPackets = 64;

bool Listed(const std::vector<int>& list, int index) {
  return std::find(list.begin(), list.end(), index) != list.end();
}

// 12.5 dB becomes 125. The cap keeps the result within 16 bits.
uint16_t Tenths(double db) {
  return static_cast<uint16_t>(std::lround(std::min(db * 10, 65535.0)));
}

}  // namespace

zv::ts::GeneratorConfig SatelliteMultiplexConfig(const Satellite& satellite, int index) {
  // Each satellite is a network of its own; the last of several
  // transponders belongs to a second one, named only in NIT other.
  const int east = static_cast<int>(std::lround(satellite.position * 10));
  // 13.0 east gives 130 and id 0x0182; 1.0 west gives -10, which wraps to 3590 and id 0x0F06.
  // Adding 3600 keeps the remainder from being negative. The ids stay below 0x1000, so those of
  // the extra networks cannot collide with them.
  const uint16_t id = static_cast<uint16_t>(0x0100 + ((east + 3600) % 3600));
  zv::ts::LineUpNetwork main{id, id, zv::ts::EncodeDvbTextUtf8(satellite.name)};
  zv::ts::LineUpNetwork extra{static_cast<uint16_t>(id + 0x1000), static_cast<uint16_t>(id + 0x1000),
                              zv::ts::EncodeDvbTextUtf8(satellite.name + " Extra")};
  std::vector<zv::ts::LineUpMultiplex> members;
  for (size_t i = 0; i < satellite.transponders.size(); ++i) {
    const Transponder& t = satellite.transponders[i];
    zv::ts::SatelliteDelivery d;
    d.frequency_khz = static_cast<uint32_t>(t.frequency_mhz) * 1000;
    // Only the magnitude is stored here; the direction goes into the separate east flag.
    d.orbital_position = static_cast<uint16_t>(std::abs(east) % 3600);
    d.east = east >= 0;
    d.polarisation = t.polarity == 'V' ? 1 : t.polarity == 'L' ? 2 : t.polarity == 'R' ? 3 : 0;
    d.modulation = 1;  // QPSK 3/4, as the stream's bitrate assumes
    d.fec_inner = 3;
    d.symbol_rate = static_cast<uint32_t>(t.symbol_rate_ksym) * 1000;
    std::string name = satellite.name + " " + std::to_string(t.frequency_mhz) + t.polarity;
    // Ids start at 1 and follow file order, so reordering transponder lines changes them.
    members.push_back({static_cast<uint16_t>(i + 1), {name + " 1", name + " 2"},
                       zv::ts::SatelliteDeliveryDescriptor(d), false});
  }
  // A lone transponder stays in the main network, which would otherwise have no member.
  if (members.size() > 1) members.back().second_network = true;
  return zv::ts::LineUpConfig(main, extra, members, static_cast<size_t>(index));
}

// An empty clock falls back to the platform's monotonic one. The dish keeps a reference into the
// settings and opened_ms_ calls the clock, so settings_ and clock_ must be initialised before
// them.
SimulatedReceiver::SimulatedReceiver(std::shared_ptr<const ReceiverSettings> settings, int index,
                                     Clock clock)
    : settings_(std::move(settings)),
      index_(index),
      clock_(clock ? std::move(clock) : Clock(&plat::MonotonicMs)),
      dish_(settings_->simulation),
      opened_ms_(clock_()),
      staging_(kStagingPackets * 188) {}

SimulatedReceiver::~SimulatedReceiver() = default;

// Needs no lock, because it reads only the constant settings and the index.
int SimulatedReceiver::FrontendType() {
  return Listed(settings_->simulation.other_type, index_) ? 0 : kFrontendDvbS;
}

uint32_t SimulatedReceiver::StatusWord() {
  return Listed(settings_->simulation.in_use, index_) ? kStatusInUse : 0;
}

void SimulatedReceiver::SetChannel(const TuneRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  request_ = request;
  tuned_ = true;
}

// The caller must hold lock_. The loss window counts from opening, not from the tune: with
// 5000,2000 there is no reception at ages 5000 to 6999 ms.
std::optional<Reception> SimulatedReceiver::ReceptionNow(uint64_t now) {
  if (!tuned_) return std::nullopt;
  const SimulationSettings& sim = settings_->simulation;
  uint64_t age = now - opened_ms_;
  if (sim.lock_loss_for_ms > 0 && age >= sim.lock_loss_after_ms &&
      age < sim.lock_loss_after_ms + sim.lock_loss_for_ms) {
    return std::nullopt;
  }
  return dish_.Receive(request_, now);
}

bool SimulatedReceiver::ReadState(SignalState* state) {
  std::lock_guard<std::mutex> guard(lock_);
  bool locked = ReceptionNow(clock_()).has_value();
  state->locked = locked;
  state->snr_tenths =
      Tenths(locked ? settings_->simulation.snr_db : settings_->simulation.unlocked_snr_db);
  state->snr_relative = false;
  return true;
}

void SimulatedReceiver::SendDiSEqC(const uint8_t* bytes, int length, int burst) {
  std::lock_guard<std::mutex> guard(lock_);
  uint64_t now = clock_();
  if (length == 0) {
    // Any other burst value, such as kNoBurst, does nothing.
    if (burst == 0 || burst == 1) dish_.Burst(burst == 1, now);
    return;
  }
  if (length >= 3 && length <= 6) dish_.Message(bytes, length, now);
}

void SimulatedReceiver::EnableIsoStream(int bandwidth) {
  std::lock_guard<std::mutex> guard(lock_);
  iso_ = bandwidth != 0;
}

void SimulatedReceiver::RecordOnOff(bool on) {
  std::lock_guard<std::mutex> guard(lock_);
  recording_ = on;
  // Pacing restarts at every call, so time spent with recording off does not become a backlog of
  // due bytes.
  pace_start_ms_ = clock_();
  paced_bytes_ = 0;
}

void SimulatedReceiver::Follow(const Reception& reception) {
  // Comparing addresses is enough, because the transponders live in constant settings and do not
  // move. If the same signal returns after a loss, the generator carries on where it stopped.
  if (streaming_ == reception.transponder) return;
  streaming_ = reception.transponder;
  zv::ts::GeneratorConfig config = SatelliteMultiplexConfig(*reception.satellite, reception.index);
  config.seed = static_cast<uint32_t>(streaming_->frequency_mhz);
  generator_ = std::make_unique<zv::ts::TransportStreamGenerator>(config);
  // Drops staged bytes of the previous transponder, so they cannot leak into the new stream.
  staged_ = taken_ = 0;
}

// Follow must have run first, since it creates the generator. Bytes left in staging_ wait for the
// next call, so a read may end inside a packet and the next one continues there.
size_t SimulatedReceiver::Generate(uint8_t* out, size_t max) {
  size_t done = 0;
  uint64_t every = settings_->simulation.corrupt_every;
  while (done < max) {
    if (taken_ == staged_) {
      size_t n = generator_->Fill(staging_.data(), kStagingPackets);
      for (size_t p = 0; p < n; ++p) {
        // Spoils only the first byte of the packet. With every = 3 and packets_ = 0, p = 2 is hit,
        // the third packet. The count runs on across batches and transponder changes.
        if (every > 0 && (packets_ + p + 1) % every == 0) staging_[p * 188] ^= 0xFF;
      }
      packets_ += n;
      staged_ = n * 188;
      taken_ = 0;
    }
    size_t n = std::min(max - done, staged_ - taken_);
    std::memcpy(out + done, staging_.data() + taken_, n);
    taken_ += n;
    done += n;
  }
  return done;
}

int SimulatedReceiver::Read(uint8_t* buffer, int size) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!recording_ || !iso_ || size <= 0) return 0;
  uint64_t now = clock_();
  std::optional<Reception> reception = ReceptionNow(now);
  if (!reception) {
    // No signal: nothing arrives, and the pacing starts afresh with it.
    pace_start_ms_ = now;
    paced_bytes_ = 0;
    return 0;
  }
  Follow(*reception);
  size_t want = static_cast<size_t>(size);
  if (settings_->realtime) {
    // Example: 27500 ksymbols/s is 38014705 bits/s, or 4751838 bytes/s, so 475183 bytes are due
    // after 100 ms.
    uint64_t due = reception->transponder->BitsPerSecond() / 8 * (now - pace_start_ms_) / 1000;
    // Also protects the unsigned subtraction below from wrapping.
    if (due <= paced_bytes_) return 0;
    want = static_cast<size_t>(std::min<uint64_t>(want, due - paced_bytes_));
  }
  size_t n = Generate(buffer, want);
  paced_bytes_ += n;
  return static_cast<int>(n);
}

double SimulatedReceiver::MotorAngle() {
  std::lock_guard<std::mutex> guard(lock_);
  return dish_.MotorAngle(clock_());
}

// Counts packets generated into staging, which can be ahead of what Read has handed out.
uint64_t SimulatedReceiver::packets_streamed() {
  std::lock_guard<std::mutex> guard(lock_);
  return packets_;
}

// The settings are held by shared pointer, so an open receiver stays valid after the backend is
// gone.
SimulatedBackend::SimulatedBackend(ReceiverSettings settings, Clock clock)
    : settings_(std::make_shared<const ReceiverSettings>(std::move(settings))),
      clock_(std::move(clock)) {}

int SimulatedBackend::Count() { return settings_->simulation.receivers; }

// Each call makes a new receiver with its own dish and opening time. One listed in in_use still
// opens and reports that through StatusWord.
std::unique_ptr<Receiver> SimulatedBackend::Open(int index) {
  if (index < 0 || index >= Count()) return nullptr;
  return std::make_unique<SimulatedReceiver>(settings_, index, clock_);
}

}  // namespace zv::ttusb
