/*
 * Drives one DVB frontend by ioctls and takes its stream from a transport tap. The backend scans
 * the adapter folders, and its Open gives the frontend descriptor to a receiver, which closes it
 * at the end. Tuning, state reads and DiSEqC hold lock_, so their ioctl sequences never
 * interleave. SetChannel leaves supply_set_ and tone_on_ for SendDiSEqC, which uses them to decide
 * whether to power the switch and whether to restore the tone.
 */
#include "devices/ttusb2acc/linuxdvb/linux_dvb_receiver.h"

#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace zv::ttusb {
namespace {

using dvb::Property;

// A switch powered from the receiver needs a moment after the supply comes
// on, and the bus a quiet moment around a message.
constexpr unsigned kSwitchPowerUpMs = 100;
constexpr unsigned kQuietMs = 15;

// Scales 0..0xFFFF onto 0..250 with integer division: 0x8000 gives 32768 * 250 / 65535 = 125, so
// 12.5 dB. Larger input is clamped first, so the result never exceeds full scale.
uint16_t RelativeToTenths(uint64_t relative) {
  return static_cast<uint16_t>(std::min<uint64_t>(relative, 0xFFFF) * kRelativeSnrFullScale /
                               0xFFFF);
}

}  // namespace

LinuxDvbReceiver::LinuxDvbReceiver(DvbSystem* system, std::string adapter_path, int frontend)
    : system_(system),
      adapter_path_(std::move(adapter_path)),
      frontend_(frontend),
      tap_(system, "ttusb2acc") {}

LinuxDvbReceiver::~LinuxDvbReceiver() {
  std::lock_guard<std::mutex> guard(lock_);
  tap_.Close();
  // The supply is switched off through the same descriptor, so this must come before the Close.
  system_->Ioctl(frontend_, FE_SET_VOLTAGE, IoctlValue(SEC_VOLTAGE_OFF));
  system_->Close(frontend_);
}

void LinuxDvbReceiver::SetChannel(const TuneRequest& request) {
  std::lock_guard<std::mutex> guard(lock_);
  // A voltage other than 13 or 18 switches the supply off. Voltage and tone are set ahead of the
  // tune because they select the polarisation and band the LNB delivers while the frontend
  // searches.
  fe_sec_voltage voltage = request.voltage == 13   ? SEC_VOLTAGE_13
                           : request.voltage == 18 ? SEC_VOLTAGE_18
                                                   : SEC_VOLTAGE_OFF;
  system_->Ioctl(frontend_, FE_SET_VOLTAGE, IoctlValue(voltage));
  system_->Ioctl(frontend_, FE_SET_TONE, IoctlValue(request.tone ? SEC_TONE_ON : SEC_TONE_OFF));
  supply_set_ = true;
  tone_on_ = request.tone;
  // The kernel applies the properties in array order: DTV_CLEAR first drops what an earlier tune
  // left, and DTV_TUNE must stay last because it starts the tune with the values before it.
  dtv_property props[] = {
      Property(DTV_CLEAR),
      Property(DTV_DELIVERY_SYSTEM, SYS_DVBS),
      Property(DTV_FREQUENCY, request.IntermediateKhz()),
      Property(DTV_SYMBOL_RATE, request.symbol_rate),
      Property(DTV_INNER_FEC, FEC_AUTO),
      Property(DTV_INVERSION, INVERSION_AUTO),
      Property(DTV_TUNE),
  };
  dtv_properties list{static_cast<uint32_t>(sizeof props / sizeof props[0]), props};
  int r = system_->Ioctl(frontend_, FE_SET_PROPERTY, &list);
  if (r < 0)
    plat::DebugPrintf("ttusb2acc: %s: FE_SET_PROPERTY failed (%d)\n", adapter_path_.c_str(), -r);
}

// Only a failed status read returns false. The signal-to-noise value is tried as a decibel
// statistic, then a relative one, then by the older FE_READ_SNR, and is 0 if that fails too.
bool LinuxDvbReceiver::ReadState(SignalState* state) {
  std::lock_guard<std::mutex> guard(lock_);
  fe_status_t status = {};
  if (system_->Ioctl(frontend_, FE_READ_STATUS, &status) < 0) return false;
  state->locked = (status & FE_HAS_LOCK) != 0;
  dtv_property cnr = Property(DTV_STAT_CNR);
  dtv_properties list{1, &cnr};
  if (system_->Ioctl(frontend_, FE_GET_PROPERTY, &list) >= 0 && cnr.u.st.len > 0) {
    const dtv_stats& s = cnr.u.st.stat[0];
    if (s.scale == FE_SCALE_DECIBEL) {
      // The statistic is in thousandths of a dB: 12345 becomes 123, which is 12.3 dB. Negative
      // values become 0, as the field is unsigned.
      int64_t tenths = s.svalue / 100;
      state->snr_tenths = static_cast<uint16_t>(std::clamp<int64_t>(tenths, 0, 0xFFFF));
      state->snr_relative = false;
      return true;
    }
    if (s.scale == FE_SCALE_RELATIVE) {
      state->snr_tenths = RelativeToTenths(s.uvalue);
      state->snr_relative = true;
      return true;
    }
  }
  uint16_t snr = 0;
  if (system_->Ioctl(frontend_, FE_READ_SNR, &snr) < 0) snr = 0;
  state->snr_tenths = RelativeToTenths(snr);
  state->snr_relative = true;
  return true;
}

