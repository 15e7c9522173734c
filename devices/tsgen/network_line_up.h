// The service information of a simulated line-up: which multiplexes a
// network announces, so that the generator of each multiplex sends what a
// broadcaster would. A line-up has a main network and, optionally, a
// second one that the main network's multiplexes announce only in their
// NIT other (and the other way round).
#ifndef ZARVELON_DEVICES_TSGEN_NETWORK_LINE_UP_H_
#define ZARVELON_DEVICES_TSGEN_NETWORK_LINE_UP_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "devices/tsgen/ts_generator.h"

namespace zv::ts {

struct LineUpNetwork {
  uint16_t network_id = 0;
  uint16_t original_network_id = 0;
  std::vector<uint8_t> name;  // coded DVB text
};

struct LineUpMultiplex {
  uint16_t transport_stream_id = 0;
  std::vector<std::string> services;  // names, plain ASCII
  std::vector<uint8_t> delivery;      // its delivery descriptor
  bool second_network = false;
};

// The generator settings of multiplex `tuned` of `members`: its services,
// the NIT of its network and NIT other of the other one, and the SDT other
// of every other member (one name of every two coded in ISO 8859-1 with a
// mark of its own, as broadcasters mix tables).
GeneratorConfig LineUpConfig(const LineUpNetwork& main, const LineUpNetwork& second,
                             const std::vector<LineUpMultiplex>& members, size_t tuned);

}  // namespace zv::ts

#endif  // ZARVELON_DEVICES_TSGEN_NETWORK_LINE_UP_H_
