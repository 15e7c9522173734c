// The plug-in's behaviour over front ends behind the seam: adapter choice,
// the dialogs' fields mapped to each delivery system, the bounded lock wait,
// the scans' answers, the command line, the texts, and a stream whose
// adapter disappears.
#include "plugins/dvbfrontend/dvb_source.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/dvbfrontend/simulated/simulated_frontend.h"
#include "platform/platform.h"
#include "tests/core/host_record.h"
#ifndef _WIN32
#include "devices/dvbfrontend/linuxdvb/linux_frontend.h"
#include "tests/dvbkernel/scripted_dvb.h"
#endif

namespace zv::dvbsrc {
namespace {

using dvbfe::FrontendInfo;
using dvbfe::Standard;
using dvbfe::System;

// DialogCall is a plain function pointer without a user argument, so the counters cannot live in
// the fixture. SetUp zeroes them, and the command line test does so again for each row.
int g_dialog_calls[7];  // per standard, then the advanced satellite dialog
// Each N makes a separate function, so the counter that moved tells which dialog was called.
// Returning 1 stands for a dialog the user accepted; the tuning fields stay untouched.
template <int N>
int Dialog(HWND) {
  ++g_dialog_calls[N];
  return 1;
}
// The order must be that of dvbfe::kStandards, because the command line test turns a standard into
// a counter index through that array.
constexpr DvbSource::DialogCall kDialogs[dvbfe::kStandardCount] = {
    &Dialog<0>, &Dialog<1>, &Dialog<2>, &Dialog<3>, &Dialog<4>, &Dialog<5>};
constexpr DvbSource::DialogCall kAdvanced = &Dialog<6>;

// Front ends as listed, each a simulated one behind.
class ListedBackend : public dvbfe::FrontendBackend {
 public:
  ListedBackend(std::vector<FrontendInfo> list, dvbfe::SimulationSettings sim)
      : list_(std::move(list)), sim_(std::move(sim)) {}
  std::vector<FrontendInfo> List() override { return list_; }
  // Whatever the id, the front end behind it is the same simulation. The list therefore steers
  // only the choice of front end, and opened records which ones were really opened, in order.
  std::unique_ptr<dvbfe::Frontend> Open(const FrontendInfo& info) override {
    opened.push_back(info.id);
    return std::make_unique<dvbfe::SimulatedFrontend>(sim_);
  }
  std::vector<std::string> opened;

