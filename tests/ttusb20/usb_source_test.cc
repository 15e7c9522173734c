// The plug-in's behaviour over a recording receiver: device selection,
// tuning traffic, the command line and tune-dialog cycle, DiSEqC
// pass-through, and the stream thread's reads and status polls.
#include "plugins/ttusb20/usb_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/ttusb2acc/ttusb2acc.h"
#include "platform/platform.h"
#include "tests/core/host_record.h"
#include "tests/ttusb20/recording_receiver.h"

namespace zv::ttusb20::test {
namespace {

using Lines = std::vector<std::string>;

// What FakeTuneDialog was given, and the result it is to return. It sits at namespace scope
// because the fake receives nothing but the parent window, so it has no fixture pointer to write
// through.
struct DialogCalls {
  int calls = 0;
  HWND parent = nullptr;
  int result = 1;
};
DialogCalls g_dialog;

// Stands in for the dialog that UsbSource opens. A test reads from calls whether TuneDialog went
// to the dialog or applied the command line instead, and sets result to see it passed through.
int FakeTuneDialog(HWND parent) {
  ++g_dialog.calls;
  g_dialog.parent = parent;
  return g_dialog.result;
}

HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// Drives a UsbSource directly, without the plug-in's exports. The backend, the sleeps and the
// message boxes all write to the one script_ log, so a comparison with that log checks the order
// across them as well as the content.
class UsbSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The record is a global and would otherwise carry the calls of the test before into this one.
    g_dialog = DialogCalls();
    plat::SetSleepHook(
        [](unsigned ms, void* s) { static_cast<Script*>(s)->Add("sleep " + std::to_string(ms)); },
        script_.get());
    plat::SetMessageBoxHook(
        [](HWND owner, const char* text, const char* caption, unsigned flags, void* s) {
          char line[64];
          // Only the prefix goes through the fixed buffer; caption and text are appended as
          // strings, so a long usage text is not cut off.
          std::snprintf(line, sizeof line, "box owner=%d flags=0x%X ",
                        static_cast<int>(reinterpret_cast<uintptr_t>(owner)), flags);
          static_cast<Script*>(s)->Add(line + std::string(caption) + ": " + text);
          return plat::kIdOk;
        },
        script_.get());
    ctx().hParentWnd = Window(7);
  }
  void TearDown() override {
    // DeInit comes first, while the backend and the hooks it may still use are in place. The hooks
    // go before the fixture's members do, because they hold a raw pointer to script_.
    source_.DeInit();
    zv::ttusb::InstallBackend(nullptr);
    plat::SetSleepHook(nullptr, nullptr);
    plat::SetMessageBoxHook(nullptr, nullptr);
    plat::SetDebugSink(nullptr, nullptr);
  }

  // The position in specs is the device number in the log: the first is "open 0". Install the
  // receivers before Init, which goes through them.
  void Receivers(std::vector<ReceiverSpec> specs) {
    zv::ttusb::InstallBackend(std::make_unique<RecordingBackend>(script_, std::move(specs)));
  }
  // One eligible receiver, open, with an empty log.
  void Ready() {
    Receivers({ReceiverSpec{}});
    ASSERT_EQ(source_.Init(&ctx()), 1);
    // Clears the "open 0" of Init, so that a test compares only its own traffic.
    script_->Clear();
  }
  void Tuning(int frequency, int polarity, int sr, int lnb, int tone, int input) {
    ctx().nFrequency = frequency;
    ctx().nPolarity = polarity;
    ctx().nSymbolRate = sr;
    ctx().nLNBFrequency = lnb;
    ctx().f22kHz = tone;
    ctx().nDiSEqCInput = input;
  }
  // Replaces whatever states were left over. The lock is needed because the stream thread shares
  // the script with the test.
  void States(std::vector<Script::State> states) {
    std::lock_guard<std::mutex> guard(script_->lock);
    script_->states.assign(states.begin(), states.end());
  }
  std::string Signal() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    source_.GetSignalString(text);
    return text;
  }
  std::string Tuner() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    source_.GetTunerString(text);
    return text;
  }
  // Log lines other than reads.
  Lines Traffic() {
    Lines out;
    for (const std::string& l : script_->Log()) {
      if (l != "read") out.push_back(l);
    }
    return out;
  }
  // Waits (without a time limit of its own) until pred holds for the log.
  template <typename Pred>
  void WaitFor(Pred pred) {
    // Gives up after 200000 passes; the assertion then looks at the log once more, so a condition
    // met at the last moment still counts.
    for (int i = 0; i < 200000 && !pred(script_->Log()); ++i) plat::Sleep(1);
    ASSERT_TRUE(pred(script_->Log())) << "the stream thread never got there";
  }

  SourceContext& ctx() { return record_.source(); }

  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  zv::test::HostRecord record_;
  // Declared after script_ and record_, and therefore destroyed before them.
  UsbSource source_{&FakeTuneDialog};
};

