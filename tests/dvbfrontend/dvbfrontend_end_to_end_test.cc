// End to end: the reference host with the helper, Zarvelon_DVBFrontend and
// the demo settings (the simulated front end, default line-up) beside them
// in bin/, run the way a user runs them, on every target.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/ts_analyser.h"
#include "tests/host/end_to_end.h"
#include "tests/tsgen/clean_stream.h"

namespace zv::e2e {
namespace {

// Runs the host with the DVB plug-in on tuning arguments and judges it from outside, by exit code,
// printed text and the transport stream it returns. One test tunes to channels that must lock,
// then feeds the stream to an analyser and compares the service name; the other expects an exit
// code and no stream. Both start the host through one helper, whose static counter gives
// successive runs different names.
HostRun Host(const std::string& args, bool output = true) {
  static int serial = 0;
  return RunHost("e2e_dvbfrontend_" + std::to_string(++serial),
                 "--plugin Zarvelon_DVBFrontend " + args, output);
}

constexpr int kExitArguments = 5, kExitNotLocked = 7;

TEST(DVBFrontendEndToEnd, EachStandardLocksAndStreamsItsTransmitter) {
  struct Case {
    const char* args;
    const char* tuner;
    const char* service;
  };
  const Case cases[] = {
      {"dvbt 529833", "DVB-T 529.833 MHz 8 MHz", "Crystal Palace COM4"},
      {"dvbt 538000", "DVB-T2 538.000 MHz 8 MHz", "Crystal Palace PSB3"},
      {"atsc 521", "ATSC 521 MHz", "WZVA-DT 22"},
      {"qam 561", "QAM 561 MHz", "Cable QAM 80"},
      {"dvbc 354000 6900 256", "DVB-C 354.000 MHz 6900 ksym/s QAM-256", "Kabel 354"},
      {"isdbt 473", "ISDB-T 473 MHz", "ISDB-T 14"},
  };
  for (const Case& c : cases) {
    HostRun run = Host(std::string("--packets 6000 -- ") + c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    ASSERT_EQ(run.code, 0);
    // Exactly the packet count asked for, at 188 bytes each: 6000 * 188 = 1,128,000 bytes. A
    // failed ASSERT returns from the test, so later cases do not run.
    ASSERT_EQ(run.ts.size(), 6000u * 188u);
    zv::ts::StreamAnalyser analyser;
    analyser.Feed(run.ts.data(), run.ts.size());
    zv::test::ExpectCleanStream(analyser.summary());
    // Must come before the lookup below, since at(1) throws when service 1 has no name.
    ASSERT_EQ(analyser.summary().service_names.count(1), 1u);
    EXPECT_EQ(analyser.summary().service_names.at(1), c.service);
    EXPECT_NE(run.out.find(c.tuner), std::string::npos);
    EXPECT_NE(run.out.find("sync losses:   0"), std::string::npos);
  }
}

// The demo's satellite cable, as a user tunes it: every kind of input, and
// the summary naming system, modulation, code rate, LNB, tone, supply,
// input and the single-cable user band.
TEST(DVBFrontendEndToEnd, SatelliteTunesOfEveryInputKindStreamTheirTransponder) {
  struct Case {
    const char* args;
    const char* tuner;
    const char* dish;
    const char* service;
  };
  const Case cases[] = {
      {"dvbs 11836 h 27500 9750 0 1", "DVB-S QPSK FEC auto 11836 MHz H/L 27500 ksym/s",
       "LNB 9750 MHz, tone off, 18 V (H/L), DiSEqC port 1", "Astra 19.2E 11836 H"},
      {"dvbs2 11494 h 22000 10600 1 1 8psk 2/3", "DVB-S2 8PSK 2/3 11494 MHz H/L 22000 ksym/s",
       "LNB 10600 MHz, tone on, 18 V (H/L), DiSEqC port 1", "Astra 19.2E 11494 H HD"},
      {"dvbs 12380 v 27500 10600 1 6", "DVB-S QPSK FEC auto 12380 MHz V/R 27500 ksym/s",
       "LNB 10600 MHz, tone on, 13 V (V/R), tone burst B", "Hot Bird 12380 V"},
      {"dvbs 11739 v 27500 9750 0 3",
       "DVB-S QPSK FEC auto 11739 MHz V/R 27500 ksym/s, uncommitted 2",
       "LNB 9750 MHz, tone off, 13 V (V/R), DiSEqC port 3", "Astra 23.5E 11739 V"},
      {"dvbs 11836 h 27500 9750 0 7",
       "DVB-S QPSK FEC auto 11836 MHz H/L 27500 ksym/s, EN 50494 slot 3 1516 MHz",
       "LNB 9750 MHz, tone off, 18 V (H/L), switch input 7", "Astra 19.2E 11836 H"},
      {"dvbs2 10971 h 29700 9750 0 8 8psk",
       "DVB-S2 8PSK FEC auto 10971 MHz H/L 29700 ksym/s, EN 50607 slot 10 1324 MHz",
       "LNB 9750 MHz, tone off, 18 V (H/L), switch input 8", "Hot Bird 10971 H HD"},
  };
  for (const Case& c : cases) {
    HostRun run = Host(std::string("--packets 3000 -- ") + c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    ASSERT_EQ(run.code, 0);
    ASSERT_EQ(run.ts.size(), 3000u * 188u);
    zv::ts::StreamAnalyser analyser;
    analyser.Feed(run.ts.data(), run.ts.size());
    zv::test::ExpectCleanStream(analyser.summary());
    ASSERT_EQ(analyser.summary().service_names.count(1), 1u);
    EXPECT_EQ(analyser.summary().service_names.at(1), c.service);
    // The whole tuner line, whatever line end the platform writes.
    const size_t tuner = run.out.find(std::string("tuner:         ") + c.tuner);
    ASSERT_NE(tuner, std::string::npos);
    const char after = run.out[tuner + 15 + std::strlen(c.tuner)];
    EXPECT_TRUE(after == '\r' || after == '\n');
    EXPECT_NE(run.out.find(std::string("dish:          ") + c.dish), std::string::npos);
  }
}

// Pointing a dish: after the tune, the signal about five times a second and
// no stream; a tune that does not lock ends the host as a stream's would.
TEST(DVBFrontendEndToEnd, TheMeterShowsTheSignalWithoutAStream) {
  HostRun run = Host("--meter --seconds 1 -- dvbs2 11494 h 22000 10600 1 1 8psk 2/3");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  EXPECT_TRUE(run.ts.empty());
  int readings = 0;
  for (size_t at = run.out.find("Locked, signal "); at != std::string::npos;
       at = run.out.find("Locked, signal ", at + 1))
    ++readings;
  EXPECT_GE(readings, 4);
  EXPECT_LE(readings, 8);
  EXPECT_NE(run.out.find(" s  Locked, signal -40.0 dBm, C/N 11.5 dB"), std::string::npos);
  EXPECT_EQ(run.out.find("packets:"), std::string::npos);
  HostRun none = Host("--quiet --meter --seconds 1 -- dvbs 11494 h 22000 10600 1 2");
  EXPECT_EQ(none.code, kExitNotLocked);
  EXPECT_EQ(none.out.find("Locked"), std::string::npos);
}

TEST(DVBFrontendEndToEnd, NothingOnTheChannelOrBadArgumentsEndTheHost) {
  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"--quiet -- dvbt 530000", kExitNotLocked, "not locked"},  // 167 kHz beside COM4
      {"--quiet -- atsc 69", kExitNotLocked, "only an analogue signal was found"},
      {"--quiet -- dvbc 346000 6900 256", kExitNotLocked, "not locked"},  // wrong QAM
      {"--quiet -- dvbs 12380", kExitArguments, ""},
      // The S2-only transponder asked for as DVB-S, and a mux on the wrong port.
      {"--quiet --seconds 3 -- adv 11494 h 22000 10600 1 1 qpsk", kExitNotLocked, "not locked"},
      {"--quiet --seconds 3 -- dvbs 11836 h 27500 9750 0 2", kExitNotLocked, "DiSEqC port 2"},
      {"--quiet -- dvbt 505833 9", kExitArguments, ""},
  };
  for (const Case& c : cases) {
    HostRun run = Host(c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos);
    EXPECT_TRUE(run.ts.empty());
  }
}

}  // namespace
}  // namespace zv::e2e