 private:
  std::vector<FrontendInfo> list_;
  dvbfe::SimulationSettings sim_;
};

// The id doubles as the name, and antenna power is off unless asked for.
FrontendInfo Info(const char* id, std::vector<System> systems, bool power = false) {
  FrontendInfo info;
  info.id = id;
  info.name = id;
  info.systems = std::move(systems);
  info.antenna_power = power;
  return info;
}

// extra is appended after the [simulated] header, so it must be lines of that section, each with
// its line end, such as "qam_auto=0\n". Lock times are zeroed so that the short waits of these
// tests are enough for a lock.
dvbfe::SimulationSettings Simulation(const char* extra = "") {
  dvbfe::SettingsResult r = dvbfe::ParseFrontendSettings(
      std::string("[frontend]\nbackend=simulated\n[simulated]\nrealtime=0\n") + extra);
  EXPECT_EQ(r.error, "");
  for (dvbfe::Transmitter& t : r.settings.simulation.transmitters) t.lock_time_ms = 0;
  return r.settings.simulation;
}

class DvbSourceTest : public ::testing::Test {
 protected:
  // The hook is a plain function, so the fixture reaches it through the user pointer. Each box is
  // kept as "caption: text" and answered OK, which lets a test compare whole messages.
  void SetUp() override {
    for (int& n : g_dialog_calls) n = 0;
    plat::SetMessageBoxHook(
        [](HWND, const char* text, const char* caption, unsigned, void* self) {
          static_cast<DvbSourceTest*>(self)->boxes_.push_back(std::string(caption) + ": " + text);
          return plat::kIdOk;
        },
        this);
  }
  // The hook holds this fixture's address and writes to boxes_, so it must be gone before the
  // fixture is destroyed. DeInit comes first, while the backend and the hook are still there.
  void TearDown() override {
    source_.DeInit();
    plat::SetMessageBoxHook(nullptr, nullptr);
  }
  // The default waits of 20 and 100 ms keep a tune that is meant to fail short.
  SourceOptions Options(Standard standard, int signal_wait = 20, int lock_wait = 100) {
    SourceOptions o;
    o.standard = standard;
    o.signal_wait_ms = signal_wait;
    o.lock_wait_ms = lock_wait;
    return o;
  }
  // Replacing backend_ destroys the previous backend while source_ still points to it, so a test
  // that calls this again calls source_.DeInit() first.
  void UseSimulation(Standard standard, const char* extra = "") {
    backend_ = std::make_unique<dvbfe::SimulatedBackend>(Simulation(extra));
    source_.Configure(backend_.get(), Options(standard));
    ASSERT_EQ(source_.Init(&ctx()), 1);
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
  SourceContext& ctx() { return record_.source(); }

  zv::test::HostRecord record_;
  std::unique_ptr<dvbfe::FrontendBackend> backend_;
  // Declared after backend_, hence destroyed before it: the source never outlives the backend it
  // was configured with.
  DvbSource source_{kDialogs, kAdvanced};
  std::vector<std::string> boxes_;
};

// Runs Init alone for each mix of standard, skip count and named device. The skip is used up by a
// search, even a failed one, but a named device bypasses it and leaves it as it was, as the row
// with skip 5 shows.
TEST_F(DvbSourceTest, InitKeepsTheFirstFrontEndOfTheStandardAfterTheSkip) {
  const std::vector<FrontendInfo> list = {
      Info("adapter0/frontend0", {System::kDvbT, System::kDvbT2}),
      Info("adapter1/frontend0", {System::kAtsc, System::kQam}),
      Info("adapter2/frontend0", {System::kDvbT}),
      Info("adapter2/frontend1", {System::kDvbCAnnexC}),
  };
  struct Case {
    Standard standard;
    int skip;
    const char* device;
    int result;
    const char* kept;
    int skip_after;
    Standard opened;  // the standard the kept front end was opened for
  };
  // The expected rows have the skip counted afresh for each standard. QAM with skip 1 passes over
  // its only receiver, adapter1; the search then turns to DVB-T, passes over adapter0 and keeps
  // adapter2/frontend0. With skip 2 no standard has a third receiver, so Init fails.
  const Case cases[] = {
      {Standard::kDvbT, 0, "", 1, "adapter0/frontend0", 0, Standard::kDvbT},
      {Standard::kDvbT, 1, "", 1, "adapter2/frontend0", 0, Standard::kDvbT},  // passes over one
      {Standard::kDvbT, 2, "", 0, "", 0, Standard::kDvbT},  // nothing left of any standard
      {Standard::kAtsc, 0, "", 1, "adapter1/frontend0", 0, Standard::kAtsc},
      {Standard::kDvbC, 0, "", 1, "adapter2/frontend1", 0, Standard::kDvbC},  // annex C is DVB-C
      {Standard::kDvbT, 5, "adapter2/frontend0", 1, "adapter2/frontend0", 5, Standard::kDvbT},
      // No front end for the settings' standard: the first standard one receives,
      // so a command line or a scan can still choose.
      {Standard::kQam, 1, "", 1, "adapter2/frontend0", 0, Standard::kDvbT},
      {Standard::kIsdbT, 0, "", 1, "adapter0/frontend0", 0, Standard::kDvbT},
      {Standard::kAtsc, 0, "adapter2/frontend0", 1, "adapter2/frontend0", 0, Standard::kDvbT},
      {Standard::kAtsc, 0, "adapter7/frontend0", 0, "", 0, Standard::kAtsc},  // not there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(dvbfe::StandardWord(c.standard)) + " skip " +
                 std::to_string(c.skip) + " " + c.device);
    ListedBackend backend(list, Simulation());
    DvbSource source(kDialogs, kAdvanced);
    SourceOptions o = Options(c.standard);
    o.device = c.device;
    source.Configure(&backend, o);
    // Set on every pass, since the record is shared by the cases and Init changes the count.
    ctx().nDeviceSkip = c.skip;
    EXPECT_EQ(source.Init(&ctx()), c.result);
    EXPECT_EQ(source.frontend_info().id, c.kept);
    EXPECT_EQ(ctx().nDeviceSkip, c.skip_after);
    // The choice is made from the list alone: one opening on success and none on failure, so no
    // candidate is opened just to look at it.
    EXPECT_EQ(backend.opened.size(), c.result == 1 ? 1u : 0u);
    // A front end that cannot receive the settings' standard is opened for one it does receive;
    // when the named device is missing, the standard stays as configured.
    EXPECT_EQ(source.standard(), c.opened);
  }
}

// No listed front end receives DVB-T, so Init has to settle for another standard. The command line
// must then move the source to adapter1, the only one with ATSC and QAM, without a message.
TEST_F(DvbSourceTest, TheStandardAskedForChoosesTheFrontEndNotTheSettings) {
  // An ATSC/QAM adapter behind settings that say DVB-T, asked for ATSC and
  // for QAM by a command line as the host's scan asks.
  const std::vector<FrontendInfo> list = {Info("adapter0/frontend0", {System::kDvbC}),
                                          Info("adapter1/frontend0", {System::kAtsc, System::kQam})};
  for (const char* word : {"atsc 521", "qam"}) {
    SCOPED_TRACE(word);
    ListedBackend backend(list, Simulation());
    DvbSource source(kDialogs, kAdvanced);
    source.Configure(&backend, Options(Standard::kDvbT));
    ASSERT_EQ(source.Init(&ctx()), 1);
    // ParseCommandLine takes a char*, so the literal is copied into a writable buffer, its
    // terminating zero included.
    std::vector<char> args(word, word + std::strlen(word) + 1);
    ASSERT_EQ(source.ParseCommandLine(&ctx(), args.data(), 0), 1);
    EXPECT_EQ(source.frontend_info().id, "adapter1/frontend0");
    EXPECT_TRUE(boxes_.empty());
  }
}

// The bit 0x1000 follows the front end in use, not the plug-in as a whole: set for adapter1, which
// can power an antenna, and cleared once ATSC moves the source to adapter0.
TEST_F(DvbSourceTest, DescriptionGivesTheAntennaBitOfTheChosenFrontEnd) {
  ListedBackend backend({Info("adapter0/frontend0", {System::kAtsc}),
                         Info("adapter1/frontend0", {System::kDvbT}, true)},
                        Simulation());
  source_.Configure(&backend, Options(Standard::kDvbT));
  char description[ZV_PLUGIN_TEXT_SIZE] = "", usage[ZV_PLUGIN_TEXT_SIZE] = "";
  int first = -1, second = -1, third = -1;
  // Before Init: the front end that Init would keep.
  ASSERT_EQ(source_.GetDescription(description, usage, &first, &second, &third), 1);
  EXPECT_STREQ(description, kDescription);
  EXPECT_STREQ(usage, kUsageLine);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 8192);
  EXPECT_EQ(third, 0x1000);
  ASSERT_EQ(source_.Init(&ctx()), 1);
  // Outputs the caller does not want may be null, here four of the five and below all of them.
  ASSERT_EQ(source_.GetDescription(nullptr, nullptr, nullptr, nullptr, &third), 1);
  EXPECT_EQ(third, 0x1000);
  // ATSC: the front end that receives it cannot power an antenna.
  char args[] = "atsc";
  ASSERT_EQ(source_.ParseCommandLine(&ctx(), args, 1), 1);
  ASSERT_EQ(source_.GetDescription(nullptr, nullptr, nullptr, nullptr, &third), 1);
  EXPECT_EQ(third, 0);
  EXPECT_EQ(source_.GetDescription(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

// Checks the three answers a scan tells apart: 1 for a lock, 0 for nothing found and -1 for an
// analogue channel.
TEST_F(DvbSourceTest, ScanAnswersFromTheSimulatedLineUp) {
  struct Case {
    Standard standard;
    int frequency, bandwidth, symbol_rate, qam;
    int result;
    const char* tuner;
  };
  // Bandwidth 1 is 7 MHz and 2 is 8 MHz; QAM mode 2 is QAM-64, 4 is QAM-256 and -1 leaves it to
  // the front end. The row at 538000 is asked for as DVB-T and must end on DVB-T2, which the tuner
  // text reveals.
  const Case cases[] = {
      {Standard::kDvbT, 490000, 2, 0, -1, 1, "DVB-T 490.000 MHz 8 MHz"},
      {Standard::kDvbT, 530000, 2, 0, -1, 0, "DVB-T 530.000 MHz 8 MHz"},  // 167 kHz off it
      {Standard::kDvbT, 529833, 2, 0, -1, 1, "DVB-T 529.833 MHz 8 MHz"},
      {Standard::kDvbT, 490000, 1, 0, -1, 0, "DVB-T 490.000 MHz 7 MHz"},
      {Standard::kDvbT, 538000, 2, 0, -1, 1, "DVB-T2 538.000 MHz 8 MHz"},
      {Standard::kAtsc, 521, 0, 0, -1, 1, "ATSC 521 MHz"},
      {Standard::kAtsc, 69, 0, 0, -1, -1, "ATSC 69 MHz"},  // analogue
      {Standard::kAtsc, 527, 0, 0, -1, 0, "ATSC 527 MHz"},
      {Standard::kQam, 561, 0, 0, -1, 1, "QAM 561 MHz"},
      {Standard::kQam, 57, 0, 0, -1, -1, "QAM 57 MHz"},
      {Standard::kDvbC, 346000, 2, 6900, 2, 1, "DVB-C 346.000 MHz 6900 ksym/s QAM-64"},
      {Standard::kDvbC, 346000, 2, 6900, 4, 0, "DVB-C 346.000 MHz 6900 ksym/s QAM-256"},
      {Standard::kDvbC, 354000, 2, 6900, -1, 1, "DVB-C 354.000 MHz 6900 ksym/s QAM auto"},
      {Standard::kIsdbT, 473, 0, 0, -1, 1, "ISDB-T 473 MHz"},  // 1/7 MHz added
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tuner);
    DvbSource source(kDialogs, kAdvanced);
    dvbfe::SimulatedBackend backend(Simulation());
    source.Configure(&backend, Options(c.standard));
    ASSERT_EQ(source.Init(&ctx()), 1);
    // All fields are written on each pass because the record outlives the source: a symbol rate
    // left by a DVB-C row would otherwise reach the next one.
    ctx().nFrequency = c.frequency;
    ctx().nBandwidth = c.bandwidth;
    ctx().nSymbolRate = c.symbol_rate;
    ctx().nQAMMode = c.qam;
    ctx().fQuiet = 1;
    EXPECT_EQ(source.Tune(), c.result);
    char tuner[ZV_PLUGIN_TEXT_SIZE];
    source.GetTunerString(tuner);
    EXPECT_STREQ(tuner, c.tuner);
  }
  EXPECT_TRUE(boxes_.empty());  // fQuiet
}

// Follows one source through a lock, a miss and two impossible frequencies, checking the signal
// text and the message boxes along the way.
TEST_F(DvbSourceTest, ALockShowsItsFiguresAndAFailureSpeaksUnlessQuiet) {
  UseSimulation(Standard::kDvbT);
  ctx().nFrequency = 490000;
  ctx().nBandwidth = 2;
  EXPECT_EQ(Signal(), "n/a");
  ASSERT_EQ(source_.Tune(), 1);
  // rfind with position 0 can match only at the start, so this is a prefix test; the strength
  // after the minus sign is left open.
  EXPECT_EQ(Signal().rfind("Locked, signal -", 0), 0u) << Signal();
  EXPECT_NE(Signal().find(" dBm, C/N 30.0 dB, BER 0.0e+00, UCB 0"), std::string::npos) << Signal();
  EXPECT_TRUE(boxes_.empty());
  ctx().nFrequency = 600000;
  ctx().fQuiet = 0;
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kDescription) + ": Failed to lock signal"}));
  EXPECT_EQ(Signal(), "n/a");
  // Fields the front end cannot take.
  boxes_.clear();
  // Taken as kHz, the largest int is about 2.1e12 Hz, far beyond what 32 bits hold. Both values
  // must be refused with a message of their own, hence the two boxes.
  ctx().nFrequency = -5;
  EXPECT_EQ(source_.Tune(), 0);
  ctx().nFrequency = 2147483647;
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], std::string(kDescription) + ": Frequency out of range");
}

