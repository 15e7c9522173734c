/*
 * Implements the system-call seam on the real kernel and the property helpers shared by its users.
 * Failures leave as -errno at once, so callers need not read errno.
 */
#include "devices/dvbkernel/dvb_system.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zv::dvb {
namespace {

// Interrupted ioctl and read calls are repeated. Close is not, because Linux releases the
// descriptor even then and a repeat could close a reused number.
class Kernel : public DvbSystem {
 public:
  int Open(const char* path, int flags) override {
    int fd = ::open(path, flags | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
  }
  int Close(int fd) override { return ::close(fd) < 0 ? -errno : 0; }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    int r;
    do {
      r = ::ioctl(fd, request, arg);
    } while (r < 0 && errno == EINTR);
    return r < 0 ? -errno : r;
  }
  long Read(int fd, void* buffer, size_t size) override {
    ssize_t n;
    do {
      n = ::read(fd, buffer, size);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -errno : static_cast<long>(n);
  }
};

}  // namespace

DvbSystem& KernelDvbSystem() {
  static Kernel kernel;
  return kernel;
}

dtv_property Property(uint32_t cmd, uint32_t data) {
  dtv_property p;
  // Clears the whole union, so a statistic the driver leaves untouched reads as length 0.
  std::memset(&p, 0, sizeof p);
  p.cmd = cmd;
  p.u.data = data;
  return p;
}

std::vector<uint32_t> DeliverySystems(DvbSystem& system, int frontend) {
  dtv_property p = Property(DTV_ENUM_DELSYS);
  dtv_properties list{1, &p};
  std::vector<uint32_t> systems;
  if (system.Ioctl(frontend, FE_GET_PROPERTY, &list) < 0) return systems;
  // The kernel returns one byte per system; the cap keeps a larger length from running past the
  // array.
  uint32_t n = std::min<uint32_t>(p.u.buffer.len, sizeof p.u.buffer.data);
  systems.assign(p.u.buffer.data, p.u.buffer.data + n);
  return systems;
}

}  // namespace zv::dvb
