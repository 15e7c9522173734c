// The send entry point into the active plug-in and what the dialogs send
// through it.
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
#ifndef ZARVELON_SOURCEHELPER_POSITIONER_SEND_ENTRY_H_
#define ZARVELON_SOURCEHELPER_POSITIONER_SEND_ENTRY_H_

#include "sourcehelper/positioner/positioner.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::pos {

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

#endif  // ZARVELON_SOURCEHELPER_POSITIONER_SEND_ENTRY_H_
