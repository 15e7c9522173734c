// The tune dialog's three layouts, the dialog of an empty database and the LNB
// frequency warning on the Qt backend (offscreen): opened, driven through
// real widget events, read back and saved as screenshots.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "tests/satellite/host_folder.h"
#include "tests/ui/qt_control.h"
#include "ui/qt/qt_entry.h"
#include "zarvelon/sourcehelper.h"

// Drives real Qt widgets through RunTuneDialog and compares what they show with the host record
// afterwards. The fixture installs the Qt backend and registers RunDriver as the hook for opened
// dialogs; RunDriver looks the dialog's name up in the fixture's map and runs the lambda stored
// there. Each test therefore fills the map and the host record first and opens the dialog last,
// because the call returns only once a driver has closed it. A dialog opened by a click inside a
// driver gets its own driver, which runs before that click returns. Results travel back through
// captured locals and the host record.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::sat {
namespace {

using Driver = std::function<void(QDialog*, ui::DialogView&)>;
using Drivers = std::map<std::string, Driver>;

// The user pointer is the address of the fixture's map. The name is looked up with find, since
// operator[] would insert an empty function for an unknown dialog and calling that would throw;
// this way the unknown name is reported. The assertion leaves only this function, so the test body
// carries on after it.
void RunDriver(HWND dialog, ui::DialogView* view, const char* name, void* user) {
  auto& drivers = *static_cast<Drivers*>(user);
  auto found = drivers.find(name);
  ASSERT_NE(found, drivers.end()) << "no driver for " << name;
  // The handle becomes a QWidget* first, so that the step to QDialog* is a cast within the class
  // hierarchy.
  found->second(static_cast<QDialog*>(static_cast<QWidget*>(dialog)), *view);
}

using ui::qttest::Control;

// Asking for QAbstractButton lets one helper press push buttons, radio buttons and check boxes
// alike. The click is a real mouse event on the widget, so a disabled button does not react as it
// would to a direct call of its slot.
void ClickButton(QDialog* dialog, int id) {
  QTest::mouseClick(Control<QAbstractButton>(dialog, id), Qt::LeftButton);
}

// An item view takes its mouse events on the viewport, and visualRect answers in viewport
// coordinates, so both have to be used together. The row must exist: an invalid index has an empty
// rectangle, and the click would land elsewhere.
void ClickRow(QDialog* dialog, int id, int row) {
  auto* list = Control<QTreeView>(dialog, id);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(row, 0)).center());
}

// Creates the folder when needed; mkpath also succeeds if it is already there. The result is that
// of save, so a screenshot that could not be written fails the caller's expectation.
bool Shot(QDialog* dialog, const char* name) {
  QDir().mkpath(ZV_SCREENSHOT_DIR);
  return dialog->grab().save(QString::fromLatin1(ZV_SCREENSHOT_DIR "/") + name + ".png");
}

class TuneQtSmokeTest : public test::HostFolderTest {
 protected:
  // The members are initialised before this body runs, so it can already write through host_ and
  // hand out the address of drivers_.
  TuneQtSmokeTest() : HostFolderTest("zv_tune_qt_") {
    CopyText(host_->szSourceName, "USB2.0 DVB-S");
    host_->dwSourceCaps = ZV_CAP_TONE_BURST | ZV_CAP_POSITIONER | ZV_CAP_SWITCH_INPUTS;
    // A non-zero LNB frequency keeps Tune from raising the zero-frequency warning in tests that
    // register no "lnb_warning" driver.
    host_->SourceContext.nLNBFrequency = 9750;
    ui::InstallBackend(ZarvelonUiQt_Backend(nullptr));
    ZarvelonUiQt_SetOpenedHook(&RunDriver, &drivers_);
  }
  // The hook holds the address of drivers_, which is destroyed right after this body, so it has to
  // be withdrawn here.
  ~TuneQtSmokeTest() override {
    ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
    ui::InstallBackend(nullptr);
  }

