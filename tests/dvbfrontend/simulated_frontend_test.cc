// The settings file and the simulated multi-standard front end: what locks
// and what does not, the lock time, analogue carriers, the generated
// multiplex and an adapter that disappears.
#include "devices/dvbfrontend/simulated/simulated_frontend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ts_analyser.h"
#include "devices/dvbfrontend/frontend_settings.h"
#include "platform/platform.h"
#include "tests/tsgen/clean_stream.h"

namespace zv::dvbfe {
namespace {

// Checks the settings parser on its own first, then builds simulated front ends from what it
// parsed. This text is read by the first test and again in the fixture's SetUp, which keeps just
// the simulation part, so changing a value here moves expectations in both groups. The front-end
// tests tune, start the stream if they need one, and then read status or packets. The zero lock
// times let a status read straight after Tune show the lock, and vanish_after gives the stream an
// end to read to.
constexpr char kSettings[] =
    "[frontend]\n"
    "backend=simulated\n"
    "standard=atsc\n"
    "device=adapter1/frontend0\n"
    "signal_wait=10\n"
    "lock_wait=200\n"
    "[simulated]\n"
    "frontends=2\n"
    "systems=dvbt,dvbc\n"
    "antenna_power=0\n"
    "realtime=0\n"
    "vanish_after=1000\n"
    "[transmitter Offset One]\n"
    "system=dvbt\n"
    "frequency=505833\n"
    "tolerance=40\n"
    "bandwidth=7,8\n"
    "lock_time=0\n"
    "[transmitter Cable A]\n"
    "system=dvbc\n"
    "frequency=346000\n"
    "symbol_rate=6900\n"
    "modulation=qam64\n"
    "lock_time=0\n"
    "[transmitter Old TV]\n"
    "system=dvbt\n"
    "frequency=200000\n"
    "analog=1\n";

// standard=atsc parses although systems= lists only dvbt and dvbc: the parser does not hold the
// two against each other.
TEST(FrontendSettings, ReadsEveryKeyAndTheTransmitterTable) {
  SettingsResult r = ParseFrontendSettings(kSettings);
  ASSERT_EQ(r.error, "");
  const FrontendSettings& s = r.settings;
  EXPECT_EQ(s.backend, Backend::kSimulated);
  EXPECT_EQ(s.standard, Standard::kAtsc);
  EXPECT_EQ(s.device, "adapter1/frontend0");
  EXPECT_EQ(s.signal_wait_ms, 10);
  EXPECT_EQ(s.lock_wait_ms, 200);
  EXPECT_EQ(s.simulation.frontends, 2);
  EXPECT_EQ(s.simulation.systems, (std::vector<System>{System::kDvbT, System::kDvbC}));
  EXPECT_FALSE(s.simulation.antenna_power);
  EXPECT_FALSE(s.simulation.realtime);
  EXPECT_EQ(s.simulation.vanish_after_packets, 1000);
  // Fatal on purpose: the lines below index the vector up to 2. Transmitters keep the order of
  // their sections in the file.
  ASSERT_EQ(s.simulation.transmitters.size(), 3u);
  const Transmitter& t = s.simulation.transmitters[0];
  EXPECT_EQ(t.name, "Offset One");
  EXPECT_EQ(t.frequency_khz, 505833);
  EXPECT_EQ(t.tolerance_khz, 40);
  EXPECT_EQ(t.bandwidths_mhz, (std::vector<int>{7, 8}));
  EXPECT_EQ(s.simulation.transmitters[1].modulation, Modulation::kQam64);
  EXPECT_EQ(s.simulation.transmitters[1].symbol_rate_ksym, 6900);
  EXPECT_TRUE(s.simulation.transmitters[2].analog);
}

TEST(FrontendSettings, BadFilesAreRefusedWithTheLineNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"[frontend]\nstandard=dvbt\n", "no backend= in [frontend]"},
      {"[frontend]\nbackend=usb\n", "line 2: bad value for backend: \"usb\""},
      {"[frontend]\nbackend=simulated\nstandard=isdbs\n", "line 3: bad value for standard: \"isdbs\""},
      {"[frontend]\nbackend=simulated\nlock_wait=-1\n", "line 3: bad value for lock_wait: \"-1\""},
      {"[frontend]\nbackend=simulated\ncolour=red\n", "line 3: unknown key \"colour\" in [frontend]"},
      {"[frontend]\nbackend=simulated\n[simulated]\nsystems=dvbt,dvbs3\n",
       "line 4: bad value for systems: \"dvbt,dvbs3\""},
      {"[frontend]\nbackend=simulated\n[satellite]\ndialog=dss\n", "line 4: bad value for dialog: \"dss\""},
      {"[frontend]\nbackend=simulated\n[satellite]\nrepeats=4\n", "line 4: bad value for repeats: \"4\""},
      {"[frontend]\nbackend=simulated\n[input 21]\n", "line 3: an input section names an input code 1..20"},
      {"[frontend]\nbackend=simulated\n[input 7]\nuncommitted=17\n",
       "line 4: bad value for uncommitted: \"17\""},
      {"[frontend]\nbackend=simulated\n[input 7]\nsingle_cable=en50494\nslot=9\nuser_band=1284\n",
       "line 3: [input 7]: EN 50494 has user bands 1 to 8"},
      {"[frontend]\nbackend=simulated\n[input 7]\nsingle_cable=en50607\nposition=3\n",
       "line 3: [input 7] needs user_band="},
      {"[frontend]\nbackend=simulated\n[input 7]\nsingle_cable=jess\n",
       "line 4: bad value for single_cable: \"jess\""},
      {"[frontend]\nbackend=simulated\n[input 7]\npin=256\n", "line 4: bad value for pin: \"256\""},
      {"[frontend]\nbackend=simulated\n[input 7]\nband=2\n", "line 4: unknown key \"band\" in [input 7]"},
      {"[frontend]\nbackend=simulated\n[transmitter X]\nsystem=dvbt\n",
       "line 3: transmitter \"X\" needs system= and frequency="},
      {"[frontend]\nbackend=simulated\n[transmitter X]\nsystem=dvbt\nfrequency=1\nbandwidth=9\n",
       "line 6: bad value for bandwidth: \"9\""},
      {"[frontend]\nbackend=simulated\n[transmitter]\n", "line 3: a transmitter needs a name"},
      {"[frontend]\nbackend=simulated\nno equals sign\n", "line 3: not a key=value line"},
  };
  for (const Case& c : cases) {
    // The rows share one EXPECT, so the trace prints the settings text that failed.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseFrontendSettings(c.text).error, c.error);
  }
}

