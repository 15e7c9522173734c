#include "devices/dvbfrontend/simulated/line_up_tables.h"

#include <string>

#include "base/dvb_text.h"
#include "base/psi_sections.h"

namespace zv::dvbfe {
namespace {

enum class Family { kNone, kTerrestrial, kCable };

Family FamilyOf(const Transmitter& t) {
  if (t.analog) return Family::kNone;
  if (t.system == System::kDvbT || t.system == System::kDvbT2) return Family::kTerrestrial;
  if (t.system == System::kDvbC || t.system == System::kDvbCAnnexC) return Family::kCable;
  return Family::kNone;
}

struct Network {
  uint16_t network_id;
  uint16_t original_network_id;
  std::vector<uint8_t> name;
};

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Names in three of the tables a broadcaster may choose: UTF-8, ISO 8859-1
// behind its selector, and ISO 6937 with a mark before its letter.
Network NetworkOf(Family family, bool regional) {
  if (family == Family::kTerrestrial) {
    if (!regional) return {0x3001, 0x2001, ts::EncodeDvbTextUtf8("Zarvelon Terrestre")};
    return {0x3002, 0x2001, ts::EncodeDvbTextIso8859(U"Zarvelon R\u00E9gion", 1)};
  }
  if (!regional) return {0x4001, 0x2002, Bytes("Zarvelon K\xC2" "abel")};  // "Kábel"
  return {0x4002, 0x2002, ts::EncodeDvbTextUtf8("Zarvelon Kabel S\xC3\xBC" "d")};
}

// The name a multiplex's services are given in the other multiplexes' SDT
// other: alternately plain and in ISO 8859-1 with a mark of its own.
std::string OtherServiceName(const Transmitter& t, size_t index) {
  if (index % 2 == 0) return t.name;
  std::vector<uint8_t> coded = ts::EncodeDvbTextIso8859(ts::Utf8ToCodePoints(t.name + " \xC2\xB7"), 1);
  return std::string(coded.begin(), coded.end());
}

std::vector<uint8_t> DeliveryDescriptor(const Transmitter& t) {
  if (t.system == System::kDvbC || t.system == System::kDvbCAnnexC) {
    ts::CableDelivery d;
    d.frequency_hz = static_cast<uint64_t>(t.frequency_khz) * 1000;
    d.fec_outer = 2;
    static constexpr int kCodes[] = {0, 1, 2, 3, 4, 5, 0};  // by Modulation
    d.modulation = kCodes[static_cast<int>(t.modulation)];
    d.symbol_rate = static_cast<uint32_t>(t.symbol_rate_ksym) * 1000;
    d.fec_inner = 15;
    return ts::CableDeliveryDescriptor(d);
  }
  uint32_t bandwidth = static_cast<uint32_t>(t.bandwidths_mhz.empty() ? 8 : t.bandwidths_mhz[0]) * 1000000;
  if (t.system == System::kDvbT2) {
    ts::T2Delivery d;
    d.t2_system_id = TransportStreamId(t);
    d.has_details = true;
    d.bandwidth_hz = bandwidth;
    d.guard_interval = 4;     // 1/128
    d.transmission_mode = 5;  // 32k
    d.cells = {{1, {static_cast<uint64_t>(t.frequency_khz) * 1000}}};
    return ts::T2DeliveryDescriptor(d);
  }
  ts::TerrestrialDelivery d;
  d.frequency_hz = static_cast<uint64_t>(t.frequency_khz) * 1000;
  d.bandwidth_hz = bandwidth;
  d.constellation = 2;      // 64-QAM
  d.code_rate_hp = 1;       // 2/3
  d.transmission_mode = 1;  // 8k
  return ts::TerrestrialDeliveryDescriptor(d);
}

}  // namespace

uint16_t TransportStreamId(const Transmitter& t) {
  return static_cast<uint16_t>(t.frequency_khz / 1000);
}

ts::GeneratorConfig MultiplexConfig(const std::vector<Transmitter>& line_up,
                                    const Transmitter& tuned) {
  ts::GeneratorConfig config;
  config.service_names = {tuned.name};
  config.provider_name = "Zarvelon";
  config.transport_stream_id = TransportStreamId(tuned);
  config.seed = static_cast<uint32_t>(tuned.frequency_khz);
  Family family = FamilyOf(tuned);
  if (family == Family::kNone) return config;

  std::vector<const Transmitter*> members;
  for (const Transmitter& t : line_up) {
    if (FamilyOf(t) == family) members.push_back(&t);
  }
  auto regional = [&members](const Transmitter* t) {
    return members.size() > 1 && t == members.back();
  };
  Network own = NetworkOf(family, regional(&tuned));
  Network other = NetworkOf(family, !regional(&tuned));
  config.original_network_id = own.original_network_id;
  ts::GeneratorConfig::Network own_nit{own.network_id, own.name, {}};
  ts::GeneratorConfig::Network other_nit{other.network_id, other.name, {}};
  for (size_t i = 0; i < members.size(); ++i) {
    const Transmitter* t = members[i];
    ts::NitTransportEntry entry{TransportStreamId(*t), own.original_network_id, DeliveryDescriptor(*t)};
    (regional(t) == regional(&tuned) ? own_nit : other_nit).transports.push_back(std::move(entry));
    if (t != &tuned) {
      config.sdt_other.push_back(
          {TransportStreamId(*t), own.original_network_id, {{1, "Zarvelon", OtherServiceName(*t, i)}}});
    }
  }
  config.nit_actual = {std::move(own_nit)};
  if (!other_nit.transports.empty()) config.nit_other = {std::move(other_nit)};
  return config;
}

}  // namespace zv::dvbfe
