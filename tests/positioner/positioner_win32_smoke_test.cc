// The positioner dialog on the real Win32 backend: opened, driven through
// its controls, shot and closed (Windows targets, with a display).
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sourcehelper/positioner/positioner_dialog.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"
#include "zarvelon/sourcehelper.h"

namespace zv::pos {
namespace {

using namespace zv::ui::win32test;

using DiSEqCObserver = void (*)(const unsigned char* msg, int length, void* user);
using SetObserver = void (*)(DiSEqCObserver observer, void* user);

// The folder and the name are joined with nothing between them, so the folder string has to end in
// a separator already.
std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

TEST(PositionerWin32SmokeTest, DriveSwitchScreenshotAndClose) {
  // The skip comes before anything is loaded or attached, so returning here leaves nothing to
  // undo.
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HMODULE recorder = plat::LoadModule(BesideExecutable(ZV_RECORDER_MODULE).c_str());
  ASSERT_NE(recorder, nullptr) << plat::LastLoadError();
  auto set_observer =
      reinterpret_cast<SetObserver>(plat::FindExport(recorder, "DiSEqCRecorder_SetObserver"));
  ASSERT_NE(set_observer, nullptr);
  std::vector<std::string> sent;
  // A lambda without captures converts to the plain function pointer the export takes, so the list
  // travels through the user pointer instead. The observer therefore has to be cleared before
  // "sent" goes out of scope.
  set_observer(
      [](const unsigned char* msg, int length, void* user) {
        std::string hex;
        for (int k = 0; k < length; ++k) {
          // Room for a space, two hex digits and the terminator; the bytes E0, 31, 03 become "E0
          // 31 03".
          char two[4];
          std::snprintf(two, sizeof two, k ? " %02X" : "%02X", msg[k]);
          hex += two;
        }
        static_cast<std::vector<std::string>*>(user)->push_back(hex);
      },
      &sent);

  auto host = std::make_unique<HostContext>();
  host->hSourceModule = recorder;
  host->nSiteLatitude = 52000;
  host->nSiteLongitude = -1500;
  host->nUSALSOrbitalPosition = 19200;
  SourceHelper_Init(host.get());

  HangGuard guard(60);
  DialogDrivers drivers;
  Bitmap shot;
  std::string path;
  // This runs while the modal dialog call further down is still on the stack, so the captured
  // locals are alive. It has to close the dialog itself, or that call would not return.
  drivers.OnDialog("positioner", [&](HWND dialog) {
    for (const std::string& p : Win32AccessibilityProblems(dialog, PositionerTemplate())) {
      ADD_FAILURE() << p;
    }
    EXPECT_EQ(Text(dialog, kPositionerLatitude), "52.000");
    EXPECT_EQ(Text(dialog, kPositionerLongitude), "-1.500");
    Click(dialog, kPositionerDriveEast);
    EXPECT_EQ(Text(dialog, kPositionerDriveEast), "Stop");
    EXPECT_EQ(Text(dialog, kPositionerDriveWest), "Stop");
    Click(dialog, kPositionerSwitch2);
    SetFieldText(dialog, kPositionerOrbital, "-30.0");
    // Wine shows a modal dialog only once its loop is idle, after the hook.
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
    // The condition is never true, so messages are pumped for the whole 500 and the window can
    // paint before the shot.
    PumpUntil([] { return false; }, 500);
    path = SaveScreenshot(dialog, "positioner", &shot);
    Close(dialog);
  });
  EXPECT_EQ(SourceHelper_DiSEqCPositionerDialog(nullptr), 1);
  EXPECT_FALSE(guard.Fired());
  EXPECT_EQ(drivers.Opened(), std::vector<std::string>{"positioner"});

  // In order: power on at opening, the drive east, the switch input, and the halt that closing
  // sends because the drive is still running.
  EXPECT_EQ(sent, (std::vector<std::string>{"E0 31 03", "E0 31 68 00", "E0 10 38 C4", "E0 31 60"}));
  EXPECT_EQ(host->nUSALSOrbitalPosition, -30000);
  EXPECT_EQ(host->nSiteLongitude, -1500);
  EXPECT_FALSE(path.empty());
  EXPECT_GT(shot.width, 100);
  EXPECT_GT(shot.DistinctColours(), 2u);  // drawn, not a blank rectangle

  // The helper lets go of the host before the host is destroyed, and the observer is cleared
  // through the recorder's own export, so the module is freed last.
  SourceHelper_Init(nullptr);
  set_observer(nullptr, nullptr);
  plat::FreeModule(recorder);
}

}  // namespace
}  // namespace zv::pos
