// The dish positioner's command layer: the DiSEqC 1.2 messages, the USALS
// motor angle and its encoding, and the send entry point into the active
// plug-in.
//
// The satellite tune dialog swings the dish like this:
//
//   host.nUSALSOrbitalPosition = orbital;       // thousandths, east positive
//   zv::pos::USALSGoTo(host, view.Window());    // no result
//
// USALSGoTo reads nSiteLatitude, nSiteLongitude and nUSALSOrbitalPosition,
// looks "Zarvelon_SendDiSEqC" up afresh in hSourceModule (nothing is sent or
// shown when it is missing), shows the busy cursor on the window and sends
// the USALS sequence, blocking for about 90 ms.
//
// Threading: the user-interface thread only. The send entry point is one
// library-wide pointer, written and read without a lock.
#ifndef ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_
#define ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_

#include <cstdint>

#include "ui/dialog.h"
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

// Looks "Zarvelon_SendDiSEqC" up in module and makes it the library-wide
// send entry point, overwriting the previous one (null when module is null
// or lacks the export). True when it was found.
bool LookUpSendEntry(HMODULE module);
bool HasSendEntry();
// Sends through the entry point; does nothing when there is none. The
// plug-in's result is not looked at.
void Send(const DiSEqCMessage& message);
inline void Send(Command command, int data = 0) { Send(CommandMessage(command, data)); }

// Computes the angle from the three HostContext fields and sends the USALS
// sequence (see the top of this header). window: the dialog that shows the
// busy cursor meanwhile (may be null).
void USALSGoTo(HostContext& host, HWND window);

// Sends the halt command through the current entry point and puts the
// captions of the positioner dialog's "< East" and "> West" buttons back.
// The caller clears its own drive flag.
void PositionerHalt(ui::DialogView& view);

}  // namespace zv::pos

#endif  // ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_H_