// The section number is the index into inputs, so [input 7] fills inputs[7]. The protocol word is
// taken in either case (en50494, EN50607). The highest slots are used on purpose for EN 50494:
// slot=8 passes here, while slot=9 is refused in the table above.
TEST(FrontendSettings, SatelliteInputsKeepWhatTheInputRecordCannot) {
  SettingsResult r = ParseFrontendSettings(
      "[frontend]\nbackend=simulated\nstandard=dvbs\n[satellite]\ndialog=adv\nrepeats=1\n"
      "retries=3\n[input 3]\nuncommitted=2\n[input 7]\nsingle_cable=en50494\nslot=8\n"
      "user_band=2096\npin=42\nposition=1\n[input 8]\nsingle_cable=EN50607\nslot=32\n"
      "user_band=2116\n");
  ASSERT_EQ(r.error, "");
  const SatelliteOptions& s = r.settings.satellite;
  EXPECT_EQ(r.settings.standard, Standard::kDvbS);
  EXPECT_TRUE(s.advanced);
  EXPECT_EQ(s.repeats, 1);
  EXPECT_EQ(s.retries, 3);
  EXPECT_EQ(s.inputs[3].uncommitted, 2);
  EXPECT_EQ(s.inputs[3].single_cable.protocol, satbus::Protocol::kNone);
  const satbus::SingleCable& a = s.inputs[7].single_cable;
  EXPECT_EQ(a.protocol, satbus::Protocol::kEn50494);
  EXPECT_EQ(a.slot, 8);
  EXPECT_EQ(a.user_band_mhz, 2096);
  EXPECT_EQ(a.pin, 42);
  EXPECT_EQ(a.position, 1);
  EXPECT_EQ(s.inputs[8].single_cable.protocol, satbus::Protocol::kEn50607);
  // -1 means that no pin= was given, which keeps it apart from a real pin number.
  EXPECT_EQ(s.inputs[8].single_cable.pin, -1);
  // Input 1 has no section in the text, so this is the default.
  EXPECT_EQ(s.inputs[1].uncommitted, 0);
}

