/*
 * Feeds hand-made and generated transport streams to StreamAnalyser and compares the counters, PMT
 * PIDs and service names in its summary. Packets come from PayloadPacket, PacketiseSection or the
 * generator, are joined into one byte string and go through a fresh analyser, so no state passes
 * from one stream to the next. Because PacketiseSection advances the continuity counter it is
 * given, a test keeps one counter for each PID and reuses it for later sections there. Faults are
 * made by changing single bytes or leaving out a packet after the stream is built, and the
 * expected counts follow from that one change.
 */
#include "base/ts_analyser.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/psi_sections.h"
#include "devices/tsgen/ts_generator.h"

namespace zv::ts {
namespace {

std::vector<uint8_t> Join(const std::vector<Packet>& packets) {
  std::vector<uint8_t> out;
  for (const Packet& p : packets) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Control is the header's adaptation_field_control: 1 payload only, 2 adaptation field only, 3
// both. With 2 the field length is 183, since 4 header bytes, the length byte and 183 more make
// 188. With 3 it is 1, just the flags byte, and payload follows. The unit start flag stays clear,
// so a test that wants a section to begin here sets bit 0x40 itself.
Packet PayloadPacket(uint16_t pid, int cc, int control = 1) {
  Packet p;
  p.fill(0x11);
  p[0] = kSyncByte;
  p[1] = static_cast<uint8_t>(pid >> 8);
  p[2] = static_cast<uint8_t>(pid);
  p[3] = static_cast<uint8_t>(control << 4 | (cc & 0x0F));
  if (control & 2) {
    p[4] = control == 2 ? 183 : 1;
    p[5] = 0x00;
  }
  return p;
}

StreamSummary Analyse(const std::vector<uint8_t>& bytes) {
  StreamAnalyser analyser;
  analyser.Feed(bytes.data(), bytes.size());
  return analyser.summary();
}

// A counter may appear twice in a row, as a packet may be sent again once. In the row with 1, 1, 1
// the second packet is the allowed repeat and the third is the error.
TEST(StreamAnalyser, ContinuityRules) {
  struct Case {
    const char* what;
    std::vector<Packet> packets;
    uint64_t errors;
  };
  Packet discontinuity = PayloadPacket(0x300, 9, 3);
  // Bit 0x80 of the flags byte is the discontinuity indicator. It excuses the jump from 4 to 9,
  // and counting goes on from 9, so the 10 that follows is in order.
  discontinuity[5] = 0x80;
  const Case cases[] = {
      {"in order and wrapping",
       {PayloadPacket(0x300, 14), PayloadPacket(0x300, 15), PayloadPacket(0x300, 0)},
       0},
      {"one packet lost", {PayloadPacket(0x300, 1), PayloadPacket(0x300, 3)}, 1},
      {"one duplicate allowed",
       {PayloadPacket(0x300, 1), PayloadPacket(0x300, 1), PayloadPacket(0x300, 2)},
       0},
      {"two duplicates",
       {PayloadPacket(0x300, 1), PayloadPacket(0x300, 1), PayloadPacket(0x300, 1)},
       1},
      {"adaptation only does not advance",
       {PayloadPacket(0x300, 4), PayloadPacket(0x300, 4, 2), PayloadPacket(0x300, 5)},
       0},
      {"discontinuity indicator",
       {PayloadPacket(0x300, 4), discontinuity, PayloadPacket(0x300, 10)},
       0},
      {"null PID ignored", {PayloadPacket(kNullPid, 0), PayloadPacket(kNullPid, 7)}, 0},
      {"PIDs counted apart",
       {PayloadPacket(0x300, 0), PayloadPacket(0x301, 5), PayloadPacket(0x300, 1),
        PayloadPacket(0x301, 6)},
       0},
  };
  for (const Case& c : cases) {
    StreamSummary s = Analyse(Join(c.packets));
    EXPECT_EQ(s.continuity_errors, c.errors) << c.what;
    EXPECT_EQ(s.packets, c.packets.size()) << c.what;
  }
}

TEST(StreamAnalyser, SyncErrorsAndPartialFeeds) {
  GeneratorConfig config;
  TransportStreamGenerator generator(config);
  std::vector<uint8_t> stream(400 * kPacketSize);
  generator.Fill(stream.data(), 400);
  StreamSummary whole = Analyse(stream);

  // Odd-sized pieces give exactly the same result as one feed.
  StreamAnalyser pieces;
  size_t at = 0;
  // The sizes run 1, 8, 57, 400, 775 and so on, never above 1013, so the cuts fall at changing
  // places inside packets and the analyser must keep the rest of a packet until the next feed.
  for (size_t n = 1; at < stream.size(); n = n * 7 % 1013 + 1) {
    size_t take = std::min(n, stream.size() - at);
    pieces.Feed(stream.data() + at, take);
    at += take;
  }
  EXPECT_EQ(pieces.summary().bytes, whole.bytes);
  EXPECT_EQ(pieces.summary().pid_packets, whole.pid_packets);
  EXPECT_EQ(pieces.summary().psi_sections_good, whole.psi_sections_good);
  EXPECT_EQ(pieces.summary().continuity_errors, 0u);

  // One sync byte is spoiled, 0x47 becoming 0x48, with no byte added or lost. The packet still
  // counts among the 400, but its counter is not used.
  stream[120 * kPacketSize] = 0x48;
  StreamSummary broken = Analyse(stream);
  EXPECT_EQ(broken.sync_errors, 1u);
  EXPECT_EQ(broken.packets, 400u);
  // The packet after the lost one is out of order on its PID.
  EXPECT_EQ(broken.continuity_errors, 1u);
}

TEST(StreamAnalyser, SectionsAcrossPacketsAndBadCrc) {
  // A PAT listing one program, then a PMT long enough to need two packets.
  std::vector<ServiceEntry> services;
  for (int i = 0; i < 3; ++i)
    services.push_back({static_cast<uint16_t>(i + 1), "P", std::string(60, 'a' + i)});
  std::vector<Packet> packets;
  uint8_t pat_cc = 0, sdt_cc = 0;
  PacketiseSection(BuildPat(7, 0, {{1, 0x100}}), kPatPid, &pat_cc, &packets);
  std::vector<Section> sdt = BuildSdt(7, 1, 0, services);
  ASSERT_EQ(sdt.size(), 1u);
  // The first packet has 184 bytes after its header and one of them is the pointer field, so a
  // section this long must run into a second packet. With the PAT's packet that makes three.
  ASSERT_GT(sdt[0].size(), 184u);
  PacketiseSection(sdt[0], kSdtPid, &sdt_cc, &packets);
  ASSERT_EQ(packets.size(), 3u);
  StreamSummary s = Analyse(Join(packets));
  EXPECT_EQ(s.pat_good, 1u);
  EXPECT_EQ(s.sdt_good, 1u);
  EXPECT_EQ(s.service_names.at(3), std::string(60, 'c'));

  std::vector<Packet> bad = packets;
  bad[2][20] ^= 0x01;  // inside the SDT's second packet
  // The damaged section counts both for its table and in the PSI total, and none of its names may
  // reach the summary.
  s = Analyse(Join(bad));
  EXPECT_EQ(s.sdt_bad, 1u);
  EXPECT_EQ(s.psi_sections_bad, 1u);
  EXPECT_TRUE(s.service_names.empty());

  // Without its second packet the SDT never completes; the next unit start
  // on the PID ends it.
  std::vector<Packet> lost = {packets[0], packets[1]};
  // The counter runs on from the two packets made before. As the second of those was left out,
  // this copy starts one step too far, which is the single continuity error expected below.
  PacketiseSection(sdt[0], kSdtPid, &sdt_cc, &lost);
  s = Analyse(Join(lost));
  EXPECT_EQ(s.psi_sections_incomplete, 1u);
  EXPECT_EQ(s.sdt_good, 1u);
  EXPECT_EQ(s.continuity_errors, 1u);
}

TEST(StreamAnalyser, SeveralSectionsInOnePacket) {
  Section a = BuildPat(1, 0, {{1, 0x100}});
  Section b = BuildPat(1, 1, {{1, 0x100}, {2, 0x101}});
  Packet p;
  p.fill(0xFF);
  p[0] = kSyncByte;
  p[1] = 0x40;
  p[2] = 0x00;
  p[3] = 0x10;
  // Pointer 0 puts the first section right behind the pointer field. It is 16 bytes long, so the
  // second starts at byte 21, and the 0xFF fill after it is stuffing that ends the reading.
  p[4] = 0;
  std::copy(a.begin(), a.end(), p.begin() + 5);
  std::copy(b.begin(), b.end(), p.begin() + 5 + static_cast<std::ptrdiff_t>(a.size()));
  StreamSummary s = Analyse(Join({p}));
  EXPECT_EQ(s.pat_good, 2u);
  EXPECT_EQ(s.pmt_pids.size(), 2u);
}

TEST(StreamAnalyser, MalformedPacketsDoNotDerail) {
  std::vector<Packet> packets;
  Packet pointer_too_far = PayloadPacket(kPatPid, 0);
  pointer_too_far[1] |= 0x40;
  // Only 183 bytes follow the pointer field, so 250 points outside the packet.
  pointer_too_far[4] = 250;
  packets.push_back(pointer_too_far);
  Packet adaptation_too_long = PayloadPacket(kPatPid, 1, 3);
  // An adaptation field has at most 183 bytes after its length byte, so this one would run past
  // the packet's end.
  adaptation_too_long[4] = 200;
  packets.push_back(adaptation_too_long);
  Packet huge_section = PayloadPacket(kPatPid, 2);
  huge_section[1] |= 0x40;
  huge_section[4] = 0;
  huge_section[5] = 0x00;
  huge_section[6] = 0xBF;  // section_length 0xFFF
  huge_section[7] = 0xFF;
  packets.push_back(huge_section);
  // The counter follows the 0, 1 and 2 of the malformed packets, and the good PAT must still be
  // read after them.
  uint8_t cc = 3;
  PacketiseSection(BuildPat(1, 0, {{9, 0x109}}), kPatPid, &cc, &packets);
  StreamSummary s = Analyse(Join(packets));
  EXPECT_EQ(s.packets, 4u);
  EXPECT_EQ(s.pat_good, 1u);
  EXPECT_EQ(s.pmt_pids.at(9), 0x109);

  // Random bytes behind valid packet headers: no crash, every packet counted.
  std::vector<uint8_t> noise(200 * kPacketSize);
  // The fixed start value gives the same noise in each run, so a failure can be repeated.
  uint32_t x = 99;
  for (uint8_t& b : noise) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  for (size_t n = 0; n < 200; ++n) {
    noise[n * kPacketSize] = kSyncByte;
    noise[n * kPacketSize + 1] &= 0x40;  // PID 0: everything is read as PSI
  }
  EXPECT_EQ(Analyse(noise).packets, 200u);
}

}  // namespace
}  // namespace zv::ts

namespace zv::ts {
namespace {

TEST(StreamAnalyser, OnlyThisTransportsServicesByTheirDecodedNames) {
  std::vector<Packet> packets;
  uint8_t cc = 0;
  // The length 7 is given because the name holds a zero byte that would end a plain literal. The
  // bytes 0x10 0x00 0x01 select ISO 8859-1, in which 0xE9 is the e with acute that comes out as
  // 0xC3 0xA9.
  PacketiseSection(BuildSdt(7, 1, 0, {{1, "P", std::string("\x10\x00\x01T\xE9l\xE9", 7)}})[0],
                   kSdtPid, &cc, &packets);
  // The other-transport table counts as a good SDT, but its service must not be listed. Both
  // sections share a PID and so one counter.
  PacketiseSection(BuildSdt(8, 1, 0, {{2, "P", "Elsewhere"}}, kSdtOtherTableId)[0], kSdtPid, &cc,
                   &packets);
  StreamSummary s = Analyse(Join(packets));
  EXPECT_EQ(s.sdt_good, 2u);
  EXPECT_EQ(s.service_names, (std::map<uint16_t, std::string>{{1, "T\xC3\xA9l\xC3\xA9"}}));
}

}  // namespace
}  // namespace zv::ts
