// Plays the steps of a satellite cable (devices/satbus) on an open front
// end: DTV_CLEAR as a property list of its own, FE_SET_TONE,
// FE_SET_VOLTAGE, FE_DISEQC_SEND_MASTER_CMD (3 to 6 bytes),
// FE_DISEQC_SEND_BURST, and the waits as device sleeps.
#ifndef ZARVELON_DEVICES_DVBKERNEL_BUS_PLAYER_H_
#define ZARVELON_DEVICES_DVBKERNEL_BUS_PLAYER_H_

#include "devices/dvbkernel/dvb_system.h"
#include "devices/satbus/sat_bus.h"

namespace zv::dvb {

// False when an ioctl fails (the rest is still played, so the supply and
// tone end as asked); who names the backend in the debug line.
bool PlayBus(DvbSystem& system, int frontend, const satbus::Sequence& steps, const char* who);

}  // namespace zv::dvb

#endif  // ZARVELON_DEVICES_DVBKERNEL_BUS_PLAYER_H_
