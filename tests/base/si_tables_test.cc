#include "base/si_tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/crc32.h"
#include "base/psi_sections.h"

namespace zv::ts {
namespace {

using Bytes = std::vector<uint8_t>;

// Descriptor bodies worked out by hand from the field layouts.
TEST(DeliveryDescriptors, SatelliteFields) {
  // 11.75725 GHz, 19.2 E, vertical, DVB-S2 8PSK roll-off 0.35, 27.5 Msym/s, 3/4.
  const Bytes s2 = {0x01, 0x17, 0x57, 0x25, 0x01, 0x92, 0xA6, 0x02, 0x75, 0x00, 0x03};
  std::optional<SatelliteDelivery> d = DecodeSatelliteDelivery(s2.data(), s2.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frequency_khz, 11757250u);
  EXPECT_EQ(d->orbital_position, 192);
  EXPECT_TRUE(d->east);
  EXPECT_EQ(d->polarisation, 1);
  EXPECT_TRUE(d->dvb_s2);
  EXPECT_EQ(d->roll_off, 0);
  EXPECT_EQ(d->modulation, 2);
  EXPECT_EQ(d->symbol_rate, 27500000u);
  EXPECT_EQ(d->fec_inner, 3);

  // 10.97 GHz, 30.0 W, horizontal, DVB-S QPSK, 22 Msym/s, 5/6; roll-off bits
  // of a DVB-S entry are ignored.
  const Bytes s = {0x01, 0x09, 0x70, 0x00, 0x03, 0x00, 0x19, 0x02, 0x20, 0x00, 0x04};
  d = DecodeSatelliteDelivery(s.data(), s.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frequency_khz, 10970000u);
  EXPECT_EQ(d->orbital_position, 300);
  EXPECT_FALSE(d->east);
  EXPECT_EQ(d->polarisation, 0);
  EXPECT_FALSE(d->dvb_s2);
  EXPECT_EQ(d->roll_off, 0);
  EXPECT_EQ(d->modulation, 1);
  EXPECT_EQ(d->symbol_rate, 22000000u);
  EXPECT_EQ(d->fec_inner, 4);

  EXPECT_FALSE(DecodeSatelliteDelivery(s.data(), 10));
  // A nibble above 9 reads as 9: a large value, never a wrap.
  const Bytes broken = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xF0};
  d = DecodeSatelliteDelivery(broken.data(), broken.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frequency_khz, 999999990u);
  EXPECT_EQ(d->orbital_position, 9999);
  EXPECT_EQ(d->symbol_rate, 999999900u);
}

TEST(DeliveryDescriptors, CableTerrestrialAndT2Fields) {
  // 346 MHz, RS(204/188), 256-QAM, 6.9 Msym/s, no inner code.
  const Bytes cable = {0x03, 0x46, 0x00, 0x00, 0xFF, 0xF2, 0x05, 0x00, 0x69, 0x00, 0x0F};
  std::optional<CableDelivery> c = DecodeCableDelivery(cable.data(), cable.size());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->frequency_hz, 346000000u);
  EXPECT_EQ(c->fec_outer, 2);
  EXPECT_EQ(c->modulation, 5);
  EXPECT_EQ(c->symbol_rate, 6900000u);
  EXPECT_EQ(c->fec_inner, 15);

