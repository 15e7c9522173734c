// The far end of the serial tests' line, for a whole test run. On Linux a
// pseudo-terminal served in this process by the given far end; on Windows
// a COM port of the Wine prefix that tests/serial/wine-serial-test.sh maps
// to a pseudo-terminal served by the native zvr-simulator, named in
// ZV_SERIAL_TEST_PORT.
#ifndef ZARVELON_TESTS_SERIAL_FAR_END_ENVIRONMENT_H_
#define ZARVELON_TESTS_SERIAL_FAR_END_ENVIRONMENT_H_

#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "devices/zvr/far_end.h"

#ifndef _WIN32
#include "devices/zvr/pty_far_end.h"
#endif

namespace zv::serial_test {

class FarEndEnvironment : public ::testing::Environment {
 public:
  // far_end is served on Linux (and owned by the caller); the wrapper
  // option says how the Windows run must be started.
  FarEndEnvironment(zvr::FarEnd* far_end, const char* wrapper_option)
      : far_end_(far_end), wrapper_option_(wrapper_option) {}

  // The name the helper opens, such as "pts/3" or "COM7".
  const std::string& port() const { return port_; }

  void SetUp() override {
#ifdef _WIN32
    const char* name = std::getenv("ZV_SERIAL_TEST_PORT");
    ASSERT_NE(name, nullptr) << "run through tests/serial/wine-serial-test.sh " << wrapper_option_;
    port_ = name;
#else
    std::string error;
    ASSERT_TRUE(pty_.Open(&error)) << error;
    port_ = pty_.PortName();
    server_ = std::thread([this] { pty_.Serve(*far_end_); });
#endif
  }

  void TearDown() override {
#ifndef _WIN32
    pty_.Stop();
    if (server_.joinable()) server_.join();
#endif
  }

 private:
  zvr::FarEnd* far_end_;
  const char* wrapper_option_;
  std::string port_;
#ifndef _WIN32
  zvr::PtyFarEnd pty_;
  std::thread server_;
#endif
};

}  // namespace zv::serial_test

#endif  // ZARVELON_TESTS_SERIAL_FAR_END_ENVIRONMENT_H_
