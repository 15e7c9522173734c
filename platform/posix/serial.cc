// Serial ports through termios: raw 8N1, no flow control, opened for this
// process alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/posix/fd_handle.h"

namespace zv::plat {
namespace {

bool SpeedFor(int baud, speed_t* speed) {
  switch (baud) {
    case 1200:
      *speed = B1200;
      return true;
    case 2400:
      *speed = B2400;
      return true;
    case 4800:
      *speed = B4800;
      return true;
    case 9600:
      *speed = B9600;
      return true;
    case 19200:
      *speed = B19200;
      return true;
    case 38400:
      *speed = B38400;
      return true;
    case 57600:
      *speed = B57600;
      return true;
    case 115200:
      *speed = B115200;
      return true;
    default:
      return false;
  }
}

}  // namespace

HANDLE OpenSerialPort(const char* name) {
  if (name == nullptr) return nullptr;
  // Non-blocking open: a port without carrier must not hang the caller.
  int fd = open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // TIOCEXCL does not hold against privileged openers; the lock does.
  if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return nullptr;
  }
  int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return HandleFromFd(fd);
}

bool ConfigureSerialPort(HANDLE port, int baud) {
  int fd = FdFromHandle(port);
  speed_t speed;
  if (fd < 0 || !SpeedFor(baud, &speed)) return false;
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  tcflush(fd, TCIOFLUSH);
  return true;
}

int SerialRead(HANDLE port, void* buffer, int size, unsigned timeout_ms) {
  int fd = FdFromHandle(port);
  if (fd < 0 || buffer == nullptr || size <= 0) return 0;
  pollfd waiting{fd, POLLIN, 0};
  int ready;
  do {
    ready =
        poll(&waiting, 1, static_cast<int>(timeout_ms > 0x7fffffffu ? 0x7fffffffu : timeout_ms));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0 || (waiting.revents & POLLIN) == 0) return 0;
  for (;;) {
    ssize_t n = read(fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return 0;
  }
}

int SerialWrite(HANDLE port, const void* data, int size) {
  int fd = FdFromHandle(port);
  if (fd < 0 || data == nullptr || size <= 0) return 0;
  const char* p = static_cast<const char*>(data);
  int done = 0;
  while (done < size) {
    ssize_t n = write(fd, p + done, static_cast<size_t>(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  return done;
}

void CloseSerialPort(HANDLE port) {
  int fd = FdFromHandle(port);
  if (fd >= 0) close(fd);
}

}  // namespace zv::plat
