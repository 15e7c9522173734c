// The capture-path factory: each source the settings can name gives its path
// on the platform that has it and an error, never another path, elsewhere;
// and the results a path reports.
#include "devices/avc/capture_path.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/vavizare/host_ring.h"

#ifndef _WIN32
#include "tests/vavizare/fake_firewire_bus.h"
#endif

namespace zv::avc {
namespace {

using zv::test::HostRing;

// The table changes with the platform, so the same loop proves both halves: a supported source
// gives a path and leaves the error empty, an unsupported one gives null and the exact message.
TEST(CapturePathFactory, MakesThePathsOfThisPlatformOnly) {
  struct Case {
    CaptureSource source;
    const char* error;  // null: the path exists here
  };
  const Case cases[] = {
      {CaptureSource::kSimulated, nullptr},
#ifdef _WIN32
      {CaptureSource::kDirectShow, nullptr},
      {CaptureSource::kFirewire, "firewire-cdev capture is not available on this system"},
#else
      {CaptureSource::kFirewire, nullptr},
      {CaptureSource::kDirectShow, "DirectShow capture is not available on this system"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.source));
    CaptureSettings settings;
    settings.source = c.source;
    std::string error;
    std::unique_ptr<CapturePath> path = CreateCapturePath(settings, CaptureDevices(), &error);
    if (c.error == nullptr) {
      EXPECT_NE(path, nullptr);
      EXPECT_EQ(error, "");
    } else {
      EXPECT_EQ(path, nullptr);
      EXPECT_EQ(error, c.error);
    }
  }
}

TEST(CapturePathFactory, SimulatedDeckWithoutItsTapeFailsWithTheReason) {
  CaptureSettings settings;
  settings.source = CaptureSource::kSimulated;
  settings.file = "capture_path_no_such_tape.ts";
  std::string error;
  std::unique_ptr<CapturePath> path = CreateCapturePath(settings, CaptureDevices(), &error);
  // A missing tape file does not stop the path from being made. The failure comes out of Run, so
  // callers have to check the result as well as the pointer.
  ASSERT_NE(path, nullptr) << error;
  HostRing ring;
  // The stop flag stays 0, so Run has to return by itself; waiting for a stop would hang the test.
  const int stop = 0;
  CaptureResult result = path->Run(ring.ctx.get(), &stop);
  EXPECT_EQ(result.end, CaptureResult::End::kFailed);
  // rfind with position 0 can match at the start alone, which makes this a prefix check.
  EXPECT_EQ(result.error.rfind("Simulated deck: ", 0), 0u) << result.error;
  EXPECT_NE(result.error.find("capture_path_no_such_tape.ts"), std::string::npos) << result.error;
  EXPECT_EQ(ring.BuffersReady(), 0);
}

#ifndef _WIN32
// An empty bus must end as kNoDevice, which callers can tell from kFailed, the result for a tape
// that cannot be opened.
TEST(CapturePathFactory, FirewireWithoutADeckReportsNoDevice) {
  zv::test::FakeFirewireBus bus;  // no nodes
  CaptureSettings settings;
  settings.source = CaptureSource::kFirewire;
  CaptureDevices devices;
  // The settings carry a plain pointer to the fake. Because bus is declared before path, it is
  // destroyed after it and outlives its use.
  devices.firewire = &bus;
  std::string error;
  std::unique_ptr<CapturePath> path = CreateCapturePath(settings, devices, &error);
  ASSERT_NE(path, nullptr) << error;
  HostRing ring;
  const int stop = 0;
  CaptureResult result = path->Run(ring.ctx.get(), &stop);
  EXPECT_EQ(result.end, CaptureResult::End::kNoDevice);
  EXPECT_EQ(ring.BuffersReady(), 0);
}
#endif

}  // namespace
}  // namespace zv::avc