  // 490 MHz (49 000 000 x 10 Hz), 8 MHz, high priority, no time slicing or
  // MPE-FEC, 64-QAM, non-hierarchical, 2/3, 1/32, 8k.
  const Bytes t = {0x02, 0xEB, 0xAE, 0x40, 0x1F, 0x81, 0x02, 0xFF, 0xFF, 0xFF, 0xFF};
  std::optional<TerrestrialDelivery> d = DecodeTerrestrialDelivery(t.data(), t.size());
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frequency_hz, 490000000u);
  EXPECT_EQ(d->bandwidth_hz, 8000000u);
  EXPECT_TRUE(d->high_priority);
  EXPECT_FALSE(d->time_slicing);
  EXPECT_FALSE(d->mpe_fec);
  EXPECT_EQ(d->constellation, 2);
  EXPECT_EQ(d->hierarchy, 0);
  EXPECT_EQ(d->code_rate_hp, 1);
  EXPECT_EQ(d->code_rate_lp, 0);
  EXPECT_EQ(d->guard_interval, 0);
  EXPECT_EQ(d->transmission_mode, 1);
  EXPECT_FALSE(d->other_frequency);

  // After the tag extension: PLP 0, system 0x1234, SISO, 8 MHz, 1/128, 32k,
  // one cell 0x0001 at 626 MHz with no subcells.
  const Bytes t2 = {0x00, 0x12, 0x34, 0x03, 0x94, 0x00, 0x01, 0x03, 0xBB, 0x33, 0x40, 0x00};
  std::optional<T2Delivery> e = DecodeT2Delivery(t2.data(), t2.size());
  ASSERT_TRUE(e);
  EXPECT_EQ(e->t2_system_id, 0x1234);
  EXPECT_TRUE(e->has_details);
  EXPECT_EQ(e->bandwidth_hz, 8000000u);
  EXPECT_EQ(e->guard_interval, 4);
  EXPECT_EQ(e->transmission_mode, 5);
  ASSERT_EQ(e->cells.size(), 1u);
  EXPECT_EQ(e->cells[0].cell_id, 1);
  EXPECT_EQ(e->cells[0].frequencies_hz, (std::vector<uint64_t>{626000000}));
  // The short form names the system only.
  e = DecodeT2Delivery(t2.data(), 3);
  ASSERT_TRUE(e);
  EXPECT_FALSE(e->has_details);
  EXPECT_TRUE(e->cells.empty());
}

TEST(DeliveryDescriptors, BuildersCodeWhatDecodersRead) {
  SatelliteDelivery s;
  s.frequency_khz = 12603000;
  s.orbital_position = 282;
  s.polarisation = 2;
  s.dvb_s2 = true;
  s.roll_off = 2;
  s.modulation = 2;
  s.symbol_rate = 29500000;
  s.fec_inner = 9;
  Bytes coded = SatelliteDeliveryDescriptor(s);
  ASSERT_EQ(coded.size(), 13u);
  std::optional<SatelliteDelivery> back = DecodeSatelliteDelivery(coded.data() + 2, 11);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->frequency_khz, s.frequency_khz);
  EXPECT_EQ(back->roll_off, 2);
  EXPECT_EQ(back->symbol_rate, s.symbol_rate);
  EXPECT_EQ(back->fec_inner, 9);

  T2Delivery t2;
  t2.has_details = true;
  t2.bandwidth_hz = 1712000;
  t2.cells = {{7, {650000000}}};
  coded = T2DeliveryDescriptor(t2);
  ASSERT_EQ(coded[0], 0x7F);
  ASSERT_EQ(coded[1] + 2u, coded.size());
  std::optional<T2Delivery> t2back = DecodeT2Delivery(coded.data() + 3, coded.size() - 3);
  ASSERT_TRUE(t2back);
  EXPECT_EQ(t2back->bandwidth_hz, 1712000u);
  EXPECT_EQ(t2back->cells[0].frequencies_hz[0], 650000000u);
}

Bytes MakeSection(uint8_t table_id, uint16_t extension, uint8_t version, uint8_t number,
                  uint8_t last, const Bytes& body, bool current = true) {
  Bytes s = {table_id,
             0xF0,
             0,
             static_cast<uint8_t>(extension >> 8),
             static_cast<uint8_t>(extension),
             static_cast<uint8_t>(0xC0 | (version << 1) | (current ? 1 : 0)),
             number,
             last};
  s.insert(s.end(), body.begin(), body.end());
  size_t length = s.size() - 3 + 4;
  s[1] = static_cast<uint8_t>(0xF0 | (length >> 8));
  s[2] = static_cast<uint8_t>(length);
  uint32_t crc = Crc32Mpeg2(s.data(), s.size());
  for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<uint8_t>(crc >> shift));
  return s;
}

