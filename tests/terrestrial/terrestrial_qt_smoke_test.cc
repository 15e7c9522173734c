// The terrestrial and cable dialogs on the Qt backend (offscreen): every
// caption fits its control, a DVB-T and an ATSC scan run through the real
// event loop, and each dialog is saved as a screenshot.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QFont>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sourcehelper/terrestrial/atsc_dialog.h"
#include "sourcehelper/terrestrial/dvbc_dialog.h"
#include "sourcehelper/terrestrial/dvbt_dialog.h"
#include "sourcehelper/terrestrial/scan.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"
#include "tests/terrestrial/dialog_fixture.h"
#include "tests/terrestrial/terrestrial_smoke.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"

// Drives the terrestrial and cable dialogs through simulated clicks and key presses. Each test
// queues drivers under a dialog name in one shared Drivers object and then calls a Run function;
// when a dialog opens, the backend's hook reaches OnOpened, which takes the next driver for that
// name and runs it on the open dialog. A driver ends its dialog with EndDialog(0), and the test
// then expects the Run call to return 0. Drivers must therefore be queued before the Run call, and
// the recorded names show which dialogs opened and in what order.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::terr::test {
namespace {

using Driver = std::function<void(QDialog*, ui::DialogView&)>;

// Filled by the test and used up by OnOpened, which gets it as the hook's user pointer.
struct Drivers {
  std::map<std::string, std::vector<Driver>> drivers;
  std::vector<std::string> seen;
};

QWidget* Widget(QDialog* dialog, int id) { return ui::qttest::Control<QWidget>(dialog, id); }

// Every caption on one line within its control, every list header and
// cell within its column; then a screenshot.
void CheckAndShoot(QDialog* dialog, const std::string& name, const std::string& shot_suffix = "") {
  SCOPED_TRACE(name + shot_suffix);
  // Walking the template instead of the widgets catches a control that the dialog failed to
  // create. The ASSERTs below leave only this function, so the screenshot is skipped but the
  // driver still goes on to end the dialog.
  for (const ui::Control& c : SmokeTemplate(name).controls) {
    if (c.kind == ui::ControlKind::kReportList) {
      auto* list = ui::qttest::Control<QTreeView>(dialog, c.id);
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(ui::qttest::CutColumns(list), std::vector<std::string>{});
    }
    if (!ShowsCaption(c)) continue;
    QWidget* w = Widget(dialog, c.id);
    ASSERT_NE(w, nullptr) << c.caption;
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (label->text().isEmpty()) continue;
      EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
          << label->text().toStdString();
    } else if (qobject_cast<QCheckBox*>(w) != nullptr || qobject_cast<QRadioButton*>(w) != nullptr) {
      // The hint holds the indicator, its gap and the whole text.
      EXPECT_LE(w->sizeHint().width(), w->width()) << c.caption;
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      // Four pixels are kept beyond the text: a caption 60 pixels wide needs a button of at least
      // 64.
      EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 4, button->width())
          << c.caption;
    }
  }
  // Saving the picture creates no folders, so the path has to exist first. The name dvbt with the
  // suffix _12pt is saved as terrestrial_dvbt_12pt.png.
  QDir().mkpath(ZV_SCREENSHOT_DIR);
  EXPECT_TRUE(dialog->grab().save(QString::fromLatin1(ZV_SCREENSHOT_DIR "/terrestrial_") +
                                  QString::fromStdString(name + shot_suffix) + ".png"));
}

void OnOpened(HWND handle, ui::DialogView* view, const char* name, void* user) {
  Drivers& run = *static_cast<Drivers*>(user);
  run.seen.push_back(name);
  auto found = run.drivers.find(name);
  ASSERT_TRUE(found != run.drivers.end() && !found->second.empty()) << "no driver for " << name;
  // The driver is copied out and removed before it runs: it may open a second dialog, which enters
  // this function again and changes the same map, and erasing a function from the vector while it
  // runs would destroy it.
  Driver driver = found->second.front();
  found->second.erase(found->second.begin());
  driver(static_cast<QDialog*>(static_cast<QWidget*>(handle)), *view);
}

void Click(QDialog* dialog, int id) {
  QTest::mouseClick(qobject_cast<QAbstractButton*>(Widget(dialog, id)), Qt::LeftButton);
}

// Lets the dialog's event loop run until done() holds.
bool Until(const std::function<bool()>& done) {
  // Each round waits at least a millisecond, so a condition that never holds gives up after a
  // minute or more with false instead of hanging the test.
  for (int k = 0; k < 60000 && !done(); ++k) {
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    QTest::qWait(1);
  }
  return done();
}