  // Three DVB, two DSS and one ADV mux; key 0 of each section holds its number of entries and must
  // be changed along with them. Tests rely on the DVB order: 11778 is row 1 and 12603 is row 2.
  // Has to be called before the dialog opens.
  void WriteAstra() {
    WriteLines("0192.ini",
              {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10744,H,22000,56,First mux",
               "2=11778,V,27500,00,Second", "3=12603,L,22000,56,Third", "0=3", "[DSS]",
               "1=12224,R,20000,00,D1", "2=12253,L,20000,00,D2", "0=2", "[ADV]",
               "1=11000,V,27500,2,8,S2 mux", "0=1"});
  }

  HostContext* const host_ = &host();
  // Keyed by dialog name. Assigning to a name again replaces its driver, which the tests with
  // loops use on each pass.
  Drivers drivers_;
};

TEST_F(TuneQtSmokeTest, EveryLayoutListsChoosesAndTunes) {
  WriteAstra();
  struct Case {
    TuneLayout layout;
    const char* name;
    int mux_rows;
  };
  std::map<std::string, QImage> icons;
  // The advanced layout lists the DVB muxes together with the ADV ones, 3 + 1 = 4; the other two
  // list a single section.
  for (const Case& c : {Case{TuneLayout::kAdvanced, "adv", 4}, Case{TuneLayout::kDvbs, "dvbs", 3},
                        Case{TuneLayout::kDss, "dss", 2}}) {
    // Makes the next layout read the satellite files again; otherwise it would work with the table
    // loaded for the layout before it.
    SourceHelper_ResetFirstTimeFlag();
    bool driven = false;
    bool saved = false;
    std::string frequency;
    drivers_[c.name] = [&](QDialog* dialog, ui::DialogView& view) {
      driven = true;
      EXPECT_EQ(dialog->windowTitle(), "Tune USB2.0 DVB-S");
      if (auto* icon = Control<QLabel>(dialog, kLayoutIcon))
        icons[c.name] = icon->pixmap().toImage();
      auto* sats = Control<QTreeView>(dialog, kSatelliteList);
      EXPECT_EQ(sats->model()->rowCount(), 1);
      EXPECT_EQ(sats->model()->data(sats->model()->index(0, 0)).toString(), "19.2 E");
      ClickRow(dialog, kSatelliteList, 0);
      EXPECT_EQ(view.GetText(kMuxTitle), "Muxes on Astra 1");
      auto* muxes = Control<QTreeView>(dialog, kMuxList);
      EXPECT_EQ(muxes->model()->rowCount(), c.mux_rows);
      ClickRow(dialog, kMuxList, c.mux_rows - 1);
      // The expected value comes from the clicked row itself, so the same check serves all
      // layouts. With "dvbs" the last row is 2, so 12603 must appear in the list, in the field
      // and, after Tune, in the host record.
      frequency =
          muxes->model()->data(muxes->model()->index(c.mux_rows - 1, 0)).toString().toStdString();
      EXPECT_EQ(view.GetText(kFrequency), frequency);
      EXPECT_EQ(ui::qttest::CutColumns(sats), std::vector<std::string>{}) << c.name;
      EXPECT_EQ(ui::qttest::CutColumns(muxes), std::vector<std::string>{}) << c.name;
      // Taken before Tune is pressed, because Tune closes the dialog.
      saved = Shot(dialog, (std::string("tune_") + c.name).c_str());
      ClickButton(dialog, kTune);
    };
    EXPECT_EQ(RunTuneDialog(nullptr, c.layout, folder()), 1) << c.name;
    // Expectations inside a driver count for nothing if the driver never ran, hence the flag.
    EXPECT_TRUE(driven) << c.name;
    EXPECT_TRUE(saved) << c.name;
    EXPECT_EQ(std::to_string(host_->SourceContext.nFrequency), frequency) << c.name;
  }
  // DSS is the DVB-S layout with an icon of its own.
  ASSERT_EQ(icons.size(), 3u);
  // Null images compare equal, so without this check the next comparison could pass with no icon
  // loaded at all.
  EXPECT_FALSE(icons["dvbs"].isNull());
  EXPECT_EQ(icons["adv"], icons["dvbs"]);
  EXPECT_NE(icons["dss"], icons["dvbs"]);
  // The DSS dish stands clear of its letters: a blank row between the foot
  // of the mount and the top of the letters, where both lie.
  const QImage& dss = icons["dss"];
  // The coordinates below are given on a grid 32 units wide and scaled to the real pixmap. For a
  // 64 pixel icon k is 2, so rows 40 to 51 and columns 22 to 37 are searched.
  const double k = dss.width() / 32.0;
  bool gap = false;
  for (int y = static_cast<int>(20 * k); y < static_cast<int>(26 * k) && !gap; ++y) {
    bool blank = true;
    for (int x = static_cast<int>(11 * k); x < static_cast<int>(19 * k); ++x) {
      // Pixels with an alpha of 32 or less out of 255 count as blank, so the faint edges of
      // smoothed shapes do not hide the gap.
      if (qAlpha(dss.pixel(x, y)) > 32) blank = false;
    }
    gap = blank;
  }
  EXPECT_TRUE(gap);
}

