// The system calls of the Linux DVB backends (the USB receiver's and the
// terrestrial and cable front ends'), behind one small seam so that tests
// check every call and its arguments without hardware. Results follow
// the kernel's style: a value >= 0 on success, -errno on failure.
#ifndef ZARVELON_DEVICES_DVBKERNEL_DVB_SYSTEM_H_
#define ZARVELON_DEVICES_DVBKERNEL_DVB_SYSTEM_H_

#include <linux/dvb/frontend.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::dvb {

class DvbSystem {
 public:
  virtual ~DvbSystem() = default;
  virtual int Open(const char* path, int flags) = 0;
  virtual int Close(int fd) = 0;
  // arg is the ioctl's pointer argument, or its value for the ioctls that
  // take one (FE_SET_VOLTAGE, FE_SET_TONE, FE_DISEQC_SEND_BURST,
  // DMX_SET_BUFFER_SIZE).
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;
  virtual long Read(int fd, void* buffer, size_t size) = 0;
};

// The kernel's own calls.
DvbSystem& KernelDvbSystem();

// One property of FE_SET_PROPERTY or FE_GET_PROPERTY, the rest zeroed.
dtv_property Property(uint32_t cmd, uint32_t data = 0);

// The delivery systems (SYS_*) an open frontend lists; none when the
// driver cannot say.
std::vector<uint32_t> DeliverySystems(DvbSystem& system, int frontend);

// For the ioctls that take a value.
inline void* IoctlValue(unsigned long value) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

}  // namespace zv::dvb

#endif  // ZARVELON_DEVICES_DVBKERNEL_DVB_SYSTEM_H_
