// Satellite delivery on the simulated front end: the dish that hears the
// bus as a careful one would (and refuses what a careless receiver sends),
// the plug-in's tunes of every input kind through it, the advanced
// dialog's fields as delivery, single-cable retries, and a positioner move.
#include "devices/dvbfrontend/simulated/sat_dish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/dvbfrontend/simulated/simulated_frontend.h"
#include "platform/platform.h"
#include "plugins/dvbfrontend/dvb_source.h"
#include "sourcehelper/positioner/positioner.h"
#include "tests/core/host_record.h"

namespace zv::dvbfe {
namespace {

using K = satbus::Step::Kind;

// Defaults let a bare kind stand for a whole step, as with kClear. The value is volts for a
// voltage, milliseconds for a wait and 0 or 1 for the tone; only a message carries bytes.
satbus::Step S(K kind, int value = 0, std::vector<uint8_t> bytes = {}) {
  return {kind, value, std::move(bytes)};
}

// The frequency is the one that reaches the tuner, after the LNB has taken its oscillator off, not
// the transponder's own. Hz are kept in 32 bits, so tuner_mhz must stay below 4295; the highest
// here is 2086.
TuneRequest Request(System system, uint32_t tuner_mhz, uint32_t sr_ksym) {
  TuneRequest r;
  r.system = system;
  r.frequency_hz = tuner_mhz * 1000000u;
  r.symbol_rate = sr_ksym * 1000u;
  return r;
}

// Matches a whole log line, so why must be the dish's exact wording. The log holds everything
// since the dish was made, so a refusal counts wherever it happened, not only at the last step.
bool Refused(const SatDish& dish, const std::string& why) {
  const std::vector<std::string>& log = dish.log();
  return std::find(log.begin(), log.end(), "refused: " + why) != log.end();
}

// Hot Bird 12380 V on port 2: 13 V, high band (tone), IF 1780 MHz.
TEST(SatDishTest, OnlyTheCarefulOrderSwitchesTheDish) {
  satbus::SwitchPlan plan;
  plan.voltage = 13;
  plan.tone = true;
  plan.input = 2;
  // The reference order comes from the same function the plug-in's switching is tested against.
  // The broken orders below are put together step by step, because SwitchSequence has no way to
  // ask for them.
  const satbus::Sequence good = satbus::SwitchSequence(plan);
  const TuneRequest hot_bird = Request(System::kDvbS, 1780, 27500);
  std::string why;
  {
    SatDish dish;
    dish.Play(good, true);
    const Transmitter* t = dish.Receive(hot_bird, &why);
    ASSERT_NE(t, nullptr) << why;
    EXPECT_EQ(t->name, "Hot Bird 12380 V");
  }
  const satbus::Step clear = S(K::kClear), tone_off = S(K::kTone, 0), tone_on = S(K::kTone, 1);
  const satbus::Step v13 = S(K::kVoltage, 13), quiet = S(K::kWait, 15);
  // The last byte is F0 plus (port - 1) << 2, plus 2 for 18 V, plus 1 for the high band. Port 2 at
  // 13 V in the high band gives F0 + 4 + 0 + 1 = F5.
  const satbus::Step port2 = S(K::kMessage, 0, {0xE0, 0x10, 0x38, 0xF5});
  struct Case {
    const char* what;
    satbus::Sequence steps;
    const char* refused;
  };
  // Each row departs from the careful order in one respect, so the refusal it expects can be put
  // down to that departure alone.
  const Case cases[] = {
      // The switch still on its first port: Astra 19.2E has nothing there.
      {"tone on while the message goes", {clear, v13, tone_on, quiet, port2, quiet}, "the tone was on"},
      {"no time for the supply", {clear, tone_off, v13, port2, quiet, tone_on},
       "the supply had not settled"},
      {"the tone right after the message", {clear, tone_off, v13, quiet, port2, tone_on},
       "the tone came back within 15 ms of the last command"},
      {"no DTV_CLEAR first", {tone_off, v13, quiet, port2, quiet, tone_on},
       "the tune did not clear the front end's cache first"},
      {"no supply", {clear, tone_off, S(K::kVoltage, 0), quiet, port2, quiet, tone_on}, "no supply"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new dish for each row: the switch position and the log would otherwise carry over, and an
    // earlier refusal could satisfy a later row.
    SatDish dish;
    dish.Play(c.steps, true);
    EXPECT_TRUE(Refused(dish, c.refused));
    // The log line alone would not do. A dish that complained but still delivered the transponder
    // would hide the mistake from a receiver under test.
    EXPECT_EQ(dish.Receive(hot_bird, &why), nullptr);
  }
}

TEST(SatDishTest, EveryInputKindReachesItsSatellite) {
  struct Case {
    // Inputs 1 to 4 are committed switch ports, 5 and 6 tone bursts A and B. An uncommitted value
    // of 0 sends no second message; otherwise it is the input behind the port. 18 V picks
    // horizontal and 13 V vertical.
    int input, uncommitted, voltage;
    bool tone;
    // Written in the table as transponder minus oscillator, 9750 in the low band and 10600 with
    // the tone on. So 11836 - 9750 = 2086 MHz is what the tuner is asked for.
    uint32_t if_mhz, sr;
    System system;
    const char* name;  // empty: nothing there
  };
  // Most rows that expect nothing take a transponder found in an earlier row and change one thing:
  // the uncommitted input, the port, the system or the voltage. A failure there points at the part
  // of the selection the dish ignored.
  const Case cases[] = {
      {1, 0, 18, false, 11836 - 9750, 27500, System::kDvbS, "Astra 19.2E 11836 H"},
      {1, 0, 18, true, 11494 - 10600, 22000, System::kDvbS2, "Astra 19.2E 11494 H HD"},
      {5, 0, 18, true, 12188 - 10600, 27500, System::kDvbS, "Astra 19.2E 12188 H"},  // burst A
      {6, 0, 13, false, 11766 - 9750, 27500, System::kDvbS, "Hot Bird 11766 V"},     // burst B
      {3, 1, 18, false, 10773 - 9750, 22000, System::kDvbS, "Astra 28.2E 10773 H"},
      {3, 2, 13, false, 11739 - 9750, 27500, System::kDvbS, "Astra 23.5E 11739 V"},
      {3, 3, 13, false, 11739 - 9750, 27500, System::kDvbS, ""},  // nothing on input 3
      {2, 0, 18, false, 11836 - 9750, 27500, System::kDvbS, ""},  // Astra's, on Hot Bird's port
      {4, 0, 13, false, 11216 - 9750, 24500, System::kDvbS, ""},  // the motor points nowhere
      // The S2-only transponder asked for as DVB-S, and the wrong polarity.
      {1, 0, 18, true, 11494 - 10600, 22000, System::kDvbS, ""},
      {1, 0, 13, false, 11836 - 9750, 27500, System::kDvbS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.input) + "/" + std::to_string(c.uncommitted) + " " +
                 std::to_string(c.if_mhz));
    satbus::SwitchPlan plan;
    plan.voltage = c.voltage;
    plan.tone = c.tone;
    plan.input = c.input;
    plan.uncommitted = c.uncommitted;
    SatDish dish;
    dish.Play(satbus::SwitchSequence(plan), true);
    std::string why;
    const Transmitter* t = dish.Receive(Request(c.system, c.if_mhz, c.sr), &why);
    // A null result is turned into the empty name, so one comparison covers both a wrong
    // transponder and an unexpected one. The dish's reason is printed on failure.
    EXPECT_EQ(t != nullptr ? t->name : "", c.name) << why;
  }
}

TEST(SatDishTest, TheRouterServesTheUserBandAtThirteenVoltsWithoutTheTone) {
  // 11836 H on Astra 19.2E, low band: IF 2086; EN 50494 band 3 at 1516 MHz.
  satbus::SingleCable cable{satbus::Protocol::kEn50494, 3, 1516, -1, 0};
  // For this cable T = round((2086 + 1516) / 4) - 350 = 551, and the transponder comes out at 2086
  // + 2 * 1516 - 4 * 901 = 1514 MHz. That corrected value, not 1516, is what sc.tuner_khz holds.
  satbus::SingleCableTune sc;
  std::string error;
  ASSERT_TRUE(satbus::SingleCableCommand(cable, 2086000, false, true, &sc, &error));
  const TuneRequest corrected = Request(System::kDvbS, 0, 27500);
  // Takes kHz because SingleCableTune gives its tuner frequency in kHz; everything but the
  // frequency stays as in the corrected request.
  auto At = [&](uint32_t khz) {
    TuneRequest r = corrected;
    r.frequency_hz = khz * 1000u;
    return r;
  };
  std::string why;
  {
    SatDish dish;
    dish.Play(satbus::SingleCableSequence(sc), true);
    const Transmitter* t = dish.Receive(At(sc.tuner_khz), &why);
    ASSERT_NE(t, nullptr) << why;
    EXPECT_EQ(t->name, "Astra 19.2E 11836 H");
    // At the band's nominal centre the rounding of T leaves it 2 MHz off.
    EXPECT_EQ(dish.Receive(At(1516000), &why), nullptr);
  }
  struct Case {
    const char* what;
    satbus::SingleCable cable;
    int collisions;
    const char* refused;
  };
  // In the first two rows the command itself is well formed, and it is the dish that turns it down
  // over the PIN. In the third the command is right too, but a collision count of 1 makes the dish
  // lose it.
  const Case cases[] = {
      {"the band wants its PIN", {satbus::Protocol::kEn50494, 8, 2096, -1, 0}, 0,
       "user band 8 wants its PIN"},
      {"a wrong PIN", {satbus::Protocol::kEn50607, 32, 2116, 41, 0}, 0,
       "user band 32 wants its PIN"},
      {"another receiver spoke", {satbus::Protocol::kEn50607, 10, 1324, -1, 0}, 1,
       "lost: another receiver on the cable spoke at the same time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(satbus::SingleCableCommand(c.cable, 2086000, false, true, &sc, &error));
    // The argument is how many single-cable commands the dish loses to a collision before it hears
    // one.
    SatDish dish(c.collisions);
    dish.Play(satbus::SingleCableSequence(sc), true);
    EXPECT_TRUE(Refused(dish, c.refused));
    EXPECT_EQ(dish.Receive(At(sc.tuner_khz), &why), nullptr);
  }
  // The command at 13 V is not heard; the band served with the tone on is not either.
  ASSERT_TRUE(satbus::SingleCableCommand(cable, 2086000, false, true, &sc, &error));
  satbus::Sequence low = satbus::SingleCableSequence(sc);
  // Step 2 is the voltage in the order clear, tone off, 18 V, and so on. If SingleCableSequence
  // gains or loses a step before it, this index must follow.
  low[2].value = 13;
  SatDish dish;
  dish.Play(low, true);
  EXPECT_TRUE(Refused(dish, "a channel change wants 18 V"));
  satbus::Sequence toned = satbus::SingleCableSequence(sc);
  // The sequence ends by going back to 13 V, so the tone is added after the command has been heard
  // properly. Only the serving of the band is disturbed, not the channel change.
  toned.push_back(S(K::kTone, 1));
  dish.Play(toned, true);
  EXPECT_EQ(dish.Receive(At(sc.tuner_khz), &why), nullptr);
  // The same dish still has the 13 V refusal in its log, so this checks the reason given by
  // Receive instead of searching the log.
  EXPECT_EQ(why, "the router serves its user bands at 13 V without the tone");
}

}  // namespace
}  // namespace zv::dvbfe

namespace zv::dvbsrc {
namespace {

using dvbfe::CodeRate;
using dvbfe::Modulation;

int g_opened[2];  // the DVB-S dialog, the advanced one
// The dialogs are plain functions with no object behind them, which is why the counters are
// globals. The comma counts the call and then returns 1, the answer for an accepted dialog; no
// field of the record is touched.
int DvbS(HWND) { return ++g_opened[0], 1; }
int Advanced(HWND) { return ++g_opened[1], 1; }
// The table is indexed by standard, so the position of DvbS matters: standard=dvbs must land on
// this entry.
constexpr DvbSource::DialogCall kDialogs[dvbfe::kStandardCount] = {nullptr, nullptr, nullptr,
                                                                   nullptr, nullptr, &DvbS};

// Drives the source as a host would: Use builds backend and source from settings text and
// initialises them, TuneWith runs the parse, dialog and tune calls in that order, and Tuner and
// Log read back the result. Use must come first, as the other helpers go through source_.
class SatelliteSourceTest : public ::testing::Test {
 protected:
  // The caller's text goes after the common part and may name a section again, as the collision
  // test does with [simulated]. Each call makes a new backend and source, while the host record
  // stays the same.
  void Use(const std::string& settings) {
    dvbfe::SettingsResult r = dvbfe::ParseFrontendSettings(
        "[frontend]\nbackend=simulated\nstandard=dvbs\nsignal_wait=0\nlock_wait=200\n"
        "[simulated]\nrealtime=0\n[input 3]\nuncommitted=2\n"
        "[input 7]\nsingle_cable=en50494\nslot=3\nuser_band=1516\n"
        "[input 8]\nsingle_cable=en50607\nslot=10\nuser_band=1324\nposition=1\n" +
        settings);
    // A fatal assertion leaves only the function it is in, which must return void. After a failure
    // here the test body itself goes on.
    ASSERT_EQ(r.error, "");
    backend_ = std::make_unique<dvbfe::SimulatedBackend>(r.settings.simulation);
    SourceOptions o;
    o.standard = r.settings.standard;
    o.signal_wait_ms = r.settings.signal_wait_ms;
    o.lock_wait_ms = r.settings.lock_wait_ms;
    o.satellite = r.settings.satellite;
    source_ = std::make_unique<DvbSource>(kDialogs, &Advanced);
    source_->Configure(backend_.get(), o);
    ctx().fQuiet = 1;
    ASSERT_EQ(source_->Init(&ctx()), 1);
  }
  // The codes -9 and -8 mark a refused command line and a refused dialog, so a table expecting 0
  // for a failed tune cannot pass because an earlier call failed.
  int TuneWith(const char* args) {
    // The parser takes a writable char*, so the literal is copied, with its terminating zero
    // counted in the + 1.
    std::vector<char> text(args, args + std::strlen(args) + 1);
    if (source_->ParseCommandLine(&ctx(), text.data(), 1) != 1) return -9;
    ctx().fNoTuneDialog = 1;
    if (source_->TuneDialog(nullptr) != 1) return -8;
    return source_->Tune();
  }
  std::string Tuner() {
    // GetTunerString is given no length, so the buffer has to be the size the plug-in contract
    // sets.
    char text[ZV_PLUGIN_TEXT_SIZE];
    source_->GetTunerString(text);
    return text;
  }
  std::vector<std::string> Log() {
    // The cast holds because the common settings choose backend=simulated. The log is returned as
    // a copy, so two calls give snapshots that can be compared.
    return static_cast<dvbfe::SimulatedFrontend*>(Frontend())->bus_log();
  }
  dvbfe::Frontend* Frontend();
  SourceContext& ctx() { return record_.source(); }
  void TearDown() override {
    // source_ is still null if Use failed on the settings or was never called.
    if (source_) source_->DeInit();
  }

