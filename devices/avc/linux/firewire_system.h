// The seam between the firewire-cdev capture path and the kernel: every
// system call the path makes goes through this interface, so tests can
// stand a simulated bus with a simulated deck behind it.
#ifndef ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_SYSTEM_H_
#define ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::avc {

class FirewireSystem {
 public:
  virtual ~FirewireSystem() = default;
  // Paths of the firewire character devices, /dev/fw0 first.
  virtual std::vector<std::string> DeviceNodes() = 0;
  virtual int Open(const std::string& path) = 0;  // -1 on failure
  virtual void Close(int fd) = 0;
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;  // < 0 on failure
  // Waits at most timeout_ms for one event and reads it; returns its size,
  // 0 on time-out, -1 on failure.
  virtual long ReadEvent(int fd, void* buffer, size_t size, int timeout_ms) = 0;
  // The isochronous payload buffer of the fd's context; null on failure.
  virtual uint8_t* MapBuffer(int fd, size_t size) = 0;
  virtual void UnmapBuffer(uint8_t* address, size_t size) = 0;
};

// The kernel's, for the real capture path. Lives for the whole process.
FirewireSystem& KernelFirewire();

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_SYSTEM_H_
