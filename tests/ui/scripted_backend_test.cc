// The scripted backend itself: that it delivers the events a real toolkit
// would, in the same order, and reports what a test asks wrongly.
#include "ui/scripted/scripted_backend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace zv::ui {
namespace {

// The ids count up from 10, and the expected event strings below spell them as numbers: 12 is
// kIdOk, 13 kIdCheck, 15 kIdRadioB, 20 kIdList. An id inserted in the middle shifts every later
// one and breaks those strings.
enum : int {
  kIdName = 10,
  kIdCode,
  kIdOk,
  kIdCheck,
  kIdRadioA,
  kIdRadioB,
  kIdRadioC,
  kIdRadioX,
  kIdRadioY,
  kIdCombo,
  kIdList,
  kIdBar,
  kIdOff,
  kIdLabel,
};

// Builds the dialog that most tests here run. The radios form two groups, A-B-C and X-Y, each
// opened by kGroupStart; the label sits between B and C on purpose, since a control of another
// kind must not split a group.
DialogTemplate SampleTemplate() {
  DialogTemplate t;
  t.name = "sample";
  t.caption = "Sample";
  t.width = 200;
  t.height = 150;
  t.controls = {
      {kIdName, ControlKind::kEdit, "", 5, 5, 80, 12, 0, 0, "Name"},
      {kIdCode, ControlKind::kEdit, "", 5, 20, 80, 12, kDigitsOnly, 4, "Code"},
      {kIdOk, ControlKind::kButton, "OK", 100, 5, 50, 14, kDefaultButton},
      {kIdCheck, ControlKind::kCheckBox, "Check", 5, 35, 80, 10, 0},
      {kIdRadioA, ControlKind::kRadio, "A", 5, 50, 30, 10, kGroupStart},
      {kIdRadioB, ControlKind::kRadio, "B", 40, 50, 30, 10, 0},
      {kIdLabel, ControlKind::kLabel, "between", 75, 50, 30, 10, 0},
      {kIdRadioC, ControlKind::kRadio, "C", 110, 50, 30, 10, 0},
      {kIdRadioX, ControlKind::kRadio, "X", 5, 62, 30, 10, kGroupStart},
      {kIdRadioY, ControlKind::kRadio, "Y", 40, 62, 30, 10, 0},
      {kIdCombo, ControlKind::kComboList, "", 5, 75, 80, 60, 0, 0, "Choice"},
      {kIdList, ControlKind::kReportList, "", 5, 90, 150, 40, 0, 0, "Rows"},
      {kIdBar, ControlKind::kProgress, "", 5, 132, 150, 8, 0, 0, "Progress"},
      {kIdOff, ControlKind::kButton, "Off", 160, 5, 30, 14, kDisabled},
  };
  return t;
}

// Records every event, and does a little on some of them.
class Recorder : public DialogBehavior {
 public:
  std::vector<std::string> events;
  // OnInit reads this when the dialog opens, so a test that wants another count sets it before
  // RunModal.
  int rows = 3;

