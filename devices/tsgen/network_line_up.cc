/*
 * Turns a list of multiplexes on one or two networks into the generator settings for the one being
 * tuned. The tuned member decides which network counts as its own; a single pass over the members
 * then sorts their NIT entries into own and other, and gathers SDT other entries for those not
 * tuned.
 */
#include "devices/tsgen/network_line_up.h"

#include "base/dvb_text.h"
#include "base/psi_sections.h"

namespace zv::ts {
namespace {

// Members at odd positions get a middle dot, which is two bytes in UTF-8 but one (0xB7) in ISO
// 8859-1, so their result holds coded bytes and is no longer UTF-8.
std::string OtherServiceName(const std::string& name, size_t index) {
  if (index % 2 == 0) return name;
  std::vector<uint8_t> coded = EncodeDvbTextIso8859(Utf8ToCodePoints(name + " \xC2\xB7"), 1);
  return std::string(coded.begin(), coded.end());
}

std::vector<ServiceEntry> Services(const LineUpMultiplex& m, bool coded, size_t index) {
  std::vector<ServiceEntry> out;
  for (size_t s = 0; s < m.services.size(); ++s) {
    // Ids count from 1 in list order, as the generator numbers its own programs, so both tables
    // agree on them.
    out.push_back({static_cast<uint16_t>(s + 1), "Zarvelon",
                   coded ? OtherServiceName(m.services[s], index) : m.services[s]});
  }
  return out;
}

}  // namespace

GeneratorConfig LineUpConfig(const LineUpNetwork& main, const LineUpNetwork& second,
                             const std::vector<LineUpMultiplex>& members, size_t tuned) {
  GeneratorConfig config;
  if (tuned >= members.size()) return config;
  const LineUpMultiplex& here = members[tuned];
  const LineUpNetwork& own = here.second_network ? second : main;
  const LineUpNetwork& other = here.second_network ? main : second;
  config.transport_stream_id = here.transport_stream_id;
  config.original_network_id = own.original_network_id;
  config.service_names = here.services;
  GeneratorConfig::Network own_nit{own.network_id, own.name, {}};
  GeneratorConfig::Network other_nit{other.network_id, other.name, {}};
  for (size_t i = 0; i < members.size(); ++i) {
    const LineUpMultiplex& m = members[i];
    const LineUpNetwork& network = m.second_network ? second : main;
    NitTransportEntry entry{m.transport_stream_id, network.original_network_id, m.delivery};
    (m.second_network == here.second_network ? own_nit : other_nit)
        .transports.push_back(std::move(entry));
    if (i != tuned) {
      config.sdt_other.push_back(
          {m.transport_stream_id, network.original_network_id, Services(m, true, i)});
    }
  }
  config.nit_actual = {std::move(own_nit)};
  if (!other_nit.transports.empty()) config.nit_other = {std::move(other_nit)};
  return config;
}

}  // namespace zv::ts
