#include "devices/ttusb2acc/linuxdvb/linux_dvb_receiver.h"

#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "devices/dvbkernel/bus_player.h"
#include "platform/platform.h"

namespace zv::ttusb {
namespace {

using dvb::Property;

// A switch powered from the receiver needs a moment after the supply comes
// on, and the bus a quiet moment around a message.
constexpr int kSwitchPowerUpMs = 100;
constexpr int kQuietMs = satbus::kQuietMs;
constexpr int kMaxMessage = 6;  // what the kernel's message holds

satbus::Step Step(satbus::Step::Kind kind, int value = 0) {
  satbus::Step s;
  s.kind = kind;
  s.value = value;
  return s;
}

// The messages and bursts that choose a switch input belong to a tune.
bool IsSwitching(const satbus::Step& step) {
  if (step.kind == satbus::Step::Kind::kBurst) return true;
  const std::vector<uint8_t>& b = step.bytes;
  return b.size() >= 4 && (b[0] & 0xFE) == 0xE0 && b[1] >= 0x10 && b[1] <= 0x17 &&
         (b[2] == 0x38 || b[2] == 0x39);
}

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
  const int voltage = request.voltage == 13 || request.voltage == 18 ? request.voltage : 0;
  satbus::Sequence steps;
  if (!in_tune_) {
    // No switch message came first: the whole careful start here.
    steps = BeginTune(voltage);
  } else if (voltage != supply_) {
    steps.push_back(Step(satbus::Step::Kind::kVoltage, voltage));
  }
  // The quiet time after the last message or burst has been kept by then.
  steps.push_back(Step(satbus::Step::Kind::kTone, request.tone ? 1 : 0));
  dvb::PlayBus(*system_, frontend_, steps, "ttusb2acc");
  supply_ = voltage;
  tone_on_ = request.tone;
  in_tune_ = false;
  // DTV_CLEAR went first, on its own, so the cache holds the supply and tone.
  dtv_property props[] = {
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

satbus::Sequence LinuxDvbReceiver::BeginTune(int voltage) {
  return {Step(satbus::Step::Kind::kClear), Step(satbus::Step::Kind::kTone, 0),
          Step(satbus::Step::Kind::kVoltage, voltage), Step(satbus::Step::Kind::kWait, kQuietMs)};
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
  satbus::Step what = Step(satbus::Step::Kind::kMessage);
  if (length == 0) {
    if (burst != 0 && burst != 1) return;
    what = Step(satbus::Step::Kind::kBurst, burst);
  } else if (length < 3 || length > kMaxMessage) {
    plat::DebugPrintf("ttusb2acc: a DiSEqC message of %d bytes is not sent\n", length);
    return;
  } else {
    what.bytes.assign(bytes, bytes + length);
  }
  satbus::Sequence steps;
  if (IsSwitching(what)) {
    // A tune's switch messages come before its SetChannel: the first one
    // opens the careful order (DTV_CLEAR, tone off, supply, 15 ms) that
    // SetChannel closes with the tone.
    if (!in_tune_) {
      // The committed message's option bit says the polarity the tune
      // will ask for; a supply switched off on purpose stays off.
      int voltage = supply_ == 0 ? 0 : 13;
      if (supply_ != 0 && length >= 4 && bytes[2] == 0x38) voltage = (bytes[3] & 0x02) ? 18 : 13;
      steps = BeginTune(voltage);
      supply_ = voltage;
      tone_on_ = false;
      in_tune_ = true;
    }
    steps.push_back(what);
    steps.push_back(Step(satbus::Step::Kind::kWait, kQuietMs));
  } else {
    // A message outside a tune (a positioner's): a supply never switched
    // on since opening comes on at 13 V for a switch fed by the receiver,
    // and the tone is off around the message and back after it, so a
    // motor command while streaming keeps the band.
    if (supply_ < 0) {
      steps.push_back(Step(satbus::Step::Kind::kVoltage, 13));
      steps.push_back(Step(satbus::Step::Kind::kWait, kSwitchPowerUpMs));
      supply_ = 13;
    }
    if (tone_on_) {
      steps.push_back(Step(satbus::Step::Kind::kTone, 0));
      steps.push_back(Step(satbus::Step::Kind::kWait, kQuietMs));
    }
    steps.push_back(what);
    if (tone_on_) {
      steps.push_back(Step(satbus::Step::Kind::kWait, kQuietMs));
      steps.push_back(Step(satbus::Step::Kind::kTone, 1));
    }
  }
  dvb::PlayBus(*system_, frontend_, steps, "ttusb2acc");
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