// Each line is parsed by a new source set to DVB-T. An accepted one is followed through
// TuneDialog, which opens the standard's dialog only if the line gave no tuning.
TEST_F(DvbSourceTest, CommandLineChoosesTheStandardAndTheTuning) {
  struct Case {
    const char* args;
    int result;
    Standard standard;
    bool dialog;  // TuneDialog opens the standard's dialog
    int frequency, bandwidth, symbol_rate, qam;
  };
  // Left-out values get defaults: "dvbt 505833" means 8 MHz, code 2, and "dvbc 346000 6900" means
  // automatic QAM, -1. The refused lines hold an unknown word, a bandwidth or QAM mode that does
  // not exist, trailing letters, a missing symbol rate, one argument too many or a negative
  // channel.
  const Case cases[] = {
      {"", 1, Standard::kDvbT, true, 0, 0, 0, 0},
      {"atsc", 1, Standard::kAtsc, true, 0, 0, 0, 0},
      {"QAM", 1, Standard::kQam, true, 0, 0, 0, 0},
      {"dvbt 505833", 1, Standard::kDvbT, false, 505833, 2, 0, 0},
      {"dvbt 177500 7", 1, Standard::kDvbT, false, 177500, 1, 0, 0},
      {"dvbc 346000 6900 64", 1, Standard::kDvbC, false, 346000, 2, 6900, 2},
      {"dvbc 346000 6900", 1, Standard::kDvbC, false, 346000, 2, 6900, -1},
      {"isdbt 473", 1, Standard::kIsdbT, false, 473, 0, 0, 0},
      {"dvbs 12380", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"dvbt 505833 9", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"dvbt 505833x", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"dvbc 346000", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"dvbc 346000 6900 48", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"atsc 521 5", 0, Standard::kDvbT, true, 0, 0, 0, 0},
      {"atsc -1", 0, Standard::kDvbT, true, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    for (int& n : g_dialog_calls) n = 0;
    boxes_.clear();
    DvbSource source(kDialogs, kAdvanced);
    dvbfe::SimulatedBackend backend(Simulation());
    source.Configure(&backend, Options(Standard::kDvbT));
    ASSERT_EQ(source.Init(&ctx()), 1);
    // The record is shared by the rows, so what an earlier command line left must be cleared, or a
    // row that gives no tuning would seem to have one.
    ctx().nFrequency = 0;
    ctx().nBandwidth = 0;
    ctx().nSymbolRate = 0;
    ctx().nQAMMode = 0;
    ctx().fNoTuneDialog = 0;
    std::vector<char> args(c.args, c.args + std::strlen(c.args) + 1);
    EXPECT_EQ(source.ParseCommandLine(&ctx(), args.data(), 0), c.result);
    // A refused line must speak exactly once, an accepted one not at all.
    EXPECT_EQ(boxes_.size(), c.result == 1 ? 0u : 1u);
    // For a refused row only the result and the message count; its remaining columns are
    // placeholders.
    if (c.result == 0) continue;
    EXPECT_EQ(source.standard(), c.standard);
    EXPECT_EQ(source.TuneDialog(nullptr), 1);
    // Finds the counter that belongs to the standard. The search has no end check, so a row's
    // standard must be in kStandards.
    int index = 0;
    while (dvbfe::kStandards[index] != c.standard) ++index;
    EXPECT_EQ(g_dialog_calls[index], c.dialog ? 1 : 0);
    if (c.dialog) continue;
    EXPECT_EQ(ctx().nFrequency, c.frequency);
    EXPECT_EQ(ctx().nBandwidth, c.bandwidth);
    EXPECT_EQ(ctx().nSymbolRate, c.symbol_rate);
    EXPECT_EQ(ctx().nQAMMode, c.qam);
  }
  // A standard no front end receives is refused with a message.
  ListedBackend only_t({Info("adapter0/frontend0", {System::kDvbT})}, Simulation());
  DvbSource source(kDialogs, kAdvanced);
  source.Configure(&only_t, Options(Standard::kDvbT));
  ASSERT_EQ(source.Init(&ctx()), 1);
  boxes_.clear();
  char atsc[] = "atsc";
  EXPECT_EQ(source.ParseCommandLine(&ctx(), atsc, 0), 0);
  EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kDescription) +
                                              ": No front end receives ATSC"}));
}

