/*
 * Generates transport streams from the default line-ups, feeds them to the service information
 * collector and checks the network and service tables that come out. A test picks one transmitter
 * or transponder as the tuned one, MultiplexConfig turns the whole line-up and that choice into
 * the generator's configuration, and the collector is read after the complete buffer has gone in.
 * The tuned multiplex decides which network is "actual" and which is "other", so the terrestrial
 * line-up is received from both sides. Everything runs in memory, and a table that did not arrive
 * shows as an unset optional or an empty map.
 */
#include "devices/dvbfrontend/simulated/line_up_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/si_tables.h"

namespace zv::dvbfe {
namespace {

// The 4000 packets of 188 bytes, 752000 in all, must be enough for the tables the tests look at to
// have come by; a much shorter stream would leave them unset.
ts::ServiceInformationCollector Receive(const std::vector<Transmitter>& line_up,
                                        const Transmitter& tuned) {
  ts::TransportStreamGenerator generator(MultiplexConfig(line_up, tuned));
  std::vector<uint8_t> stream(188 * 4000);
  generator.Fill(stream.data(), 4000);
  ts::ServiceInformationCollector si;
  si.Feed(stream.data(), stream.size());
  return si;
}

// The keys are whole kHz by integer division, so 529833000 to 529833999 Hz all give 529833. Equal
// carriers fall together in the set, and a cable or satellite transport adds nothing.
std::set<uint64_t> TerrestrialFrequencies(const ts::NitTable& nit) {
  std::set<uint64_t> out;
  for (const ts::NitTransport& t : nit.transports) {
    if (t.terrestrial) out.insert(t.terrestrial->frequency_hz / 1000);
    // For T2 the first frequency of the first cell stands for the multiplex; at() throws on an
    // empty list, which fails the test.
    if (t.t2) out.insert(t.t2->cells.at(0).frequencies_hz.at(0) / 1000);
  }
  return out;
}

// The result refers into line_up, so the caller keeps the vector in a local variable; a temporary
// would leave the reference dangling.
const Transmitter& Named(const std::vector<Transmitter>& line_up, const std::string& name) {
  for (const Transmitter& t : line_up) {
    if (t.name == name) return t;
  }
  throw std::runtime_error(name);
}

TEST(LineUpTables, TerrestrialNetworkAndItsRegionalNeighbour) {
  const std::vector<Transmitter> line_up = DefaultTransmitters();
  ts::ServiceInformationCollector si = Receive(line_up, Named(line_up, "Crystal Palace PSB2"));
  ASSERT_TRUE(si.nit_actual());
  EXPECT_EQ(si.nit_actual()->network_name, "Zarvelon Terrestre");
  // Every DVB-T and T2 multiplex but the last, which only NIT other names.
  EXPECT_EQ(TerrestrialFrequencies(*si.nit_actual()),
            (std::set<uint64_t>{490000, 514000, 529833, 538000, 554167}));
  // The position is part of the check: the fourth transport is the T2 one, and its carrier reaches
  // the set above through the t2 branch.
  const ts::NitTransport& t2 = si.nit_actual()->transports[3];
  ASSERT_TRUE(t2.t2);
  EXPECT_FALSE(t2.terrestrial);
  ASSERT_EQ(si.nit_other().size(), 1u);
  const ts::NitTable& regional = si.nit_other().begin()->second;
  EXPECT_EQ(regional.network_name, "Zarvelon R\xC3\xA9gion");
  EXPECT_EQ(TerrestrialFrequencies(regional), (std::set<uint64_t>{578000}));

  ASSERT_TRUE(si.sdt_actual());
  EXPECT_EQ(si.sdt_actual()->services.at(0).service_name, "Crystal Palace PSB2");
  // The other five multiplexes' services, one name of every two with a
  // mark of ISO 8859-1.
  ASSERT_EQ(si.sdt_other().size(), 5u);
  // The second number of the key picks the multiplex, here the one on 578000 kHz. Names come out
  // as UTF-8, so C2 B7 is the middle dot that ISO 8859-1 writes as the single byte B7.
  EXPECT_EQ(si.sdt_other().at({0x2001, 578}).services.at(0).service_name,
            "Crystal Palace COM5 \xC2\xB7");
  EXPECT_EQ(si.sdt_other().at({0x2001, 490}).services.at(0).service_name, "Crystal Palace PSB1");

  // Seen from the regional multiplex the roles turn round.
  ts::ServiceInformationCollector from_regional =
      Receive(line_up, Named(line_up, "Crystal Palace COM5"));
  ASSERT_TRUE(from_regional.nit_actual());
  EXPECT_EQ(TerrestrialFrequencies(*from_regional.nit_actual()), (std::set<uint64_t>{578000}));
  EXPECT_EQ(TerrestrialFrequencies(from_regional.nit_other().begin()->second).size(), 5u);
}

TEST(LineUpTables, CableDeliveryAndNoTablesForAtsc) {
  const std::vector<Transmitter> line_up = DefaultTransmitters();
  ts::ServiceInformationCollector si = Receive(line_up, Named(line_up, "Kabel 346"));
  ASSERT_TRUE(si.nit_actual());
  // The literal is split because a hex escape takes in every hex digit after it: "\xA1bel" would
  // read b and e as part of the escape.
  EXPECT_EQ(si.nit_actual()->network_name,
            "Zarvelon K\xC3\xA1"
            "bel");
  ASSERT_EQ(si.nit_actual()->transports.size(), 1u);
  const std::optional<ts::CableDelivery>& c = si.nit_actual()->transports[0].cable;
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frequency_hz, 346000000u);
  EXPECT_EQ(c->symbol_rate, 6900000u);
  EXPECT_EQ(c->modulation, 3);  // 64-QAM
  ASSERT_EQ(si.nit_other().size(), 1u);
  EXPECT_EQ(si.nit_other().begin()->second.network_name,
            "Zarvelon Kabel S\xC3\xBC"
            "d");
  EXPECT_EQ(si.nit_other().begin()->second.transports.at(0).cable->modulation, 5);

