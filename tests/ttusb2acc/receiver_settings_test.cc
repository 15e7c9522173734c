/*
 * Checks how the text of a settings file becomes ReceiverSettings and which message comes back
 * when it can't. ParseReceiverSettings works on a string, LoadReceiverSettings reads a file and
 * hands on the same kind of result, and InstallBackendFromFile turns a failure into the text a
 * user sees. An empty error means success; after an error the backend is kNone, so callers can
 * test either. The messages are compared in full nearly throughout, which makes their wording part
 * of what is tested.
 */
#include "devices/ttusb2acc/receiver_settings.h"

#include "devices/ttusb2acc/backend_factory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "tests/host/end_to_end.h"

namespace zv::ttusb {
namespace {

// Mixes what a hand-edited file may hold: a comment, a CRLF ending, capitals and blanks around the
// equals sign. The inputs name a satellite and a motor that are defined further down, so
// references can be resolved only after the last line.
constexpr char kDish[] =
    "; a dish\n"
    "[Receiver]\r\n"
    "Backend = Simulated\n"
    "realtime=0\n"
    "[simulated]\n"
    "receivers=3\n"
    "in_use=0, 2\n"
    "other_type=1\n"
    "snr=11.2\n"
    "lock_loss=5000,2000\n"
    "corrupt_every=1000\n"
    "[input port2]\n"
    "lnb=9750,10750,11700\n"
    "satellite=Hot Bird 13.0E\n"
    "[input burstB]\n"
    "lnb=5150\n"
    "satellite=motor\n"
    "[satellite Hot Bird 13.0E]\n"
    "position=13.0\n"
    "transponder=12380 H 27500\n"
    "transponder=11200 v 22000\n"
    "[motor]\n"
    "site=52.5,-1.25\n"
    "angle=-3.5\n"
    "speed=1.5\n";

TEST(ReceiverSettings, ReadsTheReceiverTheDishAndTheMotor) {
  SettingsResult r = ParseReceiverSettings(kDish);
  ASSERT_EQ(r.error, "");
  const ReceiverSettings& s = r.settings;
  EXPECT_EQ(s.backend, Backend::kSimulated);
  EXPECT_FALSE(s.realtime);
  const SimulationSettings& sim = s.simulation;
  EXPECT_EQ(sim.receivers, 3);
  EXPECT_EQ(sim.in_use, (std::vector<int>{0, 2}));
  EXPECT_EQ(sim.other_type, (std::vector<int>{1}));
  EXPECT_DOUBLE_EQ(sim.snr_db, 11.2);
  EXPECT_EQ(sim.lock_loss_after_ms, 5000u);
  EXPECT_EQ(sim.lock_loss_for_ms, 2000u);
  EXPECT_EQ(sim.corrupt_every, 1000u);
  // The inputs are an array indexed by DishInput; those the text doesn't mention keep present
  // false.
  const InputSettings& port2 = sim.inputs[static_cast<int>(DishInput::kPort2)];
  EXPECT_TRUE(port2.present);
  EXPECT_EQ(port2.lnb.low_mhz, 9750);
  EXPECT_EQ(port2.lnb.high_mhz, 10750);
  EXPECT_EQ(port2.lnb.switch_mhz, 11700);
  EXPECT_FALSE(port2.motor);
  // The satellite name "motor" is special: it sets the flag and is not looked up among the
  // satellites.
  const InputSettings& b = sim.inputs[static_cast<int>(DishInput::kBurstB)];
  EXPECT_TRUE(b.motor);
  EXPECT_EQ(b.lnb.high_mhz, 5150);
  // A single number in lnb means one oscillator, and a switch frequency of 0 stands for no band
  // switching.
  EXPECT_EQ(b.lnb.switch_mhz, 0);
  EXPECT_FALSE(sim.inputs[static_cast<int>(DishInput::kPort1)].present);
  // Names are compared without regard to case.
  const Satellite* hb = sim.FindSatellite("HOT BIRD 13.0E");
  ASSERT_NE(hb, nullptr);
  ASSERT_EQ(hb->transponders.size(), 2u);
  EXPECT_EQ(hb->transponders[1].polarity, 'V');
  // 27500000 symbols * 2 bits * 3/4 * 188/204 = 38014705.88, cut to whole bits.
  EXPECT_EQ(hb->transponders[0].BitsPerSecond(), 38014705u);
  EXPECT_DOUBLE_EQ(sim.motor.latitude, 52.5);
  EXPECT_DOUBLE_EQ(sim.motor.longitude, -1.25);
  EXPECT_DOUBLE_EQ(sim.motor.angle, -3.5);
}

TEST(ReceiverSettings, RefusesWhatWouldOtherwiseBeASilentNoSignal) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Faults tied to one line carry its number, counted from 1. Those found after reading, such as a
  // missing backend or satellite, can't have one. An lnb takes one or three numbers, not two. The
  // second [satellite a] clashes with [satellite A] because case is ignored, while the message
  // quotes it as written.
  const Case cases[] = {
      {"[simulated]\nreceivers=1\n", "[receiver] names no backend"},
      {"[receiver]\nbackend=usb\n", "line 2: bad value of backend: usb"},
      {"[receiver]\nbackend=simulated\n[input port5]\n", "line 3: unknown input port5"},
      {"[receiver]\nbackend=simulated\n[input port1]\nlnb=9750,10600\n",
       "line 4: bad value of lnb: 9750,10600"},
      {"[receiver]\nbackend=simulated\n[input port1]\nlnb=9750\nsatellite=Nowhere\n",
       "input port1: no [satellite Nowhere]"},
      {"[receiver]\nbackend=simulated\n[input direct]\nsatellite=motor\nlnb=9750\n",
       "input direct follows a motor but there is no [motor]"},
      {"[receiver]\nbackend=simulated\n[satellite A]\ntransponder=12380 X 27500\n",
       "line 4: bad value of transponder: 12380 X 27500"},
      {"[receiver]\nbackend=simulated\n[simulated]\nreceivers=17\n",
       "line 4: bad value of receivers: 17"},
      {"[receiver]\nbackend=simulated\n[simulated\n", "line 3: a section name without ']'"},
      {"[receiver]\nbackend=simulated\njust words\n", "line 3: not a key=value line"},
      {"[receiver]\nbackend=simulated\n[satellite A]\n[satellite a]\n",
       "line 4: a second [satellite a]"},
  };
  for (const Case& c : cases) {
    SettingsResult r = ParseReceiverSettings(c.text);
    EXPECT_EQ(r.error, c.error) << c.text;
    // Holds even where backend=simulated was read before the fault, so half a configuration is not
    // taken for a usable one.
    EXPECT_EQ(r.settings.backend, Backend::kNone) << c.text;
  }
}

TEST(ReceiverSettings, AByteOrderMarkAtTheStartIsSkipped) {
  // Editors on Windows save UTF-8 with a mark in front.
  SettingsResult r = ParseReceiverSettings(std::string("\xEF\xBB\xBF") + kDish);
  // With the mark left in, the first line would begin with it and not with the semicolon that
  // makes it a comment.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.settings.backend, Backend::kSimulated);
  EXPECT_EQ(r.settings.simulation.receivers, 3);
  // Anywhere else it is text, and line numbers still count from the top.
  r = ParseReceiverSettings("\xEF\xBB\xBF[receiver]\nbackend=simulated\n\xEF\xBB\xBF[motor]\n");
  // Behind the mark the line no longer starts with a bracket and has no equals sign.
  EXPECT_EQ(r.error, "line 3: not a key=value line");
}

TEST(ReceiverSettings, TheFirstBadLineIsReportedWhateverIsWrongWithIt) {
  // A bad value before a bad line, and a bad line before a bad value.
  SettingsResult r = ParseReceiverSettings(
      "[receiver]\nbackend=simulated\nrealtime=2\n[simulated]\nwords\n");
  EXPECT_EQ(r.error, "line 3: bad value of realtime: 2");
  r = ParseReceiverSettings("[receiver]\nbackend=simulated\nwords\nrealtime=2\n");
  EXPECT_EQ(r.error, "line 3: not a key=value line");
}

TEST(ReceiverSettings, TheDemoFileLoadsAndAMissingFileIsAnError) {
  // BinFolder has to end in a separator, since the name is simply appended.
  std::string demo = zv::e2e::BinFolder() + kSettingsFileName;
  SettingsResult r = LoadReceiverSettings(demo);
  ASSERT_EQ(r.error, "") << demo;
  EXPECT_EQ(r.settings.backend, Backend::kSimulated);
  EXPECT_NE(r.settings.simulation.FindSatellite("Hot Bird 13.0E"), nullptr);
  r = LoadReceiverSettings(zv::e2e::BinFolder() + "no_such_receiver.ini");
  EXPECT_NE(r.error.find("cannot read"), std::string::npos);
  EXPECT_EQ(r.settings.backend, Backend::kNone);
}

// A settings file that is a link to a device is refused with the reason;
// reading it whole would never end.
TEST(ReceiverSettings, ASettingsFileThatIsNoRegularFileIsAnError) {
#ifdef _WIN32
  const std::string path = "NUL";
#else
  const std::string path = zv::e2e::BinFolder() + "receiver_settings_zero.ini";
  // A link left by an interrupted run would make create_symlink throw.
  std::filesystem::remove(path);
  std::filesystem::create_symlink("/dev/zero", path);
#endif
  SettingsResult r = LoadReceiverSettings(path);
  // The type checked must be that of the link's target, as the link itself is not what would be
  // read.
  EXPECT_EQ(r.error, "cannot read " + path + ": not a regular file");
  EXPECT_EQ(r.settings.backend, Backend::kNone);
  // What the plug-in reports names the file once.
  std::string error;
  // This message already holds the path, so nothing is put in front; a parse error, as in the next
  // test, has none and gets it added.
  EXPECT_FALSE(InstallBackendFromFile(path, &error));
  EXPECT_EQ(error, "cannot read " + path + ": not a regular file");
#ifndef _WIN32
  // Removes the link, not the device behind it.
  std::filesystem::remove(path);
#endif
}

TEST(ReceiverSettings, AnErrorNamesTheSettingsFileOnce) {
  const std::string path = zv::e2e::BinFolder() + "receiver_settings_bad_line.ini";
  ASSERT_TRUE(plat::ReplaceFileAtomically(path.c_str(), "[receiver]\nno key value here\n"));
  std::string error;
  EXPECT_FALSE(InstallBackendFromFile(path, &error));
  // rfind from position 0 matches at the very start or not at all. The search from position 1
  // below then finds any second mention of the path.
  EXPECT_EQ(error.rfind(path + ": line 2: ", 0), 0u) << error;
  EXPECT_EQ(error.find(path, 1), std::string::npos) << error;
  plat::DeleteFile(path.c_str());
}

}  // namespace
}  // namespace zv::ttusb