// Switches off one automatic ability at a time and checks what the plug-in does instead: it tries
// QAM modes in turn, and it sends a chosen inversion as it is.
TEST_F(DvbSourceTest, ASimulatedFrontEndWithoutTheAutosLocksOnlyOnItsOwnMode) {
  struct Case {
    const char* simulated;
    Standard standard;
    int frequency, symbol_rate, qam, inversion;
    int result;
    const char* tuner;
  };
  // At 129 MHz the first try, QAM-256, fails and QAM-64 locks, and the text names the mode that
  // locked. With the ability left on, the same channel locks at once and the text names no mode. A
  // mode chosen by the user is tried alone, so DVB-C at 354000 fails with QAM-64.
  const Case cases[] = {
      {"qam_auto=0\n", Standard::kQam, 129, 0, -1, 0, 1, "QAM 129 MHz QAM-64"},  // 256 first
      {"qam_auto=0\n", Standard::kQam, 561, 0, -1, 0, 1, "QAM 561 MHz QAM-256"},
      {"qam_auto=0\n", Standard::kDvbC, 354000, 6900, -1, 0, 1,
       "DVB-C 354.000 MHz 6900 ksym/s QAM-256"},
      {"qam_auto=0\n", Standard::kDvbC, 354000, 6900, 2, 0, 0,
       "DVB-C 354.000 MHz 6900 ksym/s QAM-64"},
      {"", Standard::kQam, 129, 0, -1, 0, 1, "QAM 129 MHz"},
      // Inversion chosen on a front end that cannot find it: sent, and it locks.
      {"inversion_auto=0\n", Standard::kDvbT, 490000, 0, -1, 1, 1, "DVB-T 490.000 MHz 8 MHz"},
      {"inversion_auto=0\n", Standard::kDvbT, 490000, 0, -1, 0, 1, "DVB-T 490.000 MHz 8 MHz"},
      // Where nothing chooses one, auto is sent, and such a front end refuses it.
      {"inversion_auto=0\n", Standard::kAtsc, 521, 0, -1, 0, 0, "ATSC 521 MHz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.simulated) + c.tuner);
    // Must come before UseSimulation, which destroys the backend of the previous row.
    source_.DeInit();
    UseSimulation(c.standard, c.simulated);
    ctx().fQuiet = 1;
    ctx().nFrequency = c.frequency;
    ctx().nBandwidth = 2;
    ctx().nSymbolRate = c.symbol_rate;
    ctx().nQAMMode = c.qam;
    ctx().fSpectrumInversion = c.inversion;
    EXPECT_EQ(source_.Tune(), c.result);
    EXPECT_EQ(Tuner(), c.tuner);
  }
}

// Without a dialog TuneDialog returns 0 both times; fQuiet decides only whether the user is told.
// Once a command line has given the tuning, it returns 1 without needing a dialog.
TEST_F(DvbSourceTest, AStandardWithoutADialogSaysSoUnlessQuiet) {
  // The empty braces set every entry to a null pointer, which stands for a standard without a
  // dialog.
  const DvbSource::DialogCall none[dvbfe::kStandardCount] = {};
  DvbSource source(none, nullptr);
  dvbfe::SimulatedBackend backend(Simulation());
  source.Configure(&backend, Options(Standard::kAtsc));
  ASSERT_EQ(source.Init(&ctx()), 1);
  ctx().fNoTuneDialog = 0;
  ctx().fQuiet = 1;
  EXPECT_EQ(source.TuneDialog(nullptr), 0);
  EXPECT_TRUE(boxes_.empty());
  ctx().fQuiet = 0;
  EXPECT_EQ(source.TuneDialog(nullptr), 0);
  EXPECT_EQ(boxes_, (std::vector<std::string>{
                        std::string(kDescription) +
                        ": No ATSC tune dialog: give the tuning on the command line"}));
  // Arguments need no dialog.
  char args[] = "atsc 521";
  ASSERT_EQ(source.ParseCommandLine(&ctx(), args, 1), 1);
  EXPECT_EQ(source.TuneDialog(nullptr), 1);
  EXPECT_EQ(ctx().nFrequency, 521);
}

// The stream has to end by itself: the test waits until the ready count becomes -1000, the end
// marker, before it calls Stop.
TEST_F(DvbSourceTest, AnAdapterThatVanishesMidStreamEndsTheStream) {
  UseSimulation(Standard::kAtsc, "vanish_after=3000\n");
  ctx().nFrequency = 521;
  ASSERT_EQ(source_.Tune(), 1);
  // Starts from a value other than the marker, so that -1000 can only come from this stream.
  ctx().nBuffersReady = 0;
  ASSERT_EQ(source_.Start(), 1);
  while (record_.BuffersReady() != -1000) plat::Sleep(2);
  EXPECT_EQ(source_.Stop(), 1);
  EXPECT_EQ(Signal(), "Stream failed: Front end gone");
  EXPECT_GT(record_.BytesDelivered(), 0);
  // The simulation's limit counts transport stream packets of 188 bytes, so at most 564000 bytes
  // may arrive. The remainder check below makes sure no packet is cut.
  EXPECT_LE(record_.BytesDelivered(), 3000 * 188);
  EXPECT_EQ(record_.BytesDelivered() % 188, 0);
  // The next Tune says so too.
  ctx().fQuiet = 0;
  // The loss outlives the stream: without a new Init the source reports the front end as gone, not
  // as a missing signal.
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_EQ(boxes_.back(), std::string(kDescription) + ": The front end has gone");
}

// Tunes once and streams twice, which shows that Stop keeps the lock and leaves the source ready
// for another Start.
TEST_F(DvbSourceTest, TwoStartStopCyclesStreamFromTheLockedTransmitter) {
  UseSimulation(Standard::kQam);
  ctx().nFrequency = 603;
  ASSERT_EQ(source_.Tune(), 1);
  for (int cycle = 0; cycle < 2; ++cycle) {
    SCOPED_TRACE(cycle);
    // The byte count runs on over both cycles, so each one measures from its own starting point.
    // It waits for 20 * 32712 = 654240 bytes, which are 3480 whole packets.
    const int before = record_.BytesDelivered();
    // The previous Stop left the end marker here; a new stream must begin from zero.
    ctx().nBuffersReady = 0;
    ASSERT_EQ(source_.Start(), 1);
    while (record_.BytesDelivered() - before < 20 * 32712) plat::Sleep(2);
    EXPECT_EQ(source_.Stop(), 1);
    // An ordinary Stop leaves the same end marker as a lost adapter.
    EXPECT_EQ(record_.BuffersReady(), -1000);
  }
  EXPECT_EQ(Signal().rfind("Locked", 0), 0u) << Signal();
}

#ifndef _WIN32
// Runs the same plug-in over the Linux backend, with the kernel's DVB calls answered and recorded
// by dvb_. Tests set what the front end reports and then compare the recorded calls.
class DvbSourceKernelTest : public DvbSourceTest {
 protected:
  void SetUp() override {
    DvbSourceTest::SetUp();
    // The two adapters share no delivery system, so the standard alone settles which one is used:
    // annex A serves DVB-C on the first, annex B serves QAM on the second.
    dvb_.frontends["/dev/dvb/adapter0/frontend0"] = {"T/T2", {SYS_DVBT, SYS_DVBT2, SYS_DVBC_ANNEX_A}};
    dvb_.frontends["/dev/dvb/adapter1/frontend0"] = {"US", {SYS_ATSC, SYS_DVBC_ANNEX_B, SYS_ISDBT}};
  }
  // The calls made while Init opened the front end are dropped, so what is recorded afterwards
  // belongs to the test's own Tune or Start.
  void Use(Standard standard, int signal_wait = 20, int lock_wait = 100) {
    backend_ = std::make_unique<dvbfe::LinuxFrontendBackend>(&dvb_, "/dev/dvb", true);
    source_.Configure(backend_.get(), Options(standard, signal_wait, lock_wait));
    ASSERT_EQ(source_.Init(&ctx()), 1);
    dvb_.calls.clear();
  }
  // Keeps only the calls that set something and cuts each line at its first space: "12
  // FE_SET_VOLTAGE 0" becomes "FE_SET_VOLTAGE 0".
  std::vector<std::string> Sets() {
    std::vector<std::string> out;
    // Without the descriptor, which counts the openings.
    for (const std::string& line : dvb_.Calls())
      if (line.find(" FE_SET_") != std::string::npos) out.push_back(line.substr(line.find(' ') + 1));
    return out;
  }
  dvb::test::ScriptedDvb dvb_;
};

// Compares the complete property list sent for each standard, order included. DTV_CLEAR has to
// lead, since it wipes what an earlier tune set, and DTV_TUNE has to end the list, since it starts
// the tuning.
TEST_F(DvbSourceKernelTest, DialogFieldsBecomeEachSystemsProperties) {
  // The lock is reported at once, so each row makes a single attempt and DVB-T never goes on to
  // DVB-T2.
  dvb_.status = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_LOCK);
  // For DVB-T a polarity of 1 switches the antenna supply on as 13 volts and 0 switches it off.
  // The DVB-C and ATSC rows also carry polarity 1, yet must send no voltage.
  const std::string v13 = "FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_13);
  const std::string off = "FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF);
  struct Case {
    Standard standard;
    int frequency, bandwidth, inversion, polarity, symbol_rate, qam;
    std::vector<std::string> sets;
  };
  const std::string head = "FE_SET_PROPERTY DTV_CLEAR=0 DTV_DELIVERY_SYSTEM=";
  // These are the kernel's automatic values for modulation, code rates, transmission mode, guard
  // interval and hierarchy, because the dialog offers no fields for them.
  const std::string t_tail =
      " DTV_MODULATION=6 DTV_CODE_RATE_HP=9 DTV_CODE_RATE_LP=9 DTV_TRANSMISSION_MODE=2 "
      "DTV_GUARD_INTERVAL=4 DTV_HIERARCHY=4 DTV_TUNE=0";
  // Fields are scaled to Hz and symbols per second: 505833 kHz becomes 505833000 and 6900 ksym/s
  // becomes 6900000. Bandwidth codes 0, 1 and 2 give 6, 7 and 8 MHz. ISDB-T adds a seventh of a
  // MHz, so 473 becomes 473142857, and its 4294967295 is -1 as an unsigned number, the kernel's
  // automatic value.
  const Case cases[] = {
      // Inversion auto on a front end that can find it, even where the box is ticked.
      {Standard::kDvbT, 505833, 2, 1, 1, 0, -1,
       {v13, head + "3 DTV_FREQUENCY=505833000 DTV_BANDWIDTH_HZ=8000000 DTV_INVERSION=2" +
                         t_tail}},
      {Standard::kDvbT, 177500, 1, 0, 0, 0, -1,
       {off, head + "3 DTV_FREQUENCY=177500000 DTV_BANDWIDTH_HZ=7000000 DTV_INVERSION=2" +
                         t_tail}},
      {Standard::kDvbT, 474000, 0, 0, 0, 0, -1,
       {off, head + "3 DTV_FREQUENCY=474000000 DTV_BANDWIDTH_HZ=6000000 DTV_INVERSION=2" +
                         t_tail}},
      {Standard::kDvbC, 346000, 2, 1, 1, 6900, 4,
       {head + "1 DTV_FREQUENCY=346000000 DTV_SYMBOL_RATE=6900000 DTV_MODULATION=5 "
               "DTV_INVERSION=2 DTV_INNER_FEC=0 DTV_TUNE=0"}},
      {Standard::kDvbC, 346000, 2, 0, 0, 6875, -1,
       {head + "1 DTV_FREQUENCY=346000000 DTV_SYMBOL_RATE=6875000 DTV_MODULATION=6 "
               "DTV_INVERSION=2 DTV_INNER_FEC=0 DTV_TUNE=0"}},
      {Standard::kAtsc, 521, 0, 0, 1, 0, -1,
       {head + "11 DTV_FREQUENCY=521000000 DTV_MODULATION=7 DTV_INVERSION=2 DTV_TUNE=0"}},
      {Standard::kQam, 561, 0, 0, 0, 0, -1,
       {head + "2 DTV_FREQUENCY=561000000 DTV_MODULATION=6 DTV_INVERSION=2 DTV_TUNE=0"}},
      {Standard::kIsdbT, 473, 0, 0, 0, 0, -1,
       {head + "8 DTV_FREQUENCY=473142857 DTV_BANDWIDTH_HZ=6000000 DTV_INVERSION=2 "
               "DTV_ISDBT_LAYER_ENABLED=7 DTV_ISDBT_LAYERA_SEGMENT_COUNT=4294967295 "
               "DTV_ISDBT_LAYERA_TIME_INTERLEAVING=4294967295 "
               "DTV_ISDBT_LAYERB_SEGMENT_COUNT=4294967295 "
               "DTV_ISDBT_LAYERB_TIME_INTERLEAVING=4294967295 "
               "DTV_ISDBT_LAYERC_SEGMENT_COUNT=4294967295 "
               "DTV_ISDBT_LAYERC_TIME_INTERLEAVING=4294967295 DTV_TUNE=0"}},
  };
  for (const Case& c : cases) {
    // The last entry is the property list; the first may be just the voltage.
    SCOPED_TRACE(c.sets.back());
    source_.DeInit();
    Use(c.standard);
    ctx().nFrequency = c.frequency;
    ctx().nBandwidth = c.bandwidth;
    ctx().fSpectrumInversion = c.inversion;
    ctx().nPolarity = c.polarity;
    ctx().nSymbolRate = c.symbol_rate;
    ctx().nQAMMode = c.qam;
    EXPECT_EQ(source_.Tune(), 1);
    EXPECT_EQ(Sets(), c.sets);
  }
}