TEST(TableAssembler, OrderVersionsAndCrc) {
  using R = TableAssembler::Result;
  const Bytes body = {0xF0, 0x00, 0xF0, 0x00};
  TableAssembler a;
  TableAssembler::Key key{};
  // Out of order, a repeat, then complete.
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 1, 2, 2, body), &key), R::kPart);
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 1, 0, 2, body)), R::kPart);
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 1, 0, 2, body)), R::kRepeat);
  EXPECT_TRUE(a.Complete(key).empty());
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 1, 1, 2, body)), R::kComplete);
  std::vector<Bytes> whole = a.Complete(key);
  ASSERT_EQ(whole.size(), 3u);
  EXPECT_EQ(whole[1][6], 1);

  // A new version mid-way throws the old parts away; the next version's
  // announcement alone is not taken.
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 2, 0, 1, body, false)), R::kIgnored);
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 2, 0, 1, body)), R::kPart);
  EXPECT_TRUE(a.Complete(key).empty());
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 1, 1, 1, body)), R::kPart);  // old version: starts over
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 2, 0, 1, body)), R::kPart);
  EXPECT_EQ(a.Add(MakeSection(0x40, 5, 2, 1, 1, body)), R::kComplete);

  // A broken CRC, a number past the last, a short section: none is taken.
  Bytes bad = MakeSection(0x40, 6, 0, 0, 0, body);
  bad[9] ^= 0x20;
  EXPECT_EQ(a.Add(bad), R::kBadSection);
  EXPECT_EQ(a.Add(MakeSection(0x40, 6, 0, 3, 1, body)), R::kBadSection);
  EXPECT_EQ(a.Add(Bytes{0x40, 0xF0}), R::kBadSection);
  EXPECT_EQ(a.bad_sections(), 3u);
  // Other networks and the SDT's original network keep their own tables.
  EXPECT_EQ(a.Add(MakeSection(0x41, 6, 0, 0, 0, body)), R::kComplete);
  EXPECT_EQ(a.Add(MakeSection(0x46, 9, 0, 0, 0, {0x00, 0x01, 0xFF})), R::kComplete);
  EXPECT_EQ(a.Add(MakeSection(0x46, 9, 0, 0, 0, {0x00, 0x02, 0xFF})), R::kComplete);
}

TEST(Nit, TwoSectionsNameAndTransports) {
  // Network 0x3085 "Astra" over two sections: one transport on each.
  Bytes first = {0xF0, 0x07, 0x40, 0x05, 'A', 's', 't', 'r', 'a', 0xF0, 0x1B, 0x04, 0x31, 0x00,
                 0x01, 0xF0, 0x15,
                 // satellite delivery, as above
                 0x43, 0x0B, 0x01, 0x17, 0x57, 0x25, 0x01, 0x92, 0xA6, 0x02, 0x75, 0x00, 0x03,
                 // service list: 0x6D66 TV, 0x6D67 TV
                 0x41, 0x06, 0x6D, 0x66, 0x01, 0x6D, 0x67, 0x01};
  Bytes second = {0xF0, 0x00, 0xF0, 0x13, 0x04, 0x32, 0x00, 0x01, 0xF0, 0x0D, 0x43, 0x0B,
                  0x01, 0x09, 0x70, 0x00, 0x03, 0x00, 0x19, 0x02, 0x20, 0x00, 0x04};
  NitTable nit;
  ASSERT_TRUE(ParseNit(
      {MakeSection(0x40, 0x3085, 4, 0, 1, first), MakeSection(0x40, 0x3085, 4, 1, 1, second)},
      &nit));
  EXPECT_TRUE(nit.actual);
  EXPECT_EQ(nit.network_id, 0x3085);
  EXPECT_EQ(nit.version, 4);
  EXPECT_EQ(nit.network_name, "Astra");
  ASSERT_EQ(nit.transports.size(), 2u);
  EXPECT_EQ(nit.transports[0].transport_stream_id, 0x0431);
  EXPECT_EQ(nit.transports[0].original_network_id, 1);
  ASSERT_TRUE(nit.transports[0].satellite);
  EXPECT_EQ(nit.transports[0].satellite->frequency_khz, 11757250u);
  EXPECT_EQ(nit.transports[0].service_ids, (std::vector<uint16_t>{0x6D66, 0x6D67}));
  ASSERT_TRUE(nit.transports[1].satellite);
  EXPECT_EQ(nit.transports[1].satellite->orbital_position, 300);

  // Lengths that run past the section end the loops; nothing is read outside.
  Bytes lying = {0xF0, 0x50, 0x40, 0x05, 'A'};
  EXPECT_TRUE(ParseNit({MakeSection(0x41, 1, 0, 0, 0, lying)}, &nit));
  EXPECT_FALSE(nit.actual);
  EXPECT_TRUE(nit.transports.empty());
  // An SDT is no NIT.
  EXPECT_FALSE(ParseNit({MakeSection(0x42, 1, 0, 0, 0, {0, 1, 0xFF})}, &nit));
}