// Three dialogs take part: the drivers of the input setup and of the warning run inside clicks
// made by the "dvbs" driver. All three are registered before the tune dialog opens.
TEST_F(TuneQtSmokeTest, EmptyDatabaseInputSetupAndTheWarning) {
  // Index 1 is the input shown as "DiSEqC Port 2" and "D2". 11000 lies below its switch frequency
  // of 11700, so the low oscillator, 9750, is the value expected later.
  LNBInput& d2 = host_->aLNBInputs[1];
  d2.nLNBType = 1;
  d2.nLOFLow = 9750;
  d2.nLOFHigh = 10600;
  d2.nSwitchFrequency = 11700;
  host_->SourceContext.nFrequency = 11000;
  // Replaces the fixture's 9750, so the 9750 seen after the input setup can only come from the
  // chosen input.
  host_->SourceContext.nLNBFrequency = 0;
  bool setup_shown = false;
  drivers_["input_setup"] = [&](QDialog* dialog, ui::DialogView& view) {
    setup_shown = true;
    EXPECT_EQ(dialog->windowTitle(), "Satellite Input Setup");
    auto* input = Control<QComboBox>(dialog, kSetupInput);
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Down);  // "DiSEqC Port 2"
    EXPECT_EQ(view.ComboSelection(kSetupInput), 1);
    ClickButton(dialog, kSetupAutoSelect);
    // The range 10700 to 11699 contains the host's 11000, which is what makes D2 the automatic
    // choice once OK is pressed. Selecting the old text first lets the typed digits replace it.
    for (auto [id, text] :
         {std::pair{kSetupFreqLow, "10700"}, std::pair{kSetupFreqHigh, "11699"}}) {
      auto* field = Control<QLineEdit>(dialog, id);
      field->selectAll();
      QTest::keyClicks(field, text);
    }
    EXPECT_TRUE(Shot(dialog, "input_setup"));
    ClickButton(dialog, kSetupOk);
  };
  int warnings = 0;
  drivers_["lnb_warning"] = [&](QDialog* dialog, ui::DialogView&) {
    ++warnings;
    EXPECT_EQ(dialog->windowTitle(), "LNB Frequency Warning");
    // The check box shows its whole text.
    auto* dont_show = Control<QCheckBox>(dialog, kWarningDontShow);
    EXPECT_GE(dont_show->width(), dont_show->sizeHint().width());
    EXPECT_TRUE(Shot(dialog, "lnb_warning"));
    // The box is ticked and the question then answered with "No": the wish not to be asked again
    // must be kept even though the tune was refused.
    ClickButton(dialog, kWarningDontShow);
    ClickButton(dialog, kWarningNo);
  };
  bool still_open = false;
  drivers_["dvbs"] = [&](QDialog* dialog, ui::DialogView& view) {
    // An empty database shows its empty lists, and Tab reaches "Add
    // satellite", the way to the first one.
    auto* list = Control<QTreeView>(dialog, kSatelliteList);
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_LE(list->geometry().bottom(), dialog->height());
    EXPECT_EQ(list->model()->headerData(1, Qt::Horizontal).toString(), "Name");
    auto* add = Control<QWidget>(dialog, kSatelliteAdd);
    bool reached = false;
    // Qt's focus chain is a ring, so the walk ends when it comes back to the dialog. Being in the
    // chain is not enough for Tab to stop at a widget; it must also be shown, enabled and accept
    // Tab focus.
    for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain()) {
      if (w == add) reached = w->isVisibleTo(dialog) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
    }
    EXPECT_TRUE(reached);
    EXPECT_TRUE(Shot(dialog, "tune_dvbs_empty"));
    ClickButton(dialog, kInputSetup);  // the new range chooses "D2" for 11000 MHz
    EXPECT_TRUE(view.IsChecked(kInputD2));
    EXPECT_EQ(view.GetText(kLnbFrequency), "9750");
    // While an input is chosen the LNB field is locked; "None" unlocks it so that the zero can be
    // typed.
    ClickButton(dialog, kInputNone);
    auto* lnb = Control<QLineEdit>(dialog, kLnbFrequency);
    lnb->selectAll();
    QTest::keyClicks(lnb, "0");
    ClickButton(dialog, kTune);  // asks; "No" keeps it open
    still_open = dialog->isVisible();
    // The second press asks nothing, because the box was ticked, and closes the dialog with result
    // 1. Two presses therefore give exactly one warning.
    ClickButton(dialog, kTune);
  };
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 1);
  EXPECT_TRUE(setup_shown);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(host_->fNoLNBZeroWarning, 1);
  EXPECT_EQ(host_->aLNBInputs[1].nAutoSelect, 1);
  EXPECT_EQ(host_->SourceContext.nDiSEqCInput, 0);
  EXPECT_EQ(host_->SourceContext.nLNBFrequency, 0);
}