// Takes the automatic QAM and inversion abilities away from both adapters and records which modes
// are sent, in which order and where the tries stop.
TEST_F(DvbSourceKernelTest, WithoutTheAutoCapabilitiesTheModesAreTriedInTurn) {
  // What common ATSC/annex-B and older cable demodulators list.
  for (const char* path : {"/dev/dvb/adapter0/frontend0", "/dev/dvb/adapter1/frontend0"})
    dvb_.frontends[path].caps = FE_CAN_QAM_64 | FE_CAN_QAM_256 | FE_CAN_8VSB;
  // Shortens each property call to "modulation/inversion". The offsets 15 and 14 are the lengths
  // of the two property names with their equals signs. Voltage calls hold no modulation and are
  // passed over.
  auto Modes = [&] {
    std::string modes;
    for (const std::string& line : Sets()) {
      size_t at = line.find("DTV_MODULATION=");
      size_t inv = line.find("DTV_INVERSION=");
      if (at == std::string::npos) continue;
      modes += line.substr(at + 15, line.find(' ', at) - at - 15) + "/" +
               line.substr(inv + 14, line.find(' ', inv) - inv - 14) + " ";
    }
    return modes;
  };
  struct Case {
    Standard standard;
    int frequency, symbol_rate, qam, inversion;
    fe_status_t status;
    std::string modes;  // DTV_MODULATION/DTV_INVERSION of each attempt
    int result;
  };
  const fe_status_t lock = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_LOCK);
  const fe_status_t none = static_cast<fe_status_t>(0);
  // In kernel numbers 5 is QAM-256, 3 is QAM-64 and 7 is 8VSB, so "5/2 3/2 " is QAM-256 and then
  // QAM-64, each with automatic inversion. DVB-C sends the inversion from the record instead, 0 or
  // 1, and goes through all five modes although the front end lists only two of them.
  const Case cases[] = {
      // Annex B: QAM-256, then QAM-64; the first that locks ends the tries.
      {Standard::kQam, 561, 0, -1, 0, none, "5/2 3/2 ", 0},
      {Standard::kQam, 561, 0, -1, 0, lock, "5/2 ", 1},
      // DVB-C with no mode chosen: the annex-A modes, 64 first.
      {Standard::kDvbC, 346000, 6900, -1, 0, none, "3/0 5/0 4/0 1/0 2/0 ", 0},
      // A chosen mode and a chosen inversion are sent as they are.
      {Standard::kDvbC, 346000, 6900, 4, 1, none, "5/1 ", 0},
      // ATSC has one modulation whatever the front end lists.
      {Standard::kAtsc, 521, 0, -1, 0, none, "7/2 ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(dvbfe::StandardWord(c.standard)) + " " + c.modes);
    source_.DeInit();
    // With both waits at zero a try without a lock ends at once, which keeps even the row of five
    // attempts quick.
    Use(c.standard, 0, 0);
    dvb_.status = c.status;
    ctx().fQuiet = 1;
    ctx().nFrequency = c.frequency;
    ctx().nSymbolRate = c.symbol_rate;
    ctx().nQAMMode = c.qam;
    ctx().fSpectrumInversion = c.inversion;
    EXPECT_EQ(source_.Tune(), c.result);
    EXPECT_EQ(Modes(), c.modes);
  }
  // The record and the source still hold the last row, the failed ATSC tune, whose text names no
  // mode.
  EXPECT_EQ(Tuner(), "ATSC 521 MHz");
  source_.DeInit();
  Use(Standard::kQam, 0, 0);
  dvb_.status = lock;
  // nQAMMode is still -1 from that last row, so the modes are tried in turn and the first,
  // QAM-256, locks.
  ctx().nFrequency = 603;
  EXPECT_EQ(source_.Tune(), 1);
  EXPECT_EQ(Tuner(), "QAM 603 MHz QAM-256");  // the mode that locked
}

