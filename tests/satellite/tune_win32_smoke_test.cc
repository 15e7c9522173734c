// The tune dialog's three layouts, the dialog of an empty database, the LNB frequency
// warning and the input setup on the real Win32 backend: opened, driven
// through their controls, shot under bin/screenshots and closed (Windows
// targets, with a display).
#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "tests/satellite/host_folder.h"
#include "tests/ui/win32_screenshot.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat {
namespace {

using namespace zv::ui::win32test;

// Fixture for the tests that run the tune dialog. The constructor writes one satellite file and
// presets the host; each test then registers a handler under a dialog's name and calls
// RunTuneDialog, which returns only once a handler has clicked the dialog shut. What handlers
// capture by reference is therefore filled in by the time the checks after that call run.
// HangGuard must not have fired by then. Tune ends the dialog with 1, Cancel with 0.
class TuneWin32SmokeTest : public test::HostFolderTest {
 protected:
  TuneWin32SmokeTest() : HostFolderTest("zv_tune_w32_") {
    // Key 0 of a section holds its number of entries: three under [DVB], one under [ADV]. The
    // expected row counts rest on this: 3 for DVB-S, 3 + 1 = 4 for the advanced layout.
    WriteLines("0192.ini",
              {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10744,H,22000,56,First mux",
               "2=11778,V,27500,00,Second", "3=12603,L,22000,56,Third", "0=3", "[ADV]",
               "1=11000,V,27500,2,8,S2 mux", "0=1"});
    CopyText(host_->szSourceName, "USB2.0 DVB-S");
    host_->dwSourceCaps = ZV_CAP_TONE_BURST | ZV_CAP_POSITIONER | ZV_CAP_SWITCH_INPUTS;
    // With a frequency other than 0, Tune closes the dialog without the LNB warning; the warning
    // test sets it to 0.
    host_->SourceContext.nLNBFrequency = 9750;
    host_->nPolaritySelection = 0;
  }

  // Shows the dialog as Wine shows a modal one once its loop is idle.
  static std::string Shot(HWND dialog, const std::string& name, Bitmap* shot) {
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOW);
    // The condition never holds, so messages are pumped for the whole interval and the dialog can
    // finish painting before it is captured.
    PumpUntil([] { return false; }, 300);
    return SaveScreenshot(dialog, name, shot);
  }

  // Initialised after the base class and before the constructor body, which already writes through
  // it.
  HostContext* const host_ = &host();
};

// The pixels of an icon's colour image and mask, to tell icons apart.
std::vector<uint8_t> IconPixels(HICON icon) {
  std::vector<uint8_t> pixels;
  ICONINFO info{};
  // A missing icon gives an empty vector, so callers must check for emptiness before they take two
  // equal results as two equal icons.
  if (icon == nullptr || !GetIconInfo(icon, &info)) return pixels;
  HDC screen = GetDC(nullptr);
  for (HBITMAP part : {info.hbmColor, info.hbmMask}) {
    // A black-and-white icon has no colour bitmap, only a mask.
    if (part == nullptr) continue;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    // With no buffer and a bit count of 0, GetDIBits only fills in the header, which gives the
    // size needed for the real read below.
    if (GetDIBits(screen, part, 0, 0, nullptr, &format, DIB_RGB_COLORS) == 0) continue;
    int width = format.bmiHeader.biWidth;
    int height = std::abs(format.bmiHeader.biHeight);
    // At 32 bits a pixel, rows need no padding, so width * height * 4 is the exact buffer size: 32
    // x 32 takes 4096 bytes.
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<uint8_t> bits(static_cast<size_t>(width) * height * 4);
    // GetDIBits returns the number of lines copied; a partial read adds nothing to the result.
    if (GetDIBits(screen, part, 0, height, bits.data(), &format, DIB_RGB_COLORS) == height) {
      pixels.insert(pixels.end(), bits.begin(), bits.end());
    }
  }
  ReleaseDC(nullptr, screen);
  // GetIconInfo hands out copies of both bitmaps, which the caller must delete. The icon itself
  // stays with the dialog.
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  return pixels;
}

