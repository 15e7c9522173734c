// Serial ports through termios. A port is the device's descriptor and a
// wake pipe, so that a thread waiting for input can be released without
// closing the descriptor under it.
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/posix/serial_line.h"

namespace zv::plat {
namespace {

struct SerialPort {
  int fd = -1;
  int wake_read = -1;
  int wake_write = -1;
};

SerialPort* FromHandle(HANDLE port) { return static_cast<SerialPort*>(port); }

struct Speed {
  int baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

}  // namespace

bool TermiosSpeed(int baud, speed_t* code) {
  for (const Speed& s : kSpeeds) {
    if (s.baud == baud) {
      *code = s.code;
      return true;
    }
  }
  return false;
}

bool TermiosLineFlags(const SerialLine& line, tcflag_t* cflag) {
  tcflag_t f = 0;
  switch (line.data_bits) {
    case 5:
      f |= CS5;
      break;
    case 6:
      f |= CS6;
      break;
    case 7:
      f |= CS7;
      break;
    case 8:
      f |= CS8;
      break;
    default:
      return false;
  }
  switch (line.parity) {
    case 0:
      break;
    case 1:
      f |= PARENB | PARODD;
      break;
    case 2:
      f |= PARENB;
      break;
#ifdef CMSPAR
    // Stick parity: the parity bit is always PARODD's value.
    case 3:
      f |= PARENB | CMSPAR | PARODD;
      break;
    case 4:
      f |= PARENB | CMSPAR;
      break;
#endif
    default:
      return false;
  }
  switch (line.stop_bits) {
    case 0:
      break;
    case 1:
      // A UART sends one and a half stop bits for "two" only with 5 data
      // bits; with more there is no such setting.
      if (line.data_bits != 5) return false;
      f |= CSTOPB;
      break;
    case 2:
      if (line.data_bits == 5) return false;  // would be one and a half
      f |= CSTOPB;
      break;
    default:
      return false;
  }
  *cflag = f;
  return true;
}

namespace {

#ifdef CMSPAR
constexpr tcflag_t kLineMask = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB;
#else
constexpr tcflag_t kLineMask = CSIZE | PARENB | PARODD | CSTOPB;
#endif

// Unix98 pseudo-terminal slaves: majors 136 to 143.
bool IsPseudoTerminal(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
  unsigned device_major = major(st.st_rdev);
  return device_major >= 136 && device_major <= 143;
}

bool Configure(int fd, const SerialLine& line) {
  speed_t speed;
  tcflag_t line_flags;
  if (!TermiosSpeed(line.baud, &speed) || !TermiosLineFlags(line, &line_flags)) return false;
  termios tio;
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_cflag &= ~(kLineMask | CRTSCTS | HUPCL);
  tio.c_cflag |= line_flags | CLOCAL | CREAD;
  // Parity checked only with parity; no software flow control, no byte
  // replaced, stripped or dropped.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK | ISTRIP |
                                        IGNBRK | BRKINT | INLCR | IGNCR | ICRNL);
  if (line.parity != 0) tio.c_iflag |= INPCK;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return false;
  if (tcsetattr(fd, TCSANOW, &tio) != 0) return false;
  // tcsetattr succeeds when any part took: a driver without stick parity or
  // the speed keeps its own, and that would be another line. A
  // pseudo-terminal has no wire: it always reads back 8 bits, no parity.
  termios now;
  if (tcgetattr(fd, &now) != 0) return false;
  const tcflag_t kept = IsPseudoTerminal(fd) ? CSTOPB : kLineMask;
  return (now.c_cflag & kept) == (line_flags & kept) && cfgetospeed(&now) == speed &&
         cfgetispeed(&now) == speed;
}

void SetModemLine(int fd, int bit, bool on) {
  // A pseudo-terminal has no modem lines; the receiver's cable does.
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void Close(SerialPort* port) {
  if (port->fd >= 0) close(port->fd);
  if (port->wake_read >= 0) close(port->wake_read);
  if (port->wake_write >= 0) close(port->wake_write);
  delete port;
}

}  // namespace

HANDLE OpenSerialPort(const char* name, const SerialLine& line) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  std::string device = name[0] == '/' ? std::string(name) : std::string("/dev/") + name;
  auto* port = new SerialPort;
  // Non-blocking for good: a port without carrier must not hang the open,
  // and reads return at once with what has arrived.
  port->fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  int wake[2];
  if (port->fd < 0 || pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    Close(port);
    return nullptr;
  }
  port->wake_read = wake[0];
  port->wake_write = wake[1];
  // TIOCEXCL does not hold against privileged openers; the lock does.
  if (!isatty(port->fd) || ioctl(port->fd, TIOCEXCL) != 0 ||
      flock(port->fd, LOCK_EX | LOCK_NB) != 0 || !Configure(port->fd, line)) {
    Close(port);
    return nullptr;
  }
  SetModemLine(port->fd, TIOCM_DTR, line.dtr);
  SetModemLine(port->fd, TIOCM_RTS, false);
  tcflush(port->fd, TCIOFLUSH);
  return port;
}

int SerialRead(HANDLE handle, void* buffer, int size) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr || buffer == nullptr || size <= 0) return 0;
  for (;;) {
    ssize_t n = read(port->fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return 0;  // EAGAIN: nothing there
  }
}

SerialWaitResult SerialWait(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr) return SerialWaitResult::kFailed;
  pollfd fds[2] = {{port->wake_read, POLLIN, 0}, {port->fd, POLLIN | POLLPRI, 0}};
  for (;;) {
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return SerialWaitResult::kFailed;
    if (fds[0].revents != 0) return SerialWaitResult::kWoken;
    // A hung-up device stays readable (reads give nothing): not an event.
    if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return SerialWaitResult::kFailed;
    return SerialWaitResult::kEvent;
  }
}

void SerialWake(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr) return;
  // The byte stays in the pipe, so every later wait returns at once too.
  const char byte = 1;
  ssize_t n;
  do {
    n = write(port->wake_write, &byte, 1);
  } while (n < 0 && errno == EINTR);
}

int SerialWrite(HANDLE handle, const void* data, int size) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr || data == nullptr || size <= 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int done = 0;
  while (done < size) {
    ssize_t n = write(port->fd, bytes + done, 1);
    if (n == 1) {
      ++done;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) break;
    // The output queue is full: wait until the line has taken some of it.
    pollfd out{port->fd, POLLOUT, 0};
    int ready = poll(&out, 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) break;
  }
  return done;
}

void CloseSerialPort(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port != nullptr) Close(port);
}

}  // namespace zv::plat
