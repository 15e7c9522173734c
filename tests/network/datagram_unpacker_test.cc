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

class Collect : public PayloadSink {
 public:
  void Take(const uint8_t* data, size_t size) override { bytes.insert(bytes.end(), data, data + size); }
  // The packet numbers received, for 188-byte packets.
  std::vector<uint32_t> Numbers() const {
    std::vector<uint32_t> numbers;
    for (size_t i = 0; i + 188 <= bytes.size(); i += 188) numbers.push_back(PacketNumber(&bytes[i]));
    return numbers;
  }
  std::vector<uint8_t> bytes;
};

// Numbers of the packets in datagrams first..last of seven packets each.
std::vector<uint32_t> PacketsOf(const std::vector<int>& datagrams) {
  std::vector<uint32_t> numbers;
  for (int d : datagrams) {
    for (int i = 0; i < 7; ++i) numbers.push_back(static_cast<uint32_t>(d * 7 + i));
  }
  return numbers;
}

TEST(RtpHeaderTest, CsrcsExtensionAndPaddingAreRemoved) {
  const std::vector<uint8_t> payload = NumberedPackets(0, 7);
  struct Case {
    test::RtpOptions options;
  };
  const Case cases[] = {{{}},
                        {{0x1, 3, -1, 0}},
                        {{0x1, 0, 0, 0}},
                        {{0x1, 2, 5, 0}},
                        {{0x1, 0, -1, 4}},
                        {{0x1, 15, 2, 1}}};
  for (const Case& c : cases) {
    Collect out;
    DatagramUnpacker unpacker(&out);
    std::vector<uint8_t> d = RtpDatagram(100, payload, c.options);
    unpacker.Push(d.data(), d.size());
    EXPECT_EQ(out.bytes, payload) << c.options.csrc_count << " " << c.options.extension_words;
    EXPECT_EQ(unpacker.counts().partial, 0u);
    EXPECT_EQ(unpacker.counts().bytes, d.size());
  }
}

TEST(RtpHeaderTest, AHeaderRunningPastTheDatagramIsDroppedAndCounted) {
  std::vector<std::vector<uint8_t>> bad = {
      {0x80, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0},                          // shorter than 12
      {0x8F, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1},                       // 15 CSRCs missing
      {0x90, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0xBE, 0xDE, 0, 9},     // extension words missing
      {0xA0, 33, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0x47, 0, 0, 200},      // padding longer than all
  };
  Collect out;
  DatagramUnpacker unpacker(&out);
  for (const auto& d : bad) unpacker.Push(d.data(), d.size());
  EXPECT_TRUE(out.bytes.empty());
  EXPECT_EQ(unpacker.counts().malformed, bad.size());
  EXPECT_EQ(unpacker.counts().datagrams, bad.size());
}

TEST(PlainDatagramTest, WholePacketsPassAsTheyAreAndPartialOnesAreCounted) {
  Collect out;
  DatagramUnpacker unpacker(&out);
  struct Case {
    size_t size;
    bool whole;
  };
  const Case cases[] = {{188 * 7, true}, {192 * 5, true}, {204 * 3, true}, {188 * 7 - 10, false},
                        {100, false}};
  std::vector<uint8_t> expected;
  uint64_t partial = 0;
  for (const Case& c : cases) {
    std::vector<uint8_t> d = NumberedPackets(0, 8);
    d.resize(c.size);
    unpacker.Push(d.data(), d.size());
    expected.insert(expected.end(), d.begin(), d.end());
    if (!c.whole) ++partial;
  }
  EXPECT_EQ(out.bytes, expected);
  EXPECT_EQ(unpacker.counts().partial, partial);
  EXPECT_EQ(unpacker.counts().rtp_lost, 0u);
}

TEST(RtpOrderTest, LateDatagramsArePutBackAndGapsCountAsLost) {
  struct Case {
    const char* what;
    std::vector<int> arrivals;  // sequence numbers as they come (-1: a pause)
    std::vector<int> delivered;
    uint64_t lost, late, reordered;
  };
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
  for (int sequence = 0; sequence < 60; ++sequence) {
    if (sequence == 10) continue;  // never sent
    auto d = RtpDatagram(static_cast<uint16_t>(sequence),
                         NumberedPackets(static_cast<uint32_t>(sequence) * 7, 7));
    unpacker.Push(d.data(), d.size());
    expected.push_back(sequence);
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
  for (auto [sequence, options] : {std::pair{7, first}, {8, first}, {30000, second}, {30001, second}}) {
    auto d = RtpDatagram(static_cast<uint16_t>(sequence), NumberedPackets(0, 1), options);
    unpacker.Push(d.data(), d.size());
  }
  EXPECT_EQ(out.bytes.size(), 4u * 188);
  EXPECT_EQ(unpacker.counts().rtp_lost, 0u);
}

}  // namespace
}  // namespace zv::network
