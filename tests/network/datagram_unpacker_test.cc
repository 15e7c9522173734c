// RTP and plain datagrams into transport-stream bytes: header forms, the
// order of sequence numbers, and the counts a user sees.
#include "plugins/network/datagram_unpacker.h"

#include <vector>

#include <gtest/gtest.h>

#include "tests/network/ts_stream.h"

namespace zv::network {
namespace {

using test::NumberedPackets;
using test::PacketNumber;
using test::RtpDatagram;

// Joins the payloads in order of arrival, so the tests compare the stream as a whole and not how
// it was divided into Take calls.
class Collect : public PayloadSink {
 public:
  void Take(const uint8_t* data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }
  // The packet numbers received, for 188-byte packets.
  std::vector<uint32_t> Numbers() const {
    std::vector<uint32_t> numbers;
    // Adding to i, not subtracting 188 from the size, keeps the unsigned arithmetic right for an
    // empty buffer; a tail shorter than a packet is left out.
    for (size_t i = 0; i + 188 <= bytes.size(); i += 188) numbers.push_back(PacketNumber(&bytes[i]));
    return numbers;
  }
  std::vector<uint8_t> bytes;
};

// Numbers of the packets in datagrams first..last of seven packets each.
std::vector<uint32_t> PacketsOf(const std::vector<int>& datagrams) {
  std::vector<uint32_t> numbers;
  for (int d : datagrams) {
    // Datagram 2 stands for packets 14 to 20. The order tests number their payloads by the same
    // rule, sequence times 7, and the two must stay in step.
    for (int i = 0; i < 7; ++i) numbers.push_back(static_cast<uint32_t>(d * 7 + i));
  }
  return numbers;
}

TEST(RtpHeaderTest, CsrcsExtensionAndPaddingAreRemoved) {
  struct Case {
    test::RtpOptions options;
  };
  // The last row has 15 CSRCs, the most the four-bit count of an RTP header can state: 60 bytes on
  // top of the fixed 12.
  const Case cases[] = {{{}},
                        {{0x1, 3, -1, 0}},
                        {{0x1, 0, 0, 0}},
                        {{0x1, 2, 5, 0}},
                        {{0x1, 0, -1, 4}},
                        {{0x1, 15, 2, 1}}};
  for (const Case& c : cases) {
    Collect out;
    DatagramUnpacker unpacker(&out);
    // Two datagrams with consecutive numbers, because the unpacker holds a lone first one until
    // the form is decided, and this test never calls Flush.
    std::vector<uint8_t> a = RtpDatagram(100, NumberedPackets(0, 7), c.options);
    std::vector<uint8_t> b = RtpDatagram(101, NumberedPackets(7, 7), c.options);
    unpacker.Push(a.data(), a.size());
    unpacker.Push(b.data(), b.size());
    EXPECT_EQ(out.bytes, NumberedPackets(0, 14)) << c.options.csrc_count << " "
                                                 << c.options.extension_words;
    EXPECT_EQ(unpacker.form(), DatagramUnpacker::Form::kRtp);
    EXPECT_EQ(unpacker.counts().partial, 0u);
    // The byte count covers whole datagrams, headers and padding included, so it is larger than
    // what the sink received.
    EXPECT_EQ(unpacker.counts().bytes, a.size() + b.size());
  }
}

TEST(RtpHeaderTest, AHeaderRunningPastTheDatagramIsDroppedAndCounted) {
  // The first byte sets the demand: 0x8F asks for 12 + 15 * 4 = 72 bytes where 12 came, 0x90
  // announces an extension of 9 words with nothing behind it, and 0xA0 takes the last byte, 200,
  // as the padding length of a 16-byte datagram.
  std::vector<std::vector<uint8_t>> bad = {
      {0x80, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0},                          // shorter than 12
      {0x8F, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1},                       // 15 CSRCs missing
      {0x90, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xBE, 0xDE, 0, 9},     // extension words missing
      {0xA0, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0x47, 0, 0, 200},      // padding longer than all
  };
  Collect out;
  DatagramUnpacker unpacker(&out);
  // The form has to be settled as RTP before the bad datagrams come; only then is a broken header
  // malformed and not simply plain data.
  for (uint16_t sequence : {0, 1}) {  // the stream is RTP
    auto d = RtpDatagram(sequence, NumberedPackets(sequence * 7u, 7));
    unpacker.Push(d.data(), d.size());
  }
  for (const auto& d : bad) unpacker.Push(d.data(), d.size());
  EXPECT_EQ(out.bytes, NumberedPackets(0, 14));
  EXPECT_EQ(unpacker.counts().malformed, bad.size());
  // Malformed datagrams count as datagrams too: 4 + 2 = 6.
  EXPECT_EQ(unpacker.counts().datagrams, bad.size() + 2);
}

TEST(PlainDatagramTest, DatagramsOfAnySizePassAsTheyAre) {
  Collect out;
  DatagramUnpacker unpacker(&out);
  const size_t sizes[] = {188 * 7, 192 * 5, 204 * 3, 188 * 7 - 10, 100, 1472};
  std::vector<uint8_t> expected;
  for (size_t size : sizes) {
    // Eight packets are 1504 bytes, more than the largest size above, so the resize only cuts and
    // never adds zeros.
    std::vector<uint8_t> d = NumberedPackets(0, 8);
    d.resize(size);
    unpacker.Push(d.data(), d.size());
    expected.insert(expected.end(), d.begin(), d.end());
  }
  EXPECT_EQ(out.bytes, expected);
  EXPECT_EQ(unpacker.form(), DatagramUnpacker::Form::kPlain);
  EXPECT_EQ(unpacker.counts().partial, 0u) << "a byte stream has no partial datagrams";
  EXPECT_EQ(unpacker.counts().rtp_lost, 0u);
}

// The stream's form is decided once, from its first datagrams, and then
// kept: plain UDP cut where its bytes look like an RTP header stays whole.
TEST(StreamFormTest, DecidedFromTheFirstDatagramsAndKept) {
  // 1472-byte cuts of a stream whose filler reads as RTP of payload type 33
  // at every cut inside a packet; at the cut 16 bytes before a packet start
  // the header is plausible in every field (CSRC, payload at 0x47).
  const std::vector<uint8_t> plain = NumberedPackets(0, 2000, 188, 0xA1);
  // 1472 is 7 * 188 + 156, so each cut starts 32 bytes earlier within a packet than the one
  // before. Cut 24 is the first to start at byte 172, 16 bytes before the next packet.
  const auto cuts = test::CutInto(plain, 1472);
  size_t plausible_cut = 0;
  int rtp_looking = 0;
  for (size_t k = 0; k < cuts.size(); ++k) {
    RtpHeader h;
    // The top two bits are the RTP version. The filler 0xA1 gives 2, the sync byte 0x47 gives 1.
    if ((cuts[k][0] >> 6) == 2) ++rtp_looking;
    // Zero can mean "none found yet" because cut 0 starts on a sync byte and so cannot pass as
    // RTP.
    if (plausible_cut == 0 && PlausibleRtp(cuts[k].data(), cuts[k].size(), &h)) plausible_cut = k;
  }
  // These two checks guard the test's own premise: with data that did not resemble RTP, the plain
  // cases below would pass without proving anything.
  ASSERT_GT(rtp_looking, static_cast<int>(cuts.size()) / 2);
  ASSERT_GT(plausible_cut, 0u);
  // The stream as a receiver sees it that joins at cut number from.
  auto joined = [&](size_t from) {
    return std::vector<std::vector<uint8_t>>(cuts.begin() + static_cast<std::ptrdiff_t>(from),
                                             cuts.end());
  };
  auto bytes_of = [](const std::vector<std::vector<uint8_t>>& datagrams) {
    std::vector<uint8_t> bytes;
    for (const auto& d : datagrams) bytes.insert(bytes.end(), d.begin(), d.end());
    return bytes;
  };
  // Sequence s carries packets 7s to 7s + 6, so a stream starting at 5 starts with packet 35.
  auto rtp = [](std::vector<int> sequences, const test::RtpOptions& o = test::RtpOptions()) {
    std::vector<std::vector<uint8_t>> datagrams;
    for (int s : sequences) {
      datagrams.push_back(s < 0 ? NumberedPackets(0, 7)  // a plain datagram among them
                                : RtpDatagram(static_cast<uint16_t>(s),
                                              NumberedPackets(static_cast<uint32_t>(s) * 7, 7), o));
    }
    return datagrams;
  };
  test::RtpOptions csrc_and_extension;
  csrc_and_extension.csrc_count = 2;
  csrc_and_extension.extension_words = 3;

  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> datagrams;
    DatagramUnpacker::Form form;
    std::vector<uint8_t> delivered;
    uint64_t malformed;
  };
  // In an RTP stream the stray plain datagram is dropped and counted as malformed; in a plain
  // stream RTP datagrams are delivered with their headers. The swapped case works only if the
  // first datagram is held back until the second has come.
  const Case cases[] = {
      {"plain at 1472 bytes", cuts, DatagramUnpacker::Form::kPlain, plain, 0},
      {"plain joined at a cut that reads as RTP", joined(plausible_cut),
       DatagramUnpacker::Form::kPlain, bytes_of(joined(plausible_cut)), 0},
      {"RTP", rtp({5, 6, 7}), DatagramUnpacker::Form::kRtp, bytes_of({NumberedPackets(35, 21)}), 0},
      {"RTP with CSRCs and an extension", rtp({5, 6}, csrc_and_extension),
       DatagramUnpacker::Form::kRtp, NumberedPackets(35, 14), 0},
      {"RTP whose first two came swapped", rtp({6, 5, 7}), DatagramUnpacker::Form::kRtp,
       NumberedPackets(35, 21), 0},
      {"RTP keeps its form when a plain datagram comes", rtp({5, 6, -1, 7}),
       DatagramUnpacker::Form::kRtp, NumberedPackets(35, 21), 1},
      {"plain keeps its form when RTP comes", {NumberedPackets(0, 7), rtp({5})[0], rtp({6})[0]},
       DatagramUnpacker::Form::kPlain,
       bytes_of({NumberedPackets(0, 7), rtp({5})[0], rtp({6})[0]}), 0},
  };
  for (const Case& c : cases) {
    Collect out;
    DatagramUnpacker unpacker(&out);
    for (const auto& d : c.datagrams) unpacker.Push(d.data(), d.size());
    unpacker.Flush();
    EXPECT_EQ(unpacker.form(), c.form) << c.what;
    // Compared inside EXPECT_TRUE so that a failure prints two sizes and not up to 376000 bytes.
    EXPECT_TRUE(out.bytes == c.delivered) << c.what << ": " << out.bytes.size() << " bytes of "
                                          << c.delivered.size();
    EXPECT_EQ(unpacker.counts().malformed, c.malformed) << c.what;
    EXPECT_EQ(unpacker.counts().datagrams, c.datagrams.size()) << c.what;
  }
}

TEST(StreamFormTest, AFirstDatagramWaitsForTheDecisionUntilThePause) {
  Collect out;
  DatagramUnpacker unpacker(&out);
  auto d = RtpDatagram(9, NumberedPackets(0, 7));
  unpacker.Push(d.data(), d.size());
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_TRUE(unpacker.holding());
  // Flush releases the held datagram without settling the form: one datagram is too little
  // evidence, so the next ones still decide.
  unpacker.Flush();
  EXPECT_EQ(out.bytes, NumberedPackets(0, 7)) << "a plausible header is taken off";
  EXPECT_FALSE(unpacker.holding());
  EXPECT_EQ(unpacker.form(), DatagramUnpacker::Form::kUndecided);
  // A payload that is not whole packets is counted for RTP.
  auto e = RtpDatagram(10, NumberedPackets(7, 7));
  // 1266 payload bytes are left, six whole packets and 138 bytes of a seventh.
  e.resize(e.size() - 50);
  unpacker.Push(e.data(), e.size());
  auto f = RtpDatagram(11, NumberedPackets(14, 7));
  unpacker.Push(f.data(), f.size());
  EXPECT_EQ(unpacker.form(), DatagramUnpacker::Form::kRtp);
  EXPECT_EQ(unpacker.counts().partial, 1u);
}

TEST(RtpOrderTest, LateDatagramsArePutBackAndGapsCountAsLost) {
  struct Case {
    const char* what;
    std::vector<int> arrivals;  // sequence numbers as they come (-1: a pause)
    std::vector<int> delivered;
    uint64_t lost, late, reordered;
  };
  // Lost counts the numbers skipped when a gap is given up: from 1 to 500 that is 2 to 499, 498 of
  // them. A datagram arriving after that counts as late and the loss stays counted. Reordered
  // counts datagrams that filled a gap still open.
  const Case cases[] = {
      {"in order", {0, 1, 2, 3}, {0, 1, 2, 3}, 0, 0, 0},
      {"two swapped", {0, 2, 1, 3}, {0, 1, 2, 3}, 0, 0, 1},
      {"one missing, the stream pauses", {0, 1, 3, 4, -1, 5}, {0, 1, 3, 4, 5}, 1, 0, 0},
      {"a repeat", {0, 1, 1, 2}, {0, 1, 2}, 0, 1, 0},
      {"a repeat while waiting", {0, 2, 2, 1}, {0, 1, 2}, 0, 1, 1},
      {"too late after the gap closed", {0, 2, -1, 1, 3}, {0, 2, 3}, 1, 1, 0},
      {"a jump far ahead", {0, 1, 500, 501}, {0, 1, 500, 501}, 498, 0, 0},
      {"numbers wrap", {65534, 65535, 0, 1}, {65534, 65535, 0, 1}, 0, 0, 0},
      {"reordered across the wrap", {65534, 0, 65535, 1}, {65534, 65535, 0, 1}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    Collect out;
    DatagramUnpacker unpacker(&out);
    for (int sequence : c.arrivals) {
      if (sequence < 0) {
        // A pause gives up the open gap and delivers what waited behind it.
        unpacker.Flush();
        continue;
      }
      auto d = RtpDatagram(static_cast<uint16_t>(sequence),
                           NumberedPackets(static_cast<uint32_t>(sequence) * 7, 7));
      unpacker.Push(d.data(), d.size());
    }
    unpacker.Flush();
    EXPECT_EQ(out.Numbers(), PacketsOf(c.delivered)) << c.what;
    EXPECT_EQ(unpacker.counts().rtp_lost, c.lost) << c.what;
    EXPECT_EQ(unpacker.counts().rtp_late, c.late) << c.what;
    EXPECT_EQ(unpacker.counts().reordered, c.reordered) << c.what;
  }
}

TEST(RtpOrderTest, AGapIsGivenUpWhenTheWaitingRoomIsFull) {
  Collect out;
  DatagramUnpacker unpacker(&out);
  std::vector<int> expected;
  // Numbers 11 to 59 put at most 49 datagrams behind the gap, so kHeldDatagrams must not exceed 49
  // or the gap would still be open at the end.
  for (int sequence = 0; sequence < 60; ++sequence) {
    if (sequence == 10) continue;  // never sent
    auto d = RtpDatagram(static_cast<uint16_t>(sequence),
                         NumberedPackets(static_cast<uint32_t>(sequence) * 7, 7));
    unpacker.Push(d.data(), d.size());
    expected.push_back(sequence);
    // At this number kHeldDatagrams - 1 datagrams are waiting, one short of the limit.
    if (sequence == 10 + DatagramUnpacker::kHeldDatagrams - 1) {
      EXPECT_TRUE(unpacker.holding()) << "still waiting for 10";
    }
  }
  // Without a pause: the gap was given up once kHeldDatagrams were waiting.
  EXPECT_FALSE(unpacker.holding());
  EXPECT_EQ(out.Numbers(), PacketsOf(expected));
  EXPECT_EQ(unpacker.counts().rtp_lost, 1u);
}

TEST(RtpOrderTest, ANewSenderStartsItsOwnNumbering) {
  Collect out;
  DatagramUnpacker unpacker(&out);
  test::RtpOptions first, second;
  second.ssrc = 0x55;
  // Under a single SSRC the step from 8 to 30000 would be a gap of 29991 numbers; the changed SSRC
  // makes it a fresh start with nothing lost.
  for (auto [sequence, options] : {std::pair{7, first}, {8, first}, {30000, second}, {30001, second}}) {
    auto d = RtpDatagram(static_cast<uint16_t>(sequence), NumberedPackets(0, 1), options);
    unpacker.Push(d.data(), d.size());
  }
  // Nothing is flushed before this, so the new sender's datagrams must have come through without
  // waiting for a pause.
  EXPECT_EQ(out.bytes.size(), 4u * 188);
  EXPECT_EQ(unpacker.counts().rtp_lost, 0u);
}

}  // namespace
}  // namespace zv::network