TEST(FrontendSettings, WithoutTransmittersTheDefaultLineUpIsOnTheAir) {
  SettingsResult r = ParseFrontendSettings("[frontend]\nbackend=simulated\n");
  ASSERT_EQ(r.error, "");
  const std::vector<Transmitter>& table = r.settings.simulation.transmitters;
  ASSERT_EQ(table.size(), DefaultTransmitters().size());
  // Counts table entries of one system, digital and analogue apart. The conditional takes in the
  // whole && expression, so n grows by 1 only when both parts match.
  auto count = [&](System s, bool analog) {
    int n = 0;
    for (const Transmitter& t : table) n += t.system == s && t.analog == analog ? 1 : 0;
    return n;
  };
  // Lower bounds let the default table grow without touching this test; the analogue carrier is
  // the one exact count.
  EXPECT_GE(count(System::kDvbT, false), 3);
  EXPECT_GE(count(System::kDvbT2, false), 1);
  EXPECT_GE(count(System::kAtsc, false), 2);
  EXPECT_EQ(count(System::kAtsc, true), 1);
  EXPECT_GE(count(System::kQam, false), 2);
  EXPECT_GE(count(System::kDvbC, false), 1);
  EXPECT_GE(count(System::kIsdbT, false), 1);
  // UK UHF centres are 474 + 8 n MHz: some lie 167 kHz off them.
  int offset = 0;
  // Worked example: 505833 - 474000 = 31833, and 31833 % 8000 = 7833 = 8000 - 167, so that carrier
  // lies 167 kHz below the 506000 centre. One 167 kHz above it, 506167, leaves a remainder of 167.
  // Both directions therefore count.
  for (const Transmitter& t : table) {
    if (t.system != System::kDvbT) continue;
    int from_centre = (t.frequency_khz - 474000) % 8000;
    offset += from_centre == 8000 - 167 || from_centre == 167 ? 1 : 0;
  }
  EXPECT_GE(offset, 1);
}

// GoogleTest makes a new fixture for each test, so a test may change settings_ before building its
// front end without affecting the others. If the ASSERT in SetUp fails, the test body does not
// run.
class SimulatedFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsResult r = ParseFrontendSettings(kSettings);
    ASSERT_EQ(r.error, "");
    settings_ = r.settings.simulation;
  }
  // Takes the units of the settings file and converts them to those of TuneRequest: 505833 kHz
  // becomes 505833000 Hz, 8 MHz becomes 8000000 Hz and 6900 ksym/s becomes 6900000. The product
  // must fit 32 bits, so khz may not exceed 4294967. The defaults suit terrestrial requests; cable
  // ones pass 0 for the bandwidth and give a symbol rate.
  TuneRequest Request(System s, uint32_t khz, uint32_t bw_mhz = 8, uint32_t ksym = 0,
                      Modulation m = Modulation::kAuto) {
    TuneRequest r;
    r.system = s;
    r.frequency_hz = khz * 1000;
    r.bandwidth_hz = bw_mhz * 1000000;
    r.symbol_rate = ksym * 1000;
    r.modulation = m;
    return r;
  }
  SimulationSettings settings_;
};

// The rows separate three stages. Tune refuses a system missing from systems=; a signal needs a
// transmitter of that system within its tolerance; lock also needs a digital carrier and matching
// bandwidth, or symbol rate and modulation. One front end runs through the whole table, so each
// Tune has to replace the outcome of the one before.
TEST_F(SimulatedFrontendTest, LocksOnlyWhenEveryParameterMatches) {
  SimulatedFrontend fe(settings_);
  struct Case {
    TuneRequest request;
    bool tune_accepted, signal, locked, analog;
  };
  // The tolerance of 40 kHz is inclusive: 505873 is 40 away and locks, 505874 is 41 away and has
  // no signal, and the nominal 506000 is 167 away. Automatic modulation matches the qam64 carrier,
  // while an explicit qam256 leaves signal without lock.
  const Case cases[] = {
      {Request(System::kDvbT, 505833), true, true, true, false},
      {Request(System::kDvbT, 505873), true, true, true, false},  // within the tolerance
      {Request(System::kDvbT, 505874), true, false, false, false},
      {Request(System::kDvbT, 506000), true, false, false, false},  // the nominal centre
      {Request(System::kDvbT, 505833, 7), true, true, true, false},
      {Request(System::kDvbT, 505833, 6), true, true, false, false},  // bandwidth
      {Request(System::kDvbC, 346000, 0, 6900, Modulation::kQam64), true, true, true, false},
      {Request(System::kDvbC, 346000, 0, 6900, Modulation::kAuto), true, true, true, false},
      {Request(System::kDvbC, 346000, 0, 6875, Modulation::kQam64), true, true, false, false},
      {Request(System::kDvbC, 346000, 0, 6900, Modulation::kQam256), true, true, false, false},
      {Request(System::kDvbC, 505833), true, false, false, false},   // a DVB-T transmitter
      {Request(System::kAtsc, 505833), false, false, false, false},  // not a system it lists
      {Request(System::kDvbT, 200000), true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.request.frequency_hz) + " " + SystemWord(c.request.system));
    EXPECT_EQ(fe.Tune(c.request), c.tune_accepted);
    FrontendStatus s;
    // Reading the status succeeds even after a refused Tune or without a signal; failure is what a
    // vanished adapter gives.
    ASSERT_TRUE(fe.ReadStatus(&s));
    EXPECT_EQ(s.signal, c.signal);
    EXPECT_EQ(s.locked, c.locked);
    EXPECT_EQ(s.analog_only, c.analog);
    // A carrier-to-noise figure exists only with lock; otherwise its scale says that there is
    // none.
    EXPECT_EQ(s.cnr.scale, c.locked ? Figure::Scale::kDecibel : Figure::Scale::kNone);
  }
}

