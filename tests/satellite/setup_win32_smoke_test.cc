// "Satellite Input Setup" on the real Win32 backend: opened on a stacked
// input, edited through its controls, shot and confirmed (Windows targets,
// with a display).
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "sourcehelper/satellite/input_setup_dialog.h"
#include "tests/ui/win32_screenshot.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat {
namespace {

using namespace zv::ui::win32test;

// Takes one input through the setup dialog on a real window, from the zeroed host record to the
// stored result. The driver has to be registered before RunModal, which does not return until the
// dialog closes: the driver checks the loaded values, edits them and clicks OK. The checks after
// RunModal then read the host's own table.
TEST(SetupWin32SmokeTest, EditShotAndConfirm) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  LNBInput& in = host->aLNBInputs[6];
  in.nLNBType = 1;
  in.nLOFLow = 9750;
  in.nLOFHigh = 10600;
  in.nSwitchFrequency = 11700;
  in.nAutoSelect = 2;
  in.nAutoOrbitalPosition = 192;
  SourceHelper_Init(host.get());

  HangGuard guard(60);
  DialogDrivers drivers;
  Bitmap shot;
  std::string path;
  drivers.OnDialog("input_setup", [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "Satellite Input Setup");
    EXPECT_EQ(Text(dialog, kSetupLeftLabel), "LNB low freq");
    EXPECT_EQ(Text(dialog, kSetupLofHigh), "10600");
    EXPECT_EQ(Text(dialog, kSetupOrbital), "19.2");
    EXPECT_TRUE(Checked(dialog, kSetupAutoOrbital));
    ChooseEntry(dialog, kSetupLnbType, 2);
    EXPECT_EQ(Text(dialog, kSetupLeftLabel), "LNB H/L freq");
    EXPECT_EQ(Text(dialog, kSetupMiddleLabel), "V/R");
    SetFieldText(dialog, kSetupOrbital, "13");
    // West positions are stored as tenths of a degree counted eastward, so 13 W becomes 3600 - 130
    // = 3470, the value expected below.
    Click(dialog, kSetupWest);
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
    // The condition is never true, so messages are pumped for the full 500 ms and the window can
    // paint before the shot.
    PumpUntil([] { return false; }, 500);
    path = SaveScreenshot(dialog, "input_setup", &shot);
    Click(dialog, kSetupOk);
  });
  InputSetupDialog setup(*host, 6);
  EXPECT_EQ(ui::RunModal(nullptr, InputSetupTemplate(), setup), 1);
  EXPECT_FALSE(guard.Fired());
  EXPECT_TRUE(drivers.Unused().empty());
  EXPECT_EQ(host->aLNBInputs[6].nLNBType, 2);
  EXPECT_EQ(host->aLNBInputs[6].nAutoOrbitalPosition, 3470);
  EXPECT_FALSE(path.empty());
  EXPECT_GT(shot.DistinctColours(), 2u);
  // Detaches the host before its unique_ptr frees it.
  SourceHelper_Init(nullptr);
}

}  // namespace
}  // namespace zv::sat
