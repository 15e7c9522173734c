// The three layouts of the UDP/TCP dialog and "Edit Stream Description" on
// the real Win32 backend (Windows targets, with a display): captions,
// labels, the list's row, and a screenshot of each.
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/core/host_record.h"
#include "tests/network/stream_smoke.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"

namespace zv::net {
namespace {

using namespace zv::ui::win32test;

// RunModal blocks until its dialog closes, so both drivers of a case are registered beforehand,
// keyed by dialog name. The layout's driver checks the dialog, selects the row and clicks Edit;
// the editor's driver then cancels the editor, and the layout's driver cancels the dialog.
TEST(StreamWin32SmokeTest, EachLayoutAndItsDescriptionEditor) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  zv::test::HostRecord record;
  HangGuard guard(60);
  DialogDrivers drivers;
  std::vector<std::string> shots;
  for (const test::StreamCase& c : test::StreamCases()) {
    const std::string path = StreamListPath(c.mode);
    ASSERT_TRUE(plat::ReplaceFileAtomically(path.c_str(), c.list_line));
    const std::string layout = StreamTemplate(c.mode).name;
    // Registered afresh for each case, because the lambda captures this round's case and layout
    // name by reference. Both outlive the modal run, which ends within the same round.
    drivers.OnDialog("edit_stream_description", [&](HWND editor) {
      EXPECT_EQ(Text(editor), "Edit Stream Description");
      for (const std::string& p : Win32AccessibilityProblems(editor, EditDescriptionTemplate())) {
        ADD_FAILURE() << p;
      }
      EXPECT_EQ(Text(editor, kEditValueLabel), c.editor_label);
      // The first cell is the value the editor shows: the address for multicast and TCP, the port,
      // such as 5004, for unicast.
      EXPECT_EQ(Text(editor, kEditValue), c.first_row[0]);
      if (!IsWindowVisible(editor)) ShowWindow(editor, SW_SHOW);
      // The condition is never true, so messages are pumped for the full wait and the window can
      // paint before the screenshot.
      PumpUntil([] { return false; }, 300);
      Bitmap shot;
      shots.push_back(SaveScreenshot(editor, "edit_stream_description_" + layout, &shot));
      // A blank picture, or one of just two colours, fails.
      EXPECT_GT(shot.DistinctColours(), 2u);
      Click(editor, kEditCancel);
    });
    drivers.OnDialog(layout, [&](HWND dialog) {
      SCOPED_TRACE(layout);
      EXPECT_EQ(Text(dialog), StreamDialogTitle(c.mode));
      for (const std::string& p : Win32AccessibilityProblems(dialog, StreamTemplate(c.mode))) {
        ADD_FAILURE() << p;
      }
      for (const auto& [id, text] : c.labels) EXPECT_EQ(Text(dialog, id), text);
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kStreamDescription)));
      ASSERT_EQ(RowCount(dialog, kStreamList), 1);
      for (size_t column = 0; column < c.first_row.size(); ++column) {
        EXPECT_EQ(Cell(dialog, kStreamList, 0, static_cast<int>(column)), c.first_row[column]);
      }
      EXPECT_EQ(CutColumns(dialog, kStreamList), std::vector<std::string>{});
      // The row is selected before Edit is clicked below, as the editor is expected to show that
      // row's first cell.
      ClickRow(dialog, kStreamList, 0);
      if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
      PumpUntil([] { return false; }, 300);
      Bitmap shot;
      shots.push_back(SaveScreenshot(dialog, layout, &shot));
      EXPECT_GT(shot.DistinctColours(), 2u);
      Click(dialog, kStreamEdit);
      Click(dialog, kStreamCancel);
    });
    StreamDialog dialog(record.host(), c.mode, test::SmokeInterfaces());
    EXPECT_EQ(ui::RunModal(nullptr, StreamTemplate(c.mode), dialog), 0);
    std::string after;
    ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), &after));
    // The file must match byte for byte, line end included, so even a rewrite in another format
    // would show.
    EXPECT_EQ(after, c.list_line) << "cancelled: nothing saved";
    plat::DeleteFile(path.c_str());
  }
  EXPECT_FALSE(guard.Fired());
  EXPECT_TRUE(drivers.Unused().empty());
  EXPECT_EQ(drivers.Undriven(), std::vector<std::string>{});
  // Three cases with two pictures each, the layout and its editor, make six.
  ASSERT_EQ(shots.size(), 6u);
  for (const std::string& path : shots) EXPECT_FALSE(path.empty());
}

}  // namespace
}  // namespace zv::net
