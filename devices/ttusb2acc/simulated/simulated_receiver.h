// A USB 2.0 DVB-S receiver without hardware, behind the simulated dish
// (dish.h). It locks only while the last tune and the dish's state select
// a transponder, reports the settings' SNR (and none while unlocked, or in
// the scheduled lock loss), and while recording with the isochronous stream
// enabled and locked streams a generated transport stream of the
// transponder (PAT, PMT, SDT, continuity counters, optional spoilt sync
// bytes) at its bitrate, or as fast as it is read when not real-time.
//
// Thread-safe: one lock around everything (host thread and stream thread).
#ifndef ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_SIMULATED_RECEIVER_H_
#define ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_SIMULATED_RECEIVER_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/ttusb2acc/receiver.h"
#include "devices/ttusb2acc/receiver_settings.h"
#include "devices/ttusb2acc/simulated/dish.h"

namespace zv::ts {
class TransportStreamGenerator;
struct GeneratorConfig;
}

namespace zv::ttusb {

// The multiplex of transponder `index` of `satellite`: two services and
// the satellite's network tables (base/si_tables.h), so that a network scan
// finds every transponder of the satellite, the last through NIT other.
zv::ts::GeneratorConfig SatelliteMultiplexConfig(const Satellite& satellite, int index);

using Clock = std::function<uint64_t()>;  // milliseconds, monotonic

class SimulatedReceiver : public Receiver {
 public:
  // clock null: the platform's.
  SimulatedReceiver(std::shared_ptr<const ReceiverSettings> settings, int index, Clock clock);
  ~SimulatedReceiver() override;

  int FrontendType() override;
  uint32_t StatusWord() override;
  void SetChannel(const TuneRequest& request) override;
  bool ReadState(SignalState* state) override;
  void SendDiSEqC(const uint8_t* bytes, int length, int burst) override;
  void EnableIsoStream(int bandwidth) override;
  void RecordOnOff(bool on) override;
  int Read(uint8_t* buffer, int size) override;

  // For tests: the dish's motor angle now, and the packets streamed.
  double MotorAngle();
  uint64_t packets_streamed();

 private:
  // REQUIRES: lock_ held.
  std::optional<Reception> ReceptionNow(uint64_t now);
  void Follow(const Reception& reception);
  size_t Generate(uint8_t* out, size_t max);

  std::shared_ptr<const ReceiverSettings> settings_;
  int index_;
  Clock clock_;
  std::mutex lock_;
  Dish dish_;
  uint64_t opened_ms_;
  bool tuned_ = false;
  TuneRequest request_;
  bool iso_ = false;
  bool recording_ = false;
  // The stream of the transponder being received.
  const Transponder* streaming_ = nullptr;
  std::unique_ptr<zv::ts::TransportStreamGenerator> generator_;
  std::vector<uint8_t> staging_;
  size_t staged_ = 0, taken_ = 0;
  uint64_t packets_ = 0;
  // Real-time pacing: bytes handed out since pace_start_ms_.
  uint64_t pace_start_ms_ = 0, paced_bytes_ = 0;
};

class SimulatedBackend : public ReceiverBackend {
 public:
  explicit SimulatedBackend(ReceiverSettings settings, Clock clock = nullptr);
  int Count() override;
  std::unique_ptr<Receiver> Open(int index) override;

 private:
  std::shared_ptr<const ReceiverSettings> settings_;
  Clock clock_;
};

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_SIMULATED_SIMULATED_RECEIVER_H_
