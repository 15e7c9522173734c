// The host's meter: what it reads from a signal text, the bar it draws,
// and its plain lines when stdout is no terminal.
#include "host/host_meter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zv::host {
namespace {

TEST(HostMeterTest, TheBarFollowsTheCarrierToNoiseOrARelativeFigure) {
  struct Case {
    const char* text;
    bool locked;
    const char* bar;  // of 10 cells
  };
  const Case cases[] = {
      {"Locked, signal -46.0 dBm, C/N 8.0 dB, BER 0.0e+00, UCB 0", true, "[####------]"},
      {"Locked, signal -40.0 dBm, C/N 20.0 dB", true, "[##########]"},
      {"Locked, signal -40.0 dBm, C/N 31.2 dB", true, "[##########]"},  // above full scale
      {"Signal, no lock, signal -60.0 dBm, C/N n/a", false, "[----------]"},
      {"Locked, signal 100% (relative), C/N 50% (relative)", true, "[#####-----]"},
      {"Locked, signal 70% (relative), C/N n/a", true, "[#######---]"},
      {"Locked SNR 12.5 dB", true, "[######----]"},  // the USB receiver's text
      {"Unlocked SNR 4.2 dB (relative)", false, "[##--------]"},
      {"n/a", false, "[----------]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadMeterFigures(c.text).locked, c.locked);
    EXPECT_EQ(MeterLine(c.text, 10), std::string(c.bar) + "  " + c.text);
  }
}

TEST(HostMeterTest, WithoutATerminalEachReadingIsALineOfItsOwn) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  int readings = 0;
  RunMeter([&] { return "Locked, C/N " + std::to_string(++readings) + ".0 dB"; }, false, 0.5, out);
  std::rewind(out);
  char line[256];
  int lines = 0;
  while (std::fgets(line, sizeof line, out) != nullptr) {
    ++lines;
    const std::string text = line;
    EXPECT_NE(text.find(" s  Locked, C/N " + std::to_string(lines) + ".0 dB\n"), std::string::npos)
        << text;
  }
  std::fclose(out);
  // About five a second for half a second, each one read once.
  EXPECT_EQ(lines, readings);
  EXPECT_GE(lines, 2);
  EXPECT_LE(lines, 5);
}

}  // namespace
}  // namespace zv::host