// Tells three failures apart: a signal without a lock, no signal, and a status that cannot be
// read. The first two must end by themselves within the configured waits.
TEST_F(DvbSourceKernelTest, LockWaitIsBoundedAndTriesTheSecondGeneration) {
  Use(Standard::kDvbT, 20, 120);
  dvb_.status = FE_HAS_SIGNAL;  // a signal that never locks
  ctx().nFrequency = 490000;
  ctx().nBandwidth = 2;
  ctx().fQuiet = 1;
  EXPECT_EQ(source_.Tune(), 0);
  std::vector<std::string> sets = Sets();
  // DVB-T2, delivery system 16, is tried only after DVB-T, system 3, has used up its own wait. The
  // antenna voltage is set once for both.
  ASSERT_EQ(sets.size(), 3u);  // antenna, DVB-T, then DVB-T2
  EXPECT_NE(sets[1].find("DTV_DELIVERY_SYSTEM=3 "), std::string::npos);
  EXPECT_NE(sets[2].find("DTV_DELIVERY_SYSTEM=16 "), std::string::npos);
  // More than two reads over two attempts prove that the status was polled repeatedly, not read
  // once per attempt.
  EXPECT_GT(dvb_.Count("12 FE_READ_STATUS"), 2u);  // polled while waiting, then gave up
  EXPECT_TRUE(boxes_.empty());
  // No signal at all: each attempt ends after the signal wait.
  dvb_.status = static_cast<fe_status_t>(0);
  ctx().fQuiet = 0;
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_EQ(boxes_, (std::vector<std::string>{std::string(kDescription) + ": Failed to lock signal"}));
  // A status that cannot be read: the adapter has gone.
  dvb_.ioctl_errors["FE_READ_STATUS"] = ENODEV;
  // The read error gives a message of its own, so a lost adapter is not mistaken for a weak
  // signal.
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_EQ(boxes_.back(), std::string(kDescription) + ": The front end has gone");
}