// nDeviceSkip counts eligible receivers only, and Init counts it down as it passes them. A
// receiver that opens but is not kept is closed before the next one is tried; one that fails to
// open has no "close" in the log.
TEST_F(UsbSourceTest, InitKeepsTheFirstEligibleReceiverAfterTheSkip) {
  const ReceiverSpec ok{}, busy{zv::ttusb::kFrontendDvbS, zv::ttusb::kStatusInUse, true},
      other{0, 0, true}, broken{zv::ttusb::kFrontendDvbS, 0, false};
  struct Case {
    std::vector<ReceiverSpec> receivers;
    int skip, result, skip_after;
    Lines log;
  };
  // In the fourth case the skip is 2: receiver 0 is eligible and takes it to 1, the busy one does
  // not count, and Init fails with 1 left over. In the third, "open 2" has no "close" because that
  // receiver never opened.
  const Case cases[] = {
      {{ok, ok}, 1, 1, 0, {"open 0", "close", "open 1"}},
      {{ok, ok}, 0, 1, 0, {"open 0"}},
      {{busy, other, broken, ok},
       0,
       1,
       0,
       {"open 0", "close", "open 1", "close", "open 2", "open 3"}},
      {{ok, busy}, 2, 0, 1, {"open 0", "close", "open 1", "close"}},
      {{}, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.log));
    script_->Clear();
    Receivers(c.receivers);
    ctx().nDeviceSkip = c.skip;
    EXPECT_EQ(source_.Init(&ctx()), c.result);
    EXPECT_EQ(ctx().nDeviceSkip, c.skip_after);
    EXPECT_EQ(script_->Log(), c.log);
    // After the log has been compared, so the closing of the kept receiver is not part of the
    // case, and the next Init starts from a closed source.
    source_.DeInit();
  }
}

// Inputs 1 to 4 send a switch message, 5 and 6 only a tone burst, and 0 or 7 nothing. The channel
// must follow the switching, and the state is read only after a 250 ms wait.
TEST_F(UsbSourceTest, TuneSwitchesByInputThenSetsTheChannelAndReadsTheState) {
  const Lines after = {"sleep 250", "state"};
  struct Case {
    int input, polarity, tone;
    Lines diseqc;
    const char* channel;
  };
  // The last byte is F0 plus four times (input - 1), plus 2 for a polarity other than 0, plus 1
  // for the tone. Input 3 with polarity 1 and tone 1 gives F0 + 8 + 2 + 1 = FB. The message goes
  // out once with E0 and twice more with E1, with 120 ms after each.
  const Lines fb = {"diseqc E0 10 38 FB burst=255", "sleep 120",
                    "diseqc E1 10 38 FB burst=255", "sleep 120",
                    "diseqc E1 10 38 FB burst=255", "sleep 120"};
  const Lines f0 = {"diseqc E0 10 38 F0 burst=255", "sleep 120",
                    "diseqc E1 10 38 F0 burst=255", "sleep 120",
                    "diseqc E1 10 38 F0 burst=255", "sleep 120"};
  const Lines f2 = {"diseqc E0 10 38 F2 burst=255", "sleep 120",
                    "diseqc E1 10 38 F2 burst=255", "sleep 120",
                    "diseqc E1 10 38 F2 burst=255", "sleep 120"};
  // Polarity -1 is treated differently in two places: the switch byte counts it as horizontal
  // (F2), while the channel gets 0 V. Frequency, symbol rate and LNB frequency reach the channel
  // times 1000, so 12380 becomes 12380000.
  const Case cases[] = {
      {3, 1, 1, fb, "channel 12380000 27500000 10600000 tone=1 18V"},
      {1, 0, 0, f0, "channel 12380000 27500000 10600000 tone=0 13V"},
      {1, -1, 0, f2, "channel 12380000 27500000 10600000 tone=0 0V"},
      {5, 0, 0, {"diseqc burst=0"}, "channel 12380000 27500000 10600000 tone=0 13V"},
      {6, 1, 1, {"diseqc burst=1"}, "channel 12380000 27500000 10600000 tone=1 18V"},
      {0, 1, 0, {}, "channel 12380000 27500000 10600000 tone=0 18V"},
      {7, 1, 0, {}, "channel 12380000 27500000 10600000 tone=0 18V"},
  };
  Ready();
  for (const Case& c : cases) {
    SCOPED_TRACE("input " + std::to_string(c.input));
    script_->Clear();
    Tuning(12380, c.polarity, 27500, 10600, c.tone, c.input);
    EXPECT_EQ(source_.Tune(), 1);
    Lines expected = c.diseqc;
    expected.push_back(c.channel);
    expected.insert(expected.end(), after.begin(), after.end());
    EXPECT_EQ(script_->Log(), expected);
  }
}