TEST(Sdt, ServicesWithEncodedNames) {
  // ONID 1; service 0x0101 TV "ARD" by "\x05" (8859-9) provider; service
  // 0x0102 radio without a name; then a loop length that lies.
  Bytes body = {0x00, 0x01, 0xFF, 0x01, 0x01, 0xFD, 0x80, 0x0D,  // EIT p/f, running, free, 13 bytes
                0x48, 0x0B, 0x01, 0x05, 0x05, 'T',  0xDD, 'R',  'T',
                0x03, 'A',  'R',  'D',  0x01, 0x02, 0xFC, 0x30, 0x00,  // not running, scrambled
                0x01, 0x03, 0xFC, 0x80, 0x40};
  SdtTable sdt;
  ASSERT_TRUE(ParseSdt({MakeSection(0x46, 0x0401, 2, 0, 0, body)}, &sdt));
  EXPECT_FALSE(sdt.actual);
  EXPECT_EQ(sdt.transport_stream_id, 0x0401);
  EXPECT_EQ(sdt.original_network_id, 1);
  ASSERT_EQ(sdt.services.size(), 3u);
  EXPECT_EQ(sdt.services[0].service_type, 1);
  EXPECT_EQ(sdt.services[0].provider_name, "T\xC4\xB0RT");
  EXPECT_EQ(sdt.services[0].service_name, "ARD");
  EXPECT_TRUE(sdt.services[0].eit_present_following);
  EXPECT_EQ(sdt.services[0].running_status, 4);
  EXPECT_FALSE(sdt.services[0].scrambled);
  EXPECT_EQ(sdt.services[1].service_type, 0);
  EXPECT_TRUE(sdt.services[1].scrambled);
  EXPECT_EQ(sdt.services[2].service_id, 0x0103);
}

// Packets on one PID from raw payloads: [unit start, payload bytes].
std::vector<Packet> Packets(uint16_t pid, const std::vector<std::pair<bool, Bytes>>& payloads) {
  std::vector<Packet> out;
  uint8_t cc = 0;
  for (const auto& [start, payload] : payloads) {
    Packet p;
    p.fill(0xFF);
    p[0] = kSyncByte;
    p[1] = static_cast<uint8_t>((start ? 0x40 : 0) | (pid >> 8));
    p[2] = static_cast<uint8_t>(pid);
    p[3] = static_cast<uint8_t>(0x10 | (cc++ & 0x0F));
    std::copy(payload.begin(), payload.end(), p.begin() + 4);
    out.push_back(p);
  }
  return out;
}