class TerrestrialQtSmokeTest : public ListTest {
 protected:
  TerrestrialQtSmokeTest() : source_(host()) {
    CopyText(host().szSourceName, "Test Source");
    host().nSelectedATSCMux = -1;
    host().nSelectedDVBTMux = -1;
    ui::InstallBackend(ZarvelonUiQt_Backend(nullptr));
    ZarvelonUiQt_SetOpenedHook(&OnOpened, &run_);
  }
  ~TerrestrialQtSmokeTest() override {
    // The hook holds a pointer to run_, so it is taken away here in the destructor body, while the
    // member still exists.
    ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
    ui::InstallBackend(nullptr);
  }

  Drivers run_;
  TestSourceModule source_;
};

TEST_F(TerrestrialQtSmokeTest, DvbtScansAndEveryDialogFits) {
  WriteLines("DVBT.lst", {"474000\t2\t0\tBBC A"});
  // Neither transmitter is in the list file and the higher one is named first, so the rows checked
  // below show that results are merged by frequency: 474.000, 481.833, 506.000.
  source_.Use("transmitter=506000,0,8,digital transmitter=481833,0,8,digital");
  host().dwSourceCaps = ZV_CAP_ANTENNA_POWER;
  // The tune log expected at the end rests on this plan: 48 frequencies with up to three attempts
  // make 144, less the two that 506000 saves by locking at once, which leaves 142.
  CopyText(host().szBandplan, "UK UHF");
  run_.drivers["dvbt"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Tune Test Source");
    Click(dialog, kDvbtScan);
    // The scan goes on after the click returns, so events must be pumped until it has ended before
    // the rows are counted.
    EXPECT_TRUE(Until([&] { return !ScanRunning(host()); }));
    auto* list = qobject_cast<QTreeView*>(Widget(dialog, kDvbtMuxList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->data(list->model()->index(1, 0)).toString().toStdString(), "481.833");
    EXPECT_EQ(view.GetText(kDvbtScan), "Scan");
    // A row selected for the screenshot, and the edit dialog over it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(0, 0)).center());
    CheckAndShoot(dialog, "dvbt");
    // Row 0 is the 474000 entry from the file, so the edit dialog's driver expects its
    // description, BBC A.
    Click(dialog, kDvbtEdit);
    view.EndDialog(0);
  });
  run_.drivers["edit_description"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    EXPECT_EQ(dialog->windowTitle().toStdString(), "Edit Channel Description");
    EXPECT_EQ(view.GetText(kEditDescription), "BBC A");
    CheckAndShoot(dialog, "edit_description");
    view.EndDialog(0);
  });
  EXPECT_EQ(RunDvbtDialog(nullptr, folder()), 0);
  EXPECT_EQ(host().nDVBTMuxCount, 3);
  // 506000 locks at its first attempt, 481833 at its third.
  EXPECT_EQ(source_.TuneLog().size(), 48u * 3 - 2);
  EXPECT_EQ(run_.seen, (std::vector<std::string>{"dvbt", "edit_description"}));
}

// Without a remembered plan the box stays empty, as on Win32: Qt would
// otherwise show its first entry, and a scan would take it unasked.
TEST_F(TerrestrialQtSmokeTest, DvbtWithoutARememberedPlanShowsNone) {
  run_.drivers["dvbt"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    auto* plans = ui::qttest::Control<QComboBox>(dialog, kDvbtBandplan);
    ASSERT_NE(plans, nullptr);
    // Proves that the box has entries, so the -1 below means no choice and not an empty box.
    EXPECT_GT(plans->count(), 1);
    EXPECT_EQ(plans->currentIndex(), -1);
    EXPECT_EQ(plans->currentText().toStdString(), "");
    EXPECT_EQ(view.ComboSelection(kDvbtBandplan), -1);
    view.EndDialog(0);
  });
  EXPECT_EQ(RunDvbtDialog(nullptr, folder()), 0);
  EXPECT_EQ(run_.seen, (std::vector<std::string>{"dvbt"}));
}

