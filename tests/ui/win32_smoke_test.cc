// The Win32 backend on a real window system (Wine under Xvfb in CI): a
// sample dialog with every control kind, driven through its real controls,
// read back from them, and saved as a screenshot under the build tree.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/ui/win32_screenshot.h"
#include "ui/dialog.h"
#include "ui/win32/win32_backend.h"

namespace zv::ui {
namespace {

using namespace win32test;

// Ids count up from 100 to kOpenNested at 117, clear of the small ids such as IDOK (1) and
// IDCANCEL (2) that Win32 sends for Enter and Escape. The same ids name the controls in the
// template, in the DialogView calls and in GetDlgItem.
enum SampleId : int {
  kName = 100,
  kNumber,
  kApply,
  kCheck,
  kRadioGroup,
  kRadioA,
  kRadioB,
  kRadioC,
  kChoice,
  kList,
  kBar,
  kLine,
  kWarning,
  kAdd,
  kStatus,
  kHiddenLabel,
  kDisabledButton,
  kOpenNested,
};

// Builds a fresh template by value, so a test can change the name or width of its own copy. The
// name is the key under which a test queues its driver; the caption comes later, from OnInit.
DialogTemplate SampleTemplate() {
  using K = ControlKind;
  DialogTemplate t;
  t.name = "win32 sample";
  t.width = 260;
  t.height = 200;
  // Fields are id, kind, text, x, y, width, height and flags, with positions in dialog units. The
  // list at y 82 with height 70 ends at 152, which the shrink test repeats by hand. kGroupStart on
  // kRadioA and next on kChoice bounds the run of radios.
  t.controls = {
      {kStatus, K::kLabel, "Ready", 8, 8, 180, 10, kCentered},
      {kWarning, K::kIcon, "warning", 230, 6, 20, 20, 0},
      {kName, K::kEdit, "", 8, 22, 100, 12, kGroupStart},
      {kNumber, K::kEdit, "", 112, 22, 50, 12, kDigitsOnly},
      {kApply, K::kButton, "Apply", 168, 21, 50, 14, kDefaultButton},
      {kAdd, K::kButton, "add", 222, 21, 14, 12, kSmallButton},
      {kCheck, K::kCheckBox, "Tone", 8, 40, 60, 10, kGroupStart},
      {kRadioGroup, K::kGroupBox, "Polarity", 76, 36, 140, 24, 0},
      {kRadioA, K::kRadio, "H", 84, 46, 30, 10, kGroupStart},
      {kRadioB, K::kRadio, "V", 118, 46, 30, 10, 0},
      {kRadioC, K::kRadio, "L", 152, 46, 30, 10, 0},
      {kChoice, K::kComboList, "", 8, 64, 100, 12, kGroupStart},
      {kList, K::kReportList, "", 8, 82, 244, 70, 0},
      {kBar, K::kProgress, "", 8, 158, 244, 10, 0},
      {kLine, K::kSeparator, "", 8, 172, 244, 2, 0},
      {kHiddenLabel, K::kLabel, "hidden", 8, 180, 40, 10, kHidden},
      {kDisabledButton, K::kButton, "Disabled", 120, 178, 60, 14, kDisabled},
      {kOpenNested, K::kButton, "Nested...", 190, 178, 60, 14, 0},
  };
  return t;
}

// Records what the dialog hears; acts as a small tune dialog would.
class SampleBehavior : public DialogBehavior {
 public:
  // Runs before the queued driver, which depends on the view pointer stored here and on the
  // entries, rows and clicks set up below.
  void OnInit(DialogView& view) override {
    this->view = &view;
    view.SetCaption("Win32 sample");
    for (const char* entry : {"DVB-S", "DVB-S2", "DSS"}) view.ComboAdd(kChoice, entry);
    view.ComboSelect(kChoice, 1);
    view.ListSetColumns(kList, {{"Frequency", 90, Align::kRight},
                                {"Pol", 40, Align::kCenter},
                                {"Symbol rate", 90, Align::kLeft}});
    // Adds rows 0 to 5 without texts; the list asks RowText for them when it needs them.
    view.ListAddRows(kList, 6);
    view.ProgressSetRange(kBar, 0, 10);
    view.StartTimer(1, 20);
    view.Focus(kName, true);
    // Posted, not run here: the click is handled after OnInit, yet before the driver starts, so
    // the driver finds exactly one kApply in commands.
    view.PostClick(kApply);
    view.PostClick(kDisabledButton);  // dropped: a disabled control takes no click
  }
  void OnCommand(DialogView& view, int id) override {
    commands.push_back(id);
    // The opening click finds kName empty and leaves "applied "; after a test enters "Astra 19.2E"
    // the next click gives "applied Astra 19.2E".
    if (id == kApply) view.SetText(kStatus, "applied " + view.GetText(kName));
    // open_nested may run a whole modal dialog, so this handler can stay on the stack until that
    // dialog closes. Tests that leave it empty ignore the button.
    if (id == kOpenNested && open_nested) open_nested(view);
  }
  void OnTextChanged(DialogView&, int id) override { text_changes.push_back(id); }
  // Logs the control id with the index now selected, -1 for none in the list. An id other than
  // kList is read as a drop-down.
  void OnSelectionChanged(DialogView& view, int id) override {
    selections.push_back({id, id == kList ? view.ListSelection(id) : view.ComboSelection(id)});
  }
  void OnDoubleClick(DialogView&, int id, int row) override { double_clicks.push_back({id, row}); }
  // Ticks 1, 2 and 3 move the bar to the same positions, well inside its range of 10. The third
  // stops the timer, so ticks stays at 3 however long the dialog remains open.
  void OnTimer(DialogView& view, int timer_id) override {
    if (timer_id != 1) return;
    view.ProgressSetPos(kBar, ++ticks);
    if (ticks == 3) view.StopTimer(1);
  }
  // Escape and the close box both end up here, so close_result is what RunModal returns for
  // either.
  void OnCloseRequest(DialogView& view) override { view.EndDialog(close_result); }
  // Reads the caption through the view, which shows that the view still answers while the dialog
  // is being destroyed.
  void OnDestroy(DialogView& view) override { destroyed_caption = view.Caption(); }
  // Computes the text from the current row index and stores nothing: row 3 gives 10775, V and
  // 23500. After a row is deleted the texts therefore do not move up; row 0 still reads 10700.
  std::string RowText(int list_id, int row, int column) override {
    if (list_id != kList) return "?";
    switch (column) {
      case 0:
        return std::to_string(10700 + 25 * row);
      case 1:
        return row % 2 ? "V" : "H";
      default:
        return std::to_string(22000 + 500 * row);
    }
  }

