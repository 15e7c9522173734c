#include "sourcehelper/positioner/positioner.h"

#include <cmath>

namespace zv::pos {
namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kPi = 3.141592653589793;
// Earth radius over the radius of the geostationary orbit.
constexpr double kEarthToOrbit = 0.1513;

// Tenths of a degree as sixteenths.
constexpr uint8_t kSixteenths[10] = {0, 2, 3, 5, 6, 8, 10, 11, 13, 14};

DiSEqCMessage Message(uint8_t framing, uint8_t address, uint8_t command) {
  DiSEqCMessage m;
  m.bytes[0] = framing;
  m.bytes[1] = address;
  m.bytes[2] = command;
  m.length = 3;
  return m;
}

DiSEqCMessage Message(uint8_t framing, uint8_t address, uint8_t command, uint8_t data) {
  DiSEqCMessage m = Message(framing, address, command);
  m.bytes[3] = data;
  m.length = 4;
  return m;
}
}  // namespace

DiSEqCMessage CommandMessage(Command command, int data) {
  const uint8_t n = static_cast<uint8_t>(data & 0xFF);
  switch (command) {
    case Command::kPositionerPowerOn:
      return Message(0xE0, 0x31, 0x03);
    case Command::kPowerOnAny:
      return Message(0xE0, 0x10, 0x03);
    case Command::kResetAny:
      return Message(0xE0, 0x10, 0x00);
    case Command::kHalt:
      return Message(0xE0, 0x31, 0x60);
    case Command::kLimitsOff:
      return Message(0xE0, 0x31, 0x63);
    case Command::kSetEastLimit:
      return Message(0xE0, 0x31, 0x66);
    case Command::kSetWestLimit:
      return Message(0xE0, 0x31, 0x67);
    case Command::kDriveEastStep:
      return Message(0xE0, 0x31, 0x68, 0xFF);
    case Command::kDriveWestStep:
      return Message(0xE0, 0x31, 0x69, 0xFF);
    case Command::kDriveEast:
      return Message(0xE0, 0x31, 0x68, 0x00);
    case Command::kDriveWest:
      return Message(0xE0, 0x31, 0x69, 0x00);
    case Command::kStorePosition:
      return Message(0xE0, 0x31, 0x6A, n);
    case Command::kGoToPosition:
      return Message(0xE0, 0x31, 0x6B, n);
    case Command::kSwitchInput:
      // The C nibble tells the switch to change only position and option.
      return Message(0xE0, 0x10, 0x38, static_cast<uint8_t>(0xC0 | (((data - 1) & 3) << 2)));
  }
  return DiSEqCMessage();
}

DiSEqCMessage GoToAngleMessage(uint8_t framing, USALSBytes data) {
  DiSEqCMessage m = Message(framing, 0x31, 0x6E, data.b1);
  m.bytes[4] = data.b2;
  m.length = 5;
  return m;
}

double USALSAngle(int site_latitude, int site_longitude, int orbital_position) {
  const double lat = site_latitude * 0.001 * kDegreesToRadians;
  const double lon = site_longitude * 0.001 * kDegreesToRadians;
  const double sat = orbital_position * 0.001 * kDegreesToRadians;
  const double d = sat - lon;
  // One-argument arctangents throughout: the motor's angle is folded into
  // -90..+90 degrees, which a two-argument form would not do.
  // North of the equator (and on it) the quotient gives the azimuth from
  // due south and pi turns it into the convention of the last step. South of
  // it the satellites lie to the north and the quotient already has that
  // convention, so the half turn is left out; the result is then the hour
  // angle, east positive. A polar mount there faces north and its motor
  // turns the other way for the same satellite, so the sign is mirrored:
  // 34 S, a satellite 12 degrees east gives -13.7 degrees (D0 DB).
  const bool south = lat < 0;
  const double az = std::atan(std::tan(d) / std::sin(lat)) + (south ? 0.0 : kPi);
  const double x = std::acos(std::cos(d) * std::cos(lat));
  const double el = std::atan((std::cos(x) - kEarthToOrbit) / std::sin(x));
  const double angle =
      std::atan(-(std::cos(el) * std::sin(az)) /
                (std::sin(el) * std::cos(lat) - std::cos(el) * std::cos(az) * std::sin(lat))) *
      kRadiansToDegrees;
  return south ? -angle : angle;
}

USALSBytes EncodeUSALSAngle(double degrees) {
  USALSBytes out;
  // Not finite never comes out of USALSAngle but infinity; it would make the
  // loops below endless.
  if (!std::isfinite(degrees)) {
    out.b1 = 0xD0;
    return out;
  }
  out.b1 = degrees > 0 ? 0xE0 : 0xD0;
  double a = std::fabs(degrees);
  while (a >= 16) {
    a -= 16;
    ++out.b1;
  }
  while (a >= 1) {
    a -= 1;
    out.b2 += 0x10;
  }
  int tenths = static_cast<int>(a * 10);
  if (tenths > 9) tenths = 9;
  out.b2 += kSixteenths[tenths];
  return out;
}

}  // namespace zv::pos
