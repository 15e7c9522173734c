// The four import dialogs on the real Win32 backend (Windows targets, with a
// display): captions, labels and buttons whole on one line, and a
// screenshot of each. "Import SatcoDX" then runs an import of a folder
// without ".sdx" files, whose worker closes the dialog by itself, and
// "Import CSV" one of a missing file, whose message keeps it open.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/import/import_dialogs.h"
#include "tests/import/import_smoke.h"
#include "tests/platform/temp_folder.h"
#include "tests/ui/win32_accessibility.h"
#include "tests/ui/win32_screenshot.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::imp {
namespace {

using namespace zv::ui::win32test;

TEST(ImportWin32SmokeTest, DialogsShowTheirWholeTexts) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  plat::TempFolder folder;
  CreateDirectoryA((folder.Folder() + "\\empty").c_str(), nullptr);
  CreateDirectoryA((folder.Folder() + "\\Satellites").c_str(), nullptr);
  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  SourceHelper_Init(host.get());

  HangGuard guard(60);
  BoxAnswerer boxes;
  DialogDrivers drivers;
  std::vector<std::string> shots;
  for (const test::ImportSmokeCase& c : test::ImportSmokeCases()) {
    drivers.OnDialog(c.name, [&](HWND dialog) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(Text(dialog), c.caption);
      EXPECT_EQ(SendDlgItemMessageA(dialog, kImportPath, EM_GETLIMITTEXT, 0, 0), 259);
      for (const auto& [id, text] : c.texts) {
        EXPECT_EQ(Text(dialog, id), text);
        std::string why;
        EXPECT_TRUE(FitsOnOneLine(dialog, id, &why)) << why;
      }
      // Every control as a screen reader reads it ("..." says what it browses for).
      const ui::DialogTemplate& t = ImportTemplate(c.kind);
      for (const std::string& problem : Win32AccessibilityProblems(dialog, t)) {
        ADD_FAILURE() << problem;
      }
      if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
      SetFieldText(dialog, kImportPath, folder.Folder() + "\\empty");
      PumpUntil([] { return false; }, 300);
      Bitmap shot;
      shots.push_back(SaveScreenshot(dialog, c.name, &shot));
      EXPECT_GT(shot.DistinctColours(), 2u);
      if (c.kind == ImportKind::kSatcoDx) {
        Click(dialog, kImportStart);  // nothing to import: the worker closes the dialog
      } else if (c.kind == ImportKind::kCsv) {
        Click(dialog, kImportStart);  // a folder is no DVB file: a message, still open
        EXPECT_TRUE(PumpUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kImportCancel)); }));
        EXPECT_TRUE(IsWindow(dialog));
        Click(dialog, kImportCancel);
      } else {
        Close(dialog);
      }
    });
    EXPECT_EQ(RunImportDialog(nullptr, static_cast<int>(c.kind), folder.Folder() + "\\Satellites\\"),
              0);
  }
  EXPECT_FALSE(guard.Fired());
  EXPECT_TRUE(drivers.Unused().empty());
  EXPECT_EQ(drivers.Undriven(), std::vector<std::string>{});
  ASSERT_EQ(shots.size(), 4u);
  for (const std::string& path : shots) EXPECT_FALSE(path.empty());
  // The empty SatcoDX folder is said before its dialog closes; the CSV
  // import stops at its message: a folder is there but no regular file, and
  // the reason follows.
  ASSERT_EQ(boxes.Seen().size(), 2u);
  EXPECT_EQ(boxes.Seen()[0].text, "0 files read, 0 records kept, 0 dropped\nno input file found in " +
                                      folder.Folder() + "\\empty; nothing written");
  EXPECT_EQ(boxes.Seen()[1].text, "Unable to open DVB file specified: not a regular file");
  for (const SeenBox& box : boxes.Seen()) EXPECT_EQ(box.caption, "Zarvelon Source Helper");
  SourceHelper_Init(nullptr);
}

}  // namespace
}  // namespace zv::imp
