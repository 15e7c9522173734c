// The firewire-cdev capture path against a bus in memory: finding the deck,
// connecting to its output plug, and receiving synthesized isochronous
// packets into the host's ring.
#include "devices/avc/linux/firewire_deck.h"

#include <linux/firewire-cdev.h>

#include <gtest/gtest.h>

#include "tests/vavizare/fake_firewire_bus.h"
#include "tests/vavizare/host_ring.h"

namespace zv::avc {
namespace {

using zv::test::FakeFirewireBus;
using zv::test::FakeNode;
using zv::test::HostRing;
using zv::test::RomWithUnit;
using zv::test::SourcePackets;
using zv::test::SubunitReply;
using zv::test::TransportPackets;

constexpr uint8_t kStable = 0x0C;
constexpr uint8_t kRejected = 0x0A;
constexpr uint8_t kTapeEntry = 0x20;
constexpr uint8_t kMonitorEntry = 0x00;

FakeNode Deck(const std::string& path, uint32_t plug = 0x80000000 | (2u << 14) | 0x1E) {
  FakeNode n;
  n.path = path;
  n.rom = RomWithUnit(kAvcSpecifierId);
  n.subunit_reply = SubunitReply(kStable, kTapeEntry);
  n.output_plug = plug;
  return n;
}

TEST(FirewireDeckTest, FindsTheFirstNodeWithATapeSubunit) {
  FakeNode no_avc = Deck("/dev/fw0");
  no_avc.rom = RomWithUnit(0x00609E);  // another protocol's unit
  FakeNode monitor = Deck("/dev/fw1");
  monitor.subunit_reply = SubunitReply(kStable, kMonitorEntry);
  FakeNode rejecting = Deck("/dev/fw2");
  rejecting.subunit_reply = SubunitReply(kRejected, kTapeEntry);
  FakeNode busy = Deck("/dev/fw3");
  busy.opens = false;
  FakeNode silent = Deck("/dev/fw4");
  silent.answers_fcp = false;
  FakeNode truncated = Deck("/dev/fw5");
  truncated.rom.resize(8);  // the unit directory lies past the ROM's end

  FakeFirewireBus bus;
  bus.nodes = {no_avc, monitor,   rejecting,        busy,
               silent, truncated, Deck("/dev/fw6"), Deck("/dev/fw7")};
  FirewireDeck deck(&bus);
  ASSERT_TRUE(deck.Find());
  EXPECT_EQ(deck.device_path(), "/dev/fw6");
  EXPECT_EQ(bus.open_fds, 1);        // every node passed over was closed again
  EXPECT_GE(bus.responses_sent, 3);  // every FCP answer was acknowledged

  FakeFirewireBus empty_bus;
  empty_bus.nodes = {no_avc, monitor, busy};
  FirewireDeck none(&empty_bus);
  EXPECT_FALSE(none.Find());
  EXPECT_EQ(empty_bus.open_fds, 0);
}

TEST(FirewireDeckTest, ConnectsToTheOutputPlugAndDisconnects) {
  const uint32_t idle = 0x80000000 | (2u << 14) | (1u << 10) | 0x1E;  // S400, 30 quadlets
  const uint32_t broadcast = idle | 0x40000000 | (12u << 16);
  const uint32_t one_p2p = idle | (1u << 24) | (7u << 16);
  struct Case {
    const char* name;
    uint32_t plug;
    uint32_t foreign;  // written by another controller before our first lock
    int channel;
    int allocated;
    uint32_t connected;
    uint32_t after;
  } cases[] = {
      {"idle plug: resources from the manager", idle, 0, 9, 1, idle | (1u << 24) | (9u << 16),
       idle | (9u << 16)},
      {"broadcast connection: overlaid", broadcast, 0, 12, 0, broadcast | (1u << 24), broadcast},
      {"point-to-point connection: overlaid", one_p2p, 0, 7, 0, one_p2p + (1u << 24), one_p2p},
      {"plug taken meanwhile: lock retried", idle, one_p2p, 7, 1, one_p2p + (1u << 24), one_p2p},
  };
  for (const Case& c : cases) {
    FakeFirewireBus bus;
    FakeNode n = Deck("/dev/fw0", c.plug);
    n.foreign_plug_write = c.foreign;
    bus.nodes = {n};
    FirewireDeck deck(&bus);
    ASSERT_TRUE(deck.Find()) << c.name;
    std::string error;
    ASSERT_TRUE(deck.Connect(&error)) << c.name << ": " << error;
    EXPECT_EQ(deck.channel(), c.channel) << c.name;
    EXPECT_EQ(bus.nodes[0].output_plug, c.connected) << c.name;
    EXPECT_EQ(bus.resources_allocated, c.allocated) << c.name;
    if (c.allocated > 0) {
      EXPECT_EQ(bus.resource_bandwidth, BandwidthUnits(DecodeOutputPlug(c.plug))) << c.name;
    }
    deck.Disconnect();
    EXPECT_EQ(bus.nodes[0].output_plug, c.after) << c.name;
    EXPECT_EQ(bus.resources_released, c.allocated) << c.name;
  }
}

TEST(FirewireDeckTest, ConnectFailsWithoutChannelOrWithAFullPlug) {
  struct Case {
    const char* name;
    uint32_t plug;
    int irm_channel;
  } cases[] = {
      {"resource manager refuses", 0x80000000 | 0x1E, -1},
      {"63 connections already", 0x80000000 | (63u << 24) | 0x1E, 9},
  };
  for (const Case& c : cases) {
    FakeFirewireBus bus;
    bus.nodes = {Deck("/dev/fw0", c.plug)};
    bus.irm_channel = c.irm_channel;
    FirewireDeck deck(&bus);
    ASSERT_TRUE(deck.Find());
    std::string error;
    EXPECT_FALSE(deck.Connect(&error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(bus.nodes[0].output_plug, c.plug) << c.name;
    EXPECT_EQ(bus.resources_released, bus.resources_allocated) << c.name;
  }
}

// Connects a deck on a bus whose script is the given packets and receives
// until the script is done.
struct Reception {
  explicit Reception(const std::vector<zv::test::IsoPacket>& packets) : deck(&bus) {
    bus.nodes = {Deck("/dev/fw0")};
    bus.script = packets;
    bus.stop_when_done = &stop;
    EXPECT_TRUE(deck.Find());
    std::string error;
    EXPECT_TRUE(deck.Connect(&error)) << error;
    SampleSink sink(ring.ctx.get());
    ok = deck.Receive(&sink, &stop, &error);
    EXPECT_TRUE(ok) << error;
    deck.Disconnect();
  }
  FakeFirewireBus bus;
  FirewireDeck deck;
  HostRing ring;
  volatile int stop = 0;
  bool ok = false;
};

TEST(FirewireDeckTest, ReceivesOneSamplePerBatchOfIsochronousPackets) {
  // Two data blocks to a packet: a source packet every four packets, eight
  // source packets to a batch of 32.
  const uint32_t batches = 20;  // more packets than are queued at once
  std::vector<uint8_t> stream = SourcePackets(0, batches * 8);
  Reception r(zv::test::CutIntoIsoPackets(stream, {2}, 0x40));
  EXPECT_EQ(r.bus.context_header_size, 16u);  // iso header, time stamp, both CIP quadlets
  EXPECT_EQ(r.bus.context_channel, 9);
  EXPECT_TRUE(r.bus.started);
  EXPECT_TRUE(r.bus.stopped);
  EXPECT_FALSE(r.bus.mapped);
  EXPECT_EQ(r.bus.packets_overrun, 0);
  ASSERT_EQ(r.ring.BuffersReady(), static_cast<int>(batches));
  for (uint32_t b = 0; b < batches; ++b) {
    EXPECT_EQ(r.ring.ctx->aBuffers[b].nFill, 8 * 188) << b;
  }
  EXPECT_EQ(r.ring.Joined(0, static_cast<int>(batches)), TransportPackets(0, batches * 8));
  EXPECT_EQ(r.deck.stats().discontinuities, 0u);
  // Every queued packet has room for the payload, the headers, and an
  // interrupt at the end of each batch.
  for (size_t i = 0; i < r.bus.queued_controls.size(); ++i) {
    uint32_t control = r.bus.queued_controls[i];
    EXPECT_EQ(control & 0xFFFF, static_cast<uint32_t>(FirewireDeck::kPacketRoom));
    EXPECT_EQ((control & FW_CDEV_ISO_INTERRUPT) != 0, (i + 1) % FirewireDeck::kBatchPackets == 0)
        << i;
  }
}

TEST(FirewireDeckTest, LostPacketsCostOnlyTheirSourcePackets) {
  std::vector<uint8_t> stream = SourcePackets(0, 16);
  struct Case {
    const char* name;
    std::vector<size_t> dropped;  // iso packets that never arrive
    std::vector<uint32_t> lost;   // source packets missing from the ring
    uint64_t discontinuities;
  } cases[] = {
      {"none", {}, {}, 0},
      {"one packet inside source packet 2", {9}, {2}, 1},
      {"the last packet of source packet 5", {23}, {5}, 1},
      {"two packets apart", {1, 30}, {0, 7}, 2},
      {"a whole source packet and a half", {12, 13, 14, 15, 16}, {3, 4}, 1},
  };
  for (const Case& c : cases) {
    // Padding to whole batches, with empty packets a deck sends as well;
    // they carry the counter on unchanged.
    std::vector<zv::test::IsoPacket> packets = zv::test::CutIntoIsoPackets(stream, {2});
    std::vector<zv::test::IsoPacket> kept;
    for (size_t i = 0; i < packets.size(); ++i) {
      if (std::find(c.dropped.begin(), c.dropped.end(), i) == c.dropped.end()) {
        kept.push_back(packets[i]);
      }
    }
    while (kept.size() % FirewireDeck::kBatchPackets != 0) {
      kept.push_back({zv::test::TsCipHeader(static_cast<uint8_t>(16 * 8)), {}});
    }
    Reception r(kept);
    std::vector<uint8_t> expected;
    for (uint32_t i = 0; i < 16; ++i) {
      if (std::find(c.lost.begin(), c.lost.end(), i) != c.lost.end()) continue;
      std::vector<uint8_t> p = TransportPackets(i, 1);
      expected.insert(expected.end(), p.begin(), p.end());
    }
    int buffers = r.ring.BuffersReady();
    EXPECT_EQ(r.ring.Joined(0, buffers), expected) << c.name;
    EXPECT_EQ(r.deck.stats().discontinuities, c.discontinuities) << c.name;
  }
}

TEST(FirewireDeckTest, CounterJumpWithoutLossRealigns) {
  // The deck restarts its counter mid-stream (a tape edit): the source
  // packet cut by the jump is dropped and the next whole one is kept.
  std::vector<uint8_t> first = SourcePackets(0, 4);
  std::vector<uint8_t> second = SourcePackets(4, 4);
  std::vector<zv::test::IsoPacket> packets = zv::test::CutIntoIsoPackets(first, {3});
  packets.pop_back();  // source packet 3 is left unfinished
  std::vector<zv::test::IsoPacket> after = zv::test::CutIntoIsoPackets(second, {4}, 0x10);
  packets.insert(packets.end(), after.begin(), after.end());
  while (packets.size() % FirewireDeck::kBatchPackets != 0) {
    packets.push_back({zv::test::TsCipHeader(0x10 + 32), {}});
  }
  Reception r(packets);
  std::vector<uint8_t> expected = TransportPackets(0, 3);
  std::vector<uint8_t> rest = TransportPackets(4, 4);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(r.ring.Joined(0, r.ring.BuffersReady()), expected);
  EXPECT_EQ(r.deck.stats().discontinuities, 1u);
}

}  // namespace
}  // namespace zv::avc