  // Stays null when OnInit never runs, which the test of dialogs that cannot be shown relies on.
  DialogView* view = nullptr;
  std::function<void(DialogView&)> open_nested;
  // Not 0, because RunModal returns 0 for a dialog it could not show.
  int close_result = 5;
  int ticks = 0;
  std::vector<int> commands;
  std::vector<int> text_changes;
  std::vector<std::pair<int, int>> selections;
  std::vector<std::pair<int, int>> double_clicks;
  std::string destroyed_caption;
};

// GoogleTest builds a new fixture for each test, so the time limit and the driver queues start
// afresh. Members are destroyed in reverse order, so the guard outlives the drivers.
class Win32SmokeTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running; TearDown still runs and passes, as nothing was
  // opened or queued.
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "no display";
  }
  // Fails a test that opened a dialog it had no driver for, or queued a driver whose dialog never
  // opened. Without this, expectations inside an unused driver would be silently passed over.
  void TearDown() override {
    EXPECT_TRUE(drivers.Undriven().empty());
    EXPECT_TRUE(drivers.Unused().empty());
  }
  HangGuard guard{60};
  DialogDrivers drivers;
};

// The driver runs inside RunModal on this same thread, so its expectations are checked before
// RunModal returns and it may use this function's locals by reference. Its steps build on one
// another: later indexes and event lists assume the earlier clicks and deletions.
TEST_F(Win32SmokeTest, EveryControlKindDrivenThroughRealControls) {
  SampleBehavior behavior;
  DialogTemplate sample = SampleTemplate();
  std::string screenshot;
  Bitmap taken;
  drivers.OnDialog("win32 sample", [&](HWND dialog) {
    DialogView& view = *behavior.view;
    // Opening: caption set, posted click delivered, the disabled one dropped.
    EXPECT_EQ(Text(dialog), "Win32 sample");
    EXPECT_EQ(behavior.commands, std::vector<int>{kApply});
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kName));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kHiddenLabel)));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kDisabledButton)));
    EXPECT_EQ(view.ComboSelection(kChoice), 1);
    EXPECT_EQ(view.GetText(kChoice), "DVB-S2");

    // Fields: typing keys into the digits-only one keeps the digits.
    Type(dialog, kNumber, "12ab3");
    EXPECT_EQ(Text(dialog, kNumber), "123");
    // Drops the events logged so far, such as those from typing into kNumber, so the comparisons
    // below count from here.
    behavior.text_changes.clear();
    SetFieldText(dialog, kName, "Astra");
    EXPECT_EQ(behavior.text_changes, std::vector<int>{kName});
    view.SetText(kName, "Astra 19.2E");  // from code: one event too
    EXPECT_EQ(behavior.text_changes, (std::vector<int>{kName, kName}));
    EXPECT_EQ(view.GetText(kName), "Astra 19.2E");

    // Buttons, check box, radios.
    Click(dialog, kApply);
    EXPECT_EQ(Text(dialog, kStatus), "applied Astra 19.2E");
    Click(dialog, kCheck);
    EXPECT_TRUE(Checked(dialog, kCheck));
    EXPECT_TRUE(view.IsChecked(kCheck));
    Click(dialog, kRadioB);
    EXPECT_TRUE(view.IsChecked(kRadioB));
    EXPECT_FALSE(view.IsChecked(kRadioA));
    // A posted click needs the message loop, unlike Click, whose effect is checked at once. Hence
    // the pump before reading the radio.
    view.PostClick(kRadioC);
    EXPECT_TRUE(PumpUntil([&] { return Checked(dialog, kRadioC); }));
    EXPECT_FALSE(Checked(dialog, kRadioB));
    // The first kApply is the click posted by OnInit, the second the one above. Radios that lose
    // their mark add no entry, nor does the disabled button.
    EXPECT_EQ(behavior.commands, (std::vector<int>{kApply, kApply, kCheck, kRadioB, kRadioC}));

    // Drop-down: the user's pick is an event, the code's is not.
    behavior.selections.clear();
    ChooseEntry(dialog, kChoice, 2);
    view.ComboSelect(kChoice, 0);
    EXPECT_EQ(behavior.selections, (std::vector<std::pair<int, int>>{{kChoice, 2}}));
    EXPECT_EQ(view.GetText(kChoice), "DVB-S");

    // Report list: texts on demand, selections by click and by code.
    ASSERT_EQ(RowCount(dialog, kList), 6);
    for (int row = 0; row < 6; ++row) {
      for (int column = 0; column < 3; ++column) {
        EXPECT_EQ(Cell(dialog, kList, row, column), behavior.RowText(kList, row, column));
      }
    }
    behavior.selections.clear();
    ClickRow(dialog, kList, 3);
    // Unlike ComboSelect, ListSelect called from code reports the change, but only when the row
    // differs from the current one.
    view.ListSelect(kList, 4);
    view.ListSelect(kList, 4);  // no change, no event
    EXPECT_EQ(behavior.selections, (std::vector<std::pair<int, int>>{{kList, 3}, {kList, 4}}));
    view.ListSetHighlight(kList, 1, true);
    EXPECT_TRUE(view.ListIsHighlighted(kList, 1));
    EXPECT_NE(SendDlgItemMessageA(dialog, kList, LVM_GETITEMSTATE, 1, LVIS_DROPHILITED), 0);
    EXPECT_FALSE(view.ListIsHighlighted(kList, 2));
    view.ListDeleteRow(kList, 0);  // the selection moves with its row, silently
    // Row 0 is gone, so the selection goes from 4 to 3 and the highlight from 1 to 0, while the
    // event list keeps its two entries.
    EXPECT_EQ(view.ListSelection(kList), 3);
    EXPECT_TRUE(view.ListIsHighlighted(kList, 0));
    EXPECT_EQ(view.ListRowCount(kList), 5);
    EXPECT_EQ(behavior.selections.size(), 2u);
    DoubleClickRow(dialog, kList, 1);
    EXPECT_EQ(behavior.double_clicks, (std::vector<std::pair<int, int>>{{kList, 1}}));
    EXPECT_EQ(view.ListSelection(kList), 1);
    behavior.selections.clear();
    // -1 clears the selection and is itself reported as an event with index -1.
    view.ListSelect(kList, -1);
    EXPECT_EQ(SelectedRow(dialog, kList), -1);
    view.ListSelect(kList, 1);
    EXPECT_EQ(SelectedRow(dialog, kList), 1);
    EXPECT_EQ(behavior.selections, (std::vector<std::pair<int, int>>{{kList, -1}, {kList, 1}}));
    // Five rows were left after the deletion, so two more make 7 and the last index is 6, whose
    // frequency reads 10850.
    view.ListAddRows(kList, 2);
    EXPECT_EQ(RowCount(dialog, kList), 7);
    EXPECT_EQ(Cell(dialog, kList, 6, 0), behavior.RowText(kList, 6, 0));

    // The timer ticks by itself; it moves the real bar and stops at three.
    EXPECT_TRUE(PumpUntil([&] { return behavior.ticks >= 3; }));
    EXPECT_EQ(SendDlgItemMessageA(dialog, kBar, PBM_GETPOS, 0, 0), 3);

    // Must come before the Escape below, while the dialog is still open. The pixels kept in taken
    // are compared with the file once the dialog has closed.
    screenshot = SaveScreenshot(dialog, "win32_sample", &taken);
    // The key is only posted, so the dialog closes after this driver has returned.
    PressKey(dialog, VK_ESCAPE);
  });

  EXPECT_EQ(RunModal(nullptr, sample, behavior), 5);
  EXPECT_EQ(behavior.ticks, 3);
  EXPECT_EQ(behavior.destroyed_caption, "Win32 sample");
  EXPECT_FALSE(guard.Fired());

  // The screenshot is the dialog as drawn: its size, more than a blank.
  ASSERT_FALSE(screenshot.empty());
  Bitmap saved;
  ASSERT_TRUE(LoadBmp(screenshot, &saved));
  EXPECT_EQ(saved.width, taken.width);
  EXPECT_EQ(saved.height, taken.height);
  EXPECT_EQ(saved.pixels, taken.pixels);
  EXPECT_GT(saved.DistinctColours(), 3u);
}