  // An ATSC multiplex still names its own service in SDT actual; what it lacks is the NIT and the
  // services of other multiplexes.
  ts::ServiceInformationCollector atsc = Receive(line_up, Named(line_up, "WZVA-DT 22"));
  EXPECT_FALSE(atsc.nit_actual());
  EXPECT_TRUE(atsc.sdt_other().empty());
  ASSERT_TRUE(atsc.sdt_actual());
  EXPECT_EQ(atsc.sdt_actual()->services.at(0).service_name, "WZVA-DT 22");
}

}  // namespace
}  // namespace zv::dvbfe

namespace zv::dvbfe {
namespace {

TEST(LineUpTables, TheDishSatellitesAnnounceTheirTransponders) {
  const std::vector<SatOrbit> orbits = DefaultSatellites();
  const SatOrbit& astra = orbits.at(0);
  ts::TransportStreamGenerator generator(
      MultiplexConfig(DefaultTransmitters(), orbits, astra.transponders.at(3).carrier));
  std::vector<uint8_t> stream(188 * 4000);
  generator.Fill(stream.data(), 4000);
  ts::ServiceInformationCollector si;
  si.Feed(stream.data(), stream.size());

  ASSERT_TRUE(si.nit_actual());
  EXPECT_EQ(si.nit_actual()->network_name, "Astra 19.2E");
  const std::vector<ts::NitTransport>& t = si.nit_actual()->transports;
  // One less than the satellite has, because its last transponder is held back for NIT other.
  ASSERT_EQ(t.size(), astra.transponders.size() - 1);
  // 11494 H: DVB-S2 8PSK 2/3 at 22 Msym/s, 19.2 E.
  const ts::SatelliteDelivery& hd = *t.at(2).satellite;
  // Satellite carriers are in kHz, unlike the Hz of the terrestrial and cable ones: 11494 MHz is
  // 11494000.
  EXPECT_EQ(hd.frequency_khz, 11494000u);
  EXPECT_TRUE(hd.dvb_s2);
  EXPECT_EQ(hd.modulation, 2);
  EXPECT_EQ(hd.fec_inner, 2);
  // The position is in tenths of a degree with the side kept apart: 19.2 E is 192 with east set,
  // 0.8 W further down is 8 with east clear.
  EXPECT_EQ(hd.orbital_position, 192);
  EXPECT_TRUE(hd.east);
  EXPECT_EQ(hd.symbol_rate, 22000000u);
  // The last only in NIT other.
  ASSERT_EQ(si.nit_other().size(), 1u);
  EXPECT_EQ(si.nit_other().begin()->second.transports.at(0).satellite->frequency_khz, 12188000u);
  ASSERT_TRUE(si.sdt_actual());
  EXPECT_EQ(si.sdt_actual()->services.at(0).service_name, "Astra 19.2E 11836 H");

  // Thor, 0.8 W, alone on its satellite: no second network.
  ts::TransportStreamGenerator thor(
      MultiplexConfig(DefaultTransmitters(), orbits, orbits.at(4).transponders.at(0).carrier));
  // The buffer is used again, as Fill writes the same 4000 packets over it, but the collector is a
  // new one so that no Astra table carries over.
  thor.Fill(stream.data(), 4000);
  ts::ServiceInformationCollector west;
  west.Feed(stream.data(), stream.size());
  ASSERT_TRUE(west.nit_actual());
  EXPECT_FALSE(west.nit_actual()->transports.at(0).satellite->east);
  EXPECT_EQ(west.nit_actual()->transports.at(0).satellite->orbital_position, 8);
  EXPECT_TRUE(west.nit_other().empty());
}

}  // namespace
}  // namespace zv::dvbfe
