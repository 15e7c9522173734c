/*
 * Builds the generator settings for a simulated multiplex, so that its tables describe the other
 * multiplexes of the same network family too. The tuned transmitter picks the group: a satellite's
 * transponders, the terrestrial or the cable members of the line-up, or none, which gives a plain
 * single-service configuration. Group members become LineUpMultiplex entries with a delivery
 * descriptor, and LineUpConfig combines them with a main and a second network. The tuned entry is
 * found by address, so callers must pass a reference into the same containers and not a copy.
 */
#include "devices/dvbfrontend/simulated/line_up_tables.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "base/dvb_text.h"
#include "base/psi_sections.h"
#include "devices/tsgen/network_line_up.h"

namespace zv::dvbfe {
namespace {

// Which transmitters announce each other; kNone gets no network tables.
enum class Family { kNone, kTerrestrial, kCable };

// The analog test comes first, so an analogue transmitter joins no family whatever its system
// field says.
Family FamilyOf(const Transmitter& t) {
  if (t.analog) return Family::kNone;
  if (t.system == System::kDvbT || t.system == System::kDvbT2) return Family::kTerrestrial;
  if (t.system == System::kDvbC || t.system == System::kDvbCAnnexC) return Family::kCable;
  return Family::kNone;
}

std::vector<uint8_t> Bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Names in three of the tables a broadcaster may choose: UTF-8, ISO 8859-1
// behind its selector, and ISO 6937 with a mark before its letter.
ts::LineUpNetwork NetworkOf(Family family, bool regional) {
  // The two networks of a family differ in their first number and share the second.
  if (family == Family::kTerrestrial) {
    if (!regional) return {0x3001, 0x2001, ts::EncodeDvbTextUtf8("Zarvelon Terrestre")};
    return {0x3002, 0x2001, ts::EncodeDvbTextIso8859(U"Zarvelon R\u00E9gion", 1)};
  }
  // The literals are split because a hex escape takes every hex digit that follows: "\xC2abel"
  // would read a, b and e as part of the escape. The same goes for the "d" after \xBC below.
  if (!regional)
    return {0x4001, 0x2002,
            Bytes("Zarvelon K\xC2"
                  "abel")};  // "Kábel"
  return {0x4002, 0x2002,
          ts::EncodeDvbTextUtf8("Zarvelon Kabel S\xC3\xBC"
                                "d")};
}

std::vector<uint8_t> DeliveryDescriptor(const Transmitter& t) {
  if (t.system == System::kDvbC || t.system == System::kDvbCAnnexC) {
    ts::CableDelivery d;
    d.frequency_hz = static_cast<uint64_t>(t.frequency_khz) * 1000;
    d.fec_outer = 2;
    // The descriptor's modulation codes, 1 for 16-QAM up to 5 for 256-QAM; anything else, kAuto
    // included, is sent as 0.
    d.modulation = t.modulation == Modulation::kQam16    ? 1
                   : t.modulation == Modulation::kQam32  ? 2
                   : t.modulation == Modulation::kQam64  ? 3
                   : t.modulation == Modulation::kQam128 ? 4
                   : t.modulation == Modulation::kQam256 ? 5
                                                         : 0;
    d.symbol_rate = static_cast<uint32_t>(t.symbol_rate_ksym) * 1000;
    d.fec_inner = 15;
    return ts::CableDeliveryDescriptor(d);
  }
  // The first listed width counts, or 8 MHz when there is none: 8 * 1000000 = 8000000 Hz.
  uint32_t bandwidth =
      static_cast<uint32_t>(t.bandwidths_mhz.empty() ? 8 : t.bandwidths_mhz[0]) * 1000000;
  if (t.system == System::kDvbT2) {
    ts::T2Delivery d;
    // The T2 system id reuses the transport stream id, so it too follows from the frequency.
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

// The frequency in whole MHz: 506000 kHz gives 506. The fraction is dropped, so two transmitters
// within the same MHz would get the same id.
uint16_t TransportStreamId(const Transmitter& t) {
  return static_cast<uint16_t>(t.frequency_khz / 1000);
}

// Handles terrestrial, cable and table-less transmitters. If tuned is not an element of line_up,
// index stays 0 and the result describes the first member of the family.
ts::GeneratorConfig MultiplexConfig(const std::vector<Transmitter>& line_up,
                                    const Transmitter& tuned) {
  Family family = FamilyOf(tuned);
  std::vector<ts::LineUpMultiplex> members;
  size_t index = 0;
  if (family == Family::kNone) {
    members.push_back({TransportStreamId(tuned), {tuned.name}, {}, false});
  } else {
    for (const Transmitter& t : line_up) {
      if (FamilyOf(t) != family) continue;
      // Taken before the push, so it is the position tuned gets among the family members, not its
      // position in line_up.
      if (&t == &tuned) index = members.size();
      members.push_back({TransportStreamId(t), {t.name}, DeliveryDescriptor(t), false});
    }
    // The last of a family of several belongs to the regional network.
    if (members.size() > 1) members.back().second_network = true;
  }
  ts::GeneratorConfig config;
  if (family == Family::kNone) {
    config.service_names = {tuned.name};
    config.transport_stream_id = TransportStreamId(tuned);
  } else {
    config = ts::LineUpConfig(NetworkOf(family, false), NetworkOf(family, true), members, index);
  }
  config.provider_name = "Zarvelon";
  // Seeding from the frequency gives a transmitter the same seed at every tune.
  config.seed = static_cast<uint32_t>(tuned.frequency_khz);
  return config;
}

// Looks for tuned among the satellites first and falls back to the line-up overload when no
// carrier has its address.
ts::GeneratorConfig MultiplexConfig(const std::vector<Transmitter>& line_up,
                                    const std::vector<SatOrbit>& orbits, const Transmitter& tuned) {
  for (const SatOrbit& orbit : orbits) {
    for (size_t i = 0; i < orbit.transponders.size(); ++i) {
      if (&orbit.transponders[i].carrier != &tuned) continue;
      const int east = static_cast<int>(std::lround(orbit.position * 10));
      // Tenths of a degree, with west wrapped round to stay positive: 19.2 gives 192 and id 448,
      // while -0.8 gives -8, then 3592 and id 3848. The second network lies 0x1000 higher, beyond
      // the 3600 values the main ids can take.
      const uint16_t id = static_cast<uint16_t>(0x0100 + (east + 3600) % 3600);
      ts::LineUpNetwork main{id, id, ts::EncodeDvbTextUtf8(orbit.name)};
      ts::LineUpNetwork extra{static_cast<uint16_t>(id + 0x1000), static_cast<uint16_t>(id + 0x1000),
                              ts::EncodeDvbTextUtf8(std::string(orbit.name) + " Extra")};
      std::vector<ts::LineUpMultiplex> members;
      for (const SatTransponder& t : orbit.transponders) {
        ts::SatelliteDelivery d;
        d.frequency_khz = static_cast<uint32_t>(t.carrier.frequency_khz);
        // Position and direction are sent apart: -0.8 becomes 8 with east false.
        d.orbital_position = static_cast<uint16_t>(std::abs(east) % 3600);
        d.east = east >= 0;
        d.polarisation = t.polarity == 'V' ? 1 : t.polarity == 'L' ? 2 : t.polarity == 'R' ? 3 : 0;
        d.dvb_s2 = t.carrier.system == System::kDvbS2;
        d.modulation = t.modulation == Modulation::kQpsk ? 1 : t.modulation == Modulation::kPsk8 ? 2 : 0;
        d.fec_inner = static_cast<int>(t.code_rate);  // the descriptor's codes, in order
        d.symbol_rate = static_cast<uint32_t>(t.carrier.symbol_rate_ksym) * 1000;
        // Numbered from 1 in list order. Every transponder is added, so i is also the tuned one's
        // index in members.
        members.push_back({static_cast<uint16_t>(members.size() + 1), {t.carrier.name},
                           ts::SatelliteDeliveryDescriptor(d), false});
      }
      if (members.size() > 1) members.back().second_network = true;
      ts::GeneratorConfig config = ts::LineUpConfig(main, extra, members, i);
      config.provider_name = "Zarvelon";
      config.seed = static_cast<uint32_t>(tuned.frequency_khz);
      return config;
    }
  }
  return MultiplexConfig(line_up, tuned);
}

}  // namespace zv::dvbfe
