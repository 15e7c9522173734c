// A dialog backend for tests: no screen, no event loop of its own. A test
// queues a driver per dialog (by DialogTemplate::name); when the dialog
// opens, the backend runs OnInit, delivers the clicks posted during it, and
// calls the driver, which acts as the user and reads back what the dialog
// shows:
//
//   ScriptedBackend backend;  // installed while it lives
//   backend.OnDialog("positioner", [&](ScriptedDialog& d) {
//     d.Click("< East");
//     EXPECT_EQ(d.Text(kIdEastDrive), "Stop");
//     d.Close();
//   });
//   SourceHelper_DiSEqCPositionerDialog(nullptr);
//
// Every user action is one input event: the behaviour's handler runs, then
// the clicks it posted are delivered, as a message loop would. Timers tick
// only when the driver says so. A dialog opened from inside another (nested)
// takes the next driver queued under its name.
//
// Anything a test asks that a real user could not do (clicking a disabled
// control, an unknown id, a dialog without a driver, a driver that leaves
// its dialog open) is a problem, and so is a dialog with a control that a
// screen reader could not name (AccessibilityProblems): it is recorded in
// Problems() and passed to the problem handler (stderr unless set; tests
// set it to fail).
//
// Threading: the backend and its dialogs belong to the thread that runs the
// dialogs, except DialogView::RunOnDialogThread and CloseFromWorker, which
// workers call; their calls are handled when the dialog pumps (the driver's
// Pump / PumpUntil, the behaviour's PumpEvents, and after every action).
#ifndef ZARVELON_UI_SCRIPTED_SCRIPTED_BACKEND_H_
#define ZARVELON_UI_SCRIPTED_SCRIPTED_BACKEND_H_

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_core.h"

namespace zv::ui {

class ScriptedBackend;
class ScriptedDialog;

using DialogDriver = std::function<void(ScriptedDialog&)>;

// One message box as it was shown.
struct ShownMessage {
  std::string dialog;  // name of the dialog that owned it, "" when none did
  std::string text;
  std::string caption;
  Icon icon = Icon::kNone;
  Buttons buttons = Buttons::kOk;
  int default_button = 0;
  Answer answer = Answer::kOk;
};

// One file-open request as the caller described it.
struct OpenFileRequest {
  std::string title;
  std::string initial_dir;
  std::string file;                 // the initial name
  std::vector<std::string> filter;  // description, pattern, description, ...
  int max_file = 0;
};

// The view of one open dialog, handed to its driver. Controls are addressed
// by id, or by the caption they have in the template (the first control with
// it, or the nth with IdOf(caption, n)).
class ScriptedDialog final : public DialogCore {
 public:
  ScriptedDialog(ScriptedBackend& backend, HWND parent, const DialogTemplate& dialog,
                 DialogBehavior& behavior);
  ~ScriptedDialog() override;

  // ---- What the user does -------------------------------------------------
  // Types into an edit (replacing its text, OnTextChanged). A digits-only
  // field drops the characters that are not digits, as its keyboard filter does.
  bool Type(int id, std::string_view text);
  bool Type(std::string_view caption, std::string_view text) { return Type(IdOf(caption), text); }
  // Buttons fire OnCommand; check boxes toggle first, radios check
  // themselves and clear the rest of their group first (a group runs from
  // a kGroupStart control to the next one).
  bool Click(int id);
  bool Click(std::string_view caption) { return Click(IdOf(caption)); }
  // A click posted by the behaviour (PostClick) acts like this one, and is
  // dropped when its control is disabled.
  // Enter: clicks the default button.
  bool PressEnter();
  // Escape and the close box: OnCloseRequest.
  void PressEscape();
  void Close() { PressEscape(); }
  // Drop-downs: chooses an entry (OnSelectionChanged).
  bool Choose(int id, int index);
  bool Choose(int id, std::string_view entry);
  // Report lists: selects a row (OnSelectionChanged when it changes), and
  // double-clicks one (selects it, then OnDoubleClick).
  bool SelectRow(int id, int row);
  bool DoubleClickRow(int id, int row);
  // Fires OnTimer for a running timer.
  bool Tick(int timer_id);
  void SetCtrlDown(bool down);
  // Handles the calls workers are waiting on and the posted clicks.
  void Pump();
  // Pumps, waiting for worker calls, until done() is true. Returns false
  // (and records a problem) when nothing arrives for timeout_ms.
  bool PumpUntil(const std::function<bool()>& done, unsigned timeout_ms = 10000);