TEST(SectionReader, SpansPacketsSharesThemAndDropsCutSections) {
  Bytes a = MakeSection(0x42, 1, 0, 0, 0, Bytes(250, 0x11));  // spans two packets
  Bytes b = MakeSection(0x46, 2, 0, 0, 0, Bytes(10, 0x22));
  Bytes c = MakeSection(0x46, 3, 0, 0, 0, Bytes(10, 0x33));
  // Packet 1: a's start. Packet 2: a's end, then b and c behind a pointer.
  Bytes p1 = {0x00};
  p1.insert(p1.end(), a.begin(), a.begin() + 183);
  Bytes p2 = {static_cast<uint8_t>(a.size() - 183)};
  p2.insert(p2.end(), a.begin() + 183, a.end());
  p2.insert(p2.end(), b.begin(), b.end());
  p2.insert(p2.end(), c.begin(), c.end());
  std::vector<Packet> packets = Packets(0x11, {{true, p1}, {true, p2}});

  SectionReader reader;
  std::vector<Bytes> sections;
  for (const Packet& p : packets) reader.Packet(p.data(), &sections);
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0], a);
  EXPECT_EQ(sections[1], b);
  EXPECT_EQ(sections[2], c);

  // The same with the first packet's counter step missing: a is cut and
  // dropped, b and c still come.
  SectionReader gap;
  sections.clear();
  packets[1][3] = static_cast<uint8_t>(0x10 | 5);
  for (const Packet& p : packets) gap.Packet(p.data(), &sections);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0], b);
  EXPECT_EQ(gap.dropped(), 1u);
}

TEST(ServiceInformationCollector, TablesFromAStream) {
  NitTransportEntry t1{0x0001, 0x2174, TerrestrialDeliveryDescriptor({})};
  std::vector<NitTransportEntry> transports;
  for (uint16_t id = 1; id <= 80; ++id) {  // enough for two sections
    TerrestrialDelivery d;
    d.frequency_hz = 474000000ull + 8000000ull * id;
    transports.push_back({id, 0x2174, TerrestrialDeliveryDescriptor(d)});
  }
  std::vector<Section> nit = BuildNit(kNitActualTableId, 0x3001, 3, {'U', 'K'}, transports);
  ASSERT_EQ(nit.size(), 2u);
  std::vector<Section> other = BuildNit(kNitOtherTableId, 0x3002, 0, {'X'}, {t1});
  std::vector<Section> sdt = BuildSdt(1, 0x2174, 0, {{0x1000, "BBC", "BBC ONE", 1}});
  std::vector<Section> sdt_other =
      BuildSdt(2, 0x2174, 0, {{0x2000, "ITV", std::string("\x10\x00\x01ITV \xE9t\xE9", 10), 1}},
               kSdtOtherTableId);

  std::vector<Packet> packets;
  uint8_t nit_cc = 0, sdt_cc = 0;
  // The second NIT section first, a broken copy of the SDT before the good.
  PacketiseSection(nit[1], kNitPid, &nit_cc, &packets);
  Section broken = sdt[0];
  broken[12] ^= 1;
  PacketiseSection(broken, kSdtPid, &sdt_cc, &packets);
  PacketiseSection(other[0], kNitPid, &nit_cc, &packets);
  PacketiseSection(sdt[0], kSdtPid, &sdt_cc, &packets);
  PacketiseSection(sdt_other[0], kSdtPid, &sdt_cc, &packets);
  PacketiseSection(nit[0], kNitPid, &nit_cc, &packets);
  Bytes stream;
  for (const Packet& p : packets) stream.insert(stream.end(), p.begin(), p.end());

  ServiceInformationCollector si;
  // Fed in pieces that cut packets.
  for (size_t at = 0; at < stream.size(); at += 1000)
    si.Feed(stream.data() + at, std::min<size_t>(1000, stream.size() - at));
  ASSERT_TRUE(si.nit_actual());
  EXPECT_EQ(si.nit_actual()->network_name, "UK");
  ASSERT_EQ(si.nit_actual()->transports.size(), 80u);
  EXPECT_EQ(si.nit_actual()->transports[79].terrestrial->frequency_hz,
            474000000ull + 8000000ull * 80);
  ASSERT_EQ(si.nit_other().count(0x3002), 1u);
  ASSERT_TRUE(si.sdt_actual());
  EXPECT_EQ(si.sdt_actual()->services[0].service_name, "BBC ONE");
  ASSERT_EQ(si.sdt_other().count({0x2174, 2}), 1u);
  EXPECT_EQ(si.sdt_other().at({0x2174, 2}).services[0].service_name, "ITV \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(si.bad_sections(), 1u);
}

}  // namespace
}  // namespace zv::ts
