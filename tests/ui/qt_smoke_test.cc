// The Qt backend on the offscreen platform: a dialog with every kind of
// control, driven through real widget events, read back, and saved as a
// screenshot under the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>

#include "ui/button_glyph.h"
#include "ui/list_columns.h"
#include "ui/open_file.h"
#include "ui/qt/qt_entry.h"

// Runs sample dialogs modally through the Qt backend and acts on them from inside the modal loop.
// Each test calls RunModal; the opened hook then hands the dialog to RunDriver, which calls the
// test's driver_ with both the QDialog and its DialogView. The driver sends real key and mouse
// events to the widgets, while the DialogBehavior subclass receives the callbacks and logs them or
// answers from worker threads. A test must therefore set driver_ before RunModal, and something
// has to end the dialog, or RunModal does not return.
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
extern "C" void ZarvelonUiQt_SetOpenedHook(ZvQtOpenedHook hook, void* user);

namespace zv::ui {
namespace {

// The event log spells these ids as numbers, so a new entry in the middle shifts the expected
// strings. Counting from 10, kCheck is 14 ("command 14"), kRadioA to kRadioY are 15 to 19, kCombo
// is 20 and kList is 21.
enum : int {
  kName = 10,
  kCode,
  kOk,
  kApply,
  kCheck,
  kRadioA,
  kRadioB,
  kRadioC,
  kRadioX,
  kRadioY,
  kCombo,
  kList,
  kBar,
  kOff,
  kLabel,
  kGroup,
  kLine,
  kWarn,
  kAdd,
};

// Order matters for the radios: a kGroupStart flag opens a group that runs on to the next one,
// giving A, B, C and then X, Y. The last string of kAdd is its spoken name, which the tests expect
// as tooltip and accessible name, while its caption "add" picks the glyph.
DialogTemplate Sample() {
  DialogTemplate t;
  t.name = "qt-sample";
  t.caption = "Sample";
  t.width = 220;
  t.height = 190;
  t.controls = {
      {kGroup, ControlKind::kGroupBox, "Group", 2, 2, 216, 60, 0},
      {kLabel, ControlKind::kLabel, "Name:", 8, 14, 30, 8, 0},
      {kName, ControlKind::kEdit, "", 40, 12, 80, 12, 0},
      {kCode, ControlKind::kEdit, "", 40, 27, 80, 12, kDigitsOnly},
      {kOk, ControlKind::kButton, "OK", 160, 12, 50, 14, kDefaultButton},
      {kApply, ControlKind::kButton, "Apply", 160, 28, 50, 14, 0},
      {kCheck, ControlKind::kCheckBox, "Check", 8, 44, 60, 10, 0},
      {kRadioA, ControlKind::kRadio, "A", 8, 66, 25, 10, kGroupStart},
      {kRadioB, ControlKind::kRadio, "B", 35, 66, 25, 10, 0},
      {kRadioC, ControlKind::kRadio, "C", 62, 66, 25, 10, 0},
      {kRadioX, ControlKind::kRadio, "X", 100, 66, 25, 10, kGroupStart},
      {kRadioY, ControlKind::kRadio, "Y", 127, 66, 25, 10, 0},
      {kWarn, ControlKind::kIcon, "warning", 190, 64, 20, 20, 0},
      {kCombo, ControlKind::kComboList, "", 8, 80, 100, 60, 0},
      {kAdd, ControlKind::kButton, "add", 112, 80, 12, 12, kSmallButton, 0, "Add entry"},
      {kOff, ControlKind::kButton, "Off", 160, 80, 50, 14, kDisabled},
      {kList, ControlKind::kReportList, "", 8, 96, 204, 60, 0},
      {kLine, ControlKind::kSeparator, "", 8, 160, 204, 1, 0},
      {kBar, ControlKind::kProgress, "", 8, 164, 204, 10, 0},
  };
  return t;
}

// Logs callbacks as strings in the order they arrive, so one comparison covers order, arguments
// and the absence of unwanted events.
class Recorder : public DialogBehavior {
 public:
  std::vector<std::string> events;
  int rows = 5;
  // Starts at a value other than the kYes the test expects, so a box that never answered is
  // noticed.
  Answer apply_answer = Answer::kOk;