TEST_F(TuneWin32SmokeTest, EveryLayoutListsChoosesAndTunes) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    TuneLayout layout;
    const char* name;
    int mux_rows;
  };
  // Holds pixels and not handles, because the comparison comes after all three dialogs have
  // closed.
  std::map<std::string, std::vector<uint8_t>> icons;
  for (const Case& c : {Case{TuneLayout::kAdvanced, "adv", 4}, Case{TuneLayout::kDvbs, "dvbs", 3},
                        Case{TuneLayout::kDss, "dss", 3}}) {
    // Each layout loads the table for itself.
    SourceHelper_ResetFirstTimeFlag();
    HangGuard guard(60);
    DialogDrivers drivers;
    Bitmap shot;
    std::string path;
    // Only registered here; it runs inside RunTuneDialog below, after the DSS section has been
    // added.
    drivers.OnDialog(c.name, [&](HWND dialog) {
      EXPECT_EQ(Text(dialog), "Tune USB2.0 DVB-S");
      icons[c.name] = IconPixels(
          reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, kLayoutIcon, STM_GETICON, 0, 0)));
      EXPECT_EQ(RowCount(dialog, kSatelliteList), 1);
      // The file's position 0192 is in tenths of a degree: 192 / 10 = 19.2 East.
      EXPECT_EQ(Cell(dialog, kSatelliteList, 0, 0), "19.2 E");
      ClickRow(dialog, kSatelliteList, 0);
      EXPECT_EQ(Text(dialog, kMuxTitle), "Muxes on Astra 1");
      EXPECT_EQ(RowCount(dialog, kMuxList), c.mux_rows);
      ClickRow(dialog, kMuxList, c.mux_rows - 1);
      // Choosing a mux copies its frequency into the edit field, and that is what Tune then works
      // with.
      EXPECT_EQ(Text(dialog, kFrequency), Cell(dialog, kMuxList, c.mux_rows - 1, 0));
      path = Shot(dialog, std::string("tune_") + c.name, &shot);
      Click(dialog, kTune);
    });
    // DSS reads its main muxes from a "DSS" section this file lacks.
    if (c.layout == TuneLayout::kDss) {
      // Binary mode keeps each \r\n as written; text mode would turn it into \r\r\n on Windows.
      // DSS is the last case, so the other two layouts never see this section.
      std::ofstream out(root() / "0192.ini", std::ios::binary | std::ios::app);
      out << "[DSS]\r\n1=12224,R,20000,00,D1\r\n2=12253,L,20000,00,D2\r\n"
             "3=12282,R,20000,00,D3\r\n0=3\r\n";
    }
    EXPECT_EQ(RunTuneDialog(nullptr, c.layout, folder()), 1) << c.name;
    EXPECT_FALSE(guard.Fired());
    // Exactly one dialog may open: a warning or a second dialog on the way to tuning would add its
    // name here.
    EXPECT_EQ(drivers.Opened(), std::vector<std::string>{c.name});
    // The path is set only inside the handler, so this also shows that the handler got as far as
    // the screenshot and that it was saved.
    EXPECT_FALSE(path.empty()) << c.name;
    EXPECT_GT(shot.width, 200) << c.name;
    // A window that was never painted would show hardly more than one plain colour.
    EXPECT_GT(shot.DistinctColours(), 2u) << c.name;
    EXPECT_GT(host_->SourceContext.nFrequency, 10000) << c.name;
  }
  // DSS is the DVB-S layout with an icon of its own.
  ASSERT_EQ(icons.size(), 3u);
  // Two failed reads would compare equal as well, so the pixels must be there before the
  // comparisons mean anything.
  EXPECT_FALSE(icons["dvbs"].empty());
  EXPECT_EQ(icons["adv"], icons["dvbs"]);
  EXPECT_NE(icons["dss"], icons["dvbs"]);
}

