/*
 * Turns a TuneRequest into one list of DTV properties for FE_SET_PROPERTY, and reads lock state
 * and signal figures back from the kernel. LinuxFrontendBackend probes the device nodes and builds
 * a LinuxFrontend from a listed id; that object owns its descriptor, while system_ is borrowed and
 * must outlive both. Tuning, status, supply and bus steps share lock_, so no other such call on
 * the object comes between a bus sequence and its tune. Stream data takes a separate path through
 * tap_, which StartStream opens and Read drains.
 */
#include "devices/dvbfrontend/linuxdvb/linux_frontend.h"

#include <fcntl.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "devices/dvbkernel/bus_player.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::dvbfe {
namespace {

using dvb::IoctlValue;
using dvb::Property;

// The property's data field is unsigned, so -1 travels as 0xFFFFFFFF.
constexpr uint32_t kIsdbtAuto = static_cast<uint32_t>(-1);

// Has no default case, so a compiler that checks switches over enums can point out a System added
// without a mapping. Keep the pairs in step with OurSystem, which reads the same table backwards.
uint32_t KernelSystem(System s) {
  switch (s) {
    case System::kDvbT: return SYS_DVBT;
    case System::kDvbT2: return SYS_DVBT2;
    case System::kDvbC: return SYS_DVBC_ANNEX_A;
    case System::kDvbCAnnexC: return SYS_DVBC_ANNEX_C;
    case System::kAtsc: return SYS_ATSC;
    case System::kQam: return SYS_DVBC_ANNEX_B;
    case System::kIsdbT: return SYS_ISDBT;
    case System::kDvbS: return SYS_DVBS;
    case System::kDvbS2: return SYS_DVBS2;
  }
  return SYS_UNDEFINED;
}

// Inverse of KernelSystem. On false *s is left unwritten, so callers must test the result before
// using it.
bool OurSystem(uint32_t kernel, System* s) {
  switch (kernel) {
    case SYS_DVBT: *s = System::kDvbT; return true;
    case SYS_DVBT2: *s = System::kDvbT2; return true;
    case SYS_DVBC_ANNEX_A: *s = System::kDvbC; return true;
    case SYS_DVBC_ANNEX_C: *s = System::kDvbCAnnexC; return true;
    case SYS_ATSC: *s = System::kAtsc; return true;
    case SYS_DVBC_ANNEX_B: *s = System::kQam; return true;
    case SYS_ISDBT: *s = System::kIsdbT; return true;
    case SYS_DVBS: *s = System::kDvbS; return true;
    case SYS_DVBS2: *s = System::kDvbS2; return true;
    default: return false;
  }
}

// kAuto, and any value outside the enum, ends at QAM_AUTO, which also stands for "find it
// yourself" on DVB-S2 although its modulations are PSK and APSK.
uint32_t KernelModulation(Modulation m) {
  switch (m) {
    case Modulation::kQam16: return QAM_16;
    case Modulation::kQam32: return QAM_32;
    case Modulation::kQam64: return QAM_64;
    case Modulation::kQam128: return QAM_128;
    case Modulation::kQam256: return QAM_256;
    case Modulation::kVsb8: return VSB_8;
    case Modulation::kQpsk: return QPSK;
    case Modulation::kPsk8: return PSK_8;
    case Modulation::kApsk16: return APSK_16;
    case Modulation::kApsk32: return APSK_32;
    case Modulation::kAuto: break;
  }
  return QAM_AUTO;
}

uint32_t KernelCodeRate(CodeRate r) {
  switch (r) {
    case CodeRate::k1_2: return FEC_1_2;
    case CodeRate::k2_3: return FEC_2_3;
    case CodeRate::k3_4: return FEC_3_4;
    case CodeRate::k5_6: return FEC_5_6;
    case CodeRate::k7_8: return FEC_7_8;
    case CodeRate::k8_9: return FEC_8_9;
    case CodeRate::k3_5: return FEC_3_5;
    case CodeRate::k4_5: return FEC_4_5;
    case CodeRate::k9_10: return FEC_9_10;
    case CodeRate::kAuto: break;
  }
  return FEC_AUTO;
}

uint32_t KernelInversion(Inversion i) {
  return i == Inversion::kOn ? INVERSION_ON : i == Inversion::kOff ? INVERSION_OFF
                                                                  : INVERSION_AUTO;
}

// Reads the first statistic, which in the DVB API covers the whole signal; later entries are per
// layer. With no entry, or a scale that is neither decibel nor relative, the Figure keeps its
// default. With scale_to_db 0.001, an svalue of -52300 becomes -52.3.
Figure FigureOf(const dtv_property& p, double scale_to_db) {
  Figure f;
  if (p.u.st.len == 0) return f;
  const dtv_stats& s = p.u.st.stat[0];
  if (s.scale == FE_SCALE_DECIBEL) {
    f.scale = Figure::Scale::kDecibel;
    f.decibels = static_cast<double>(s.svalue) * scale_to_db;
  } else if (s.scale == FE_SCALE_RELATIVE) {
    // Relative figures run from 0 to 0xFFFF in the API, so a larger driver value is capped rather
    // than cut to its low bits.
    f.scale = Figure::Scale::kRelative;
    f.relative = static_cast<uint32_t>(std::min<uint64_t>(s.uvalue, 0xFFFF));
  }
  return f;
}

// Leaves *value alone on false, so the caller's initial value stands when the driver does not
// count.
bool Counter(const dtv_property& p, uint64_t* value) {
  if (p.u.st.len == 0 || p.u.st.stat[0].scale != FE_SCALE_COUNTER) return false;
  *value = p.u.st.stat[0].uvalue;
  return true;
}

}  // namespace