// default_button counts from 0 within the button set, while expected_default_id is the Win32 id it
// must map to: kOkCancel with 1 gives IDCANCEL.
struct BoxCase {
  Buttons buttons;
  int default_button;
  int press;  // button id, 0 for Enter on the default
  int expected_default_id;
  Answer expected;
};

TEST_F(Win32SmokeTest, MessageBoxesShowTheirTextsAndAnswerWithTheButtonPressed) {
  const std::vector<BoxCase> cases = {
      {Buttons::kOk, 0, 0, IDOK, Answer::kOk},
      {Buttons::kOkCancel, 0, IDCANCEL, IDOK, Answer::kCancel},
      {Buttons::kOkCancel, 1, 0, IDCANCEL, Answer::kCancel},
      {Buttons::kYesNo, 0, 0, IDYES, Answer::kYes},
      {Buttons::kYesNo, 1, 0, IDNO, Answer::kNo},
      {Buttons::kYesNo, 1, IDYES, IDNO, Answer::kYes},
  };
  std::vector<int> presses;
  for (const BoxCase& c : cases) presses.push_back(c.press);
  // Must exist before the boxes open. It takes the presses in order, so press i meets box i.
  BoxAnswerer answerer(presses);
  SampleBehavior behavior;
  std::vector<Answer> answers;
  drivers.OnDialog("win32 sample", [&](HWND dialog) {
    for (size_t i = 0; i < cases.size(); ++i) {
      // Blocks until the box is answered, which keeps answers in step with cases.
      answers.push_back(behavior.view->MessageBox("Question " + std::to_string(i),
                                                  "Zarvelon Source Helper", Icon::kQuestion,
                                                  cases[i].buttons, cases[i].default_button));
    }
    Close(dialog);
  });
  EXPECT_EQ(RunModal(nullptr, SampleTemplate(), behavior), 5);
  // A box without an owner, through the backend.
  BoxAnswerer owner_less({IDOK});
  EXPECT_EQ(ui::MessageBox(nullptr, "No owner", "Firewire D-VHS Interface", Icon::kError),
            Answer::kOk);

  // The sizes are asserted first because the loop indexes both lists.
  ASSERT_EQ(answers.size(), cases.size());
  ASSERT_EQ(answerer.Seen().size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(answers[i], cases[i].expected);
    EXPECT_EQ(answerer.Seen()[i].text, "Question " + std::to_string(i));
    EXPECT_EQ(answerer.Seen()[i].caption, "Zarvelon Source Helper");
    EXPECT_EQ(answerer.Seen()[i].default_id, cases[i].expected_default_id);
  }
  ASSERT_EQ(owner_less.Seen().size(), 1u);
  EXPECT_EQ(owner_less.Seen()[0].text, "No owner");
  EXPECT_FALSE(guard.Fired());
}