void LinuxDvbReceiver::SendDiSEqC(const uint8_t* bytes, int length, int burst) {
  std::lock_guard<std::mutex> guard(lock_);
  dvb_diseqc_master_cmd cmd;
  std::memset(&cmd, 0, sizeof cmd);
  if (length == 0) {
    // With no message and no burst asked for, such as kNoBurst, this returns before the supply or
    // the tone is touched.
    if (burst != 0 && burst != 1) return;
  } else if (length < 3 || length > static_cast<int>(sizeof cmd.msg)) {
    plat::DebugPrintf("ttusb2acc: a DiSEqC message of %d bytes is not sent\n", length);
    return;
  } else {
    std::memcpy(cmd.msg, bytes, static_cast<size_t>(length));
    cmd.msg_len = static_cast<uint8_t>(length);
  }
  // The switch messages of a tune come before the tune sets the supply: a
  // supply never switched on since opening would leave a switch fed by the
  // receiver unpowered, so it comes on at 13 V first. A supply switched off
  // on purpose stays off (the switch is then powered from elsewhere).
  if (!supply_set_) {
    system_->Ioctl(frontend_, FE_SET_VOLTAGE, IoctlValue(SEC_VOLTAGE_13));
    supply_set_ = true;
    plat::DeviceSleep(kSwitchPowerUpMs);
  }
  // The continuous tone must be off while the bus carries a message; it is
  // restored afterwards, so a motor command while streaming keeps the band.
  const bool tone = tone_on_;
  // tone_on_ itself is left alone, since the tone is only interrupted here; it keeps what the last
  // SetChannel asked for.
  if (tone) {
    system_->Ioctl(frontend_, FE_SET_TONE, IoctlValue(SEC_TONE_OFF));
    plat::DeviceSleep(kQuietMs);
  }
  if (length == 0) {
    system_->Ioctl(frontend_, FE_DISEQC_SEND_BURST,
                   IoctlValue(burst == 0 ? SEC_MINI_A : SEC_MINI_B));
  } else {
    system_->Ioctl(frontend_, FE_DISEQC_SEND_MASTER_CMD, &cmd);
  }
  if (tone) {
    plat::DeviceSleep(kQuietMs);
    system_->Ioctl(frontend_, FE_SET_TONE, IoctlValue(SEC_TONE_ON));
  }
}

void LinuxDvbReceiver::RecordOnOff(bool on) {
  std::lock_guard<std::mutex> guard(lock_);
  if (on)
    tap_.Open(adapter_path_, 0);
  else
    tap_.Close();
}

int LinuxDvbReceiver::Read(uint8_t* buffer, int size) {
  // The library's read has no "gone": a failed device reads as no data.
  return static_cast<int>(std::max<long>(tap_.Read(buffer, size), 0));
}

LinuxDvbBackend::LinuxDvbBackend(DvbSystem* system, std::string root)
    : system_(system), root_(std::move(root)) {}

bool LinuxDvbBackend::ListsDvbS(int adapter) {
  std::string path = root_ + "/adapter" + std::to_string(adapter) + "/frontend0";
  // Read-only is enough to ask for the delivery systems, and it also works while another program
  // holds the frontend open for writing.
  int fd = system_->Open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  std::vector<uint32_t> systems = dvb::DeliverySystems(*system_, fd);
  system_->Close(fd);
  bool dvbs = std::find(systems.begin(), systems.end(), SYS_DVBS) != systems.end();
  return dvbs;
}

// Rebuilds the list that gives Open's index its meaning. If only adapters 0 and 2 list DVB-S, the
// count is 2 and index 1 stands for adapter2.
int LinuxDvbBackend::Count() {
  adapters_.clear();
  for (int a = 0; a < kMaxAdapters; ++a) {
    if (ListsDvbS(a)) adapters_.push_back(a);
  }
  return static_cast<int>(adapters_.size());
}

std::unique_ptr<Receiver> LinuxDvbBackend::Open(int index) {
  // Scans only when the list is empty, so indices keep their meaning from one Count to the next.
  if (adapters_.empty()) Count();
  if (index < 0 || index >= static_cast<int>(adapters_.size())) return nullptr;
  std::string adapter = root_ + "/adapter" + std::to_string(adapters_[static_cast<size_t>(index)]);
  // Setting voltage, tone and tuning needs write access, unlike the scan.
  int fd = system_->Open((adapter + "/frontend0").c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) {
    plat::DebugPrintf("ttusb2acc: cannot open %s/frontend0 (%d)\n", adapter.c_str(), -fd);
    return nullptr;
  }
  return std::make_unique<LinuxDvbReceiver>(system_, adapter, fd);
}

}  // namespace zv::ttusb