  // ---- What the dialog shows ----------------------------------------------
  int IdOf(std::string_view caption, int nth = 0);
  const std::string& Name() const { return name_; }
  HWND Parent() const { return parent_; }
  bool IsOpen() const { return !Ended(); }
  std::string Text(int id);
  bool Checked(int id) { return IsChecked(id); }
  bool Enabled(int id) { return IsEnabled(id); }
  bool Visible(int id);
  std::vector<std::string> ComboEntries(int id);
  std::string ComboText(int id);  // the chosen entry, "" for none
  std::vector<ListColumn> Columns(int id);
  std::vector<std::string> Row(int id, int row);  // asks RowText per column
  std::string Cell(int id, int row, int column);
  bool Highlighted(int id, int row) { return ListIsHighlighted(id, row); }
  int LastEnsuredVisible(int id);         // -1 when never asked
  int Height() const { return height_; }  // dialog units, after any shrink
  int Width() const { return width_; }
  int Focused() const { return focus_; }  // id, 0 when none
  bool FocusSelectedAll() const { return focus_select_all_; }
  int ProgressPos(int id);
  std::pair<int, int> ProgressRange(int id);
  unsigned TimerInterval(int timer_id) const;  // 0 when not running
  int BusyDepth() const { return window_busy_; }

  HWND Window() override;

 protected:
  // ---- The widgets, in memory ---------------------------------------------
  std::string WidgetText(const Control& control) override;
  void SetWidgetText(const Control& control, std::string_view text) override;
  bool WidgetChecked(const Control& control) override;
  void SetWidgetChecked(const Control& control, bool checked) override;
  bool WidgetEnabled(const Control& control) override;
  void SetWidgetEnabled(const Control& control, bool enabled) override;
  bool WidgetShown(const Control& control) override;
  void SetWidgetShown(const Control& control, bool shown) override;
  void FocusWidget(const Control& control, bool select_all) override;
  std::string WindowCaption() override { return caption_; }
  void SetWindowCaption(std::string_view caption) override { caption_ = std::string(caption); }
  void ComboReset(const Control& combo) override;
  void ComboAppend(const Control& combo, std::string_view text) override;
  void ComboSetCurrent(const Control& combo, int index) override;
  int ComboCurrent(const Control& combo) override;
  int ComboSize(const Control& combo) override;
  void ListSetHeader(const Control& list, const std::vector<ListColumn>& columns) override;
  void ListReset(const Control& list) override;
  void ListAppendRows(const Control& list, int count) override;
  void ListRemoveRow(const Control& list, int row) override;
  int ListSize(const Control& list) override;
  void ListSetCurrent(const Control& list, int row) override;
  int ListCurrent(const Control& list) override;
  void ListSetMark(const Control& list, int row, bool on) override;
  bool ListMarked(const Control& list, int row) override;
  void ListScrollTo(const Control& list, int row) override;
  void ListRepaint(const Control&, int) override {}
  void ProgressShow(const Control& bar, int low, int high, int pos) override;
  bool StartWindowTimer(int timer_id, unsigned milliseconds) override;
  void StopWindowTimer(int timer_id) override { timers_.erase(timer_id); }
  std::optional<Answer> ShowBox(std::string_view text, std::string_view caption, Icon icon,
                                Buttons buttons, int default_button) override;
  void Bell() override;
  bool CtrlHeld() override;
  void ShowBusy(bool busy) override;
  void ShrinkWindowTo(int bottom) override { height_ = bottom; }
  void QueueClick(int id) override { posted_clicks_.push_back(id); }
  // Workers' calls wait in the core until the driver or the behaviour pumps.
  void WakeDialog() override {}
  void ProcessPlatformEvents() override { Pump(); }
  void CloseWindow(int) override {}
  bool ChooseFolder(std::string_view title, std::string* folder) override;
  void Misuse(const std::string& what) override { Problem(what); }
  void BusyLeftAtClose() override { Problem("closed with the busy cursor still shown"); }

 private:
  friend class ScriptedBackend;
  struct State;

  State* Find(int id, const char* action);
  State* FindKind(int id, ControlKind kind, const char* action);
  State& Of(const Control& control);
  bool Usable(State* control, const char* action);
  void Problem(const std::string& what);
  void AfterAction();
  // Delivers the posted clicks; false when there were none.
  bool DrainPosted();
  // Runs OnInit, the driver (or a close when there is none) and OnDestroy.
  int Run(const DialogDriver* driver);