TEST_F(TerrestrialQtSmokeTest, AtscLayoutsAndDvbc) {
  WriteLines("ATSC.lst", {"177\tChannel seven", "473\tFourteen"});
  WriteLines("DigitalTV-c.lst", {"a\tb\tc\td\t474000\t2\t6900000\t0\t2\t", "a\tb\tc\td\t346000\t4\t6875000\t1\t1\t"});
  source_.Use("transmitter=183,0,any,digital");
  run_.drivers["atsc"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    auto* channel = qobject_cast<QLineEdit*>(Widget(dialog, kAtscChannel));
    ASSERT_NE(channel, nullptr);
    // The field is cleared first because typed keys are added to the text already there. Channel 7
    // is at 177 MHz and the channels here are 6 MHz apart, so 8 gives 183 and 9 gives 189.
    channel->clear();
    QTest::keyClicks(channel, "8");
    EXPECT_EQ(view.GetText(kAtscFrequency), "183");
    Click(dialog, kAtscScan);
    EXPECT_TRUE(Until([&] { return !ScanRunning(host()); }));
    EXPECT_EQ(host().nATSCMuxCount, 3);
    CheckAndShoot(dialog, "atsc");
    channel->clear();
    QTest::keyClicks(channel, "9");
    // The add dialog is ended with 0, so 189 MHz must not turn up in the file compared at the end.
    Click(dialog, kAtscAdd);
    view.EndDialog(0);
  });
  run_.drivers["add_channel"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    EXPECT_EQ(view.GetText(kAddValue), "Channel 9 Frequency 189 MHz");
    CheckAndShoot(dialog, "add_channel");
    view.EndDialog(0);
  });
  run_.drivers["qam"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    Click(dialog, kAtscHrc);
    auto* channel = qobject_cast<QLineEdit*>(Widget(dialog, kAtscChannel));
    channel->clear();
    QTest::keyClicks(channel, "1");
    EXPECT_EQ(view.GetText(kAtscFrequency), "74");
    CheckAndShoot(dialog, "qam");
    view.EndDialog(0);
  });
  run_.drivers["isdbt"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    EXPECT_FALSE(Widget(dialog, kAtscScan)->isEnabled());
    EXPECT_FALSE(Widget(dialog, kAtscCableMode)->isEnabled());
    CheckAndShoot(dialog, "isdbt");
    view.EndDialog(0);
  });
  run_.drivers["dvbc"].push_back([&](QDialog* dialog, ui::DialogView& view) {
    auto* list = qobject_cast<QTreeView*>(Widget(dialog, kDvbcMuxList));
    ASSERT_NE(list, nullptr);
    // The file names 474000 first, yet it is expected in the second row, as the list is ordered by
    // frequency and 346000 comes before it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(view.GetText(kDvbcFrequency), "474.000");
    CheckAndShoot(dialog, "dvbc");
    view.EndDialog(0);
  });
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kAtsc, folder()), 0);
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kQam, folder()), 0);
  EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kIsdbt, folder()), 0);
  EXPECT_EQ(RunDvbcDialog(nullptr, folder()), 0);
  EXPECT_EQ(run_.seen,
            (std::vector<std::string>{"atsc", "add_channel", "qam", "isdbt", "dvbc"}));
  // The found channel is saved between the others by frequency, with its tab but no description.
  EXPECT_EQ(ReadBytes("ATSC.lst"), "177\tChannel seven\r\n183\t\r\n473\tFourteen\r\n");
}

// A user's larger desktop font: the dialogs grow with it, and every
// caption, header and cell still fits.
TEST_F(TerrestrialQtSmokeTest, EveryDialogFitsInALargerFont) {
  WriteLines("DVBT.lst", {"474000\t2\t0\tBBC A", "481833\t0\t1\tSecond"});
  WriteLines("ATSC.lst", {"177\tChannel seven", "473\tFourteen"});
  WriteLines("DigitalTV-c.lst", {"a\tb\tc\td\t474000\t2\t6900000\t0\t2\t",
                                 "a\tb\tc\td\t346000\t4\t6875000\t1\t1\t"});
  // The font belongs to the whole application, so it is put back at the end for the tests that
  // follow.
  const QFont before = QApplication::font();
  for (int points : {12, 16}) {
    QFont larger = before;
    larger.setPointSize(points);
    QApplication::setFont(larger);
    const std::string suffix = "_" + std::to_string(points) + "pt";
    for (const char* name : {"dvbt", "atsc", "qam", "dvbc"}) {
      // The name is captured by value because the loop variable is gone when the driver runs. The
      // size and suffix can be captured by reference, since the dialogs are run within the same
      // round.
      run_.drivers[name].push_back([&, name](QDialog* dialog, ui::DialogView& view) {
        EXPECT_EQ(dialog->font().pointSize(), points);
        CheckAndShoot(dialog, name, suffix);
        view.EndDialog(0);
      });
    }
    SourceHelper_ResetFirstTimeFlag();
    EXPECT_EQ(RunDvbtDialog(nullptr, folder()), 0);
    EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kAtsc, folder()), 0);
    EXPECT_EQ(RunAtscDialog(nullptr, AtscLayout::kQam, folder()), 0);
    EXPECT_EQ(RunDvbcDialog(nullptr, folder()), 0);
  }
  QApplication::setFont(before);
  EXPECT_EQ(run_.seen, (std::vector<std::string>{"dvbt", "atsc", "qam", "dvbc", "dvbt", "atsc",
                                                 "qam", "dvbc"}));
}

}  // namespace
}  // namespace zv::terr::test
