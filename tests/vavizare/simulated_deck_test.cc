/*
 * Plays a SimulatedDeck into a real SampleSink and HostRing, so the bytes are checked where the
 * host would read them. The deck is opened from its settings first and then played until its
 * source ends or the stop flag is set. Its source is either a file of 188-byte packets or a
 * generated stream. Play returns true at the end of the source and false when it was stopped.
 */
#include "devices/avc/simulated_deck.h"

#include <gtest/gtest.h>

#include <string>

#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"
#include "tests/vavizare/host_ring.h"

namespace zv::avc {
namespace {

using zv::test::HostRing;
using zv::test::TransportPackets;

// Replaces a tape left by an earlier run. A failed write is recorded with EXPECT_TRUE, because
// ASSERT_TRUE cannot be used in a function that returns a value, and the path is returned all the
// same.
std::string WriteTape(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::string path = "vavizare_deck_" + name + ".ts";
  std::string text(bytes.begin(), bytes.end());
  EXPECT_TRUE(zv::plat::ReplaceFileAtomically(path.c_str(), text));
  return path;
}

TEST(SimulatedDeckTest, PlaysEveryPacketOfAFileInOrder) {
  struct Case {
    uint32_t packets;
    int sample_packets;
    int fragment;
  } cases[] = {{0, 4, 0}, {1, 64, 0}, {250, 64, 0}, {101, 7, 100}, {400, 1024, 187}};
  for (const Case& c : cases) {
    std::vector<uint8_t> tape = TransportPackets(0, c.packets);
    // The fragment is shorter than a packet but made of sync bytes, so it looks like the start of
    // one. The deck must count it and not play it; 187 bytes is the longest such tail.
    tape.insert(tape.end(), static_cast<size_t>(c.fragment), 0x47);
    std::string path = WriteTape(std::to_string(c.packets), tape);
    CaptureSettings settings;
    settings.source = CaptureSource::kSimulated;
    settings.file = path;
    settings.sample_packets = c.sample_packets;
    settings.realtime = false;
    SimulatedDeck deck(settings);
    std::string error;
    ASSERT_TRUE(deck.Open(&error)) << error;
    HostRing ring;
    SampleSink sink(ring.ctx.get());
    volatile int stop = 0;
    EXPECT_TRUE(deck.Play(&sink, &stop));
    // Samples of sample_packets, each in descriptors of at most 174 packets.
    int samples = 0;
    for (uint32_t left = c.packets; left > 0;) {
      uint32_t n = std::min<uint32_t>(left, static_cast<uint32_t>(c.sample_packets));
      // Adding 173 rounds up: 400 packets in a single sample need (400 + 173) / 174 = 3
      // descriptors, while 101 packets in sevens make 15 samples of one descriptor each.
      samples += static_cast<int>((n + 173) / 174);
      left -= n;
    }
    EXPECT_EQ(ring.BuffersReady(), samples) << c.packets;
    EXPECT_EQ(ring.Joined(0, samples), TransportPackets(0, c.packets)) << c.packets;
    EXPECT_EQ(deck.packets_played(), c.packets);
    EXPECT_EQ(deck.fragment_bytes(), static_cast<uint64_t>(c.fragment));
    zv::plat::DeleteFile(path.c_str());
  }
}

TEST(SimulatedDeckTest, GeneratedStreamOfAGivenLength) {
  CaptureSettings settings;
  settings.source = CaptureSource::kSimulated;
  settings.sample_packets = 50;
  settings.realtime = false;
  settings.generated_packets = 1234;
  SimulatedDeck deck(settings);
  std::string error;
  ASSERT_TRUE(deck.Open(&error));
  HostRing ring;
  SampleSink sink(ring.ctx.get());
  volatile int stop = 0;
  EXPECT_TRUE(deck.Play(&sink, &stop));
  // 1234 packets in samples of 50 are 24 full samples and one of 34, each small enough for one
  // descriptor.
  EXPECT_EQ(ring.BuffersReady(), 25);
  std::vector<uint8_t> expected(1234 * 188);
  // A second generator with the default configuration must give the same bytes, so the test also
  // relies on the generated stream being repeatable.
  zv::ts::TransportStreamGenerator generator{zv::ts::GeneratorConfig{}};
  ASSERT_EQ(generator.Fill(expected.data(), 1234), 1234u);
  EXPECT_EQ(ring.Joined(0, 25), expected);
}

TEST(SimulatedDeckTest, StopsWhenAskedAndReportsAMissingFile) {
  CaptureSettings settings;
  settings.source = CaptureSource::kSimulated;
  SimulatedDeck endless(settings);  // generated, endless, paced
  std::string error;
  ASSERT_TRUE(endless.Open(&error));
  HostRing ring;
  SampleSink sink(ring.ctx.get());
  // The flag is set before Play, since an endless stream would otherwise never return; nothing may
  // reach the ring.
  volatile int stop = 1;
  EXPECT_FALSE(endless.Play(&sink, &stop));
  EXPECT_EQ(ring.BuffersReady(), 0);

  settings.file = "vavizare_no_such_tape.ts";
  SimulatedDeck missing(settings);
  EXPECT_FALSE(missing.Open(&error));
  EXPECT_NE(error.find("vavizare_no_such_tape.ts"), std::string::npos);
}

}  // namespace
}  // namespace zv::avc