// The kernel marks each figure with its scale, and the text must follow it. A relative value is a
// share of 0xFFFF, so 0x8000 reads as 50%.
TEST_F(DvbSourceKernelTest, RelativeFiguresAreMarkedSo) {
  Use(Standard::kAtsc);
  dvb_.status = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_LOCK);
  dvb_.stats[DTV_STAT_SIGNAL_STRENGTH] = {FE_SCALE_RELATIVE, 0xFFFF};
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_RELATIVE, 0x8000};
  ctx().nFrequency = 521;
  ASSERT_EQ(source_.Tune(), 1);
  EXPECT_EQ(Signal(), "Locked, signal 100% (relative), C/N 50% (relative)");
  // Decibel figures come in thousandths, so 31250 is 31.25 dB and prints as 31.2. The error rate
  // is 5 wrong bits out of 2000000, or 2.5e-06, and it appears only now that both counters exist.
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_DECIBEL, 31250};
  dvb_.stats[DTV_STAT_POST_ERROR_BIT_COUNT] = {FE_SCALE_COUNTER, 5};
  dvb_.stats[DTV_STAT_POST_TOTAL_BIT_COUNT] = {FE_SCALE_COUNTER, 2000000};
  ASSERT_EQ(source_.Tune(), 1);
  EXPECT_EQ(Signal(), "Locked, signal 100% (relative), C/N 31.2 dB, BER 2.5e-06");
}