TEST_F(SimulatedFrontendTest, LockComesAfterTheTransmittersLockTime) {
  settings_.transmitters[0].lock_time_ms = 60;
  SimulatedFrontend fe(settings_);
  // Taken before Tune, so the time measured from here is never shorter than the time since tuning.
  // If fewer than 60 ms have passed after the status was read, the lock cannot be due yet. On a
  // slow machine the check is skipped instead of failing.
  const uint64_t start = plat::MonotonicMs();
  ASSERT_TRUE(fe.Tune(Request(System::kDvbT, 505833)));
  FrontendStatus s;
  ASSERT_TRUE(fe.ReadStatus(&s));
  if (plat::MonotonicMs() - start < 60) {
    EXPECT_FALSE(s.locked);
  }
  EXPECT_TRUE(s.signal);
  while (plat::MonotonicMs() - start < 70) plat::Sleep(5);
  // The wait runs to 70 ms from start, 10 more than the lock time, which leaves room for the gap
  // between start and Tune.
  ASSERT_TRUE(fe.ReadStatus(&s));
  EXPECT_TRUE(s.locked);
}

TEST_F(SimulatedFrontendTest, StreamsAMultiplexNamedAfterTheTransmitterUntilItVanishes) {
  SimulatedFrontend fe(settings_);
  ASSERT_TRUE(fe.Tune(Request(System::kDvbT, 505833)));
  ASSERT_TRUE(fe.StartStream());
  std::vector<uint8_t> ts;
  // Room for 64 packets. 1000 is 15 * 64 + 40, so the end does not fall on a full buffer, and the
  // size check below shows that the limit counts packets and not reads.
  uint8_t buffer[188 * 64];
  int n;
  while ((n = fe.Read(buffer, sizeof buffer)) >= 0) ts.insert(ts.end(), buffer, buffer + n);
  // vanish_after=1000: exactly that many packets, then the adapter is gone.
  ASSERT_EQ(ts.size(), 1000u * 188u);
  ts::StreamAnalyser analyser;
  analyser.Feed(ts.data(), ts.size());
  zv::test::ExpectCleanStream(analyser.summary());
  // Checked first so that a missing service 1 fails here and not inside at().
  ASSERT_EQ(analyser.summary().service_names.count(1), 1u);
  EXPECT_EQ(analyser.summary().service_names.at(1), "Offset One");
  FrontendStatus s;
  // Once the adapter is gone, even the request that locked before is refused.
  EXPECT_FALSE(fe.ReadStatus(&s));
  EXPECT_FALSE(fe.Tune(Request(System::kDvbT, 505833)));
}

TEST_F(SimulatedFrontendTest, NothingIsReadWithoutLockAndAntennaPowerNeedsTheAdapter) {
  settings_.vanish_after_packets = 0;
  SimulatedFrontend fe(settings_);
  ASSERT_TRUE(fe.Tune(Request(System::kDvbT, 600000)));
  uint8_t buffer[188 * 4];
  // The two results differ for a caller: -1 ends a read loop such as the one in the test above,
  // while 0 only means no data at the moment. Tune and StartStream both succeed although nothing
  // transmits on 600000 kHz.
  EXPECT_EQ(fe.Read(buffer, sizeof buffer), -1);  // not streaming
  ASSERT_TRUE(fe.StartStream());
  EXPECT_EQ(fe.Read(buffer, sizeof buffer), 0);
  fe.SetAntennaPower(true);
  EXPECT_FALSE(fe.antenna_power());  // antenna_power=0 in the settings
  settings_.antenna_power = true;
  SimulatedFrontend powered(settings_);
  powered.SetAntennaPower(true);
  EXPECT_TRUE(powered.antenna_power());
  powered.SetAntennaPower(false);
  EXPECT_FALSE(powered.antenna_power());
}

TEST_F(SimulatedFrontendTest, TheBackendListsItsFrontEnds) {
  SimulatedBackend backend(settings_);
  std::vector<FrontendInfo> list = backend.List();
  // Two entries come from frontends=2. The number in the id counts from 0, so the second entry is
  // adapter1.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].id, "adapter1/frontend0");
  EXPECT_EQ(list[1].systems, settings_.systems);
  EXPECT_TRUE(Receives(list[0].systems, Standard::kDvbT));
  EXPECT_TRUE(Receives(list[0].systems, Standard::kDvbC));
  // ATSC is the standard= of the settings text, but what a front end receives follows from
  // systems= alone.
  EXPECT_FALSE(Receives(list[0].systems, Standard::kAtsc));
  EXPECT_NE(backend.Open(list[0]), nullptr);
}

}  // namespace
}  // namespace zv::dvbfe