LinuxFrontend::LinuxFrontend(dvb::DvbSystem* system, std::string adapter_path, int index, int fd)
    : system_(system),
      adapter_path_(std::move(adapter_path)),
      index_(index),
      frontend_(fd),
      tap_(system, "DVBFrontend") {}

// Ends the stream before closing the descriptor taken over in the constructor.
LinuxFrontend::~LinuxFrontend() {
  std::lock_guard<std::mutex> guard(lock_);
  tap_.Close();
  system_->Close(frontend_);
}

// Builds the list without the lock and takes it only for the device calls. True means the kernel
// accepted the request, not that there is a signal; ReadStatus tells whether the front end has
// locked.
bool LinuxFrontend::Tune(const TuneRequest& r) {
  const bool satellite = IsSatellite(r.system);
  // A satellite tune's bus steps start with DTV_CLEAR of their own, so the
  // cache keeps the supply and tone they set.
  std::vector<dtv_property> props;
  if (!satellite) props.push_back(Property(DTV_CLEAR));
  props.push_back(Property(DTV_DELIVERY_SYSTEM, KernelSystem(r.system)));
  // The API wants kHz for satellite and Hz for the rest. A satellite frequency here is the one at
  // the tuner input, after the LNB: 1236000000 Hz is sent as 1236000.
  props.push_back(Property(DTV_FREQUENCY, satellite ? r.frequency_hz / 1000 : r.frequency_hz));
  switch (r.system) {
    case System::kDvbS:
    case System::kDvbS2:
      props.push_back(Property(DTV_SYMBOL_RATE, r.symbol_rate));
      props.push_back(Property(DTV_INNER_FEC, KernelCodeRate(r.code_rate)));
      // DVB-S has QPSK alone.
      props.push_back(Property(DTV_MODULATION, r.system == System::kDvbS ? static_cast<uint32_t>(QPSK)
                                                                         : KernelModulation(r.modulation)));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      if (r.system == System::kDvbS2) {
        // DVB-S has a fixed roll-off and no pilots or stream ids, so these three are sent for
        // DVB-S2 alone.
        props.push_back(Property(DTV_ROLLOFF, ROLLOFF_AUTO));
        props.push_back(Property(DTV_PILOT, PILOT_AUTO));
        props.push_back(Property(DTV_STREAM_ID, NO_STREAM_ID_FILTER));
      }
      break;
    case System::kDvbT:
    case System::kDvbT2:
      // Bandwidth and inversion are all that DVB-T and T2 take from the request besides system and
      // frequency. The rest is left to the demodulator, so a modulation or code rate in the
      // request has no effect here.
      props.push_back(Property(DTV_BANDWIDTH_HZ, r.bandwidth_hz));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      props.push_back(Property(DTV_MODULATION, QAM_AUTO));
      props.push_back(Property(DTV_CODE_RATE_HP, FEC_AUTO));
      props.push_back(Property(DTV_CODE_RATE_LP, FEC_AUTO));
      props.push_back(Property(DTV_TRANSMISSION_MODE, TRANSMISSION_MODE_AUTO));
      props.push_back(Property(DTV_GUARD_INTERVAL, GUARD_INTERVAL_AUTO));
      props.push_back(Property(DTV_HIERARCHY, HIERARCHY_AUTO));
      // T2: the first data PLP, whatever its number.
      if (r.system == System::kDvbT2) props.push_back(Property(DTV_STREAM_ID, NO_STREAM_ID_FILTER));
      break;
    case System::kDvbC:
    case System::kDvbCAnnexC:
      props.push_back(Property(DTV_SYMBOL_RATE, r.symbol_rate));
      props.push_back(Property(DTV_MODULATION, KernelModulation(r.modulation)));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      // These cable systems have no inner code, so the request's code_rate is not used.
      props.push_back(Property(DTV_INNER_FEC, FEC_NONE));
      break;
    case System::kAtsc:
      // Fixed to 8-VSB whatever r.modulation holds; cable QAM goes through kQam below.
      props.push_back(Property(DTV_MODULATION, VSB_8));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      break;
    case System::kQam:
      props.push_back(Property(DTV_MODULATION, KernelModulation(r.modulation)));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      break;
    case System::kIsdbT:
      props.push_back(Property(DTV_BANDWIDTH_HZ, r.bandwidth_hz));
      props.push_back(Property(DTV_INVERSION, KernelInversion(r.inversion)));
      // A bit mask with one bit per layer: 1 + 2 + 4 enables A, B and C.
      props.push_back(Property(DTV_ISDBT_LAYER_ENABLED, 7));
      // The kernel's "auto" (-1) for each layer, as the client tools send:
      // 0 would ask for layers without segments.
      for (uint32_t cmd : {DTV_ISDBT_LAYERA_SEGMENT_COUNT, DTV_ISDBT_LAYERA_TIME_INTERLEAVING,
                           DTV_ISDBT_LAYERB_SEGMENT_COUNT, DTV_ISDBT_LAYERB_TIME_INTERLEAVING,
                           DTV_ISDBT_LAYERC_SEGMENT_COUNT, DTV_ISDBT_LAYERC_TIME_INTERLEAVING})
        props.push_back(Property(cmd, kIsdbtAuto));
      break;
  }
  // Must stay last: the kernel works through the list in order, and DTV_TUNE starts the tune with
  // what has been set up to that point.
  props.push_back(Property(DTV_TUNE));
  // Points into props, so nothing may be appended to the vector after this, and it must live until
  // the ioctl returns.
  dtv_properties list{static_cast<uint32_t>(props.size()), props.data()};
  std::lock_guard<std::mutex> guard(lock_);
  // The supply, tone and switch have to be in place before the tune starts. Holding lock_ across
  // both calls keeps a SendBus or SetAntennaPower from another thread from changing the line in
  // between.
  if (satellite) dvb::PlayBus(*system_, frontend_, r.bus, "DVBFrontend");
  int result = system_->Ioctl(frontend_, FE_SET_PROPERTY, &list);
  if (result < 0) {
    plat::DebugPrintf("DVBFrontend: %s/frontend%d: FE_SET_PROPERTY failed (%d)\n",
                      adapter_path_.c_str(), index_, -result);
    return false;
  }
  return true;
}

