#include "devices/dvbkernel/dvb_system.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <linux/dvb/dmx.h>

#include <cerrno>

namespace zv::dvb {
namespace {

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

void CloseTransportTap(DvbSystem& system, int& demux, int& dvr) {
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

}  // namespace zv::dvb
