// The four editing dialogs on the real Win32 backend (Windows targets, with a
// display): captions, labels, every label's text on one line within its
// control (a label wraps, and a cut text shows only its first words), and a
// screenshot of each.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/platform/temp_folder.h"
#include "tests/satellite/editing_smoke.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat {
namespace {

using namespace zv::ui::win32test;

// Opens one editing operation per button.
enum ParentControl : int { kOpenAddSatellite = 100, kOpenRename, kOpenAddMux, kOpenRenameMux };

using test::EditingCase;
using test::NoLists;

// Turns its four buttons into the four editing operations, with this dialog as their parent. The
// operations open their dialogs while OnCommand is still running. The host is held by reference
// and must outlive the parent.
class Parent : public ui::DialogBehavior {
 public:
  Parent(HostContext& host, std::string folder) : host_(host), folder_(std::move(folder)) {}
  void OnCommand(ui::DialogView& view, int id) override {
    switch (id) {
      case kOpenAddSatellite:
        AddSatellite(view, host_, folder_, lists_);
        break;
      case kOpenRename:
        RenameSatellite(view, host_, folder_, lists_);
        break;
      case kOpenAddMux:
        OpenAddMux(view, host_, folder_, lists_, MuxSource{});
        break;
      case kOpenRenameMux:
        RenameMux(view, host_, folder_, lists_);
        break;
      default:
        break;
    }
  }

 private:
  HostContext& host_;
  std::string folder_;
  NoLists lists_;
};

// The buttons stand 18 units apart, at 5, 23, 41 and 59; the last ends at 73, within the height of
// 80.
ui::DialogTemplate ParentTemplate() {
  ui::DialogTemplate t{"edit_parent", "Editing", 120, 80, {}};
  int y = 5;
  for (int id : {kOpenAddSatellite, kOpenRename, kOpenAddMux, kOpenRenameMux}) {
    t.controls.push_back(ui::Control{id, ui::ControlKind::kButton, "Open", 5, y, 60, 14, 0});
    y += 18;
  }
  return t;
}

// A name not listed here falls through to the add satellite template, so a new dialog needs its
// own line.
const ui::DialogTemplate& TemplateOf(const std::string& name) {
  if (name == "edit_satellite") return EditSatelliteTemplate();
  if (name == "add_mux") return AddMuxTemplate();
  if (name == "edit_mux") return EditMuxTemplate();
  return AddSatelliteTemplate();
}

TEST(EditingWin32SmokeTest, DialogsShowTheirWholeLabels) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  plat::TempFolder folder;
  std::unique_ptr<HostContext> host = test::HostWithOneSatellite();
  ASSERT_NE(host, nullptr);

  HangGuard guard(60);
  DialogDrivers drivers;
  std::vector<std::string> shots;
  const std::vector<EditingCase>& cases = test::EditingCases();
  for (const EditingCase& c : cases) {
    // These drivers run later, inside RunModal, when the loop is over. The captured c stays valid
    // because it refers to an element of cases, which lives to the end of the test.
    drivers.OnDialog(c.name, [&](HWND dialog) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Text(dialog), c.caption);
      EXPECT_EQ(SendDlgItemMessageA(dialog, kEditName, EM_GETLIMITTEXT, 0, 0),
                static_cast<LRESULT>(c.name_chars));
      for (const auto& [id, label] : c.labels) {
        EXPECT_EQ(Text(dialog, id), label);
        std::string why;
        EXPECT_TRUE(FitsOnOneLine(dialog, id, &why)) << why;
      }
      // Every control as a screen reader reads it.
      for (const std::string& problem : Win32AccessibilityProblems(dialog, TemplateOf(c.name))) {
        ADD_FAILURE() << problem;
      }
      if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
      // The condition is never true, so messages are pumped for the whole 300, giving the dialog
      // time to paint before its picture is taken.
      PumpUntil([] { return false; }, 300);
      Bitmap shot;
      shots.push_back(SaveScreenshot(dialog, std::string("edit_") + c.name, &shot));
      // A picture of a blank or unpainted window would hardly have more than two colours.
      EXPECT_GT(shot.DistinctColours(), 2u);
      Click(dialog, kEditCancel);
    });
  }
  // The button ids are consecutive from 100, so kOpenAddSatellite + 2 is 102, the add mux button.
  // The enum and the case list have to keep the same order.
  drivers.OnDialog("edit_parent", [&](HWND parent) {
    // One button per case, in the cases' order.
    for (int k = 0; k < static_cast<int>(cases.size()); ++k) Click(parent, kOpenAddSatellite + k);
    Close(parent);
  });
  // The folder is handed over with its trailing separator, as the Qt test does.
  Parent parent(*host, folder.Folder() + "\\");
  EXPECT_EQ(ui::RunModal(nullptr, ParentTemplate(), parent), 0);
  EXPECT_FALSE(guard.Fired());
  // The two lists cover both directions: a driver whose dialog did not open, and a dialog that
  // opened without a driver.
  EXPECT_TRUE(drivers.Unused().empty());
  EXPECT_EQ(drivers.Undriven(), std::vector<std::string>{});
  ASSERT_EQ(shots.size(), 4u);
  for (const std::string& path : shots) EXPECT_FALSE(path.empty());
  // Cancel everywhere: nothing was added, renamed or written.
  EXPECT_EQ(host->nSatellites, 1);
  EXPECT_STREQ(host->aSatellites[0].szName, "Astra 1KR");
  EXPECT_EQ(host->aSatellites[0].nMuxes, 1);
  EXPECT_TRUE(folder.Names().empty());
  SourceHelper_ResetFirstTimeFlag();
  SourceHelper_Init(nullptr);
}

}  // namespace
}  // namespace zv::sat