// The text and the voltage follow different rules: any polarity here other than 0 reads "H/L", but
// only 0, 1 and -1 set a voltage of their own.
TEST_F(UsbSourceTest, TuneFillsTheTunerTextAndTheChannelRecord) {
  struct Case {
    int polarity;
    const char* text;
    uint32_t voltage;
  };
  // 2 is no polarity: the voltage word keeps the 18 of the case before.
  const Case cases[] = {{0, "11778 MHz V/R 27500 DVB QPSK", 13},
                        {1, "11778 MHz H/L 27500 DVB QPSK", 18},
                        {2, "11778 MHz H/L 27500 DVB QPSK", 18},
                        {-1, "11778 MHz H/L 27500 DVB QPSK", 0}};
  // One source serves all the cases, and their order matters: the case with polarity 2 shows a
  // kept voltage only because polarity 1 ran just before it.
  Ready();
  for (const Case& c : cases) {
    Tuning(11778, c.polarity, 27500, 9750, 1, 0);
    source_.Tune();
    EXPECT_EQ(Tuner(), c.text);
    const zv::ttusb::_CHANNEL_TYPE& ch = source_.channel();
    const uint32_t words[8] = {ch.dwFrequency, ch.dwModulation, ch.dwSymbolRate, ch.dwLOF,
                               ch.dw22kHz,     ch.dwVoltage,    ch.dwReserved1,  ch.dwReserved2};
    const uint32_t expected[8] = {11778000, 2, 27500000, 9750000, 1, c.voltage, 0, 0};
    EXPECT_TRUE(std::equal(words, words + 8, expected)) << c.polarity;
  }
}

// A state that cannot be read and a signal without lock both make Tune return 0, each with its own
// box. fQuiet suppresses the box but not the result.
TEST_F(UsbSourceTest, TuneReportsLockOrShowsWhyNot) {
  const unsigned warning = plat::kMbOk | plat::kMbIconWarning;
  struct Case {
    Script::State state;
    int quiet, result;
    Lines boxes;
  };
  char unlocked[128], failed[128];
  // The expected boxes are built from the platform's flag constants, so they hold whatever values
  // those have. Owner 7 is the hParentWnd set in SetUp.
  std::snprintf(unlocked, sizeof unlocked,
                "box owner=7 flags=0x%X TechnoTrend USB2.0 DVB-S: Failed to lock signal", warning);
  std::snprintf(failed, sizeof failed,
                "box owner=7 flags=0x%X TechnoTrend USB2.0 DVB-S: Unable to get frontend status",
                warning);
  const Case cases[] = {
      {{true, true, 100}, 0, 1, {}},       {{true, false, 20}, 0, 0, {unlocked}},
      {{false, false, 0}, 0, 0, {failed}}, {{true, false, 20}, 1, 0, {}},
      {{false, false, 0}, 1, 0, {}},
  };
  Ready();
  for (const Case& c : cases) {
    script_->Clear();
    States({c.state});
    ctx().fQuiet = c.quiet;
    Tuning(12380, 1, 27500, 10750, 1, 0);
    EXPECT_EQ(source_.Tune(), c.result);
    Lines boxes;
    for (const std::string& l : script_->Log()) {
      // Keeps the lines that begin with "box"; the log also has the channel, sleep and state lines
      // of Tune.
      if (l.rfind("box", 0) == 0) boxes.push_back(l);
    }
    EXPECT_EQ(boxes, c.boxes);
    // Tune leaves "n/a" even after a lock; the signal text with a level comes from the stream
    // thread's status polls.
    EXPECT_EQ(Signal(), "n/a");
  }
}