  // Filling the controls here must raise no callbacks: the driver expects just "init" and the
  // posted click in the log, although a combo entry is selected and a radio checked.
  void OnInit(DialogView& view) override {
    events.push_back("init");
    view.ComboAdd(kCombo, "one");
    view.ComboAdd(kCombo, "two");
    view.ComboAdd(kCombo, "three");
    view.ComboSelect(kCombo, 0);
    // One column has the default alignment and one is right-aligned, so the header test compares
    // two different cases. The widths are for the reference font and are scaled by the backend.
    view.ListSetColumns(kList, {{"Name", 120}, {"Value", 60, Align::kRight}});
    view.ListAddRows(kList, rows);
    view.SetCheck(kRadioA, true);
    view.SetCaption("Sample dialog");
    view.PostClick(kCheck);
  }
  // Logs before acting, because MessageBox runs a nested loop and would otherwise let later events
  // be logged ahead of this command.
  void OnCommand(DialogView& view, int id) override {
    events.push_back("command " + std::to_string(id));
    if (id == kOk) view.EndDialog(1);
    if (id == kApply) {
      // The final 1 is the zero-based default button: of Yes and No it selects No, which the test
      // checks on the real box.
      apply_answer = view.MessageBox("Apply now?", "Zarvelon Source Helper", Icon::kQuestion,
                                     Buttons::kYesNo, 1);
    }
  }
  void OnTextChanged(DialogView& view, int id) override {
    events.push_back("text " + std::to_string(id) + " " + view.GetText(id));
  }
  void OnSelectionChanged(DialogView&, int id) override {
    events.push_back("selection " + std::to_string(id));
  }
  void OnDoubleClick(DialogView&, int id, int row) override {
    events.push_back("double " + std::to_string(id) + " " + std::to_string(row));
  }
  void OnCloseRequest(DialogView&) override { events.push_back("close"); }  // refused
  void OnDestroy(DialogView&) override { events.push_back("destroy"); }
  // Text is computed from the current row index, not stored per row, so after a row is deleted the
  // remaining rows are still numbered from 0.
  std::string RowText(int, int row, int column) override {
    return "r" + std::to_string(row) + "c" + std::to_string(column);
  }
};

using Driver = std::function<void(QDialog*, DialogView&)>;

// Called by the backend with the fixture's driver_ as user. The handle is cast to QWidget first
// and then down to QDialog. An empty driver is skipped, since calling an empty std::function
// throws; the worker tests rely on this.
void RunDriver(HWND dialog, DialogView* view, const char*, void* user) {
  auto& driver = *static_cast<Driver*>(user);
  if (driver) driver(static_cast<QDialog*>(static_cast<QWidget*>(dialog)), *view);
}

template <typename W>
W* Control(QDialog* dialog, int id) {
  return dialog->findChild<W*>(QString::fromLatin1(kQtControlNamePrefix) + QString::number(id));
}

// Runs fn on the next modal box or file dialog that opens.
template <typename W>
void WhenOpened(std::function<void(W*)> fn) {
  // Must be called before the action that opens the window, since that action blocks in a nested
  // event loop and the zero timer fires there. fn is copied into the timer's lambda because this
  // function has returned by then; whatever fn captures by reference must still be alive.
  QTimer::singleShot(0, [fn] {
    auto* widget = qobject_cast<W*>(QApplication::activeModalWidget());
    ASSERT_NE(widget, nullptr);
    fn(widget);
  });
}

class QtSmokeTest : public ::testing::Test {
 protected:
  // The hook gets the address of driver_, not its value, so a test may assign the driver after
  // SetUp.
  void SetUp() override {
    backend_ = ZarvelonUiQt_Backend(nullptr);
    InstallBackend(backend_);
    ZarvelonUiQt_SetOpenedHook(&RunDriver, &driver_);
  }
  // Clears the hook before the fixture, and with it driver_, is destroyed; otherwise the hook
  // would keep a dangling pointer.
  void TearDown() override {
    ZarvelonUiQt_SetOpenedHook(nullptr, nullptr);
    InstallBackend(nullptr);
  }
  Backend* backend_ = nullptr;
  Driver driver_;
};

TEST_F(QtSmokeTest, RadioGroupsGlyphsAndHeadersLookAsOnWin32) {
  Recorder behavior;
  DialogTemplate sample = Sample();
  driver_ = [&](QDialog* dialog, DialogView& view) {
    auto radio = [&](int id) { return Control<QRadioButton>(dialog, id); };
    // Returns those of the given radios that Tab can reach, judged by the TabFocus bit of their
    // focus policy.
    auto tab_stops = [&](std::initializer_list<int> ids) {
      std::vector<int> stops;
      for (int id : ids) {
        if (radio(id)->focusPolicy() & Qt::TabFocus) stops.push_back(id);
      }
      return stops;
    };
    // One Tab stop per group: the checked radio, or the first.
    EXPECT_EQ(tab_stops({kRadioA, kRadioB, kRadioC}), std::vector<int>{kRadioA});
    // Nothing in this group is checked, so its first radio takes the Tab stop.
    EXPECT_EQ(tab_stops({kRadioX, kRadioY}), std::vector<int>{kRadioX});
    // The arrows move the check within the group, around it, as a click.
    radio(kRadioA)->setFocus();
    // Drops the events of the opening, so the comparison below sees the arrow keys alone.
    behavior.events.clear();
    QTest::keyClick(radio(kRadioA), Qt::Key_Down);
    EXPECT_TRUE(view.IsChecked(kRadioB));
    EXPECT_FALSE(view.IsChecked(kRadioA));
    EXPECT_EQ(dialog->focusWidget(), radio(kRadioB));
    EXPECT_EQ(tab_stops({kRadioA, kRadioB, kRadioC}), std::vector<int>{kRadioB});
    QTest::keyClick(radio(kRadioB), Qt::Key_Up);
    // Up from the first radio wraps round to the last. The three keys go A to B, B to A and A to
    // C, hence commands 16, 15 and 17.
    QTest::keyClick(radio(kRadioA), Qt::Key_Up);
    EXPECT_TRUE(view.IsChecked(kRadioC));
    EXPECT_FALSE(view.IsChecked(kRadioX));  // the other group is not touched
    EXPECT_EQ(behavior.events,
              (std::vector<std::string>{"command 16", "command 15", "command 17"}));

    // The small button shows the glyph Win32 draws; its name, what it
    // does, is its tooltip.
    auto* add = Control<QPushButton>(dialog, kAdd);
    EXPECT_TRUE(add->text().isEmpty());
    EXPECT_EQ(add->toolTip(), "Add entry");
    EXPECT_EQ(add->accessibleName(), "Add entry");
    EXPECT_FALSE(add->icon().isNull());
    QImage glyph = add->icon().pixmap(add->iconSize()).toImage();
    if (!glyph.isNull()) {  // the dialog still closes below when it is missing
      // Converts glyph grid units to pixels. At a scale of 2, a line from 2 to 8 has its midpoint
      // at 5 and is sampled at pixel 10.
      const double scale = static_cast<double>(glyph.width()) / kButtonGlyphSize;
      for (const IconLine& l : kAddLines) {
        const int x = static_cast<int>((l.x1 + l.x2) / 2.0 * scale);
        const int y = static_cast<int>((l.y1 + l.y2) / 2.0 * scale);
        // Asks for more than half opacity rather than full, which leaves room for smoothed edges
        // at the middle of a stroke.
        EXPECT_GT(qAlpha(glyph.pixel(x, y)), 128) << x << "," << y;
      }
      // The corner must stay transparent so that the button's own background shows through.
      EXPECT_EQ(qAlpha(glyph.pixel(0, 0)), 0);
      // Disabled, the glyph is drawn in the disabled text's colour, not navy.
      const QImage greyed = add->icon().pixmap(add->iconSize(), QIcon::Disabled).toImage();
      const QColor disabled = add->palette().color(QPalette::Disabled, QPalette::ButtonText);
      const IconLine& l = kAddLines[0];
      const QColor seen = greyed.pixelColor(static_cast<int>((l.x1 + l.x2) / 2.0 * scale),
                                            static_cast<int>((l.y1 + l.y2) / 2.0 * scale));
      EXPECT_EQ(seen.rgb(), disabled.rgb());
      // Without this check, a palette whose disabled text happened to be navy would let the
      // comparison above prove nothing.
      EXPECT_NE(seen.rgb(), QColor(0, 0, 128).rgb());
    }

    // Headers are aligned as their cells are.
    QAbstractItemModel* model = Control<QTreeView>(dialog, kList)->model();
    for (int column : {0, 1}) {
      EXPECT_EQ(model->headerData(column, Qt::Horizontal, Qt::TextAlignmentRole),
                model->data(model->index(0, column), Qt::TextAlignmentRole))
          << column;
    }
    // Needed to leave the modal loop, as Recorder refuses close requests. The value becomes
    // RunModal's result.
    view.EndDialog(1);
  };
  EXPECT_EQ(backend_->RunModal(nullptr, sample, behavior), 1);
}

// Follows one long session in which later steps depend on the state left by earlier ones. The
// exact event list at the end also proves which steps were silent, so inserting or moving a step
// may change that list.
TEST_F(QtSmokeTest, EveryControlAnswersItsUserAndReadsBack) {
  Recorder behavior;
  DialogTemplate sample = Sample();
  driver_ = [&](QDialog* dialog, DialogView& view) {
    // The click posted during OnInit came before the dialog counts as open.
    EXPECT_EQ(behavior.events, (std::vector<std::string>{"init", "command 14"}));
    EXPECT_TRUE(view.IsChecked(kCheck));
    EXPECT_EQ(dialog->windowTitle(), "Sample dialog");
    // From here on the log holds what the final comparison expects.
    behavior.events.clear();

    // The letter and the minus are rejected by the digits-only field, so five keys give three text
    // events: "1", "12" and "123".
    QTest::keyClicks(Control<QLineEdit>(dialog, kCode), "12a-3");
    EXPECT_EQ(view.GetText(kCode), "123");
    view.SetText(kName, "Astra \xe9");  // 8-bit text comes back as it went in
    EXPECT_EQ(view.GetText(kName), "Astra \xe9");

    // Clicking a checked radio again leaves it checked but still reports a command, so "command
    // 17" is expected twice.
    QTest::mouseClick(Control<QRadioButton>(dialog, kRadioC), Qt::LeftButton);
    QTest::mouseClick(Control<QRadioButton>(dialog, kRadioC), Qt::LeftButton);
    QTest::mouseClick(Control<QRadioButton>(dialog, kRadioY), Qt::LeftButton);
    EXPECT_EQ(std::vector<bool>({view.IsChecked(kRadioA), view.IsChecked(kRadioB),
                                 view.IsChecked(kRadioC), view.IsChecked(kRadioX),
                                 view.IsChecked(kRadioY)}),
              std::vector<bool>({false, false, true, false, true}));

    auto* combo = Control<QComboBox>(dialog, kCombo);
    combo->setFocus();
    // Moves from entry 0, selected in OnInit, to entry 1. This is the combo's single logged event;
    // the selections made through the view below log nothing.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(view.ComboSelection(kCombo), 1);
    EXPECT_EQ(view.GetText(kCombo), "two");
    view.ComboSelect(kCombo, 7);  // out of range: none, and no event
    EXPECT_EQ(view.ComboSelection(kCombo), -1);
    EXPECT_EQ(view.ComboCount(kCombo), 3);
    // Entries added to a box showing none leave it showing none, as on
    // Win32; one showing an entry keeps it.
    view.ComboClear(kCombo);
    for (const char* entry : {"one", "two", "three"}) view.ComboAdd(kCombo, entry);
    EXPECT_EQ(view.ComboSelection(kCombo), -1);
    EXPECT_EQ(combo->currentText().toStdString(), "");
    view.ComboSelect(kCombo, 1);
    view.ComboAdd(kCombo, "four");
    EXPECT_EQ(view.ComboSelection(kCombo), 1);
    EXPECT_EQ(view.ComboCount(kCombo), 4);

    auto* list = Control<QTreeView>(dialog, kList);
    QAbstractItemModel* model = list->model();
    EXPECT_EQ(model->data(model->index(3, 1)).toString(), "r3c1");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Value");
    // Widths given for the reference font follow the dialog's font.
    const int alphabet = QFontMetrics(dialog->font()).horizontalAdvance(
        QLatin1String(ui::kColumnFontAlphabet));
    EXPECT_EQ(list->header()->sectionSize(0),
              ui::ColumnPixels(120, alphabet, list->logicalDpiX()));
    EXPECT_GE(list->header()->sectionSize(0), 120);
    // visualRect is in viewport coordinates, so the click has to go to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(model->index(2, 0)).center());
    EXPECT_EQ(view.ListSelection(kList), 2);
    view.ListSelect(kList, 3);
    view.ListSelect(kList, 3);  // no change: no event
    // Removing row 1 moves the selected row 3 up to index 2 and leaves 4 of the 5 rows. The
    // selected entry is the same one, and no selection event is logged.
    view.ListDeleteRow(kList, 1);
    EXPECT_EQ(view.ListSelection(kList), 2);
    EXPECT_EQ(view.ListRowCount(kList), 4);
    // The highlight is separate from the selection: row 0 is highlighted while row 2 stays
    // selected.
    view.ListSetHighlight(kList, 0, true);
    EXPECT_TRUE(view.ListIsHighlighted(kList, 0));
    EXPECT_FALSE(view.ListIsHighlighted(kList, 1));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::BackgroundRole).value<QBrush>(),
              QApplication::palette().brush(QPalette::Highlight));
    // A double click comes after the click that selects.
    QPoint row1 = list->visualRect(model->index(1, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1);
    EXPECT_EQ(view.ListSelection(kList), 1);

    view.ProgressSetRange(kBar, 0, 10);
    // A position past the range is clamped: 12 in a range of 0 to 10 reads back as 10.
    view.ProgressSetPos(kBar, 12);
    EXPECT_EQ(Control<QProgressBar>(dialog, kBar)->value(), 10);

    EXPECT_FALSE(view.IsEnabled(kOff));
    QTest::mouseClick(Control<QPushButton>(dialog, kOff), Qt::LeftButton);  // nothing
    view.Show(kAdd, false);
    EXPECT_TRUE(Control<QPushButton>(dialog, kAdd)->isHidden());
    view.Show(kAdd, true);

    // Armed before the click on Apply, which does not return until the box is closed. Yes is
    // clicked although No is the default, so kYes cannot come from the default button.
    WhenOpened<QMessageBox>([](QMessageBox* box) {
      EXPECT_EQ(box->text(), "Apply now?");
      EXPECT_EQ(box->windowTitle(), "Zarvelon Source Helper");
      EXPECT_EQ(box->icon(), QMessageBox::Question);
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      box->button(QMessageBox::Yes)->click();
    });
    QTest::mouseClick(Control<QPushButton>(dialog, kApply), Qt::LeftButton);
    EXPECT_EQ(behavior.apply_answer, Answer::kYes);

    int full = dialog->height();
    view.ShrinkToBottomOf(kBar);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the height that
    // reaches it.
    int bottom = Control<QProgressBar>(dialog, kBar)->geometry().bottom() + 1;
    EXPECT_LT(dialog->height(), full);
    EXPECT_NEAR(dialog->height(), bottom, 1);

    QDir().mkpath(ZV_SCREENSHOT_DIR);
    QString shot = QStringLiteral(ZV_SCREENSHOT_DIR "/qt-sample.png");
    EXPECT_TRUE(dialog->grab().save(shot));
    EXPECT_GT(QFileInfo(shot).size(), 0);

    QTest::keyClick(dialog, Qt::Key_Escape);  // refused by the behaviour
    EXPECT_TRUE(dialog->isVisible());
    // Return in an edit field presses kOk, whose handler ends the dialog with 1.
    QTest::keyClick(Control<QLineEdit>(dialog, kName), Qt::Key_Return);  // the default button
  };
  EXPECT_EQ(backend_->RunModal(nullptr, sample, behavior), 1);
  // Steps missing here were silent by design: the out-of-range combo selection, the repeated
  // ListSelect, the row deletion and the click on the disabled button. The three "selection 21"
  // entries are the click on row 2, ListSelect to row 3 and the click on row 1.
  EXPECT_EQ(behavior.events,
            (std::vector<std::string>{
                "text 11 1", "text 11 12", "text 11 123", "text 10 Astra \xe9", "command 17",
                "command 17", "command 19", "selection 20", "selection 21", "selection 21",
                "selection 21", "double 21 1", "command 13", "close", "command 12", "destroy"}));
}

// A scan thread: updates the dialog through RunOnDialogThread until the
// Stop button, which waits for it while handling events.
class ScanBehavior : public DialogBehavior {
 public:
  std::thread worker;
  // Each flag is written on one thread and read on the other: the dialog thread sets stop, the
  // worker sets done.
  std::atomic<bool> stop{false}, done{false};
  // Needs no lock: it is filled by calls run on the dialog thread and read by the test after
  // RunModal has returned.
  std::vector<int> seen;
  int ticks = 0;
  int ticks_at_stop = 0;

