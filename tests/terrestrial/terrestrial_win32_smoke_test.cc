// The terrestrial and cable dialogs on the real Win32 backend (Windows
// targets, with a display): every caption fits its control on one line, a
// DVB-T and an ATSC scan run through the real message loop, and each dialog
// is saved as a screenshot.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/terrestrial/atsc_dialog.h"
#include "sourcehelper/terrestrial/dvbc_dialog.h"
#include "sourcehelper/terrestrial/dvbt_dialog.h"
#include "sourcehelper/terrestrial/scan.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"
#include "tests/terrestrial/dialog_fixture.h"
#include "tests/terrestrial/terrestrial_smoke.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"

namespace zv::terr::test {
namespace {

using namespace zv::ui::win32test;

// Opens every terrestrial dialog once as a real window and works it through window messages. The
// test registers one driver per template name, then calls the Run functions one after another;
// each driver operates its dialog, passes it to CheckAndShoot and closes it by a click or by
// Close. CheckAndShoot compares title, captions, list columns and accessibility with the template
// and adds the screenshot's path to a list shared by the drivers. At the end the test compares the
// order of opening, the number of shots and the list files left on disk.
void CheckAndShoot(HWND dialog, const SmokeCase& c, std::vector<std::string>* shots) {
  SCOPED_TRACE(c.name);
  EXPECT_EQ(Text(dialog), c.caption);
  for (const ui::Control& control : SmokeTemplate(c.name).controls) {
    if (control.kind == ui::ControlKind::kReportList) {
      EXPECT_EQ(CutColumns(dialog, control.id), std::vector<std::string>{});
    }
    // A control whose text is blank at the moment has nothing to measure, even if its template has
    // a caption.
    if (!ShowsCaption(control) || Text(dialog, control.id).empty()) continue;
    std::string why;
    EXPECT_TRUE(FitsOnOneLine(dialog, control.id, &why)) << why;
  }
  // Every control as a screen reader reads it.
  for (const std::string& problem : Win32AccessibilityProblems(dialog, SmokeTemplate(c.name))) {
    ADD_FAILURE() << problem;
  }
  if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
  // The condition never holds, so this handles messages until the limit of 300 runs out, which
  // lets the window paint before it is captured.
  PumpUntil([] { return false; }, 300);
  Bitmap shot;
  shots->push_back(SaveScreenshot(dialog, std::string("terrestrial_") + c.name, &shot));
  // A blank window would give one or two colours, so more than two show that something was drawn.
  EXPECT_GT(shot.DistinctColours(), 2u);
}

// Compares names by content. An unknown name yields the first case, "dvbt", so its title and
// template would then be checked against the wrong dialog and the mistake shows as failures.
const SmokeCase& Case(const char* name) {
  for (const SmokeCase& c : SmokeCases()) {
    if (std::string(c.name) == name) return c;
  }
  return SmokeCases().front();
}

class TerrestrialWin32SmokeTest : public ListTest {
 protected:
  TerrestrialWin32SmokeTest() : source_(host()) {
    CopyText(host().szSourceName, "Test Source");
    host().nSelectedATSCMux = -1;
    host().nSelectedDVBTMux = -1;
  }
  TestSourceModule source_;
};

TEST_F(TerrestrialWin32SmokeTest, EveryDialogScansFitsAndIsShown) {
  // Skipping returns from the test at once, before list files are written or windows opened.
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  WriteLines("DVBT.lst", {"474000\t2\t0\tBBC A"});
  WriteLines("ATSC.lst", {"177\tChannel seven"});
  WriteLines("DigitalTV-c.lst", {"a\tb\tc\td\t474000\t2\t6900000\t0\t2\t",
                                 "a\tb\tc\td\t346000\t4\t6875000\t1\t1\t"});
  source_.Use("transmitter=481833,0,8,digital transmitter=183,0,any,digital");
  host().dwSourceCaps = ZV_CAP_ANTENNA_POWER;
  CopyText(host().szBandplan, "UK UHF");

  HangGuard guard(120);
  DialogDrivers drivers;
  // The drivers hold this list by reference and fill it during the Run calls, so it must stay in
  // scope until those have returned.
  std::vector<std::string> shots;
  drivers.OnDialog("dvbt", [&](HWND dialog) {
    Click(dialog, kDvbtScan);
    EXPECT_TRUE(PumpUntil([&] { return !ScanRunning(host()); }, 60000));
    EXPECT_EQ(RowCount(dialog, kDvbtMuxList), 2);
    EXPECT_EQ(Cell(dialog, kDvbtMuxList, 0, 0), "474.000");
    EXPECT_EQ(Cell(dialog, kDvbtMuxList, 1, 0), "481.833");
    EXPECT_EQ(Text(dialog, kDvbtScan), "Scan");
    // The row is selected before the edit button is clicked, since the edit dialog shows the
    // selected row's description, here "BBC A".
    ClickRow(dialog, kDvbtMuxList, 0);
    CheckAndShoot(dialog, Case("dvbt"), &shots);
    Click(dialog, kDvbtEdit);
    Close(dialog);
  });
  drivers.OnDialog("edit_description", [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kEditDescription), "BBC A");
    CheckAndShoot(dialog, Case("edit_description"), &shots);
    Click(dialog, kEditCancel);
  });
  drivers.OnDialog("atsc", [&](HWND dialog) {
    SetFieldText(dialog, kAtscChannel, "");
    Type(dialog, kAtscChannel, "9");
    EXPECT_EQ(Text(dialog, kAtscFrequency), "189");
    Click(dialog, kAtscScan);
    EXPECT_TRUE(PumpUntil([&] { return !ScanRunning(host()); }, 60000));
    EXPECT_EQ(RowCount(dialog, kAtscMuxList), 2);
    // The scan is not limited to the channel in the field: 9 was typed, yet the transmitter at 183
    // is found as channel 8 and lands on row 1, behind 177.
    EXPECT_EQ(Cell(dialog, kAtscMuxList, 1, 0), "8");
    CheckAndShoot(dialog, Case("atsc"), &shots);
    SetFieldText(dialog, kAtscChannel, "9");
    Click(dialog, kAtscAdd);
    Close(dialog);
  });
  drivers.OnDialog("add_channel", [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, kAddValue), "Channel 9 Frequency 189 MHz");
    CheckAndShoot(dialog, Case("add_channel"), &shots);
    // Cancelled, so channel 9 must not appear in ATSC.lst at the end.
    Click(dialog, kAddCancel);
  });
  drivers.OnDialog("qam", [&](HWND dialog) {
    Click(dialog, kAtscHrc);
    SetFieldText(dialog, kAtscChannel, "1");
    EXPECT_EQ(Text(dialog, kAtscFrequency), "74");
    CheckAndShoot(dialog, Case("qam"), &shots);
    Close(dialog);
  });
  drivers.OnDialog("isdbt", [&](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kAtscScan)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kAtscCableMode)));
    CheckAndShoot(dialog, Case("isdbt"), &shots);
    Close(dialog);
  });
  drivers.OnDialog("dvbc", [&](HWND dialog) {
    // Row 1 is the 474 MHz entry although the file names it first, because the list sorts 346 MHz
    // ahead of it.
    ClickRow(dialog, kDvbcMuxList, 1);
    EXPECT_EQ(Text(dialog, kDvbcFrequency), "474.000");
    CheckAndShoot(dialog, Case("dvbc"), &shots);
    Close(dialog);
  });
  EXPECT_EQ(RunDvbtDialog(nullptr, folder()), 0);
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kAtsc, folder()), 0);
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kQam, folder()), 0);
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kIsdbt, folder()), 0);
  EXPECT_EQ(RunDvbcDialog(nullptr, folder()), 0);
  EXPECT_FALSE(guard.Fired());
  EXPECT_TRUE(drivers.Unused().empty());
  EXPECT_EQ(drivers.Undriven(), std::vector<std::string>{});
  EXPECT_EQ(drivers.Opened(), (std::vector<std::string>{"dvbt", "edit_description", "atsc",
                                                        "add_channel", "qam", "isdbt", "dvbc"}));
  // One shot for each smoke case, seven in all, so a driver that skipped its check is noticed.
  ASSERT_EQ(shots.size(), SmokeCases().size());
  for (const std::string& path : shots) EXPECT_FALSE(path.empty());
  // The scanned mux has no description, so its line ends with a tab before the line break.
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\tBBC A\r\n481833\t2\t0\t\r\n");
  EXPECT_EQ(ReadBytes("ATSC.lst"), "177\tChannel seven\r\n183\t\r\n");
}

}  // namespace
}  // namespace zv::terr::test
