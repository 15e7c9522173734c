// The bus steps as the kernel is asked for them.
#include "devices/dvbkernel/bus_player.h"

#include <linux/dvb/frontend.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/platform.h"
#include "tests/dvbkernel/scripted_dvb.h"

namespace zv::dvb {
namespace {

using test::Lines;

// Plays sequences of bus steps into the scripted kernel and compares its call log, line by line,
// with the ioctls and sleeps expected.
TEST(BusPlayerTest, EachStepIsItsIoctlAndTheWaitsAreDeviceSleeps) {
  test::ScriptedDvb dvb;
  dvb.frontends["/dev/dvb/adapter0/frontend0"] = {"Sat", {SYS_DVBS, SYS_DVBS2}};
  int fd = dvb.Open("/dev/dvb/adapter0/frontend0", 0);
  dvb.calls.clear();
  // The hook writes the sleeps into the same list as the ioctls, so one comparison proves their
  // order too. The lambda captures nothing and gets the list through the void pointer.
  plat::SetSleepHook(
      [](unsigned ms, void* out) { static_cast<Lines*>(out)->push_back("sleep " + std::to_string(ms)); },
      &dvb.calls);
  satbus::SwitchPlan plan;
  plan.voltage = 18;
  plan.tone = true;
  plan.input = 2;
  plan.repeats = 0;
  plan.uncommitted = 3;
  satbus::Sequence steps = satbus::SwitchSequence(plan);
  steps.push_back({satbus::Step::Kind::kBurst, 1, {}});
  EXPECT_TRUE(PlayBus(dvb, fd, steps, "test"));
  // In F7 the low four bits are 4 for input 2, plus 2 for 18 V, plus 1 for the tone; F2 carries
  // uncommitted input 3 counted from 0.
  EXPECT_EQ(dvb.calls, (Lines{"10 FE_SET_PROPERTY DTV_CLEAR=0",
                              "10 FE_SET_TONE " + std::to_string(SEC_TONE_OFF),
                              "10 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_18), "sleep 15",
                              "10 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F7", "sleep 15",
                              "10 FE_DISEQC_SEND_MASTER_CMD E0 10 39 F2", "sleep 15",
                              "10 FE_SET_TONE " + std::to_string(SEC_TONE_ON),
                              "10 FE_DISEQC_SEND_BURST " + std::to_string(SEC_MINI_B)}));
  // A failing ioctl is reported, and the rest still goes out.
  dvb.calls.clear();
  dvb.ioctl_errors["FE_DISEQC_SEND_MASTER_CMD"] = EIO;
  // Three steps give two calls: the two-byte message is dropped before it reaches the kernel.
  satbus::Sequence two = {{satbus::Step::Kind::kMessage, 0, {0xE0, 0x31, 0x60}},
                          {satbus::Step::Kind::kVoltage, 0, {}},
                          {satbus::Step::Kind::kMessage, 0, {0xE0, 0x31}}};
  EXPECT_FALSE(PlayBus(dvb, fd, two, "test"));
  EXPECT_EQ(dvb.calls, (Lines{"10 FE_DISEQC_SEND_MASTER_CMD E0 31 60",
                              "10 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF)}));
  // The hook is global and points at dvb.calls, which ends with this test.
  plat::SetSleepHook(nullptr, nullptr);
}

}  // namespace
}  // namespace zv::dvb
