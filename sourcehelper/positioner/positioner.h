// The dish positioner's command layer: the DiSEqC 1.2 messages, the USALS
// motor angle and its encoding. What is sent through the active plug-in is
// in send_entry.h.
#ifndef ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_
#define ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_

#include <cstdint>

#include "zarvelon/records.h"

namespace zv::pos {

// A DiSEqC message: framing, address, command and 0 to 2 data bytes.
struct DiSEqCMessage {
  uint8_t bytes[5] = {};
  int length = 0;
};

enum class Command {
  kPositionerPowerOn,  // E0 31 03
  kPowerOnAny,         // E0 10 03
  kResetAny,           // E0 10 00
  kHalt,               // E0 31 60
  kLimitsOff,          // E0 31 63
  kSetEastLimit,       // E0 31 66
  kSetWestLimit,       // E0 31 67
  kDriveEastStep,      // E0 31 68 FF
  kDriveWestStep,      // E0 31 69 FF
  kDriveEast,          // E0 31 68 00, until a halt or a limit
  kDriveWest,          // E0 31 69 00
  kStorePosition,      // E0 31 6A n
  kGoToPosition,       // E0 31 6B n
  kSwitchInput,        // E0 10 38 C0 + 4 * (input - 1)
};

// data: the memory number (0 to 255, taken modulo 256) for the two position
// commands, the input 1 to 4 for kSwitchInput; not used by the others.
DiSEqCMessage CommandMessage(Command command, int data = 0);

// The go-to-angle message E0/E1 31 6E b1 b2.
struct USALSBytes {
  uint8_t b1 = 0;
  uint8_t b2 = 0;
};
DiSEqCMessage GoToAngleMessage(uint8_t framing, USALSBytes data);

// The motor angle in degrees (-90 to +90, NaN for a site on the equator at
// the satellite's own longitude) for a site and a satellite given in
// thousandths of a degree, north and east positive: the hour angle of the
// satellite seen from the site, east positive north of the equator and on
// it, mirrored (west positive) south of it, where a polar mount faces north
// and its motor turns the other way. No visibility test: a satellite below the horizon still yields an angle.
double USALSAngle(int site_latitude, int site_longitude, int orbital_position);

// The two data bytes of the go-to-angle message for an angle in degrees.
// An angle that is not a number (or not finite) encodes as D0 00.
USALSBytes EncodeUSALSAngle(double degrees);

}  // namespace zv::pos

#endif  // ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_