  void OnInit(DialogView& view) override {
    view.StartTimer(4, 1);
    worker = std::thread([this, &view] {
      for (int i = 1; !stop; ++i) {
        // i is captured by value, so each call records its own number. The test expects 1, 2, 3
        // and so on without a gap, meaning that no update was lost, repeated or reordered.
        view.RunOnDialogThread([this, &view, i] {
          view.ProgressSetPos(kBar, i % 100);
          seen.push_back(i);
        });
      }
      // Set after the last RunOnDialogThread has returned, so once it is seen the worker makes no
      // further calls.
      done = true;
    });
  }
  void OnTimer(DialogView& view, int id) override {
    // A loaded machine may tick before the worker's first update arrives.
    if (id != 4 || ++ticks < 3 || seen.empty()) return;
    // Must precede PumpEvents below: a tick delivered while pumping would re-enter this method and
    // join the worker a second time. It would also make ticks differ from ticks_at_stop.
    view.StopTimer(4);
    ticks_at_stop = ticks;
    // What a Stop button does: flag, then keep the dialog alive meanwhile.
    stop = true;
    while (!done) view.PumpEvents();
    // Joined after done is seen. Joining straight after setting stop could deadlock, because the
    // worker may be waiting for this thread to run its update.
    worker.join();
    // The join blocks the dialog thread, so CloseFromWorker has to return without waiting for that
    // thread to handle events. The 9 becomes RunModal's result.
    std::thread([&view] { view.CloseFromWorker(9); }).join();
  }
};

TEST_F(QtSmokeTest, WorkersUpdateAndCloseTheDialogOnItsThread) {
  ScanBehavior behavior;
  DialogTemplate sample = Sample();
  EXPECT_EQ(backend_->RunModal(nullptr, sample, behavior), 9);
  EXPECT_GE(behavior.ticks, 3);
  EXPECT_EQ(behavior.ticks, behavior.ticks_at_stop);  // none after the stop
  ASSERT_FALSE(behavior.seen.empty());
  for (size_t i = 0; i < behavior.seen.size(); ++i) EXPECT_EQ(behavior.seen[i], int(i) + 1);
}

// A worker still calling while the dialog is destroyed gets nothing run and
// is not left waiting.
class LateWorker : public DialogBehavior {
 public:
  std::thread worker;
  std::atomic<bool> stop{false};
  std::atomic<int> runs_after_destroy{0};
  // A plain bool is enough, as it is set in OnDestroy and read inside calls meant for the dialog
  // thread.
  bool destroyed = false;
  void OnInit(DialogView& view) override {
    worker = std::thread([this, &view] {
      // Asks for the close first and then keeps calling, so that calls are likely to be under way
      // when the destroy begins.
      view.CloseFromWorker(5);
      while (!stop) {
        view.RunOnDialogThread([this] {
          if (destroyed) ++runs_after_destroy;
        });
      }
    });
  }
  // destroyed is set first so that a call run from here on is counted. The join holds up the
  // dialog thread, so a call still waiting must be released by the backend, or the test hangs
  // here.
  void OnDestroy(DialogView&) override {
    destroyed = true;
    stop = true;
    worker.join();
  }
};

TEST_F(QtSmokeTest, CallsDuringTheDestroyReturnWithoutRunning) {
  LateWorker behavior;
  DialogTemplate sample = Sample();
  EXPECT_EQ(backend_->RunModal(nullptr, sample, behavior), 5);
  EXPECT_EQ(behavior.runs_after_destroy, 0);
}

TEST_F(QtSmokeTest, FileOpenDialogTakesTheRecordAndRemembersTheFolder) {
  QTemporaryDir temp;
  ASSERT_TRUE(temp.isValid());
  QString folder = temp.path();
  QFile(folder + "/astra.sdx").open(QIODevice::WriteOnly);
  std::string start = folder.toStdString();
  char file[256] = "";
  // A writable copy, since the remembered folder is written back into this buffer.
  char dir[256];
  std::strcpy(dir, start.c_str());
  // Pairs of description and patterns, each ended by a NUL. The written NUL at the end plus the
  // literal's own make the double NUL that closes the list.
  const char filter[] = "SatcoDX Files(*.sdx)\0*.sdx\0Lists\0*.csv;*.txt\0";
  ZvOpenFileName ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lpstrFilter = filter;
  // Counts from 1, so 2 preselects "Lists".
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = dir;
  ofn.lpstrTitle = "Import";

  // A description that already holds its pattern does not get it twice, and the semicolons between
  // patterns become spaces. Canonical paths are compared because the temporary folder may be
  // reached through a symbolic link.
  WhenOpened<QFileDialog>([&](QFileDialog* chooser) {
    EXPECT_EQ(chooser->windowTitle(), "Import");
    EXPECT_EQ(chooser->nameFilters(),
              (QStringList{"SatcoDX Files (*.sdx)", "Lists (*.csv *.txt)"}));
    EXPECT_EQ(chooser->selectedNameFilter(), "Lists (*.csv *.txt)");
    EXPECT_EQ(QDir(chooser->directory()).canonicalPath(), QDir(folder).canonicalPath());
    chooser->reject();
  });
  // Cancelling returns 0 and leaves the remembered folder as it was.
  EXPECT_EQ(OpenFileRememberingFolder(*backend_, &ofn), 0);
  EXPECT_STREQ(dir, start.c_str());

  WhenOpened<QFileDialog>([&](QFileDialog* chooser) {
    chooser->selectNameFilter("SatcoDX Files (*.sdx)");
    chooser->selectFile(folder + "/astra.sdx");
    // accept() is protected in QFileDialog but public in QDialog; being virtual, the call through
    // the base still runs the file dialog's version.
    static_cast<QDialog*>(chooser)->accept();
  });
  EXPECT_EQ(OpenFileRememberingFolder(*backend_, &ofn), 1);
  EXPECT_EQ(QFileInfo(file).canonicalFilePath(),
            QFileInfo(folder + "/astra.sdx").canonicalFilePath());
  EXPECT_EQ(QDir(dir).canonicalPath(), QDir(folder).canonicalPath());
  // The folder is written back with a trailing slash, which the starting path did not have.
  EXPECT_EQ(dir[std::strlen(dir) - 1], '/');
  // The filter chosen in the dialog is written back too: from 2 to 1, the first pair.
  EXPECT_EQ(ofn.nFilterIndex, 1);
}

}  // namespace
}  // namespace zv::ui