// Runs through three dialogs, two of them opened from the first. Input setup is opened and
// cancelled, the first Tune brings the LNB warning, which is answered "No", and the second Tune
// goes through because the warning has been switched off.
TEST_F(TuneWin32SmokeTest, EmptyDatabaseWarningAndInputSetup) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  // The fixture's file is the only satellite, so removing it empties the database.
  std::filesystem::remove(root() / "0192.ini");
  // An LNB frequency of 0 is what makes Tune ask first.
  host_->SourceContext.nLNBFrequency = 0;
  HangGuard guard(60);
  DialogDrivers drivers;
  BoxAnswerer boxes;
  Bitmap tune_shot, setup_shot, warning_shot;
  drivers.OnDialog("input_setup", [&](HWND dialog) {
    ChooseEntry(dialog, kSetupInput, 10);
    EXPECT_EQ(Text(dialog, kSetupInput), "SW44 Dish 2");
    Shot(dialog, "input_setup", &setup_shot);
    Click(dialog, kSetupCancel);
  });
  drivers.OnDialog("lnb_warning", [&](HWND dialog) {
    Shot(dialog, "lnb_warning", &warning_shot);
    // Ticked before "No" closes the box: the choice must be kept even when the tuning itself is
    // refused, as the check of fNoLNBZeroWarning shows.
    Click(dialog, kWarningDontShow);
    Click(dialog, kWarningNo);
  });
  drivers.OnDialog("dvbs", [&](HWND dialog) {
    Shot(dialog, "tune_dvbs_empty", &tune_shot);
    // An empty database shows its empty lists, and Tab reaches "Add
    // satellite", the way to the first one.
    RECT client, list;
    GetClientRect(dialog, &client);
    GetWindowRect(GetDlgItem(dialog, kSatelliteList), &list);
    // GetWindowRect gives screen coordinates. The RECT is passed as two points and converted to
    // the dialog's client area, so that both bottoms can be compared.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&list), 2);
    EXPECT_LE(list.bottom, client.bottom);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSatelliteList)));
    EXPECT_EQ(SendMessageA(GetDlgItem(dialog, kSatelliteList), LVM_GETITEMCOUNT, 0, 0), 0);
    HWND add = GetDlgItem(dialog, kSatelliteAdd);
    bool reached = false;
    // A null start asks for the first control with a tab stop.
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    HWND stop = first;
    // The walk normally ends on coming back to the first control; the limit of 64 steps ends it if
    // the tab order never does.
    for (int step = 0; stop != nullptr && step < 64; ++step) {
      if (stop == add) reached = true;
      stop = GetNextDlgTabItem(dialog, stop, FALSE);
      if (stop == first) break;
    }
    EXPECT_TRUE(reached);
    Click(dialog, kInputSetup);
    // There is no mux to pick, so the frequency is typed in; it must reach the host as 1450.
    SetFieldText(dialog, kFrequency, "1450");
    Click(dialog, kTune);  // asks, and "No" keeps the dialog open
    EXPECT_TRUE(IsWindow(dialog));
    // No warning this time, so the dialog closes and RunTuneDialog returns 1.
    Click(dialog, kTune);
  });
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 1);
  EXPECT_FALSE(guard.Fired());
  // The warning is listed once although Tune was clicked twice.
  EXPECT_EQ(drivers.Opened(), (std::vector<std::string>{"dvbs", "input_setup", "lnb_warning"}));
  EXPECT_EQ(host_->fNoLNBZeroWarning, 1);
  EXPECT_EQ(host_->SourceContext.nFrequency, 1450);
  for (const Bitmap* shot : {&tune_shot, &setup_shot, &warning_shot}) {
    EXPECT_GT(shot->DistinctColours(), 2u);
  }
}

