// A far end on a Linux pseudo-terminal: the port side is the terminal's
// slave device (/dev/pts/N), which a serial port opens like a real one; the
// far end serves the master side.
#ifndef ZARVELON_DEVICES_ZVR_PTY_FAR_END_H_
#define ZARVELON_DEVICES_ZVR_PTY_FAR_END_H_

#include <string>

#include "devices/zvr/far_end.h"

namespace zv::zvr {

class PtyFarEnd {
 public:
  PtyFarEnd() = default;
  ~PtyFarEnd();
  PtyFarEnd(const PtyFarEnd&) = delete;
  PtyFarEnd& operator=(const PtyFarEnd&) = delete;

  bool Open(std::string* error);
  // "/dev/pts/N", and the same as a port name under /dev/ ("pts/N").
  const std::string& DevicePath() const { return device_; }
  std::string PortName() const { return device_.substr(5); }

  // Feeds what arrives to the far end until Stop(); a port side that is not
  // open (or was closed) is waited for.
  void Serve(FarEnd& far_end);
  // From any thread, or from a signal handler.
  void Stop();
  LineStatus Line() const;

 private:
  class Link;
  int master_ = -1;
  int stop_read_ = -1;
  int stop_write_ = -1;
  std::string device_;
};

}  // namespace zv::zvr

#endif  // ZARVELON_DEVICES_ZVR_PTY_FAR_END_H_