  void OnInit(DialogView& view) override {
    events.push_back("init");
    view.ComboAdd(kIdCombo, "one");
    view.ComboAdd(kIdCombo, "two");
    view.ListSetColumns(kIdList, {{"Name", 80}, {"Value", 40, Align::kRight}});
    view.ListAddRows(kIdList, rows);
    view.StartTimer(7, 1000);
    // The click is queued, not handled here, but it has been delivered by the time the driver
    // starts: the first test finds "command 12" already recorded.
    view.PostClick(kIdOk);
  }
  void OnCommand(DialogView& view, int id) override {
    events.push_back("command " + std::to_string(id));
    // Each command from the check box, whether it turns on or off, queues a click on radio B, so
    // "command 13" is followed by "command 15" in the expected lists.
    if (id == kIdCheck) view.PostClick(kIdRadioB);
  }
  void OnTextChanged(DialogView& view, int id) override {
    // Reading the text back at the time of the event shows what the control accepted, not what was
    // typed.
    events.push_back("text " + std::to_string(id) + " " + view.GetText(id));
  }
  void OnSelectionChanged(DialogView&, int id) override {
    events.push_back("selection " + std::to_string(id));
  }
  void OnDoubleClick(DialogView&, int id, int row) override {
    events.push_back("double " + std::to_string(id) + " " + std::to_string(row));
  }
  void OnTimer(DialogView& view, int timer_id) override {
    events.push_back("timer " + std::to_string(timer_id));
    // The timer ends itself on its first tick, which is why TimerRunning(7) is false after one
    // Tick(7).
    view.StopTimer(timer_id);
  }
  void OnDestroy(DialogView&) override { events.push_back("destroy"); }
  // Cell text is made on request instead of being stored with the row, so row 2 reads "r2c0" and
  // "r2c1" without anything having been set.
  std::string RowText(int, int row, int column) override {
    return "r" + std::to_string(row) + "c" + std::to_string(column);
  }
};

class ScriptedBackendTest : public ::testing::Test {
 protected:
  // RunModal and MessageBox take no backend argument, yet they reach the drivers and answers
  // queued on this object, so it has to exist before either is called.
  ScriptedBackend backend;
  Recorder behavior;
  DialogTemplate sample = SampleTemplate();
};

TEST_F(ScriptedBackendTest, PostedClickComesAfterInitAndEachActionDrainsItsPosts) {
  // The driver is only stored here. It runs inside RunModal, once the dialog is open, and acts as
  // the user until it returns.
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    EXPECT_EQ(behavior.events, (std::vector<std::string>{"init", "command 12"}));
    // Click returns after the handler's own posts have been handled too, so radio B is already
    // checked on the next lines without any pumping.
    d.Click(kIdCheck);
    EXPECT_TRUE(d.Checked(kIdCheck));
    EXPECT_TRUE(d.Checked(kIdRadioB));
    d.EndDialog(5);
  });
  EXPECT_EQ(RunModal(nullptr, sample, behavior), 5);
  EXPECT_EQ(behavior.events, (std::vector<std::string>{"init", "command 12", "command 13",
                                                       "command 15", "destroy"}));
  EXPECT_TRUE(backend.Problems().empty());
}

TEST_F(ScriptedBackendTest, ControlsBehaveLikeThePlatformsOwn) {
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    // Drops "init" and "command 12", so the list compared at the end starts with the first typed
    // text.
    behavior.events.clear();
    // Dropping the letter and the dash leaves 12345, which the limit cuts to 1234. The other order
    // would cut to "12a-" first and leave only 12. The whole string gives one text event.
    d.Type(kIdCode, "12a-345");  // the digits-only filter, then the limit of 4
    d.Type(kIdName, "hello");
    d.Click(kIdCheck);
    d.Click(kIdCheck);
    // Finds the control by its caption. Checking C clears B, which the check box's posted clicks
    // had set, although the label lies between them.
    d.Click("C");
    d.Click(kIdRadioY);
    d.Choose(kIdCombo, "two");
    d.SelectRow(kIdList, 1);
    d.SelectRow(kIdList, 1);  // same row: no notification
    // Row 1 is selected at this point, so the double click first moves the selection and tells of
    // it, then reports itself: "selection 20", then "double 20 2".
    d.DoubleClickRow(kIdList, 2);
    d.Tick(7);
    EXPECT_EQ(d.Text(kIdCode), "1234");
    EXPECT_FALSE(d.Checked(kIdCheck));
    EXPECT_EQ(std::vector<bool>({d.Checked(kIdRadioA), d.Checked(kIdRadioB), d.Checked(kIdRadioC),
                                 d.Checked(kIdRadioX), d.Checked(kIdRadioY)}),
              std::vector<bool>({false, false, true, false, true}));
    EXPECT_EQ(d.ComboText(kIdCombo), "two");
    EXPECT_EQ(d.Text(kIdCombo), "two");
    EXPECT_EQ(d.ListSelection(kIdList), 2);
    EXPECT_EQ(d.Row(kIdList, 2), (std::vector<std::string>{"r2c0", "r2c1"}));
    EXPECT_FALSE(d.TimerRunning(7));
    d.Close();
  });
  EXPECT_EQ(RunModal(nullptr, sample, behavior), 0);
  EXPECT_EQ(behavior.events,
            (std::vector<std::string>{"text 11 1234", "text 10 hello", "command 13", "command 15",
                                      "command 13", "command 15", "command 16", "command 18",
                                      "selection 19", "selection 20", "selection 20", "double 20 2",
                                      "timer 7", "destroy"}));
}