// Takes the width from the mask, which a black-and-white icon has too. The height would not do, as
// such a mask is twice as high as the icon. A missing icon gives 0, which matches no expected
// size.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (icon == nullptr || !GetIconInfo(icon, &info)) return 0;
  BITMAP bits{};
  GetObjectA(info.hbmMask, sizeof bits, &bits);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return bits.bmWidth;
}

// At any DPI (the suite runs it again at 144, 150 %): every header and
// cell of both lists fits its column without an ellipsis, and the small
// buttons' glyphs and the layout icon grow with the DPI.
TEST_F(TuneWin32SmokeTest, EveryCellFitsItsColumnAndTheIconsGrow) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HangGuard guard(60);
  DialogDrivers drivers;
  drivers.OnDialog("dvbs", [&](HWND dialog) {
    HDC dc = GetDC(dialog);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(dialog, dc);
    // When the variable is set, the run must really have that DPI; otherwise a scaled run could
    // pass at 96 without testing any scaling. Unset, whatever the display has is accepted.
    if (const char* wanted = std::getenv("ZV_WINE_DPI")) {
      EXPECT_EQ(dpi, std::atoi(wanted));
    }
    ClickRow(dialog, kSatelliteList, 0);
    for (int id : {kSatelliteList, kMuxList}) {
      // An empty list would have no cells that could be cut off.
      ASSERT_GT(RowCount(dialog, id), 0);
      EXPECT_EQ(CutColumns(dialog, id), std::vector<std::string>{}) << id;
    }
    for (int id : {kSatelliteAdd, kSatelliteDelete, kMoveDish, kMuxAdd, kMuxDelete}) {
      HICON glyph =
          reinterpret_cast<HICON>(SendMessageA(GetDlgItem(dialog, id), BM_GETIMAGE, IMAGE_ICON, 0));
      // The base size is 16 pixels at 96 DPI: at 144 it is 16 * 144 / 96 = 24, and the layout
      // icon's 32 becomes 48.
      EXPECT_EQ(IconWidth(glyph), MulDiv(16, dpi, 96)) << id;
    }
    HICON layout =
        reinterpret_cast<HICON>(SendMessageA(GetDlgItem(dialog, kLayoutIcon), STM_GETICON, 0, 0));
    EXPECT_EQ(IconWidth(layout), MulDiv(32, dpi, 96));
    Shot(dialog, "tune_dvbs_lists", nullptr);
    Click(dialog, kCancel);
  });
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 0);
  EXPECT_FALSE(guard.Fired());
}

// The colour at the left end of a list row, as the list draws it now.
uint32_t RowBackground(HWND dialog, int id, int row) {
  HWND list = GetDlgItem(dialog, id);
  RECT item{};
  // LVM_GETITEMRECT reads from the left field which part of the row is wanted, then overwrites the
  // rectangle.
  item.left = LVIR_BOUNDS;
  SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&item));
  Bitmap shot;
  if (!Capture(list, &shot)) return 0xFFFFFFFFu;
  POINT client{0, 0};
  ClientToScreen(list, &client);
  RECT frame;
  GetWindowRect(list, &frame);
  // The row is in client coordinates, the capture starts at the window's outer corner, so the
  // border must be added. With a border of 2 and a row starting at 0, x is 2 + 0 + 2 = 4.
  const int x = client.x - frame.left + item.left + 2;
  const int y = client.y - frame.top + (item.top + item.bottom) / 2;
  if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) return 0xFFFFFFFFu;
  return shot
      .pixels[static_cast<size_t>(y) * static_cast<size_t>(shot.width) + static_cast<size_t>(x)];
}

