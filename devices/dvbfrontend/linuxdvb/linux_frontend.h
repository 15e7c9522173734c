// DVB front ends (terrestrial, cable, satellite) through the kernel's DVB API v5, over the
// shared system-call seam (devices/dvbkernel).
//
// Listing: every /dev/dvb/adapterN/frontendM (N < 16, M < 4) that opens,
// with FE_GET_INFO for its name and whether it finds QAM mode and inversion
// itself (FE_CAN_QAM_AUTO, FE_CAN_INVERSION_AUTO), DTV_ENUM_DELSYS for its
// systems.
// Tune: one FE_SET_PROPERTY per request: DTV_CLEAR, DTV_DELIVERY_SYSTEM,
// DTV_FREQUENCY, then the system's own properties (see linux_frontend.cc),
// DTV_TUNE. Satellite (DVB-S, DVB-S2): the request's bus steps first
// (DTV_CLEAR on its own, then the switch or single-cable sequence), then
// one FE_SET_PROPERTY without DTV_CLEAR: the system, the tuner frequency in
// kHz, symbol rate, inner FEC, modulation (QPSK for DVB-S auto), inversion,
// and for DVB-S2 roll-off and pilots auto and every stream. Antenna power: FE_SET_VOLTAGE, 13 V on, off otherwise, which
// the adapters that power an active antenna take for 5 V on the input.
// Status: FE_READ_STATUS, then DTV_STAT_SIGNAL_STRENGTH, DTV_STAT_CNR,
// DTV_STAT_POST_ERROR_BIT_COUNT, DTV_STAT_POST_TOTAL_BIT_COUNT and
// DTV_STAT_ERROR_BLOCK_COUNT in one FE_GET_PROPERTY. The kernel cannot tell
// an analogue carrier, so analog_only is never set.
// Streaming: demuxM with a PES filter on PID 0x2000 into the TS tap, read
// from dvrM without blocking (demux0 and dvr0 where the adapter's front
// ends share them); EAGAIN is "no data", EOVERFLOW is counted
// and read on, ENODEV (the adapter unplugged) ends the stream.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_LINUXDVB_LINUX_FRONTEND_H_
#define ZARVELON_DEVICES_DVBFRONTEND_LINUXDVB_LINUX_FRONTEND_H_

#include <mutex>
#include <string>

#include "devices/dvbfrontend/frontend.h"
#include "devices/dvbkernel/dvb_system.h"
#include "devices/dvbkernel/transport_tap.h"

namespace zv::dvbfe {

inline constexpr int kMaxAdapters = 16;
inline constexpr int kMaxFrontends = 4;
using dvb::kDvrBufferBytes;

class LinuxFrontend : public Frontend {
 public:
  // fd: the open frontend, owned from now on.
  LinuxFrontend(dvb::DvbSystem* system, std::string adapter_path, int index, int fd);
  ~LinuxFrontend() override;

  bool Tune(const TuneRequest& request) override;
  bool ReadStatus(FrontendStatus* status) override;
  void SetAntennaPower(bool on) override;
  bool SendBus(const satbus::Sequence& steps) override;
  bool StartStream() override;
  void StopStream() override;
  int Read(uint8_t* buffer, int size) override;

  uint64_t overflows() { return tap_.overflows(); }

 private:

  dvb::DvbSystem* system_;
  std::string adapter_path_;
  int index_;
  std::mutex lock_;
  int frontend_;
  dvb::TransportTap tap_;
};

class LinuxFrontendBackend : public FrontendBackend {
 public:
  // root: the folder of the adapters, "/dev/dvb" on a real system.
  // antenna_power: whether the adapters power an antenna through the
  // supply ioctl (the kernel does not say).
  explicit LinuxFrontendBackend(dvb::DvbSystem* system = &dvb::KernelDvbSystem(),
                                std::string root = "/dev/dvb", bool antenna_power = false);
  std::vector<FrontendInfo> List() override;
  std::unique_ptr<Frontend> Open(const FrontendInfo& info) override;

 private:
  dvb::DvbSystem* system_;
  std::string root_;
  bool antenna_power_;
};

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_LINUXDVB_LINUX_FRONTEND_H_