// The satellite name, frequency and symbol rate in the host record match the second DVB line, so
// row 1 must be both selected and highlighted without a click.
TEST_F(TuneQtSmokeTest, OpeningAfterATuneSelectsAndHighlightsTheTunedMux) {
  WriteAstra();
  CopyText(host_->szCurrentSatellite, "Astra 1");
  host_->SourceContext.nFrequency = 11778;
  host_->SourceContext.nSymbolRate = 27500;
  bool driven = false;
  drivers_["dvbs"] = [&](QDialog* dialog, ui::DialogView& view) {
    driven = true;
    EXPECT_EQ(view.ListSelection(kSatelliteList), 0);
    EXPECT_TRUE(view.ListIsHighlighted(kSatelliteList, 0));
    EXPECT_EQ(view.GetText(kMuxTitle), "Muxes on Astra 1");
    EXPECT_EQ(view.ListSelection(kMuxList), 1);
    EXPECT_TRUE(view.ListIsHighlighted(kMuxList, 1));
    EXPECT_EQ(host_->fIgnoreMuxSelect, 0);
    EXPECT_TRUE(Shot(dialog, "tune_dvbs_after_tune"));
    ClickRow(dialog, kMuxList, 2);  // the user's own choice takes the mark away
    EXPECT_FALSE(view.ListIsHighlighted(kMuxList, 1));
    EXPECT_EQ(view.GetText(kFrequency), "12603");
    ClickButton(dialog, kCancel);
  };
  EXPECT_EQ(RunTuneDialog(nullptr, TuneLayout::kDvbs, folder()), 0);
  EXPECT_TRUE(driven);
  // The field showed 12603 when Cancel was pressed; the record must still hold the frequency tuned
  // before.
  EXPECT_EQ(host_->SourceContext.nFrequency, 11778);
}