TEST_F(TuneWin32SmokeTest, OpeningAfterATuneSelectsTheTunedMux) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  // Satellite name, frequency and symbol rate together describe the file's second mux, so row 1 is
  // expected to be selected.
  CopyText(host_->szCurrentSatellite, "Astra 1");
  host_->SourceContext.nFrequency = 11778;
  host_->SourceContext.nSymbolRate = 27500;
  HangGuard guard(60);
  DialogDrivers drivers;
  drivers.OnDialog("dvbs", [&](HWND dialog) {
    EXPECT_EQ(SelectedRow(dialog, kSatelliteList), 0);
    EXPECT_EQ(Text(dialog, kMuxTitle), "Muxes on Astra 1");
    EXPECT_EQ(SelectedRow(dialog, kMuxList), 1);
    // The second marking is the list's drop-target highlight.
    auto marked = [&](int id, int row) {
      return (ListView_GetItemState(GetDlgItem(dialog, id), row, LVIS_DROPHILITED) &
              LVIS_DROPHILITED) != 0;
    };
    EXPECT_TRUE(marked(kSatelliteList, 0));
    EXPECT_TRUE(marked(kMuxList, 1));
    EXPECT_FALSE(marked(kMuxList, 0));
    EXPECT_EQ(host_->fIgnoreMuxSelect, 0);
    // Selected rows read as selected, in the highlight colour, although the
    // focus is in the frequency field.
    ASSERT_NE(GetFocus(), GetDlgItem(dialog, kSatelliteList));
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // COLORREF keeps red in the lowest byte, the captured pixels keep blue there. RGB(0, 120, 215)
    // is 0x00D77800 as a COLORREF and 0x0078D7 here.
    const uint32_t rgb =
        (GetRValue(highlight) << 16) | (GetGValue(highlight) << 8) | GetBValue(highlight);
    EXPECT_EQ(RowBackground(dialog, kSatelliteList, 0), rgb);
    EXPECT_EQ(RowBackground(dialog, kMuxList, 1), rgb);
    Shot(dialog, "tune_dvbs_after_tune", nullptr);
    ClickRow(dialog, kMuxList, 2);
    EXPECT_EQ(Text(dialog, kFrequency), "12603");
    EXPECT_FALSE(marked(kMuxList, 1));
    Click(dialog, kCancel);
  });
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 0);
  EXPECT_FALSE(guard.Fired());
  EXPECT_EQ(drivers.Opened(), std::vector<std::string>{"dvbs"});
  // Cancel leaves the host on the old mux, although the field already showed 12603.
  EXPECT_EQ(host_->SourceContext.nFrequency, 11778);
}

TEST_F(TuneWin32SmokeTest, ListsFollowTheArrowsAndHomeEnd) {
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  HangGuard guard(60);
  DialogDrivers drivers;
  drivers.OnDialog("dvbs", [&](HWND dialog) {
    ClickRow(dialog, kSatelliteList, 0);
    ASSERT_EQ(RowCount(dialog, kMuxList), 3);
    HWND muxes = GetDlgItem(dialog, kMuxList);
    SetFocus(muxes);
    // Each key moves the selection as a click on the row would: the
    // fields follow.
    struct Step {
      WPARAM key;
      int row;
    };
    // Each step starts from the row the one before it left: from row 2 after End, Up leads to 1
    // and Down back to 2.
    for (const Step& step : {Step{VK_HOME, 0}, Step{VK_END, 2}, Step{VK_UP, 1},
                             Step{VK_DOWN, 2}, Step{VK_HOME, 0}, Step{VK_DOWN, 1}}) {
      SCOPED_TRACE(step.key);
      SendMessageA(muxes, WM_KEYDOWN, step.key, 1);
      // The high bits mark the key as previously down and now released, as in a real key-up
      // message.
      SendMessageA(muxes, WM_KEYUP, step.key, 0xC0000001);
      // Gives anything the key press posted time to run before the fields are read.
      PumpUntil([] { return false; }, 20);
      EXPECT_EQ(SelectedRow(dialog, kMuxList), step.row);
      EXPECT_EQ(Text(dialog, kFrequency), Cell(dialog, kMuxList, step.row, 0));
    }
    Click(dialog, kCancel);
  });
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 0);
  EXPECT_FALSE(guard.Fired());
  EXPECT_EQ(drivers.Opened(), std::vector<std::string>{"dvbs"});
}

}  // namespace
}  // namespace zv::sat
