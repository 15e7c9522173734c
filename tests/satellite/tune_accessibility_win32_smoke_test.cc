// The helper's dialogs on the real Win32 backend as the platform's
// accessibility reads them (Windows targets, with a display).
#include <windows.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "tests/satellite/host_folder.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"

namespace zv::sat {
namespace {

using namespace zv::ui::win32test;

// Runs the tune dialog in each of its three layouts and compares what accessibility clients are
// told with the dialog templates. Drivers for the tune dialog and the two dialogs it opens are
// registered first, because RunTuneDialog blocks until the tune dialog closes. The tune driver
// opens input setup, then clicks Tune, which brings up the LNB warning; answering Yes there ends
// the run with 1.
class TuneWin32AccessibilityTest : public test::HostFolderTest {
 protected:
  TuneWin32AccessibilityTest() : HostFolderTest("zv_tune_a11y_") {
    WriteSatellite("0192.ini", "0192", "Astra 1", {"10744,H,22000,56,First mux"});
    WriteSatellite("0130.ini", "0130", "Hotbird", {"11034,V,27500,34,Third"});
    CopyText(host().szSourceName, "USB2.0 DVB-S");
    host().dwSourceCaps = ZV_CAP_TONE_BURST | ZV_CAP_POSITIONER | ZV_CAP_SWITCH_INPUTS;
  }
};

// Each problem is a non-fatal failure, so one run reports them all and the driver still goes on to
// close its dialog.
void ExpectReadable(HWND dialog, const ui::DialogTemplate& t) {
  for (const std::string& problem : Win32AccessibilityProblems(dialog, t)) ADD_FAILURE() << problem;
}

TEST_F(TuneWin32AccessibilityTest, EveryControlReadsItsNameAndRole) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  for (TuneLayout layout : {TuneLayout::kDvbs, TuneLayout::kDss, TuneLayout::kAdvanced}) {
    const ui::DialogTemplate& t = TuneTemplate(layout);
    SCOPED_TRACE(t.name);
    // A zero LNB frequency with the warning not suppressed is what makes Tune open lnb_warning.
    // Both are set again for every layout, so nothing left by the previous run can keep it from
    // opening.
    host().SourceContext.nLNBFrequency = 0;
    host().fNoLNBZeroWarning = 0;
    HangGuard guard(60);
    DialogDrivers drivers;
    BoxAnswerer boxes;
    drivers.OnDialog("input_setup", [&](HWND dialog) {
      ExpectReadable(dialog, InputSetupTemplate());
      // The LO field is named by its label, which follows the LNB type.
      const std::pair<int, const char*> types[] = {
          {1, "LNB low freq"}, {2, "LNB H/L freq"}, {0, "LNB freq"}};
      // Neighbouring entries have different labels, so a name left over from the previous type
      // fails the check.
      for (const auto& [type, name] : types) {
        ChooseEntry(dialog, kSetupLnbType, type);
        EXPECT_EQ(ReadMsaa(GetDlgItem(dialog, kSetupLofLow)).name, name);
        ExpectReadable(dialog, InputSetupTemplate());
      }
      Click(dialog, kSetupCancel);
    });
    drivers.OnDialog("lnb_warning", [&](HWND dialog) {
      ExpectReadable(dialog, LnbWarningTemplate());
      Click(dialog, kWarningYes);
    });
    drivers.OnDialog(t.name, [&](HWND dialog) {
      ExpectReadable(dialog, t);
      // The icon buttons as a screen reader and a pointer's tooltip say.
      EXPECT_EQ(WindowText(GetDlgItem(dialog, kSatelliteAdd)), "Add satellite");
      EXPECT_EQ(TooltipText(TooltipsOf(dialog), dialog, GetDlgItem(dialog, kMuxDelete)),
                "Delete mux");
      EXPECT_EQ(TooltipText(TooltipsOf(dialog), dialog, GetDlgItem(dialog, kSatelliteRename)),
                "Edit satellite name");
      if (layout == TuneLayout::kDvbs) {
        // Rows read and chosen through the interface, as a screen reader
        // does: the choice fills the dialog as a click would.
        HWND satellites = GetDlgItem(dialog, kSatelliteList);
        const std::vector<std::string> rows = MsaaRows(satellites);
        const auto hotbird = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
          return row.rfind("13.0 E|" + std::to_string(ROLE_SYSTEM_LISTITEM) + "|", 0) == 0;
        });
        // A missing row is reported without leaving the driver, since the clicks at its end are
        // what close the modal dialog.
        if (hotbird == rows.end()) {
          ADD_FAILURE() << "no row 13.0 E: " << ::testing::PrintToString(rows);
        } else {
          EXPECT_NE(hotbird->find("Hotbird"), std::string::npos) << *hotbird;
          long state = 0;
          // MSAA child ids start at 1 because 0 means the list itself, so the row at index 0 is
          // child 1.
          EXPECT_TRUE(
              MsaaSelectRow(satellites, 1 + static_cast<long>(hotbird - rows.begin()), &state));
          EXPECT_NE(state & STATE_SYSTEM_SELECTED, 0);
          // The mux list is refilled through window messages, so pump until it shows. Only Hotbird
          // has 11034; Astra 1's mux is 10744.
          EXPECT_TRUE(PumpUntil([&] {
            return RowCount(dialog, kMuxList) == 1 && Cell(dialog, kMuxList, 0, 0) == "11034";
          }));
          EXPECT_TRUE(MsaaSelectRow(GetDlgItem(dialog, kMuxList), 1, &state));
          EXPECT_TRUE(PumpUntil([&] { return Text(dialog, kFrequency) == "11034"; }));
        }
      }
      Click(dialog, kInputSetup);
      Click(dialog, kTune);
    });
    EXPECT_EQ(RunTuneDialog(nullptr, layout, folder()), 1);
    EXPECT_FALSE(guard.Fired());
    // The exact order also proves that no dialog opened twice.
    EXPECT_EQ(drivers.Opened(), (std::vector<std::string>{t.name, "input_setup", "lnb_warning"}));
  }
}

}  // namespace
}  // namespace zv::sat
