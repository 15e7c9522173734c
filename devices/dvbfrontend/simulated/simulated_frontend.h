// A simulated multi-standard front end: the transmitters of the settings
// file on the air, and for DVB-S/S2 the dish of sat_dish.h on its cable. A tune within a transmitter's tolerance whose system,
// bandwidth, symbol rate and modulation match locks after its lock time and
// streams a generated multiplex whose SDT names the transmitter; an analogue
// transmitter only ever reports its carrier. The adapter can be made to
// disappear after a number of packets, as an unplugged one does.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SIMULATED_FRONTEND_H_
#define ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SIMULATED_FRONTEND_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend.h"
#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/dvbfrontend/simulated/sat_dish.h"
#include "devices/tsgen/ts_generator.h"

namespace zv::dvbfe {

class SimulatedFrontend : public Frontend {
 public:
  explicit SimulatedFrontend(const SimulationSettings& settings);

  bool Tune(const TuneRequest& request) override;
  bool ReadStatus(FrontendStatus* status) override;
  void SetAntennaPower(bool on) override;
  bool SendBus(const satbus::Sequence& steps) override;
  bool StartStream() override;
  void StopStream() override;
  int Read(uint8_t* buffer, int size) override;

  bool antenna_power() const;
  // What the dish heard, and why the last satellite tune found nothing.
  std::vector<std::string> bus_log() const;
  std::string why() const;
  double motor_angle() const;

 private:
  // REQUIRES: lock_ held
  bool Locked() const;
  // The dish's clock follows the real one between plays, 15 ms at least.
  void AdvanceDish();
  bool Gone() const;

  SimulationSettings settings_;
  mutable std::mutex lock_;
  SatDish dish_;
  uint64_t last_bus_ms_ = 0;
  std::string why_;
  const Transmitter* tuned_ = nullptr;  // within tolerance and of the system
  bool matches_ = false;                // and its parameters lock
  uint64_t tuned_at_ms_ = 0;
  bool antenna_power_ = false;
  bool streaming_ = false;
  std::unique_ptr<ts::TransportStreamGenerator> generator_;
  const Transmitter* generating_ = nullptr;
  uint64_t stream_started_ms_ = 0;
  uint64_t packets_streamed_ = 0;
};

class SimulatedBackend : public FrontendBackend {
 public:
  explicit SimulatedBackend(const SimulationSettings& settings) : settings_(settings) {}
  std::vector<FrontendInfo> List() override;
  std::unique_ptr<Frontend> Open(const FrontendInfo& info) override;

 private:
  SimulationSettings settings_;
};

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_SIMULATED_FRONTEND_H_
