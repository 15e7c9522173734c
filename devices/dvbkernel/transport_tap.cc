/*
 * Routes an adapter's full multiplex from the demux to the dvr device and reads it there. Open
 * sets up both devices or neither, and Close undoes it. The lock guards the descriptors and the
 * overflow count, which runs on across reopenings.
 */
#include "devices/dvbkernel/transport_tap.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace zv::dvb {
namespace {

// PIDs have 13 bits and end at 0x1FFF, so this value cannot be a packet's PID; the demux takes it
// as all of them.
constexpr uint16_t kWholeMultiplex = 0x2000;

// The caller holds the lock. Setting -1 makes a second call do nothing and lets a half-opened tap
// be closed.
void CloseLocked(DvbSystem& system, int& demux, int& dvr) {
  if (demux >= 0) {
    system.Ioctl(demux, DMX_STOP, nullptr);
    system.Close(demux);
    demux = -1;
  }
  if (dvr >= 0) {
    system.Close(dvr);
    dvr = -1;
  }
}

}  // namespace

bool TransportTap::Open(const std::string& adapter_path, int index) {
  std::lock_guard<std::mutex> guard(lock_);
  CloseLocked(*system_, demux_, dvr_);
  std::string n = std::to_string(index);
  std::string dvr = adapter_path + "/dvr" + n, demux = adapter_path + "/demux" + n;
  dvr_ = system_->Open(dvr.c_str(), O_RDONLY | O_NONBLOCK);
  if (dvr_ < 0) {
    plat::DebugPrintf("%s: cannot open %s (%d)\n", who_, dvr.c_str(), -dvr_);
    dvr_ = -1;
    return false;
  }
  // Done before the filter starts filling the buffer. A refusal is ignored, as the tap still works
  // with the default size.
  system_->Ioctl(dvr_, DMX_SET_BUFFER_SIZE, IoctlValue(kDvrBufferBytes));
  demux_ = system_->Open(demux.c_str(), O_RDWR);
  if (demux_ < 0) {
    plat::DebugPrintf("%s: cannot open %s (%d)\n", who_, demux.c_str(), -demux_);
    demux_ = -1;
    CloseLocked(*system_, demux_, dvr_);
    return false;
  }
  dmx_pes_filter_params filter;
  std::memset(&filter, 0, sizeof filter);
  filter.pid = kWholeMultiplex;
  filter.input = DMX_IN_FRONTEND;
  filter.output = DMX_OUT_TS_TAP;
  filter.pes_type = DMX_PES_OTHER;
  // Data flows as soon as the filter is set, so the dvr device is already open by now.
  filter.flags = DMX_IMMEDIATE_START;
  int r = system_->Ioctl(demux_, DMX_SET_PES_FILTER, &filter);
  if (r < 0) {
    // A tap without its filter would hold both devices and never deliver.
    plat::DebugPrintf("%s: DMX_SET_PES_FILTER failed (%d)\n", who_, -r);
    CloseLocked(*system_, demux_, dvr_);
    return false;
  }
  return true;
}

void TransportTap::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  CloseLocked(*system_, demux_, dvr_);
}

long TransportTap::Read(uint8_t* buffer, int size) {
  int dvr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    dvr = dvr_;
  }
  if (dvr < 0) return -EBADF;
  if (size <= 0) return 0;
  long n = system_->Read(dvr, buffer, static_cast<size_t>(size));
  if (n > 0) return std::min<long>(n, size);
  if (n == -EOVERFLOW) {
    std::lock_guard<std::mutex> guard(lock_);
    ++overflows_;
    return 0;
  }
  if (n == 0 || n == -EAGAIN || n == -EINTR) return 0;
  return n;
}

uint64_t TransportTap::overflows() {
  std::lock_guard<std::mutex> guard(lock_);
  return overflows_;
}

}  // namespace zv::dvb