// Tab walks the controls in the template's order, which is the visual
// one: each radio group is one stop, hidden and disabled controls none;
// Enter is the default button (Tune), Escape the Cancel.
TEST_F(TuneQtSmokeTest, KeyboardReachesTheControlsInTheirOrder) {
  WriteAstra();
  CopyText(host_->szCurrentSatellite, "Astra 1");
  // The dialog is opened once per key, since either key closes it: Escape must give 0 and Return
  // 1.
  for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key);
    bool driven = false;
    drivers_["dvbs"] = [&](QDialog* dialog, ui::DialogView&) {
      driven = true;
      const ui::DialogTemplate& t = TuneTemplate(TuneLayout::kDvbs);
      std::vector<int> expected;
      // The expected stops are the template's controls filtered by the live state of their
      // widgets. Nothing here treats radio groups specially, so a group is one stop only if its
      // other buttons refuse Tab focus.
      for (const ui::Control& c : t.controls) {
        QWidget* w = dialog->findChild<QWidget*>(QString::fromLatin1(ui::kQtControlNamePrefix) +
                                                 QString::number(c.id));
        ASSERT_NE(w, nullptr) << c.id;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            c.kind != ui::ControlKind::kLabel) {
          expected.push_back(c.id);
        }
      }
      // Guards the calls of front() below and keeps a nearly empty list from passing as a correct
      // order.
      ASSERT_GT(expected.size(), 10u);
      dialog->activateWindow();
      Control<QWidget>(dialog, expected.front())->setFocus(Qt::TabFocusReason);
      std::vector<int> reached;
      // The focused control is noted before each Tab, so as many presses as there are stops record
      // each one, and the last press must lead back to the first.
      for (size_t k = 0; k < expected.size(); ++k) {
        QWidget* focused = dialog->focusWidget();
        ASSERT_NE(focused, nullptr);
        // Cuts the name prefix off to get the control id back, so the 3 must equal the length of
        // kQtControlNamePrefix.
        reached.push_back(focused->objectName().mid(3).toInt());
        QTest::keyClick(focused, Qt::Key_Tab);
      }
      EXPECT_EQ(reached, expected);
      EXPECT_EQ(dialog->focusWidget(), Control<QWidget>(dialog, expected.front()))
          << "Tab comes round to the first control";
      // Sent to an edit field rather than to a button, so the dialog itself has to pass Return to
      // Tune and Escape to Cancel.
      QTest::keyClick(Control<QWidget>(dialog, kFrequency), static_cast<Qt::Key>(key));
    };
    const int result = RunTuneDialog(nullptr, TuneLayout::kDvbs, folder());
    EXPECT_TRUE(driven);
    EXPECT_EQ(result, key == Qt::Key_Return ? 1 : 0);
  }
}

TEST_F(TuneQtSmokeTest, ListsFollowTheArrowsAndHomeEnd) {
  WriteAstra();
  bool driven = false;
  drivers_["dvbs"] = [&](QDialog* dialog, ui::DialogView& view) {
    driven = true;
    ClickRow(dialog, kSatelliteList, 0);
    auto* muxes = Control<QTreeView>(dialog, kMuxList);
    ASSERT_EQ(muxes->model()->rowCount(), 3);
    dialog->activateWindow();
    muxes->setFocus(Qt::TabFocusReason);
    // Each key moves the selection as a click on the row would: the
    // fields follow.
    struct Step {
      Qt::Key key;
      int row;
    };
    // Each expected row follows from the one before, so the order matters: End goes to 2, Up to 1,
    // Down back to 2. Starting with Home makes the sequence independent of the row selected at
    // first.
    for (const Step& step : {Step{Qt::Key_Home, 0}, Step{Qt::Key_End, 2}, Step{Qt::Key_Up, 1},
                             Step{Qt::Key_Down, 2}, Step{Qt::Key_Home, 0}, Step{Qt::Key_Down, 1}}) {
      SCOPED_TRACE(step.key);
      QTest::keyClick(muxes, step.key);
      EXPECT_EQ(view.ListSelection(kMuxList), step.row);
      const QString cell = muxes->model()->data(muxes->model()->index(step.row, 0)).toString();
      EXPECT_EQ(cell.toStdString(), view.GetText(kFrequency));
    }
    // Closes without Tune or Cancel; only the selection is of interest, so the result is not
    // checked.
    view.EndDialog(0);
  };
  RunTuneDialog(nullptr, TuneLayout::kDvbs, folder());
  EXPECT_TRUE(driven);
}

}  // namespace
}  // namespace zv::sat