// Control nests on one thread: the outer driver's click runs OnCommand, which calls open_nested
// and its RunModal, which runs the nested driver. The worker then closes the inner dialog with 7,
// and the calls unwind back to the outer driver.
TEST_F(Win32SmokeTest, NestedDialogTakesWorkerCallsAndClosesFromTheWorker) {
  SampleBehavior outer, inner;
  DialogTemplate nested = SampleTemplate();
  // Only the name differs, so that each dialog finds its own driver. The control ids can repeat,
  // since they are looked up within one dialog.
  nested.name = "win32 nested";
  int inner_result = -1;
  HWND inner_parent = nullptr;
  outer.open_nested = [&](DialogView& view) {
    inner_result = RunModal(view.Window(), nested, inner);
    inner_parent = view.Window();
  };
  DWORD dialog_thread = GetCurrentThreadId();
  DWORD ran_on = 0;
  int runs = 0;
  // Declared outside the driver because the thread may still be running when the driver returns.
  // It is joined after RunModal; destroying a joinable std::thread would end the process.
  std::thread worker;
  HWND inner_owner = nullptr;
  drivers.OnDialog("win32 sample", [&](HWND dialog) {
    Click(dialog, kOpenNested);  // returns once the nested dialog has closed
    EXPECT_EQ(inner_result, 7);
    EXPECT_EQ(inner_parent, dialog);
    EXPECT_EQ(inner_owner, dialog);
    Close(dialog);
  });
  drivers.OnDialog("win32 nested", [&](HWND dialog) {
    inner_owner = GetWindow(dialog, GW_OWNER);
    DialogView* view = inner.view;
    // view is copied because it is a local of the driver, which may return before the worker
    // reaches CloseFromWorker. The other captures are locals of the test and outlive the join.
    worker = std::thread([&, view] {
      view->RunOnDialogThread([&] {
        ran_on = GetCurrentThreadId();
        ++runs;
        view->SetText(kStatus, "from the worker");
      });
      view->CloseFromWorker(7);
    });
    // The worker's call waits for this thread to handle it.
    EXPECT_TRUE(PumpUntil([&] { return runs == 1; }));
    EXPECT_EQ(Text(dialog, kStatus), "from the worker");
  });
  EXPECT_EQ(RunModal(nullptr, SampleTemplate(), outer), 5);
  worker.join();
  EXPECT_EQ(ran_on, dialog_thread);
  EXPECT_EQ(runs, 1);
  // OnInit sets the same caption for both dialogs, so the nested one differs in its template name
  // but not here.
  EXPECT_EQ(inner.destroyed_caption, "Win32 sample");
  EXPECT_EQ((drivers.Opened()), (std::vector<std::string>{"win32 sample", "win32 nested"}));
  EXPECT_FALSE(guard.Fired());
}

