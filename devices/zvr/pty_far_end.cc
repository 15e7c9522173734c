/*
 * Runs a FarEnd on the master side of a Linux pseudo-terminal. Open makes the terminal and a stop
 * pipe; Serve then loops on the calling thread, handing the bytes it reads to the far end, which
 * answers through a Link that writes to the same master. Each wait also polls the stop pipe, so
 * Stop can end an idle read, a pause or a blocked answer.
 */
#include "devices/zvr/pty_far_end.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zv::zvr {
namespace {

struct SpeedName {
  speed_t code;
  int baud;
};

// The B constants are codes, not necessarily rates, hence a table rather than a cast. A speed not
// listed here is reported as 0.
constexpr SpeedName kSpeeds[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
    {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
    {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
    {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
    {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
    {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
    {B3500000, 3500000}, {B4000000, 4000000},
};

int Baud(speed_t code) {
  for (const SpeedName& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

// Waits for the descriptor or the stop pipe; false when stopping.
bool WaitFor(int fd, short events, int stop_fd, int timeout_ms) {
  // A poll interrupted by a signal leaves both revents at 0, so it counts as "not stopping", as a
  // timeout does; callers therefore retry their own operation instead of trusting that the
  // descriptor is ready.
  pollfd fds[2] = {{fd, events, 0}, {stop_fd, POLLIN, 0}};
  int ready = poll(fds, 2, timeout_ms);
  if (ready < 0 && errno != EINTR) return false;
  return fds[1].revents == 0;
}

}  // namespace

class PtyFarEnd::Link : public FarEndLink {
 public:
  explicit Link(const PtyFarEnd& pty) : pty_(pty) {}
  bool Write(const void* data, size_t size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      // The master is non-blocking, so a write may take only part of the data: if 100 of 300 bytes
      // go, the next pass offers the remaining 200.
      ssize_t n = write(pty_.master_, p, size);
      if (n > 0) {
        p += n;
        size -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;  // the port side has gone
      // The port side reads slowly: its input queue is full.
      if (!WaitFor(pty_.master_, POLLOUT, pty_.stop_read_, 100)) return false;
    }
    return true;
  }
  LineStatus Line() override { return pty_.Line(); }

 private:
  const PtyFarEnd& pty_;
};

PtyFarEnd::~PtyFarEnd() {
  for (int fd : {master_, stop_read_, stop_write_}) {
    if (fd >= 0) close(fd);
  }
}

bool PtyFarEnd::Open(std::string* error) {
  int stop[2];
  // Non-blocking so that Stop cannot hang in a signal handler when the pipe is full; a full pipe
  // already wakes the waiters.
  if (pipe2(stop, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  stop_read_ = stop[0];
  stop_write_ = stop[1];
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    *error = std::string("pseudo-terminal: ") + std::strerror(errno);
    return false;
  }
  char name[128];
  if (ptsname_r(master_, name, sizeof name) != 0) {
    *error = std::string("ptsname: ") + std::strerror(errno);
    return false;
  }
  device_ = name;
  return true;
}

void PtyFarEnd::Stop() {
  const char byte = 1;
  // Nothing reads this byte back, so the pipe stays readable: after one Stop, later waits and
  // later Serve calls end too.
  ssize_t ignored = write(stop_write_, &byte, 1);
  (void)ignored;
}

LineStatus PtyFarEnd::Line() const {
  LineStatus s;
  // On the master, the terminal's settings are the slave side's.
  termios tio;
  // On failure the defaults go back, with speed and data bits 0.
  if (tcgetattr(master_, &tio) != 0) return s;
  s.speed = Baud(cfgetospeed(&tio));
  switch (tio.c_cflag & CSIZE) {
    case CS5:
      s.data_bits = 5;
      break;
    case CS6:
      s.data_bits = 6;
      break;
    case CS7:
      s.data_bits = 7;
      break;
    default:
      s.data_bits = 8;
      break;
  }
  if (tio.c_cflag & PARENB) {
    bool odd = (tio.c_cflag & PARODD) != 0;
#ifdef CMSPAR
    // With CMSPAR the parity bit is constant and PARODD picks its value: set gives mark, clear
    // gives space.
    if (tio.c_cflag & CMSPAR) {
      s.parity = odd ? 'M' : 'S';
    } else
#endif
    {
      s.parity = odd ? 'O' : 'E';
    }
  }
  s.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  s.parity_check = (tio.c_iflag & INPCK) != 0;
  s.rts_cts = (tio.c_cflag & CRTSCTS) != 0;
  s.xon_xoff_out = (tio.c_iflag & IXON) != 0;
  s.xon_xoff_in = (tio.c_iflag & IXOFF) != 0;
  s.canonical = (tio.c_lflag & ICANON) != 0;
  s.echo = (tio.c_lflag & ECHO) != 0;
  s.output_processing = (tio.c_oflag & OPOST) != 0;
  return s;
}

void PtyFarEnd::Serve(FarEnd& far_end) {
  Link link(*this);
  uint8_t buffer[4096];
  for (;;) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stop_read_, POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || fds[1].revents != 0) return;
    // Input is tested before any hang-up, so bytes sent just before the port side closed are still
    // fed. A hang-up alone makes poll return at once; without the pause this loop would spin.
    if ((fds[0].revents & POLLIN) == 0) {
      // No port side open: look again shortly.
      if (!WaitFor(stop_read_, POLLIN, stop_read_, 10)) return;
      continue;
    }
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      far_end.Feed(buffer, static_cast<size_t>(n), link);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      // Reading the master fails with EIO once the port side has closed; that is not final, since
      // it may be opened again. Passing the stop pipe as both descriptors makes this a 10 ms pause
      // that Stop cuts short.
      if (!WaitFor(stop_read_, POLLIN, stop_read_, 10)) return;
    }
  }
}

}  // namespace zv::zvr
