// How a serial line maps onto termios (defined in serial.cc; declared here
// for the tests, since a pseudo-terminal keeps 8 data bits and no parity and
// so cannot show the mapping).
#ifndef ZARVELON_PLATFORM_POSIX_SERIAL_LINE_H_
#define ZARVELON_PLATFORM_POSIX_SERIAL_LINE_H_

#include <termios.h>

#include "platform/platform.h"

namespace zv::plat {

// The speed constant for a baud rate; false for a rate termios lacks.
bool TermiosSpeed(int baud, speed_t* code);
// The CSIZE, PARENB, PARODD, CMSPAR and CSTOPB bits of the line; false when
// termios cannot express it.
bool TermiosLineFlags(const SerialLine& line, tcflag_t* cflag);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_POSIX_SERIAL_LINE_H_
