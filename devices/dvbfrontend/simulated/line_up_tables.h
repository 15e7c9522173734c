// The service information the simulated multiplexes carry, so that a
// network scan of the simulation finds what a real one finds on the air.
//
// The DVB-T/T2 transmitters of a line-up form one terrestrial network, the
// DVB-C ones one cable network; when a family has more than one member its
// last belongs to a second, regional network instead, which the others
// announce only in their NIT other. Every multiplex of a family carries the
// NIT of its own network, the NIT other of the family's other network and
// the SDT other of each other multiplex, with names in several of the DVB
// text tables. ATSC, QAM and ISDB-T multiplexes carry no DVB tables; the
// dish's satellites carry theirs, a network each.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_LINE_UP_TABLES_H_
#define ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_LINE_UP_TABLES_H_

#include <cstdint>
#include <vector>

#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/dvbfrontend/simulated/sat_dish.h"
#include "devices/tsgen/ts_generator.h"

namespace zv::dvbfe {

// The transport_stream_id of a transmitter's multiplex.
uint16_t TransportStreamId(const Transmitter& t);

// The generator settings of `tuned`'s multiplex within `line_up`.
ts::GeneratorConfig MultiplexConfig(const std::vector<Transmitter>& line_up,
                                    const Transmitter& tuned);
// The same where `tuned` may be a transponder of the dish's satellites:
// each satellite is a network of its own, its last transponder announced
// only in NIT other, with the delivery system, modulation and code rate
// it carries.
ts::GeneratorConfig MultiplexConfig(const std::vector<Transmitter>& line_up,
                                    const std::vector<SatOrbit>& orbits, const Transmitter& tuned);

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_SIMULATED_LINE_UP_TABLES_H_