TEST_F(Win32SmokeTest, BusyCursorShrinkEnterAndTheCtrlKey) {
  SampleBehavior behavior;
  // Differs from the default 5, so the return value checked at the end must have come from this
  // field.
  behavior.close_result = 9;
  drivers.OnDialog("win32 sample", [&](HWND dialog) {
    DialogView& view = *behavior.view;
    view.BeginBusy();
    // GetCapture reports the capture of the calling thread, so this check works only because the
    // driver runs on the dialog's thread.
    EXPECT_EQ(GetCapture(), dialog);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_WAIT));
    view.EndBusy();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

    // The dialog ends at the bottom edge of the list, as wide as before.
    RECT before, after, bottom{0, 0, 1, 82 + 70};
    GetWindowRect(dialog, &before);
    view.ShrinkToBottomOf(kList);
    GetWindowRect(dialog, &after);
    MapDialogRect(dialog, &bottom);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.bottom, bottom.bottom);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.top, before.top);
    SaveScreenshot(dialog, "win32_sample_shrunk");

    BYTE keys[256];
    // Reads the thread's whole key table first, so that only the Ctrl entry changes. The high bit,
    // 0x80, means the key is down.
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(view.IsCtrlDown());
    // Releases Ctrl again, or it would still count as held when Enter is pressed below.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    EXPECT_FALSE(view.IsCtrlDown());

    // Enter presses the default button; then the close box.
    behavior.commands.clear();
    PressKey(dialog, VK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return !behavior.commands.empty(); }));
    EXPECT_EQ(behavior.commands, std::vector<int>{kApply});
    Close(dialog);
  });
  EXPECT_EQ(RunModal(nullptr, SampleTemplate(), behavior), 9);
  EXPECT_FALSE(guard.Fired());
}

// No driver is queued, so TearDown also confirms that no dialog opened. The null view shows that
// OnInit was not called.
TEST_F(Win32SmokeTest, DialogsThatCannotBeShownReturnZeroWithoutEvents) {
  struct Case {
    const char* what;
    HWND parent;
    int width;
  };
  // Each case spoils one thing: the first has a usable width of 100, the second no owner. A Win32
  // dialog template holds its width in a signed 16-bit field, at most 32767, so 40000 does not
  // fit.
  const Case cases[] = {
      {"owner that is no window", reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7FFF0)), 100},
      {"size beyond the template's fields", nullptr, 40000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SampleBehavior behavior;
    DialogTemplate t = SampleTemplate();
    t.width = c.width;
    EXPECT_EQ(RunModal(c.parent, t, behavior), 0);
    EXPECT_EQ(behavior.view, nullptr);
  }
}

}  // namespace
}  // namespace zv::ui