// While no stream runs, each call of GetSignalString asks the front end again, so changing dvb_
// without another Tune must change the text.
TEST_F(DvbSourceKernelTest, BetweenALockAndAStreamTheSignalTextIsReadAfresh) {
  Use(Standard::kAtsc);
  dvb_.status = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_LOCK);
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_DECIBEL, 12000};
  ctx().nFrequency = 521;
  ASSERT_EQ(source_.Tune(), 1);
  EXPECT_EQ(Signal(), "Locked, signal n/a, C/N 12.0 dB");
  // A dish being pointed: each reading is the front end's of the moment.
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_DECIBEL, 14500};
  EXPECT_EQ(Signal(), "Locked, signal n/a, C/N 14.5 dB");
  dvb_.status = FE_HAS_SIGNAL;
  // A lost lock changes only the opening words; the figures are still read and shown.
  EXPECT_EQ(Signal(), "Signal, no lock, signal n/a, C/N 14.5 dB");
  // A tune that does not lock leaves its text alone.
  dvb_.status = static_cast<fe_status_t>(0);
  ctx().fQuiet = 1;
  EXPECT_EQ(source_.Tune(), 0);
  // After a failed tune the text stays "n/a" and does not go back to live readings.
  EXPECT_EQ(Signal(), "n/a");
}

TEST_F(DvbSourceKernelTest, AnUnpluggedAdapterEndsTheStreamWithTheEndMarker) {
  Use(Standard::kQam);
  // Positive entries are bytes read and negative ones are errors. -EAGAIN only means that nothing
  // has arrived yet, so the stream must go on to the next 50 packets; -ENODEV ends it.
  dvb_.reads = {188 * 100, -EAGAIN, 188 * 50, -ENODEV};
  // Any value but -1000 will do, so that the wait below sees the marker this stream sets.
  ctx().nBuffersReady = 7;
  ASSERT_EQ(source_.Start(), 1);
  while (record_.BuffersReady() != -1000) plat::Sleep(2);
  EXPECT_EQ(source_.Stop(), 1);
  EXPECT_EQ(Signal(), "Stream failed: Front end gone");
  // The two reads bring at most 150 packets, or 28200 bytes.
  EXPECT_LE(record_.BytesDelivered(), 150 * 188);
  // The stream's demux (14) and dvr (13) are closed by the stop.
  std::vector<std::string> calls = dvb_.Calls();
  // Guards the step three entries back from the end, which would leave the vector if fewer calls
  // had been recorded.
  ASSERT_GE(calls.size(), 3u);
  // The order counts: the demux is stopped and closed before the dvr device it feeds.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
            (std::vector<std::string>{"14 DMX_STOP", "close 14", "close 13"}));
}
#endif

}  // namespace
}  // namespace zv::dvbsrc
