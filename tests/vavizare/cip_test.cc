#include "devices/avc/cip.h"

#include <gtest/gtest.h>

#include "tests/vavizare/host_ring.h"
#include "tests/vavizare/iso_packets.h"

namespace zv::avc {
namespace {

using zv::test::CutIntoIsoPackets;
using zv::test::IsoPacket;
using zv::test::SourcePackets;
using zv::test::TsCipHeader;

// Feeds packets (skipping the indexes in drop) and returns everything the
// assembler handed out, taking a sample after every batch packets.
std::vector<uint8_t> Assemble(SourcePacketAssembler* a, const std::vector<IsoPacket>& packets,
                              size_t batch, const std::vector<size_t>& drop = {}) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < packets.size(); ++i) {
    if (std::find(drop.begin(), drop.end(), i) == drop.end()) {
      a->Add(packets[i].cip.data(), packets[i].payload.data(), packets[i].payload.size());
    }
    if ((i + 1) % batch == 0 || i + 1 == packets.size()) {
      EXPECT_EQ(a->sample_size() % 192, 0u);
      out.insert(out.end(), a->sample(), a->sample() + a->sample_size());
      a->TakeSample();
    }
  }
  return out;
}

TEST(CipHeaderTest, RoundTripAndRejection) {
  std::array<uint8_t, 8> h = TsCipHeader(0xFE);
  std::optional<CipHeader> cip = ParseCipHeader(h.data());
  ASSERT_TRUE(cip.has_value());
  EXPECT_EQ(cip->sid, 1);
  EXPECT_EQ(cip->dbs, 6);
  EXPECT_EQ(cip->fn, 3);
  EXPECT_EQ(cip->qpc, 0);
  EXPECT_TRUE(cip->sph);
  EXPECT_EQ(cip->dbc, 0xFE);
  EXPECT_EQ(cip->fmt, 0x20);
  EXPECT_TRUE(IsTransportStream(*cip));
  // The wire form of the header quadlets.
  EXPECT_EQ(h[0], 0x01);
  EXPECT_EQ(h[1], 0x06);
  EXPECT_EQ(h[2], 0xC4);
  EXPECT_EQ(h[4], 0xA0);

  std::array<uint8_t, 8> bad_first = h;
  bad_first[0] |= 0x80;  // EOH of the first quadlet must be 0
  EXPECT_FALSE(ParseCipHeader(bad_first.data()).has_value());
  std::array<uint8_t, 8> bad_second = h;
  bad_second[4] &= 0x7F;  // EOH of the second must be 1
  EXPECT_FALSE(ParseCipHeader(bad_second.data()).has_value());
}

TEST(CipHeaderTest, OnlyTheTransportStreamLayoutIsTaken) {
  struct Case {
    uint8_t fmt, dbs, fn, qpc;
    bool sph, taken;
  } cases[] = {
      {0x20, 6, 3, 0, true, true},  {0x00, 6, 3, 0, true, false},  // DV
      {0x20, 5, 3, 0, true, false}, {0x20, 6, 2, 0, true, false},
      {0x20, 6, 3, 1, true, false}, {0x20, 6, 3, 0, false, false},
  };
  for (const Case& c : cases) {
    CipHeader cip;
    cip.fmt = c.fmt;
    cip.dbs = c.dbs;
    cip.fn = c.fn;
    cip.qpc = c.qpc;
    cip.sph = c.sph;
    EXPECT_EQ(IsTransportStream(cip), c.taken) << int(c.fmt) << " " << int(c.dbs);
  }
}

TEST(SourcePacketAssemblerTest, ReassemblesWhateverTheCutting) {
  const std::vector<uint8_t> stream = SourcePackets(0, 40);
  const std::vector<std::vector<int>> patterns = {{8}, {2}, {16, 0}, {3, 5, 0, 7, 1}, {24}, {1}};
  for (const auto& pattern : patterns) {
    for (size_t batch : {size_t{1}, size_t{5}, size_t{32}}) {
      SourcePacketAssembler a(64);
      std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, pattern, 0xF8);  // wraps
      EXPECT_EQ(Assemble(&a, packets, batch), stream) << pattern[0] << " batch " << batch;
      EXPECT_EQ(a.stats().discontinuities, 0u);
      EXPECT_EQ(a.stats().source_packets, 40u);
    }
  }
}