TEST_F(ScriptedBackendTest, ListRowsKeepSelectionAndHighlightsAcrossDeletes) {
  behavior.rows = 5;
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    d.ListSelect(kIdList, 3);
    d.ListSetHighlight(kIdList, 4, true);
    // Removing a row above shifts what is attached to later rows: the selection goes from 3 to 2
    // and the highlight from 4 to 3.
    d.ListDeleteRow(kIdList, 1);
    EXPECT_EQ(d.ListSelection(kIdList), 2);
    EXPECT_TRUE(d.Highlighted(kIdList, 3));
    // This deletes the selected row itself. The selection becomes -1 instead of passing to a
    // neighbour, and 3 of the 5 rows remain.
    d.ListDeleteRow(kIdList, 2);
    EXPECT_EQ(d.ListSelection(kIdList), -1);
    EXPECT_EQ(d.ListRowCount(kIdList), 3);
    d.ProgressSetRange(kIdBar, 0, 10);
    // A position past the range is held at its upper end, so 12 becomes 10.
    d.ProgressSetPos(kIdBar, 12);
    EXPECT_EQ(d.ProgressPos(kIdBar), 10);
    // The combo starts at 75 and is 60 high in the template, so the new height is 135: its full
    // template height counts.
    d.ShrinkToBottomOf(kIdCombo);
    EXPECT_EQ(d.Height(), 135);
    d.Close();
  });
  RunModal(nullptr, sample, behavior);
  EXPECT_TRUE(backend.Problems().empty());
}

TEST_F(ScriptedBackendTest, WhatAUserCannotDoIsAProblem) {
  std::vector<std::string> seen;
  // The handler collects each report as it happens; the end of the test checks that this list and
  // the backend's own agree.
  backend.SetProblemHandler([&](const std::string& what) { seen.push_back(what); });
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Click(kIdOff));        // disabled
    EXPECT_FALSE(d.Click(999));           // no such control
    EXPECT_FALSE(d.Tick(8));              // timer never started
    // OnInit added two entries, 0 and 1. In the same way the list has rows 0 to 2, so row 3 below
    // is the first that does not exist.
    EXPECT_FALSE(d.Choose(kIdCombo, 5));  // no such entry
    EXPECT_FALSE(d.SelectRow(kIdList, 3));
    d.Show(kIdName, false);
    EXPECT_FALSE(d.Type(kIdName, "x"));  // hidden
    // The driver keeps running after the dialog has ended, and a later user action is refused and
    // reported instead of reaching the behavior.
    d.EndDialog(1);
    EXPECT_FALSE(d.Click(kIdOk));  // closed
  });
  // This run uses up the only driver registered for "sample", which leaves the next run without
  // one. The seven refused actions here and that missing driver make the eight problems.
  RunModal(nullptr, sample, behavior);
  // A dialog with no driver is closed like Escape, and reported.
  RunModal(nullptr, sample, behavior);
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen, backend.Problems());
  EXPECT_NE(seen.back().find("no driver"), std::string::npos);
}

TEST_F(ScriptedBackendTest, MessageBoxesTakeQueuedAnswersOrTheirDefault) {
  // One answer is queued for three boxes. The first takes it; the second falls back to its default
  // button 1, the second of Yes and No; the third falls back to its first button, OK.
  backend.QueueAnswer(Answer::kNo);
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.MessageBox("Delete?", "Cap", Icon::kQuestion, Buttons::kYesNo), Answer::kNo);
    EXPECT_EQ(d.MessageBox("Sure?", "Cap", Icon::kWarning, Buttons::kYesNo, 1), Answer::kNo);
    EXPECT_EQ(d.MessageBox("Go?", "Cap", Icon::kNone, Buttons::kOkCancel), Answer::kOk);
    d.Beep();
    d.Close();
  });
  RunModal(nullptr, sample, behavior);
  // A box without an owner is recorded along with the dialog's boxes, under an empty dialog name.
  EXPECT_EQ(MessageBox(nullptr, "Plain", "Cap", Icon::kError), Answer::kOk);
  ASSERT_EQ(backend.Messages().size(), 4u);
  EXPECT_EQ(backend.Messages()[0].dialog, "sample");
  EXPECT_EQ(backend.Messages()[1].default_button, 1);
  EXPECT_EQ(backend.Messages()[3].dialog, "");
  EXPECT_EQ(backend.Messages()[3].icon, Icon::kError);
  EXPECT_EQ(backend.Beeps(), 1);
}

