// End to end: the reference host with the helper, Zarvelon_DVBFrontend and
// the demo settings (the simulated front end, default line-up) beside them
// in bin/, run the way a user runs them, on every target.
#include <gtest/gtest.h>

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
      {"--quiet -- dvbt 505833 9", kExitArguments, ""},
  };
  for (const Case& c : cases) {
    HostRun run = Host(c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE(run.err.find(c.says), std::string::npos);
    // The output argument keeps its default of true here, as in the streaming test, so a refused
    // or unlocked run is held to producing no bytes.
    EXPECT_TRUE(run.ts.empty());
  }
}

}  // namespace
}  // namespace zv::e2e