// The parser keeps its values in the source, not in the context, and sets whether the next
// TuneDialog needs the dialog. A refused line leaves the values of the last good one untouched.
TEST_F(UsbSourceTest, ParseCommandLineReadsFiveOrSixIntegers) {
  Ready();
  char args[] = "12380 H 27500 10750 1 2";
  EXPECT_EQ(source_.ParseCommandLine(&ctx(), args, 0), 1);
  // The polarity letter is replaced by its digit in the caller's own buffer, so the arguments must
  // be writable; a string literal would not do.
  EXPECT_STREQ(args, "12380 1 27500 10750 1 2");
  ParsedArguments p = source_.parsed();
  EXPECT_EQ(
      (std::vector<int>{p.frequency, p.polarity, p.symbol_rate, p.lnb_frequency, p.tone, p.input}),
      (std::vector<int>{12380, 1, 27500, 10750, 1, 2}));
  EXPECT_FALSE(source_.need_tune_dialog());
  // The 2 just parsed is not in the context yet; TuneDialog copies it there when it applies the
  // arguments.
  EXPECT_EQ(ctx().nDiSEqCInput, 1);

  // Five: the input stays from the parse before.
  char five[] = "11000 v 22000 9750 0";
  EXPECT_EQ(source_.ParseCommandLine(&ctx(), five, 0), 1);
  p = source_.parsed();
  EXPECT_EQ((std::vector<int>{p.frequency, p.polarity, p.tone, p.input}),
            (std::vector<int>{11000, 0, 0, 2}));

  // Four, or a word that is no number: the usage text, and nothing kept.
  const std::string usage =
      "box owner=0 flags=0x10 TechnoTrend USB2.0 DVB-S: Usage for this source: freq pol sr lnbf "
      "22khz {input}\n\nfreq = frequency to tune\npol = 0 vertical/RHCP 1 horizontal/LHCP\nsr = "
      "symbol rate\nlnbf = LNB frequency\n22k = 22KHz tone enable\ninput = select DiSEqC input "
      "number (1-4) - optional";
  struct Bad {
    const char* args;
    int quiet;
    Lines boxes;
  };
  // In turn: too few words, the same quietly, a letter that is no polarity, and a number beyond
  // the range of a 32-bit int, which is refused rather than wrapped.
  const Bad bad[] = {{"12380 H 27500 10750", 0, {usage}},
                     {"12380 H 27500 10750", 1, {}},
                     {"12380 X 27500 10750 1", 0, {usage}},
                     {"12380 H 27500 99999999999 1", 1, {}}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args);
    script_->Clear();
    std::string text = b.args;
    EXPECT_EQ(source_.ParseCommandLine(&ctx(), text.data(), b.quiet), 0);
    EXPECT_EQ(script_->Log(), b.boxes);
    EXPECT_TRUE(source_.need_tune_dialog());
    // 11000 comes from the five-number line above. The refused lines start with 12380, so a partly
    // stored line would show here.
    EXPECT_EQ(source_.parsed().frequency, 11000);
  }
  // Empty: the dialog, accepted.
  char empty[] = "";
  // An empty line and a refused one both leave the dialog needed; the result, 1 against 0, tells
  // them apart.
  EXPECT_EQ(source_.ParseCommandLine(&ctx(), empty, 0), 1);
  EXPECT_TRUE(source_.need_tune_dialog());
}