// False means that even the status bits could not be read. A failure of the statistics alone still
// returns true, with the lock flags filled in and the figures at their defaults, since a driver
// may lack them.
bool LinuxFrontend::ReadStatus(FrontendStatus* status) {
  *status = FrontendStatus();
  std::lock_guard<std::mutex> guard(lock_);
  fe_status_t bits = {};
  if (system_->Ioctl(frontend_, FE_READ_STATUS, &bits) < 0) return false;
  status->signal = (bits & FE_HAS_SIGNAL) != 0;
  status->carrier = (bits & FE_HAS_CARRIER) != 0;
  status->locked = (bits & FE_HAS_LOCK) != 0;
  dtv_property props[] = {
      Property(DTV_STAT_SIGNAL_STRENGTH),       Property(DTV_STAT_CNR),
      Property(DTV_STAT_POST_ERROR_BIT_COUNT),  Property(DTV_STAT_POST_TOTAL_BIT_COUNT),
      Property(DTV_STAT_ERROR_BLOCK_COUNT),
  };
  // The count must match the entries of props, and the indexes used below follow their order.
  dtv_properties list{5, props};
  if (system_->Ioctl(frontend_, FE_GET_PROPERTY, &list) < 0) return true;
  status->strength = FigureOf(props[0], 0.001);  // 0.001 dBm
  status->cnr = FigureOf(props[1], 0.001);       // 0.001 dB
  uint64_t errors = 0, bits_counted = 0;
  // Errors mean nothing without the total they were counted over, so the pair is stored only when
  // both counters are present.
  if (Counter(props[2], &errors) && Counter(props[3], &bits_counted)) {
    status->bit_errors = errors;
    status->bit_count = bits_counted;
  }
  // Separate from the bit counters: a driver may offer one kind and not the other.
  status->has_block_errors = Counter(props[4], &status->block_errors);
  return true;
}