// A nested dialog takes the next driver of its name; the outer one goes on.
class Opener : public DialogBehavior {
 public:
  // Starts at a value the inner driver does not return, so a nested dialog that never ran cannot
  // pass for one that ended with 3.
  int inner_result = -1;
  // The nested RunModal blocks inside this handler, so the result is stored before the outer
  // driver's Click returns.
  void OnCommand(DialogView& view, int id) override {
    if (id != kIdOk) return;
    DialogTemplate inner;
    inner.name = "inner";
    inner.controls = {{1, ControlKind::kButton, "Yes", 0, 0, 10, 10, 0}};
    DialogBehavior plain;
    inner_result = zv::ui::RunModal(view.Window(), inner, plain);
  }
};

TEST_F(ScriptedBackendTest, NestedDialogsRunTheirOwnDrivers) {
  Opener opener;
  // The outer driver fills this in before its click opens the inner dialog, whose driver then
  // compares it with its own parent.
  HWND outer = nullptr;
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    outer = d.Window();
    d.Click(kIdOk);
    EXPECT_EQ(opener.inner_result, 3);
    d.Close();
  });
  backend.OnDialog("inner", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Parent(), outer);
    d.EndDialog(3);
  });
  RunModal(nullptr, sample, opener);
  EXPECT_EQ(backend.Opened(), (std::vector<std::string>{"sample", "inner"}));
  EXPECT_TRUE(backend.UnusedDrivers().empty());
}

// A worker updates the dialog through RunOnDialogThread and closes it; the
// driver pumps until it has.
class WorkerBehavior : public DialogBehavior {
 public:
  std::thread worker;
  // The thread holds a reference to the view, which is sound only because OnDestroy joins it
  // before the dialog is gone.
  void OnInit(DialogView& view) override {
    worker = std::thread([&view] {
      for (int i = 1; i <= 3; ++i) {
        view.RunOnDialogThread([&view, i] { view.ProgressSetPos(kIdBar, i * 10); });
      }
      view.CloseFromWorker(9);
    });
  }
  // The join is also needed for the member itself: destroying a std::thread that is still joinable
  // ends the program.
  void OnDestroy(DialogView&) override { worker.join(); }
};

TEST_F(ScriptedBackendTest, WorkerCallsRunOnTheDialogThreadWhenItPumps) {
  // Hides the fixture's Recorder of the same name, so RunModal below gets the worker's behavior.
  WorkerBehavior behavior;
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    // The worker's calls run on this thread while it pumps. The last of them sets 3 * 10, and that
    // position can still be read after the dialog has closed.
    EXPECT_TRUE(d.PumpUntil([&] { return !d.IsOpen(); }));
    EXPECT_EQ(d.ProgressPos(kIdBar), 30);
  });
  EXPECT_EQ(RunModal(nullptr, sample, behavior), 9);
  EXPECT_TRUE(backend.Problems().empty());
}

