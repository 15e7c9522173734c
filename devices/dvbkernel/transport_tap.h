// The whole multiplex of one adapter as a transport stream: demuxN with a
// PES filter on PID 0x2000 into the TS tap, read from dvrN without
// blocking, its buffer enlarged. Open and Close come from the control
// thread while Read runs on the streaming thread.
#ifndef ZARVELON_DEVICES_DVBKERNEL_TRANSPORT_TAP_H_
#define ZARVELON_DEVICES_DVBKERNEL_TRANSPORT_TAP_H_

#include <cstdint>
#include <mutex>
#include <string>

#include "devices/dvbkernel/dvb_system.h"

namespace zv::dvb {

inline constexpr int kDvrBufferBytes = 4 << 20;

class TransportTap {
 public:
  // who: the backend's name in debug messages.
  TransportTap(DvbSystem* system, const char* who) : system_(system), who_(who) {}
  ~TransportTap() { Close(); }
  TransportTap(const TransportTap&) = delete;
  TransportTap& operator=(const TransportTap&) = delete;

  // Closes any tap open, then opens adapter_path/dvrN and demuxN, or dvr0
  // and demux0 where the numbered ones do not exist (front ends sharing
  // one demux). False,
  // with nothing left open, when a device does not open or the demux takes
  // no filter.
  bool Open(const std::string& adapter_path, int index);
  // Stops the filter and closes both devices; nothing when none is open.
  void Close();

  // Bytes read (at most size); 0 when none are ready (EAGAIN, an interrupted
  // call, or a kernel buffer that ran over and was flushed, which is counted
  // and read on); -EBADF without a call when no tap is open; otherwise the
  // device's -errno (ENODEV: the adapter has gone).
  long Read(uint8_t* buffer, int size);

  uint64_t overflows();

 private:
  DvbSystem* const system_;
  const char* const who_;
  std::mutex lock_;
  int demux_ = -1;  // guarded by lock_
  int dvr_ = -1;    // guarded by lock_
  uint64_t overflows_ = 0;  // guarded by lock_
};

}  // namespace zv::dvb

#endif  // ZARVELON_DEVICES_DVBKERNEL_TRANSPORT_TAP_H_
