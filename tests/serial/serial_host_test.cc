// zarvelon-host run as a program with the ZVR receiver module, against the
// simulated receiver on the far end of a terminal line
// (far_end_environment.h). The
// USB plug-in's simulated receiver fills the tuning fields from its
// arguments, so the receiver module sends a real tune.
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/zvr/far_end.h"
#include "tests/host/end_to_end.h"
#include "tests/serial/far_end_environment.h"

namespace zv::e2e {
namespace {

std::mutex g_log_lock;
std::vector<std::string> g_log;

void Log(const std::string& line) {
  std::lock_guard<std::mutex> hold(g_log_lock);
  g_log.push_back(line);
}

#ifndef _WIN32
// On Windows the far end is another process, with its log there.
std::vector<std::string> TakeLog() {
  std::lock_guard<std::mutex> hold(g_log_lock);
  std::vector<std::string> out;
  out.swap(g_log);
  return out;
}
#endif

zvr::SimulatedReceiver g_receiver(Log);
serial_test::FarEndEnvironment* const g_far_end =
    static_cast<serial_test::FarEndEnvironment*>(::testing::AddGlobalTestEnvironment(
        new serial_test::FarEndEnvironment(&g_receiver, "--receiver")));

HostRun Host(const std::string& args) {
  static int serial = 0;
  return RunHost("serial_host_" + std::to_string(++serial),
                 "--plugin Zarvelon_TTUSB20 --quiet " + args, false);
}

std::string SerialArgs(const char* type) {
  return std::string("--serial-module Zarvelon_ZVR --serial-type ") + type + " --serial-port " +
         g_far_end->port() + " --serial-tune 3 ";
}

// The host's "returned" lines, in order.
std::vector<std::string> Results(const std::string& err) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = err.find("zarvelon-host: SourceHelper_", at)) != std::string::npos) {
    size_t end = err.find_first_of("\r\n", at);
    out.push_back(err.substr(at + 15, end - at - 15));
    at = end;
  }
  return out;
}

TEST(SerialHostTest, TheHostTunesStartsAndStopsTheReceiverAroundTheSource) {
  struct Case {
    const char* host_args;
    std::vector<std::string> results;
  } cases[] = {
      {"--no-stream",
       {"SourceHelper_InitSerialControl returned 1", "SourceHelper_TuneSerialControl returned 1",
        "SourceHelper_SerialControlStart returned 1",
        "SourceHelper_SerialControlGetSignal returned 78",
        "SourceHelper_SerialControlStop returned 1",
        "SourceHelper_DeInitSerialControl returned 1"}},
      {"--packets 500",
       {"SourceHelper_InitSerialControl returned 1", "SourceHelper_TuneSerialControl returned 1",
        "SourceHelper_SerialControlStart returned 1",
        "SourceHelper_SerialControlGetSignal returned 78",
        "SourceHelper_SerialControlStop returned 1",
        "SourceHelper_DeInitSerialControl returned 1"}},
  };
  for (const Case& c : cases) {
    HostRun run = Host(SerialArgs("ZVR") + c.host_args + " -- 12380 H 27500 10600 1 2");
    SCOPED_TRACE(std::string(c.host_args) + "\n" + run.out + run.err);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(Results(run.err), c.results);
#ifndef _WIN32
    // What reached the receiver: the source record's tuning and the host's 3.
    std::vector<std::string> log = TakeLog();
    std::vector<std::string> expected = {"< TU 12380 1 27500 10600 1 2 3   > OK 1",
                                         "< ST   > OK", "< SG   > OK 78", "< SP   > OK"};
    EXPECT_EQ(log, expected);
#endif
  }
}

#ifndef _WIN32
// (On Windows the message is a real message box, which would wait for a
// click.)
TEST(SerialHostTest, AnUnknownReceiverTypeIsReportedAndNothingIsSent) {
  HostRun run = Host(SerialArgs("zvr") + "--no-stream -- 12380 H 27500 10600 1 2");
  SCOPED_TRACE(run.out + run.err);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(Results(run.err),
            std::vector<std::string>{"SourceHelper_InitSerialControl returned 0"});
  EXPECT_NE(run.err.find("Unable to locate serial receiver module"), std::string::npos);
  EXPECT_TRUE(TakeLog().empty());
}
#endif

}  // namespace
}  // namespace zv::e2e