TEST_F(ScriptedBackendTest, FileAndFolderChoicesAreQueued) {
  // The buffer holds 15 characters and the terminator. "C:\a\b.csv" needs 11 bytes and fits; the
  // second queued path needs 28 and does not.
  char file[16] = "start.csv";
  char dir[16] = "C:\\";
  // Labels and patterns alternate, each ended by a zero byte. The written final \0 and the
  // literal's own one together make the empty string that ends the list.
  const char filter[] = "CSV Files(*.csv)\0*.csv\0All Files (*.*)\0*.*\0";
  ZvOpenFileName ofn;
  std::memset(&ofn, 0, sizeof(ofn));
  ofn.lpstrFilter = filter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof(file);
  ofn.lpstrInitialDir = dir;
  ofn.lpstrTitle = "Pick";
  backend.QueueOpenFile("C:\\a\\b.csv");
  backend.QueueOpenFile("C:\\a\\much-too-long-name.csv");
  backend.QueueOpenFileCancel();
  EXPECT_TRUE(backend.GetOpenFileName(&ofn));
  EXPECT_STREQ(file, "C:\\a\\b.csv");
  // The call fails, leaves the buffer as it was and still uses up its queued path, so the next
  // call meets the cancel.
  EXPECT_FALSE(backend.GetOpenFileName(&ofn));  // does not fit the buffer
  EXPECT_FALSE(backend.GetOpenFileName(&ofn));
  EXPECT_STREQ(file, "C:\\a\\b.csv");
  ASSERT_EQ(backend.OpenFileRequests().size(), 3u);
  EXPECT_EQ(backend.OpenFileRequests()[0].filter,
            (std::vector<std::string>{"CSV Files(*.csv)", "*.csv", "All Files (*.*)", "*.*"}));
  // The request keeps the name as it stood at the call, although the same buffer was overwritten
  // with the chosen path afterwards.
  EXPECT_EQ(backend.OpenFileRequests()[0].file, "start.csv");

  backend.QueueFolder("/data/sdx");
  backend.QueueFolderCancel();
  backend.OnDialog("sample", [&](ScriptedDialog& d) {
    std::string folder = "unchanged";
    EXPECT_TRUE(d.PickFolder("Folder", &folder));
    EXPECT_EQ(folder, "/data/sdx");
    folder = "unchanged";
    EXPECT_FALSE(d.PickFolder("Folder", &folder));
    EXPECT_EQ(folder, "unchanged");
    d.Close();
  });
  RunModal(nullptr, sample, behavior);
  EXPECT_EQ(backend.FolderTitles().size(), 2u);
}

}  // namespace
}  // namespace zv::ui

namespace zv::ui {
namespace {

// A box that cannot be shown answers its default button, from a dialog's
// view and from the backend alike, and is not recorded as shown.
TEST(ScriptedMessageBoxTest, ABoxThatCannotBeShownAnswersItsDefaultButton) {
  struct Case {
    Buttons buttons;
    int default_button;
    Answer answer;
  } const cases[] = {{Buttons::kOk, 0, Answer::kOk},
                     {Buttons::kOkCancel, 0, Answer::kOk},
                     {Buttons::kOkCancel, 1, Answer::kCancel},
                     {Buttons::kYesNo, 0, Answer::kYes},
                     {Buttons::kYesNo, 1, Answer::kNo}};
  ScriptedBackend backend;
  // Any reported problem fails the test, so a box that cannot be shown must not count as one.
  backend.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  class Asker : public DialogBehavior {
   public:
    explicit Asker(const Case& c) : c_(c) {}
    Answer heard = Answer::kOk;
    void OnInit(DialogView& view) override {
      heard = view.MessageBox("Sure?", "Caption", Icon::kQuestion, c_.buttons, c_.default_button);
      // Ending the dialog during OnInit means the driver still runs but finds it closed already.
      view.EndDialog(1);
    }

   private:
    const Case& c_;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.answer));
    // Each queued entry covers one box, so it is queued again for the ownerless box below. This
    // one must come before RunModal, because the box is asked for in OnInit.
    backend.QueueBoxNotShown();
    Asker asker(c);
    // A driver serves one run, so each round registers a new one; without it the missing driver
    // would be reported and fail the test.
    backend.OnDialog("sample", [](ScriptedDialog& d) { EXPECT_FALSE(d.IsOpen()); });
    EXPECT_EQ(RunModal(nullptr, SampleTemplate(), asker), 1);
    EXPECT_EQ(asker.heard, c.answer);
    backend.QueueBoxNotShown();
    EXPECT_EQ(MessageBox(nullptr, "Sure?", "Caption", Icon::kQuestion, c.buttons, c.default_button),
              c.answer);
  }
  EXPECT_TRUE(backend.Messages().empty());
}

}  // namespace
}  // namespace zv::ui