TEST(SourcePacketAssemblerTest, DroppedPacketLosesOnlyItsSourcePacket) {
  // Two blocks to a packet: packets 4k..4k+3 carry source packet k.
  const std::vector<uint8_t> stream = SourcePackets(0, 10);
  std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, {2});
  SourcePacketAssembler a(64);
  std::vector<uint8_t> out = Assemble(&a, packets, 6, {13});  // inside source packet 3
  std::vector<uint8_t> expected = SourcePackets(0, 3);
  std::vector<uint8_t> rest = SourcePackets(4, 6);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(a.stats().discontinuities, 1u);
  EXPECT_EQ(a.TakeNewDiscontinuities(), 1u);
  EXPECT_EQ(a.TakeNewDiscontinuities(), 0u);
  // Blocks 24..25 were kept before the loss, 28..31 after it: 6 discarded.
  EXPECT_EQ(a.stats().blocks_discarded, 6u);
}

TEST(SourcePacketAssemblerTest, RepeatedPacketIsACounterJumpAndRealigns) {
  const std::vector<uint8_t> stream = SourcePackets(0, 4);
  std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, {4});  // two per source packet
  packets.insert(packets.begin() + 3, packets[2]);  // the first half of packet 1, twice
  SourcePacketAssembler a(64);
  // The first copy is dropped at the jump; the repeat starts on a boundary,
  // so source packet 1 is whole again and nothing else is lost.
  EXPECT_EQ(Assemble(&a, packets, 100), stream);
  EXPECT_EQ(a.stats().discontinuities, 1u);
  EXPECT_EQ(a.stats().blocks_discarded, 4u);
}

TEST(SourcePacketAssemblerTest, StartsAtTheFirstSourcePacketBoundary) {
  const std::vector<uint8_t> stream = SourcePackets(0, 3);
  std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, {2});
  packets.erase(packets.begin(), packets.begin() + 1);  // join after the first packet
  SourcePacketAssembler a(64);
  EXPECT_EQ(Assemble(&a, packets, 100), SourcePackets(1, 2));
  EXPECT_EQ(a.stats().discontinuities, 0u);
  EXPECT_EQ(a.stats().blocks_discarded, 6u);
}

TEST(SourcePacketAssemblerTest, ForeignAndMalformedPackets) {
  const std::vector<uint8_t> stream = SourcePackets(0, 3);
  std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, {8});
  SourcePacketAssembler a(64);
  // A DV packet between them is ignored and does not disturb the counter.
  IsoPacket dv = packets[1];
  dv.cip[4] = 0x80;  // FMT 0
  EXPECT_EQ(a.Add(packets[0].cip.data(), packets[0].payload.data(), 192),
            SourcePacketAssembler::Result::kData);
  EXPECT_EQ(a.Add(dv.cip.data(), dv.payload.data(), 192), SourcePacketAssembler::Result::kIgnored);
  // A payload of no whole blocks is dropped.
  EXPECT_EQ(a.Add(packets[1].cip.data(), packets[1].payload.data(), 100),
            SourcePacketAssembler::Result::kMalformed);
  EXPECT_EQ(a.Add(packets[2].cip.data(), packets[2].payload.data(), 192),
            SourcePacketAssembler::Result::kData);
  std::vector<uint8_t> out(a.sample(), a.sample() + a.sample_size());
  std::vector<uint8_t> expected = SourcePackets(0, 1);
  std::vector<uint8_t> last = SourcePackets(2, 1);
  expected.insert(expected.end(), last.begin(), last.end());
  EXPECT_EQ(out, expected);
  EXPECT_EQ(a.stats().ignored_packets, 1u);
  EXPECT_EQ(a.stats().malformed_packets, 1u);
  EXPECT_EQ(a.stats().discontinuities, 0u);
}

TEST(SourcePacketAssemblerTest, BatchLargerThanItsRoomKeepsWholePacketsOnly) {
  const std::vector<uint8_t> stream = SourcePackets(0, 6);
  std::vector<IsoPacket> packets = CutIntoIsoPackets(stream, {8});
  SourcePacketAssembler a(2);  // room for 3: two and the one in progress
  for (const IsoPacket& p : packets) a.Add(p.cip.data(), p.payload.data(), p.payload.size());
  ASSERT_EQ(a.sample_size(), 3u * 192);
  EXPECT_EQ(std::vector<uint8_t>(a.sample(), a.sample() + a.sample_size()), SourcePackets(0, 3));
}

}  // namespace
}  // namespace zv::avc