  ScriptedBackend& backend_;
  HWND parent_;
  std::string name_;
  std::vector<State> controls_;
  std::string caption_;
  int width_, height_;
  int focus_ = 0;
  bool focus_select_all_ = false;
  std::map<int, unsigned> timers_;
  std::deque<int> posted_clicks_;
  int window_busy_ = 0;  // busy cursors begun for this window, by the view or the backend
};

class ScriptedBackend : public Backend {
 public:
  // Installs itself as the process's backend until it is destroyed.
  ScriptedBackend();
  ~ScriptedBackend() override;
  ScriptedBackend(const ScriptedBackend&) = delete;
  ScriptedBackend& operator=(const ScriptedBackend&) = delete;

  // Queues a driver for the next opening of the dialog with this name.
  void OnDialog(std::string name, DialogDriver driver);
  // Names of the dialogs opened so far, in order.
  const std::vector<std::string>& Opened() const { return opened_; }
  // Drivers queued but never used.
  std::vector<std::string> UnusedDrivers() const;

  // Message boxes: answers are taken in order; with none queued the box's
  // default button answers.
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  // The next box cannot be shown (as without a display): it is not
  // recorded, and the toolkit answers its default button.
  void QueueBoxNotShown() { answers_.push_back(std::nullopt); }
  const std::vector<ShownMessage>& Messages() const { return messages_; }
  void ClearMessages() { messages_.clear(); }

  // Folder picker and file-open dialog: queued choices, or a cancel.
  void QueueFolder(std::string folder) { folders_.push_back(std::move(folder)); }
  void QueueFolderCancel() { folders_.push_back(std::nullopt); }
  const std::vector<std::string>& FolderTitles() const { return folder_titles_; }
  void QueueOpenFile(std::string path) { files_.push_back(std::move(path)); }
  void QueueOpenFileCancel() { files_.push_back(std::nullopt); }
  const std::vector<OpenFileRequest>& OpenFileRequests() const { return open_requests_; }

  int Beeps() const { return beeps_; }
  void SetCtrlDown(bool down) { ctrl_down_ = down; }
  bool CtrlDown() const { return ctrl_down_; }

  // Busy cursor: begin/end counts, the windows, and an observer (true at
  // begin) for tests that order it against other events.
  int BusyBegins() const { return busy_begins_; }
  int BusyEnds() const { return busy_ends_; }
  const std::vector<HWND>& BusyWindows() const { return busy_windows_; }
  void OnBusy(std::function<void(bool begin)> observer) { busy_observer_ = std::move(observer); }

  const std::vector<std::string>& Problems() const { return problems_; }
  void SetProblemHandler(std::function<void(const std::string&)> handler) {
    problem_handler_ = std::move(handler);
  }

  // ---- Backend ------------------------------------------------------------
  int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) override;
  Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                    Buttons buttons, int default_button) override;
  void Beep() override { ++beeps_; }
  void BeginBusy(HWND window) override;
  void EndBusy(HWND window) override;
  bool GetOpenFileName(ZvOpenFileName* ofn) override;

 private:
  friend class ScriptedDialog;
  void Problem(const std::string& what);
  // Empty when the box was queued as not shown.
  std::optional<Answer> Show(std::string dialog, std::string_view text, std::string_view caption,
                             Icon icon, Buttons buttons, int default_button);
  bool PickFolder(std::string_view title, std::string* folder);

  std::map<std::string, std::deque<DialogDriver>> drivers_;
  std::vector<std::string> opened_;
  std::vector<ScriptedDialog*> open_dialogs_;
  std::deque<std::optional<Answer>> answers_;  // empty: the box is not shown
  std::vector<ShownMessage> messages_;
  std::deque<std::optional<std::string>> folders_;
  std::vector<std::string> folder_titles_;
  std::deque<std::optional<std::string>> files_;
  std::vector<OpenFileRequest> open_requests_;
  int beeps_ = 0;
  bool ctrl_down_ = false;
  int busy_begins_ = 0, busy_ends_ = 0;
  std::vector<HWND> busy_windows_;
  std::function<void(bool)> busy_observer_;
  std::vector<std::string> problems_;
  std::function<void(const std::string&)> problem_handler_;
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_SCRIPTED_SCRIPTED_BACKEND_H_