void LinuxFrontend::SetAntennaPower(bool on) {
  std::lock_guard<std::mutex> guard(lock_);
  // FE_SET_VOLTAGE takes the enum value itself as its argument, not a pointer to it, hence
  // IoctlValue.
  system_->Ioctl(frontend_, FE_SET_VOLTAGE, IoctlValue(on ? SEC_VOLTAGE_13 : SEC_VOLTAGE_OFF));
}

// For bus steps without a tune, such as moving a dish. The lock is held for the whole sequence,
// waits included, so a ReadStatus meanwhile blocks until it ends.
bool LinuxFrontend::SendBus(const satbus::Sequence& steps) {
  std::lock_guard<std::mutex> guard(lock_);
  return dvb::PlayBus(*system_, frontend_, steps, "DVBFrontend");
}

bool LinuxFrontend::StartStream() {
  std::lock_guard<std::mutex> guard(lock_);
  return tap_.Open(adapter_path_, index_);
}

// Closes just the tap; frontend_ stays open, so tuning and status go on working.
void LinuxFrontend::StopStream() {
  std::lock_guard<std::mutex> guard(lock_);
  tap_.Close();
}

int LinuxFrontend::Read(uint8_t* buffer, int size) {
  // A count of bytes, where 0 means no data yet, or a negative errno. Errors become -1 and are
  // logged, except EBADF, the error for a descriptor that is not open.
  long n = tap_.Read(buffer, size);
  if (n >= 0) return static_cast<int>(n);
  // ENODEV and the like: the adapter has gone.
  if (n != -EBADF)
    plat::DebugPrintf("DVBFrontend: reading %s/dvr%d failed (%ld)\n", adapter_path_.c_str(),
                      index_, -n);
  return -1;
}

LinuxFrontendBackend::LinuxFrontendBackend(dvb::DvbSystem* system, std::string root,
                                           bool antenna_power)
    : system_(system), root_(std::move(root)), antenna_power_(antenna_power) {}

// Tries all 16 x 4 names and does not stop at a gap, because adapter numbers can have holes once a
// device is unplugged.
std::vector<FrontendInfo> LinuxFrontendBackend::List() {
  std::vector<FrontendInfo> found;
  for (int a = 0; a < kMaxAdapters; ++a) {
    for (int f = 0; f < kMaxFrontends; ++f) {
      std::string id = "adapter" + std::to_string(a) + "/frontend" + std::to_string(f);
      std::string path = root_ + "/" + id;
      // Read-only is enough for the queries below, and the kernel allows it while another program
      // holds the front end for writing, so a busy device is still listed.
      int fd = system_->Open(path.c_str(), O_RDONLY | O_NONBLOCK);
      if (fd < 0) continue;
      FrontendInfo info;
      info.id = id;
      info.antenna_power = antenna_power_;
      dvb_frontend_info fe;
      std::memset(&fe, 0, sizeof fe);
      // A front end whose FE_GET_INFO fails is still listed, with the name and capability flags
      // left at their defaults.
      if (system_->Ioctl(fd, FE_GET_INFO, &fe) >= 0) {
        // The name is a fixed-size array, so it is terminated here before being read as a C
        // string.
        fe.name[sizeof fe.name - 1] = '\0';
        info.name = fe.name;
        info.qam_auto = (fe.caps & FE_CAN_QAM_AUTO) != 0;
        info.inversion_auto = (fe.caps & FE_CAN_INVERSION_AUTO) != 0;
      }
      for (uint32_t kernel : dvb::DeliverySystems(*system_, fd)) {
        System s;
        // Kernel systems without a counterpart are dropped, so the list can end up empty.
        if (OurSystem(kernel, &s)) info.systems.push_back(s);
      }
      system_->Close(fd);
      found.push_back(std::move(info));
    }
  }
  return found;
}

// Takes an id in the form List makes. Returns null when the id has another form or the node does
// not open.
std::unique_ptr<Frontend> LinuxFrontendBackend::Open(const FrontendInfo& info) {
  size_t slash = info.id.find('/');
  if (slash == std::string::npos || info.id.compare(slash + 1, 8, "frontend") != 0) return nullptr;
  // Skips the slash and the eight letters of "frontend". In "adapter0/frontend1" the slash is at
  // 8, so the number starts at 17.
  int index = std::atoi(info.id.c_str() + slash + 9);
  std::string path = root_ + "/" + info.id;
  // Tuning and supply ioctls need write access, which the kernel grants to one opener at a time,
  // so this can fail for a front end that List has just shown.
  int fd = system_->Open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) {
    plat::DebugPrintf("DVBFrontend: cannot open %s (%d)\n", path.c_str(), -fd);
    return nullptr;
  }
  return std::make_unique<LinuxFrontend>(system_, root_ + "/" + info.id.substr(0, slash), index,
                                         fd);
}

}  // namespace zv::dvbfe
