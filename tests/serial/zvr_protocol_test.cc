// The ZVR protocol's text handling and the simulated receiver's answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/zvr/far_end.h"
#include "devices/zvr/zvr_protocol.h"

namespace zv::zvr {
namespace {

// ParseReply accepts blanks around and between the words, but the verb must be upper case. An
// integer of one past 2147483647, a plus sign or trailing letters make the whole reply unparsed,
// not an OK without a value.
TEST(ZvrProtocolTest, RepliesAreOkOkWithAValueOrAnError) {
  struct Case {
    const char* line;
    bool parsed, ok, has_value;
    int value;
    const char* error;
  } cases[] = {
      {"OK", true, true, false, 0, ""},
      {"OK 78", true, true, true, 78, ""},
      {"  OK   -5 ", true, true, true, -5, ""},
      {"OK 2147483647", true, true, true, 2147483647, ""},
      {"ERR NOLOCK", true, false, false, 0, "NOLOCK"},
      {"OK 2147483648", false, true, false, 0, ""},
      {"OK 7x", false, true, false, 0, ""},
      {"OK +7", false, true, false, 0, ""},
      {"OK 1 2", false, false, false, 0, ""},
      {"ERR", false, false, false, 0, ""},
      {"ok", false, false, false, 0, ""},
      {"", false, false, false, 0, ""},
  };
  for (const Case& c : cases) {
    // A fresh Reply for each case, so that a value or error from an earlier line cannot pass for
    // this one's.
    Reply reply;
    EXPECT_EQ(ParseReply(c.line, &reply), c.parsed) << c.line;
    // For a refused line the remaining columns are not compared, so their contents in the table do
    // not matter.
    if (!c.parsed) continue;
    EXPECT_EQ(reply.ok, c.ok) << c.line;
    EXPECT_EQ(reply.has_value, c.has_value) << c.line;
    EXPECT_EQ(reply.value, c.value) << c.line;
    EXPECT_EQ(reply.error, c.error) << c.line;
  }
}

TEST(ZvrProtocolTest, CommandsCarryTheirArgumentsInOrder) {
  EXPECT_EQ(ChannelCommand(1, -2, 2147483647), "CH 1 -2 2147483647");
  TuneRequest t;
  t.frequency_mhz = 12380;
  t.polarity = 1;
  t.symbol_rate = 27500;
  t.lnb_mhz = 10750;
  t.tone = 1;
  t.input = 2;
  // The lowest int is written as a subtraction because 2147483648 alone does not fit an int.
  t.service = -2147483647 - 1;
  EXPECT_EQ(TuneCommand(t), "TU 12380 1 27500 10750 1 2 -2147483648");
  std::string name;
  std::vector<int> args;
  // The round trip ties the two directions together: what TuneCommand writes, SplitCommand must
  // read back as the same seven numbers in the same order.
  ASSERT_TRUE(SplitCommand(TuneCommand(t), &name, &args));
  EXPECT_EQ(name, "TU");
  EXPECT_EQ(args, (std::vector<int>{12380, 1, 27500, 10750, 1, 2, -2147483647 - 1}));
  EXPECT_FALSE(SplitCommand("CH 1 two 3", &name, &args));
  EXPECT_FALSE(SplitCommand("   ", &name, &args));
}

TEST(SimulatedReceiverTest, LocksOnlyOnAReceivableTuneAndStreamsOnlyLocked) {
  struct Case {
    const char* command;
    const char* reply;
  } cases[] = {
      {"SG", "OK 0"},
      {"ST", "ERR NOLOCK"},
      {"TU 12380 1 27500 10750 1 2 0", "OK 1"},  // 1630 MHz intermediate
      {"SG", "OK 78"},
      {"ST", "OK"},
      {"TU 11700 0 27500 10750 0 1 0", "OK 1"},  // 950: the lowest
      {"TU 11699 0 27500 10750 0 1 0", "OK 0"},
      {"SG", "OK 0"},
      {"ST", "ERR NOLOCK"},
      {"TU 12900 0 27500 10750 0 1 0", "OK 1"},  // 2150: the highest
      {"TU 12901 0 27500 10750 0 1 0", "OK 0"},
      {"TU 12380 -1 27500 10750 1 2 0", "OK 0"},  // no LNB power
      {"TU 12380 0 999 10750 1 2 0", "OK 0"},
      {"TU 12380 0 45001 10750 1 2 0", "OK 0"},
      {"TU 3700 0 27500 5150 0 0 0", "OK 1"},  // C band: the LNB above
      {"SP", "OK"},
      {"CH 1 2 3", "OK"},
      {"CH 1 2", "ERR SYNTAX"},
      {"TU 1 2", "ERR SYNTAX"},
      {"ST 1", "ERR SYNTAX"},
      {"XX", "ERR UNKNOWN"},
      {"CH a b c", "ERR SYNTAX"},
  };
  // One receiver answers the whole table, so the order of the rows matters: SG gives 78 because
  // the tune before it locked, and the failed tune to 11699 drops that lock again. The
  // intermediate frequency is the distance between the tune and the LNB, whichever is higher: 5150
  // - 3700 = 1450 locks too.
  SimulatedReceiver receiver;
  for (const Case& c : cases) EXPECT_EQ(receiver.Answer(c.command), c.reply) << c.command;
}

// What the receiver writes back over the line.
class RecordingLink : public FarEndLink {
 public:
  bool Write(const void* data, size_t size) override {
    // Appending by size keeps zero bytes, which the burst test needs.
    written.append(static_cast<const char*>(data), size);
    return true;
  }
  LineStatus Line() override { return LineStatus(); }
  std::string written;
};

TEST(SimulatedReceiverTest, AnswersEachLineOnceWhateverPiecesItComesIn) {
  SimulatedReceiver receiver;
  RecordingLink link;
  // The LF after the first CR must not draw a reply of its own, and the 70 X's must give one error
  // without swallowing the SP behind them.
  const std::string input = "CH 1 2 3\r\nSG\r" + std::string(70, 'X') + "\rSP\r";
  // One byte at a time, then all at once: the same replies.
  for (char c : input) {
    auto byte = static_cast<uint8_t>(c);
    // A line is complete only after several calls here, so Feed has to keep the unfinished part
    // between them.
    receiver.Feed(&byte, 1, link);
  }
  std::string one_by_one = link.written;
  link.written.clear();
  receiver.Feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), link);
  EXPECT_EQ(one_by_one, "OK\rOK 0\rERR LONG\rOK\r");
  EXPECT_EQ(link.written, one_by_one);
}

TEST(TestPeerTest, EchoesBurstsAndCountsWhatReachedIt) {
  TestPeer peer;
  RecordingLink link;
  // The literal is split before B because a hex escape would otherwise take the B as one more
  // digit. The three bytes after "E 3" are data to echo, so the line feed among them does not end
  // a command.
  const std::string input = "E 3\n\n\x01\x02" "B 5\nS\n";
  peer.Feed(reinterpret_cast<const uint8_t*>(input.data()), input.size(), link);
  // The explicit length 5 keeps the burst's leading zero byte. The status counts what came before
  // the S line: 13 bytes in all less its own 2 gives 11.
  std::string expected = std::string("\n\x01\x02") + std::string("\x00\x01\x02\x03\x04", 5) +
                         TestPeer::StatusLine(input.size() - 2, LineStatus());
  EXPECT_EQ(link.written, expected);
}

}  // namespace
}  // namespace zv::zvr