  zv::test::HostRecord record_;
  std::unique_ptr<dvbfe::FrontendBackend> backend_;
  std::unique_ptr<DvbSource> source_;
};

dvbfe::Frontend* SatelliteSourceTest::Frontend() { return source_->frontend(); }

TEST_F(SatelliteSourceTest, TunesOfEveryInputKindAsAUserGivesThem) {
  Use("");
  struct Case {
    const char* args;
    int result;
    const char* tuner;
  };
  // The arguments are frequency, polarity, symbol rate, oscillator, tone and input. All rows run
  // on one source, so each tune also has to undo the switching of the row before. The last row
  // must stay last: the log check after the loop expects its port 2 at 18 V, F0 + 4 + 2 = F6.
  const Case cases[] = {
      {"dvbs 11836 h 27500 9750 0 1", 1, "DVB-S QPSK FEC auto 11836 MHz H/L 27500 ksym/s"},
      // The S2-only transponder: DVB-S first, then DVB-S2.
      {"dvbs 11494 h 22000 10600 1 1", 1, "DVB-S2 auto FEC auto 11494 MHz H/L 22000 ksym/s"},
      {"dvbs2 11494 h 22000 10600 1 1 8psk 2/3", 1, "DVB-S2 8PSK 2/3 11494 MHz H/L 22000 ksym/s"},
      {"dvbs2 11494 h 22000 10600 1 1 qpsk", 0, "DVB-S2 QPSK FEC auto 11494 MHz H/L 22000 ksym/s"},
      {"dvbs2 11494 h 22000 10600 1 1 8psk 3/4", 0, "DVB-S2 8PSK 3/4 11494 MHz H/L 22000 ksym/s"},
      {"dvbs 12380 v 27500 10600 1 6", 1, "DVB-S QPSK FEC auto 12380 MHz V/R 27500 ksym/s"},
      {"dvbs 11739 v 27500 9750 0 3", 1,
       "DVB-S QPSK FEC auto 11739 MHz V/R 27500 ksym/s, uncommitted 2"},
      {"dvbs 11836 h 27500 9750 0 7", 1,
       "DVB-S QPSK FEC auto 11836 MHz H/L 27500 ksym/s, EN 50494 slot 3 1516 MHz"},
      {"dvbs 12380 v 27500 10600 1 8", 1,
       "DVB-S QPSK FEC auto 12380 MHz V/R 27500 ksym/s, EN 50607 slot 10 1324 MHz"},
      {"dvbs 11836 h 27500 9750 0 2", 0, "DVB-S QPSK FEC auto 11836 MHz H/L 27500 ksym/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(TuneWith(c.args), c.result);
    EXPECT_EQ(Tuner(), c.tuner);
  }
  // What the last tune sent down the cable, as the dish heard it: port 2
  // at 18 V in the low band, with two repeats.
  const std::vector<std::string> expected = {
      "clear",   "tone off",    "18 V",     "wait 15",     "E0 10 38 F6", "wait 15", "E1 10 38 F6",
      "wait 15", "E1 10 38 F6", "wait 15",  "tone off"};
  std::vector<std::string> log = Log();
  // Without this guard, stepping back from end() by the expected length could pass the beginning
  // of a shorter log.
  ASSERT_GE(log.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(expected.size()), log.end()),
            expected);
}

TEST_F(SatelliteSourceTest, SingleCableTriesAgainAfterALostCommand) {
  struct Case {
    const char* settings;
    int result;
  };
  // Two retries make three sends. With two collisions the third send gets through, with three none
  // does, and with retries=0 a single collision is enough to fail the tune.
  const Case cases[] = {{"[simulated]\nunicable_collisions=2\n", 1},  // two retries by default
                        {"[simulated]\nunicable_collisions=3\n", 0},
                        {"[satellite]\nretries=0\n[simulated]\nunicable_collisions=1\n", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Use(c.settings);
    EXPECT_EQ(TuneWith("dvbs 12380 v 27500 10600 1 8"), c.result);
  }
}

TEST_F(SatelliteSourceTest, TheAdvancedDialogsFieldsAreTheDelivery) {
  struct Case {
    int modulation, code_rate;
    SatelliteChoice::System system;
    Modulation expected_modulation;
    CodeRate expected_rate;
    bool refused;
  };
  // The code rate is an index into a list that depends on the modulation: index 2 means 3/4 under
  // modulations 0 and 2 but 3/5 under 8. An index of -1, nothing selected, becomes automatic.
  const Case cases[] = {
      {0, 2, SatelliteChoice::kS, Modulation::kQpsk, CodeRate::k3_4, false},
      {0, 5, SatelliteChoice::kS, Modulation::kQpsk, CodeRate::kAuto, false},
      {2, 0, SatelliteChoice::kS2, Modulation::kPsk8, CodeRate::k2_3, false},
      {2, 2, SatelliteChoice::kS2, Modulation::kPsk8, CodeRate::k3_4, false},  // "3/4-II"
      {2, 4, SatelliteChoice::kS2, Modulation::kPsk8, CodeRate::k8_9, false},
      {8, 2, SatelliteChoice::kS2, Modulation::kAuto, CodeRate::k3_5, false},
      {8, 8, SatelliteChoice::kS2, Modulation::kAuto, CodeRate::k9_10, false},
      {8, -1, SatelliteChoice::kS2, Modulation::kAuto, CodeRate::kAuto, false},
      {1, 0, SatelliteChoice::kEither, Modulation::kAuto, CodeRate::kAuto, true},  // Turbo
      {3, 0, SatelliteChoice::kEither, Modulation::kAuto, CodeRate::kAuto, true},  // 16QAM
      {6, 0, SatelliteChoice::kEither, Modulation::kAuto, CodeRate::kAuto, true},  // DCII
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.modulation) + "/" + std::to_string(c.code_rate));
    SatelliteChoice choice = AdvancedChoice(c.modulation, c.code_rate);
    EXPECT_EQ(choice.refused != nullptr, c.refused);
    // A refused choice is checked no further, so the system, modulation and rate in those rows
    // play no part.
    if (c.refused) continue;
    EXPECT_EQ(choice.system, c.system);
    EXPECT_EQ(choice.modulation, c.expected_modulation);
    EXPECT_EQ(choice.code_rate, c.expected_rate);
  }
  // The advanced dialog by setting: its fields tune the S2-only mux; the
  // DVB-S dialog by default ignores them.
  for (bool advanced : {true, false}) {
    SCOPED_TRACE(advanced);
    Use(advanced ? "[satellite]\ndialog=adv\n" : "");
    // The counters are globals and keep their values between passes and tests, so they are cleared
    // before the dialog is opened.
    g_opened[0] = g_opened[1] = 0;
    char none[] = "";
    ASSERT_EQ(source_->ParseCommandLine(&ctx(), none, 1), 1);
    ctx().fNoTuneDialog = 0;
    ASSERT_EQ(source_->TuneDialog(nullptr), 1);
    EXPECT_EQ(g_opened[0], advanced ? 0 : 1);
    EXPECT_EQ(g_opened[1], advanced ? 1 : 0);
    // The fake dialogs fill in nothing, so the test sets the fields a user would have chosen,
    // after the dialog call and before the tune.
    ctx().nFrequency = 11494;
    ctx().nPolarity = 1;
    ctx().nSymbolRate = 22000;
    ctx().nLNBFrequency = 10600;
    ctx().f22kHz = 1;
    ctx().nDiSEqCInput = 1;
    ctx().nModulation = 0;  // "DVB-S QPSK": the wrong one for this mux
    ctx().nCodeRate = 5;
    // With dialog=adv the fields count, and DVB-S QPSK finds nothing on a DVB-S2 transponder. By
    // default they are ignored, and the tune goes on from DVB-S to DVB-S2 and locks.
    EXPECT_EQ(source_->Tune(), advanced ? 0 : 1);
    ctx().nModulation = 2;  // "8PSK" "2/3"
    ctx().nCodeRate = 0;
    EXPECT_EQ(source_->Tune(), 1);
    // The text shows which path was taken: the advanced fields name 8PSK 2/3, while the default
    // path leaves both to the front end.
    EXPECT_EQ(Tuner(), advanced ? "DVB-S2 8PSK 2/3 11494 MHz H/L 22000 ksym/s"
                                : "DVB-S2 auto FEC auto 11494 MHz H/L 22000 ksym/s");
  }
  // "adv" on the command line opens the advanced dialog whatever the setting.
  Use("");
  char adv[] = "adv";
  ASSERT_EQ(source_->ParseCommandLine(&ctx(), adv, 1), 1);
  g_opened[1] = 0;
  // fNoTuneDialog was cleared in the loop above, and the record outlives Use, so a dialog does
  // open here.
  ASSERT_EQ(source_->TuneDialog(nullptr), 1);
  EXPECT_EQ(g_opened[1], 1);
}

TEST_F(SatelliteSourceTest, ThePositionersMessagesMoveTheDishBetweenTunes) {
  Use("");
  // Thor 0.8W on the motorised dish behind port 4: nothing before the move.
  EXPECT_EQ(TuneWith("dvbs 11216 v 24500 9750 0 4"), 0);
  // The USALS sequence as the helper sends it: power on, reset, power on,
  // then the go-to, 15 ms apart (the dish hears the time between them).
  const double angle = pos::USALSAngle(52000, 0, -800);
  // The angle is rounded when it is encoded for the message, which is why the motor is compared
  // with a tolerance of 0.1 degrees further down.
  const pos::DiSEqCMessage go = pos::GoToAngleMessage(0xE0, pos::EncodeUSALSAngle(angle));
  const uint8_t power[] = {0xE0, 0x10, 0x03}, reset[] = {0xE0, 0x10, 0x00};
  // Both arrays decay to pointers here and lose their size, so each has to be exactly the 3 bytes
  // passed to SendDiSEqC.
  for (const uint8_t* m : {power, reset, power}) {
    ASSERT_EQ(source_->SendDiSEqC(m, 3), 1);
    plat::Sleep(15);
  }
  ASSERT_EQ(source_->SendDiSEqC(go.bytes, go.length), 1);
  const std::vector<std::string> heard = Log();
  // rfind with position 0 looks only at the start of the line, so this counts the lines that begin
  // with "refused".
  EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                          [](const std::string& l) { return l.rfind("refused", 0) == 0; }),
            0);
  EXPECT_NEAR(static_cast<dvbfe::SimulatedFrontend*>(Frontend())->motor_angle(), angle, 0.1);
  // The arguments are those of the failed tune at the top, so only the dish's movement can account
  // for the different result.
  EXPECT_EQ(TuneWith("dvbs 11216 v 24500 9750 0 4"), 1);
  EXPECT_EQ(Tuner(), "DVB-S QPSK FEC auto 11216 MHz V/R 24500 ksym/s");
  // Between tunes at 13 V without the tone the message goes straight out;
  // messages the kernel cannot carry are not sent.
  std::vector<std::string> before = Log();
  const uint8_t halt[] = {0xE0, 0x31, 0x60, 0, 0, 0, 0};
  // The kernel's message holds 3 to 6 bytes, so of the lengths 3, 2 and 7 only the first can be
  // sent. The call returns 1 in all three cases, which leaves the log as the only sign of what
  // went out.
  EXPECT_EQ(source_->SendDiSEqC(halt, 3), 1);
  EXPECT_EQ(source_->SendDiSEqC(halt, 2), 1);
  EXPECT_EQ(source_->SendDiSEqC(halt, 7), 1);
  std::vector<std::string> after = Log();
  // Only the lines added since the first snapshot are compared. A single message with no tone,
  // voltage or wait around it shows that the source left the supply alone.
  EXPECT_EQ(std::vector<std::string>(after.begin() + static_cast<long>(before.size()), after.end()),
            (std::vector<std::string>{"E0 31 60"}));
}

}  // namespace
}  // namespace zv::dvbsrc