// Words may be separated by blanks or tabs, with blanks or line ends around them. V and R stand
// for 0, H and L for 1, in either case of letter.
TEST_F(UsbSourceTest, ParseCommandLineTakesLeadingBlanksAndTabs) {
  Ready();
  struct Case {
    const char* args;
    std::vector<int> values;  // frequency, polarity, symbol rate, LNB, tone, input
  };
  const Case cases[] = {
      {" 12380 H 27500 10750 1 2", {12380, 1, 27500, 10750, 1, 2}},
      {"\t12380 V 27500 10750 1 3", {12380, 0, 27500, 10750, 1, 3}},
      {" \t  11000 h 22000 9750 0 4", {11000, 1, 22000, 9750, 0, 4}},
      {"12380\tR\t27500\t10750\t1\t1", {12380, 0, 27500, 10750, 1, 1}},
      {"\t11494 L 22000 10600 1 2 ", {11494, 1, 22000, 10600, 1, 2}},
      {"\r\n12603 H 22000 10600 1 1\r\n", {12603, 1, 22000, 10600, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    script_->Clear();
    std::string text = c.args;
    ASSERT_EQ(source_.ParseCommandLine(&ctx(), text.data(), 0), 1);
    EXPECT_EQ(script_->Log(), Lines{});  // no usage box
    EXPECT_FALSE(source_.need_tune_dialog());
    ParsedArguments p = source_.parsed();
    EXPECT_EQ((std::vector<int>{p.frequency, p.polarity, p.symbol_rate, p.lnb_frequency, p.tone,
                                p.input}),
              c.values);
  }
  // A stray line end first is no frequency: the polarity letter is then the
  // first word, no number, and the line is refused.
  char no_frequency[] = "\r H 0 107 0 2";
  // If the letter were turned into its digit wherever it stood, this would read "1 0 107 0 2",
  // five good integers, and be accepted with a frequency of 1.
  EXPECT_EQ(source_.ParseCommandLine(&ctx(), no_frequency, 1), 0);
  // Blanks alone are no arguments: the dialog, as for an empty line.
  char blanks[] = " \t ";
  EXPECT_EQ(source_.ParseCommandLine(&ctx(), blanks, 0), 1);
  EXPECT_TRUE(source_.need_tune_dialog());
}

// Applying the command line sets the need for the dialog again, which is why the arguments serve
// one call only, unless fQuiet or fNoTuneDialog is set.
TEST_F(UsbSourceTest, TuneDialogAppliesTheCommandLineOnceThenShowsTheDialog) {
  Ready();
  char args[] = "12380 H 27500 10750 1 2";
  ASSERT_EQ(source_.ParseCommandLine(&ctx(), args, 1), 1);
  EXPECT_EQ(source_.TuneDialog(Window(9)), 1);
  EXPECT_EQ(g_dialog.calls, 0);
  EXPECT_EQ((std::vector<int>{ctx().nFrequency, ctx().nPolarity, ctx().nSymbolRate,
                              ctx().nLNBFrequency, ctx().f22kHz, ctx().nDiSEqCInput}),
            (std::vector<int>{12380, 1, 27500, 10750, 1, 2}));
  // The next call shows the dialog, with its result.
  for (int result : {1, 0}) {
    g_dialog.result = result;
    EXPECT_EQ(source_.TuneDialog(Window(9)), result);
  }
  EXPECT_EQ(g_dialog.calls, 2);
  EXPECT_EQ(g_dialog.parent, Window(9));

  // Quiet (a scan): the arguments are applied every time.
  ASSERT_EQ(source_.ParseCommandLine(&ctx(), args, 1), 1);
  ctx().fQuiet = 1;
  // Zeroed so that the 12380 below can only come from the arguments being applied again.
  ctx().nFrequency = 0;
  for (int i = 0; i < 2; ++i) EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  EXPECT_EQ(ctx().nFrequency, 12380);
  EXPECT_EQ(g_dialog.calls, 2);

  // fNoTuneDialog: never the dialog, not even without a command line.
  ctx().fQuiet = 0;
  ctx().fNoTuneDialog = 1;
  char none[] = "";
  source_.ParseCommandLine(&ctx(), none, 0);
  // The empty line asked for the dialog, yet fNoTuneDialog wins: TuneDialog returns 1 and the
  // count of calls stays at 2.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  EXPECT_EQ(g_dialog.calls, 2);
}

// The wait between the two sendings grows with the message, 150 ms a byte: 450 for three bytes,
// 600 for four. Later messages go out once, with no wait.
TEST_F(UsbSourceTest, FirstDiSEqCMessageAfterInitGoesOutTwice) {
  Ready();
  unsigned char go[] = {0xE0, 0x31, 0x6B, 0x01};
  unsigned char halt[] = {0xE0, 0x31, 0x60};
  // A null message or a zero length is accepted and sends nothing. Neither uses up the doubling,
  // since the halt message after them still goes out twice.
  EXPECT_EQ(source_.SendDiSEqC(nullptr, 3), 1);
  EXPECT_EQ(source_.SendDiSEqC(halt, 0), 1);
  EXPECT_TRUE(script_->Log().empty());
  EXPECT_EQ(source_.SendDiSEqC(halt, 3), 1);
  EXPECT_EQ(source_.SendDiSEqC(go, 4), 1);
  EXPECT_EQ(script_->Log(), (Lines{"diseqc E0 31 60 burst=0", "sleep 450",
                                   "diseqc E0 31 60 burst=0", "diseqc E0 31 6B 01 burst=0"}));
  // A new Init arms the flag again.
  source_.DeInit();
  ASSERT_EQ(source_.Init(&ctx()), 1);
  script_->Clear();
  source_.SendDiSEqC(go, 4);
  EXPECT_EQ(script_->Log(),
            (Lines{"diseqc E0 31 6B 01 burst=0", "sleep 600", "diseqc E0 31 6B 01 burst=0"}));
}

// Runs the stream twice on one source to show that a restart throws away the same amount again and
// delivers an unbroken run of packets.
TEST_F(UsbSourceTest, StreamDropsElevenReadsAndDeliversAlignedPackets) {
  Ready();
  // The packet number expected below counts eleven full reads, so empty reads must not count among
  // those thrown away.
  script_->empty_reads = 3;
  // The stream thread says goodbye on the debug channel, once per run.
  plat::SetDebugSink(
      [](const char* line, void* s) {
        if (std::string(line) == "ReadTTThread-\n") static_cast<Script*>(s)->Add("goodbye");
      },
      script_.get());
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    uint32_t first_read_packet;
    {
      std::lock_guard<std::mutex> guard(script_->lock);
      // Read anew for each run, because the receiver's packet numbers carry on from where the last
      // run ended.
      first_read_packet = script_->next_packet;
      // The eleven thrown away and five more: a few buffers past the ten
      // dropped, so however late the stop comes the ring never wraps onto
      // the buffer checked below.
      script_->full_reads_left = 11 + 5;
    }
    ASSERT_EQ(source_.Start(), 1);
    while (record_.BuffersReady() < 2) plat::Sleep(1);
    source_.Stop();
    // Stop replaces the count of ready buffers with the end marker, so the wait for two buffers
    // has to come before it.
    EXPECT_EQ(record_.BuffersReady(), ZV_END_OF_STREAM);
    // Eleven reads of 531 packets thrown away, then the synchroniser's
    // window (44 packets) and ten dropped buffers of 174.
    std::vector<uint8_t> first = record_.Buffer(0);
    ASSERT_EQ(first.size(), 174u * 188u);
    // Together 5841 + 44 + 1740, so the first delivered packet is number 7625 after the start. The
    // five further reads hold 2655 packets, of which 871 remain after the window and the dropped
    // buffers: enough for five buffers of 174.
    EXPECT_EQ(PacketNumber(first.data()), first_read_packet + 11 * 531 + 44 + 10 * 174);
    for (size_t p = 1; p < 174; ++p) {
      ASSERT_EQ(PacketNumber(&first[p * 188]), PacketNumber(first.data()) + p);
    }
    Lines t = Traffic();
    ASSERT_GE(t.size(), 4u);
    // The device is switched to streaming before recording starts, and the stop undoes the two in
    // reverse order.
    EXPECT_EQ((Lines{t[0], t[1]}), (Lines{"iso 3", "record on"}));
    // Its last words come before the device is switched off.
    EXPECT_EQ((Lines{t[t.size() - 3], t[t.size() - 2], t.back()}),
              (Lines{"goodbye", "record off", "iso 0"}));
    EXPECT_EQ(std::count(t.begin(), t.end(), "goodbye"), 1);
    std::lock_guard<std::mutex> guard(script_->lock);
    EXPECT_TRUE(std::all_of(script_->read_sizes.begin(), script_->read_sizes.end(),
                            [](int n) { return n == kReadBufferBytes; }));
    script_->log.clear();
    // Empties the ring by hand, so that the second run neither sees the end marker nor finds
    // buffers already filled.
    for (int k = 0; k < ZV_BUFFER_COUNT; ++k) record_.source().aBuffers[k].nFill = 0;
    record_.source().nBuffersReady = 0;
  }
}

// A poll that finds the signal unlocked sets the channel again; a locked one or a failed one does
// not. The level is in tenths of a dB: 125 reads "12.5 dB".
TEST_F(UsbSourceTest, StatusPollOnTheSecondPassThenEveryHundredAndSecond) {
  Ready();
  // Passes are counted in reads, not packets, so small reads reach the sixth poll with little
  // data.
  script_->packets_per_read = 1;
  States({{true, true, 125}, {true, false, 34}, {false, false, 0}, {true, true, 98}});
  ctx().nFrequency = 12380;
  ctx().nSymbolRate = 27500;
  ctx().nLNBFrequency = 10750;
  ctx().nPolarity = 1;
  source_.Tune();
  // Drops Tune's own "state" and "channel" lines, which would otherwise be counted as a poll and a
  // retune.
  script_->Clear();
  States({{true, true, 125},
          {true, false, 34},
          {true, false, 7, true},
          {false, false, 0},
          {true, true, 98}});
  // Each poll finds the text the poll before it left.
  std::vector<std::string> texts;
  // Set before Start and removed after Stop, because the stream thread calls it and it refers to
  // the local texts.
  script_->on_state = [&] { texts.push_back(Signal()); };
  auto polls = [](const Lines& log) { return std::count(log.begin(), log.end(), "state"); };
  ASSERT_EQ(source_.Start(), 1);
  // Six polls for five states: each text is seen one poll late, so the fifth state's text appears
  // at the sixth. The first poll sees the "n/a" that Tune left.
  WaitFor([&](const Lines& log) { return polls(log) >= 6; });
  // Also reached when the wait fails, since a fatal assertion leaves only WaitFor. The thread must
  // have ended before texts is read here.
  source_.Stop();
  script_->on_state = nullptr;
  ASSERT_GE(texts.size(), 6u);
  EXPECT_EQ(
      (Lines(texts.begin(), texts.begin() + 6)),
      (Lines{"n/a", "Locked SNR 12.5 dB", "Unlocked SNR 3.4 dB", "Unlocked SNR 0.7 dB (relative)",
             "m_FE.GetState() failed", "Locked SNR 9.8 dB"}));
  // Passes are reads: the polls follow reads 2, 104, 206, ...; each
  // unlocked one sets the channel again.
  Lines log = script_->Log();
  int reads = 0, retunes = 0;
  std::vector<int> poll_after;
  for (size_t i = 0; i < log.size(); ++i) {
    if (log[i] == "read") ++reads;
    if (log[i] == "state") poll_after.push_back(reads);
    if (log[i].rfind("channel", 0) == 0) {
      ++retunes;
      // The retune follows the poll directly, with no switch message or wait between them, unlike
      // a full Tune.
      EXPECT_EQ(log[i - 1], "state");
      EXPECT_EQ(log[i], "channel 12380000 27500000 10750000 tone=0 18V");
    }
  }
  ASSERT_GE(poll_after.size(), 4u);
  EXPECT_EQ((std::vector<int>(poll_after.begin(), poll_after.begin() + 4)),
            (std::vector<int>{2, 104, 206, 308}));
  // One for each of the two unlocked states, 34 and 7; the failed read adds none.
  EXPECT_EQ(retunes, 2);
}

// Each output may be null and is then skipped. The "x" and -1 values put in beforehand show which
// outputs were written.
TEST_F(UsbSourceTest, DescriptionFillsOnlyWhatIsAskedFor) {
  char description[ZV_PLUGIN_TEXT_SIZE] = "x", usage[ZV_PLUGIN_TEXT_SIZE] = "x";
  int first = -1, second = -1, third = -1;
  EXPECT_EQ(source_.GetDescription(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(source_.GetDescription(description, nullptr, nullptr, nullptr, &third), 1);
  EXPECT_STREQ(description, "TechnoTrend USB2.0 DVB-S");
  EXPECT_STREQ(usage, "x");
  EXPECT_EQ(third, 551);
  source_.GetDescription(nullptr, usage, &first, &second, nullptr);
  EXPECT_STREQ(usage, "freq pol sr lnbf 22khz {input}");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 8192);
}

}  // namespace
}  // namespace zv::ttusb20::test
