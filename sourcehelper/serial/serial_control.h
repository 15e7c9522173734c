// The library's one serial channel, which the serial control exports open,
// close and hand to the receiver module.
#ifndef ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CONTROL_H_
#define ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CONTROL_H_

#include "sourcehelper/serial/serial_channel.h"

namespace zv::serial {

SerialChannel& LibraryChannel();

}  // namespace zv::serial

#endif  // ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CONTROL_H_
