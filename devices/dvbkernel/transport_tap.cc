/*
 * Opens a DVR and a demux device as a pair, points the demux at the front end's full output, and
 * reads the resulting packets from the DVR. The two descriptors are either both open or both -1
 * whenever lock_ is free, and CloseLocked is the one place that releases them.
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

// One above the highest 13-bit PID, 0x1FFF; the Linux demux takes it as a request for all PIDs.
constexpr uint16_t kWholeMultiplex = 0x2000;

// The caller holds the lock. Each descriptor becomes -1 once closed, so a second call does nothing
// and a half-opened pair can be passed in.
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
  // Adapters whose front ends share one demux have only demux0 and dvr0.
  auto open = [&](const char* kind, int flags, int* fd) {
    std::string path = adapter_path + "/" + kind + std::to_string(index);
    *fd = system_->Open(path.c_str(), flags);
    // Only a missing device node leads to the second try: with index 1, dvr1 falls back to dvr0. A
    // busy or forbidden device is reported as it is.
    if (*fd == -ENOENT && index != 0) {
      path = adapter_path + "/" + kind + "0";
      *fd = system_->Open(path.c_str(), flags);
    }
    if (*fd >= 0) return true;
    plat::DebugPrintf("%s: cannot open %s (%d)\n", who_, path.c_str(), -*fd);
    *fd = -1;
    return false;
  };
  if (!open("dvr", O_RDONLY | O_NONBLOCK, &dvr_)) return false;
  // Done before the filter starts the flow. The result is not checked, so a refusal does not stop
  // the tap from opening.
  system_->Ioctl(dvr_, DMX_SET_BUFFER_SIZE, IoctlValue(kDvrBufferBytes));
  if (!open("demux", O_RDWR, &demux_)) {
    CloseLocked(*system_, demux_, dvr_);
    return false;
  }
  dmx_pes_filter_params filter;
  std::memset(&filter, 0, sizeof filter);
  filter.pid = kWholeMultiplex;
  filter.input = DMX_IN_FRONTEND;
  filter.output = DMX_OUT_TS_TAP;
  filter.pes_type = DMX_PES_OTHER;
  // The filter runs as soon as it is set, so no DMX_START follows.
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
