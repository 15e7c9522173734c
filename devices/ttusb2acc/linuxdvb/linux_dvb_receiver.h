// Receivers through the kernel's DVB API v5: the /dev/dvb/adapterN whose
// frontend0 lists SYS_DVBS (the USB 2.0 box is driven by dvb_usb_ttusb2,
// DVB-S only, the whole multiplex always sent).
//
// Tune, in the order a careful receiver sends: DTV_CLEAR on its own, tone
// off, the supply, 15 ms, the switch messages and bursts the plug-in sends
// before SetChannel (each followed by 15 ms), then the tone, then one
// FE_SET_PROPERTY (SYS_DVBS, the intermediate frequency in kHz, the symbol
// rate, FEC and inversion auto, DTV_TUNE). The first switch message of a
// tune opens that order with the supply its option bit names; SetChannel
// sets the supply again only if the tune asks for another. Other messages
// (a positioner's): FE_DISEQC_SEND_MASTER_CMD for 3 to 6 bytes with the
// tone off 15 ms around it, the supply switched on first if nothing has
// set it since opening.
// State: FE_READ_STATUS and DTV_STAT_CNR (0.001 dB); a driver that has only
// a relative measure gives it mapped linearly, 0..65535 onto 0.0..25.0 dB,
// flagged relative.
// Streaming: demux0 with a PES filter on PID 0x2000 into the TS tap, read
// from dvr0 without blocking, its buffer enlarged; EAGAIN is "no data",
// EOVERFLOW is counted and read on. Closing switches the LNB supply off.
#ifndef ZARVELON_DEVICES_TTUSB2ACC_LINUXDVB_LINUX_DVB_RECEIVER_H_
#define ZARVELON_DEVICES_TTUSB2ACC_LINUXDVB_LINUX_DVB_RECEIVER_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/dvbkernel/dvb_system.h"
#include "devices/dvbkernel/transport_tap.h"
#include "devices/satbus/sat_bus.h"
#include "devices/ttusb2acc/receiver.h"

namespace zv::ttusb {

using dvb::DvbSystem;
using dvb::IoctlValue;
using dvb::KernelDvbSystem;

using dvb::kDvrBufferBytes;
inline constexpr int kMaxAdapters = 16;
// Full scale of a relative SNR, in tenths of a dB.
inline constexpr int kRelativeSnrFullScale = 250;

class LinuxDvbReceiver : public Receiver {
 public:
  // frontend: the open frontend0 descriptor, owned from now on.
  LinuxDvbReceiver(DvbSystem* system, std::string adapter_path, int frontend);
  ~LinuxDvbReceiver() override;

  int FrontendType() override { return kFrontendDvbS; }
  uint32_t StatusWord() override { return 0; }
  void SetChannel(const TuneRequest& request) override;
  bool ReadState(SignalState* state) override;
  void SendDiSEqC(const uint8_t* bytes, int length, int burst) override;
  void EnableIsoStream(int) override {}
  void RecordOnOff(bool on) override;
  int Read(uint8_t* buffer, int size) override;

  uint64_t overflows() { return tap_.overflows(); }

 private:

  DvbSystem* system_;
  std::string adapter_path_;
  std::mutex lock_;
  int frontend_;
  // The opening steps of a tune: DTV_CLEAR, tone off, the supply, 15 ms.
  static satbus::Sequence BeginTune(int voltage);

  // guarded by lock_:
  int supply_ = -1;       // volts last set, 0 off, -1 never since opening
  bool tone_on_ = false;
  bool in_tune_ = false;  // a tune's switch messages sent, its SetChannel not yet
  dvb::TransportTap tap_;
};

class LinuxDvbBackend : public ReceiverBackend {
 public:
  // root: the folder of the adapters, "/dev/dvb" on a real system.
  explicit LinuxDvbBackend(DvbSystem* system = &KernelDvbSystem(), std::string root = "/dev/dvb");
  int Count() override;
  std::unique_ptr<Receiver> Open(int index) override;

 private:
  bool ListsDvbS(int adapter);

  DvbSystem* system_;
  std::string root_;
  std::vector<int> adapters_;  // of the last Count
};

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_LINUXDVB_LINUX_DVB_RECEIVER_H_
