// The toolkit's rules, written once under every backend. A backend's
// dialog derives from DialogCore: the core implements DialogView (what the
// behaviour may do and which events it hears for it), and the backend
// only translates single widget operations (the Widget... members) and
// reports what the user did (the Handle... members).
//
// The rules:
// - Controls are found by id; an id not in the template, or a control of
//   another kind, does nothing (and is reported through Misuse).
// - Changes made from code are quiet: a backend's notifications that
//   arrive while the core changes a widget are dropped. The core itself
//   tells the behaviour what the toolkit says: SetText on an edit fires
//   OnTextChanged once; ListSelect fires OnSelectionChanged once when the
//   selection differs from what the behaviour was last told; ComboSelect,
//   SetCheck and the list's own bookkeeping (clear, delete) tell nothing.
// - A radio group runs from a kGroupStart control to the next one; a click
//   on a radio checks it and clears the rest of its group.
// - Controls that are not shown, or are disabled, take no clicks; a dialog
//   shortened by ShrinkToBottomOf hides what it cut off.
// - A message box that cannot be shown answers its default button.
// - Workers: RunOnDialogThread waits until the dialog's thread has run the
//   call, or returns without running it once the dialog is closing;
//   CloseFromWorker ends the dialog from its own thread. Both are handled
//   when the dialog's thread next handles events, PumpEvents included.
//
// Threading: everything runs on the dialog's thread except
// RunOnDialogThread and CloseFromWorker, and the backend's WakeDialog.
#ifndef ZARVELON_UI_DIALOG_CORE_H_
#define ZARVELON_UI_DIALOG_CORE_H_

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ui/dialog.h"

namespace zv::ui {

// "edit", "report list", ...: for messages about controls.
const char* ControlKindName(ControlKind kind);

class DialogCore : public DialogView {
 public:
  DialogCore(const DialogTemplate& dialog, DialogBehavior& behavior);
  ~DialogCore() override;
  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

  // ---- DialogView, the same on every backend ------------------------------
  std::string GetText(int id) final;
  void SetText(int id, std::string_view text) final;
  bool IsChecked(int id) final;
  void SetCheck(int id, bool checked) final;
  void Enable(int id, bool enabled) final;
  bool IsEnabled(int id) final;
  void Show(int id, bool visible) final;
  void Focus(int id, bool select_all) final;
  void SetCaption(std::string_view caption) final;
  std::string Caption() final;
  void ComboClear(int id) final;
  void ComboAdd(int id, std::string_view text) final;
  void ComboSelect(int id, int index) final;
  int ComboSelection(int id) final;
  int ComboCount(int id) final;
  void ListSetColumns(int id, const std::vector<ListColumn>& columns) final;
  void ListClear(int id) final;
  void ListAddRows(int id, int count) final;
  void ListDeleteRow(int id, int row) final;
  int ListRowCount(int id) final;
  void ListSelect(int id, int row) final;
  int ListSelection(int id) final;
  void ListSetHighlight(int id, int row, bool on) final;
  bool ListIsHighlighted(int id, int row) final;
  void ListEnsureVisible(int id, int row) final;
  void ListRedrawRow(int id, int row) final;
  void ProgressSetRange(int id, int low, int high) final;
  void ProgressSetPos(int id, int pos) final;
  void StartTimer(int timer_id, unsigned milliseconds) final;
  void StopTimer(int timer_id) final;
  Answer MessageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons,
                    int default_button = 0) final;
  void Beep() final;
  bool IsCtrlDown() final;
  void BeginBusy() final;
  void EndBusy() final;
  void ShrinkToBottomOf(int id) final;
  void PostClick(int id) final;
  void RunOnDialogThread(const std::function<void()>& fn) final;
  void PumpEvents() final;
  void EndDialog(int result) final;
  void CloseFromWorker(int result) final;
  bool PickFolder(std::string_view title, std::string* folder) final;

  const DialogTemplate& Template() const { return template_; }
  bool Ended() const { return ended_; }
  int Result() const { return result_; }
  bool TimerRunning(int timer_id) const { return timers_.count(timer_id) != 0; }

 protected:
  // ---- What the backend reports, on the dialog's thread -------------------
  // Runs OnInit.
  void HandleInit();
  // A click the platform has already applied to a check box; the core
  // applies the radio group and fires OnCommand.
  void HandleClick(int id);
  // A click the core applies: a check box toggles first.
  void HandlePress(int id);
  // A click posted by PostClick, arriving through the platform's queue;
  // dropped when the control is disabled or not shown.
  void HandlePostedClick(int id);
  void HandleTextEdited(int id);
  void HandleComboChosen(int id);
  // The list's selection may have changed (user or platform).
  void HandleListSelection(int id);
  void HandleDoubleClick(int id, int row);
  void HandleTimer(int timer_id);
  void HandleCloseRequest();
  // Runs the workers' waiting calls and close requests.
  void HandleWake();
  // Stops timers, ends the busy cursor, runs OnDestroy; later workers'
  // calls return without running. Once.
  void HandleDestroy();

  bool Live() const { return !ended_ && !destroyed_; }
  bool Destroyed() const { return destroyed_; }
  bool Quiet() const { return quiet_ > 0; }
  DialogBehavior& Behavior() { return behavior_; }
  const Control* Find(int id) const;
  // Waits up to timeout_ms for a worker's call or close; true when one came.
  bool WaitForWorker(unsigned timeout_ms);
  bool OnDialogThread() const { return std::this_thread::get_id() == thread_; }

  // ---- What the backend translates: one widget operation, no events ------
  // Controls passed exist and are of the kind the member names.
  virtual std::string WidgetText(const Control& control) = 0;
  virtual void SetWidgetText(const Control& control, std::string_view text) = 0;
  virtual bool WidgetChecked(const Control& control) = 0;
  virtual void SetWidgetChecked(const Control& control, bool checked) = 0;
  virtual bool WidgetEnabled(const Control& control) = 0;
  virtual void SetWidgetEnabled(const Control& control, bool enabled) = 0;
  virtual bool WidgetShown(const Control& control) = 0;
  virtual void SetWidgetShown(const Control& control, bool shown) = 0;
  virtual void FocusWidget(const Control& control, bool select_all) = 0;
  virtual std::string WindowCaption() = 0;
  virtual void SetWindowCaption(std::string_view caption) = 0;
  virtual void ComboReset(const Control& combo) = 0;
  virtual void ComboAppend(const Control& combo, std::string_view text) = 0;
  virtual void ComboSetCurrent(const Control& combo, int index) = 0;  // -1 or in range
  virtual int ComboCurrent(const Control& combo) = 0;
  virtual int ComboSize(const Control& combo) = 0;
  virtual void ListSetHeader(const Control& list, const std::vector<ListColumn>& columns) = 0;
  virtual void ListReset(const Control& list) = 0;
  virtual void ListAppendRows(const Control& list, int count) = 0;  // count > 0
  virtual void ListRemoveRow(const Control& list, int row) = 0;     // in range
  virtual int ListSize(const Control& list) = 0;
  virtual void ListSetCurrent(const Control& list, int row) = 0;  // -1 or in range
  virtual int ListCurrent(const Control& list) = 0;
  virtual void ListSetMark(const Control& list, int row, bool on) = 0;
  virtual bool ListMarked(const Control& list, int row) = 0;
  virtual void ListScrollTo(const Control& list, int row) = 0;
  virtual void ListRepaint(const Control& list, int row) = 0;
  virtual void ProgressShow(const Control& bar, int low, int high, int pos) = 0;
  // False when the platform could not start it.
  virtual bool StartWindowTimer(int timer_id, unsigned milliseconds) = 0;
  virtual void StopWindowTimer(int timer_id) = 0;
  // Empty when the box cannot be shown.
  virtual std::optional<Answer> ShowBox(std::string_view text, std::string_view caption, Icon icon,
                                        Buttons buttons, int default_button) = 0;
  virtual void Bell() = 0;
  virtual bool CtrlHeld() = 0;
  virtual void ShowBusy(bool busy) = 0;
  // The dialog now ends at this many dialog units from its top.
  virtual void ShrinkWindowTo(int bottom) = 0;
  // Queues a click for HandlePostedClick behind the events already queued.
  virtual void QueueClick(int id) = 0;
  // From any thread while the dialog is open: have the dialog's thread
  // call HandleWake soon.
  virtual void WakeDialog() = 0;
  // Handles the platform's pending events (not the workers' calls).
  virtual void ProcessPlatformEvents() = 0;
  // Ends the platform's modal loop with this result.
  virtual void CloseWindow(int result) = 0;
  virtual bool ChooseFolder(std::string_view title, std::string* folder) = 0;
  // Something a real dialog would ignore (an unknown id, a row out of
  // range); the scripted backend reports it.
  virtual void Misuse(const std::string& /*what*/) {}
  // The dialog closes with the busy cursor still shown.
  virtual void BusyLeftAtClose() {}

 private:
  struct Call {
    const std::function<void()>* fn;
    bool running = false;
    bool done = false;
  };
  // Shared with waiting workers, which may outlive the dialog's frame.
  struct Channel {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Call*> calls;
    std::vector<int> closes;
    bool closed = false;
  };
  struct Progress {
    int low = 0, high = 100, pos = 0;
  };
  // Counts a change made from code, whose notifications are ours to send.
  class QuietScope {
   public:
    explicit QuietScope(DialogCore& core) : core_(core) { ++core_.quiet_; }
    ~QuietScope() { --core_.quiet_; }
    QuietScope(const QuietScope&) = delete;
    QuietScope& operator=(const QuietScope&) = delete;

   private:
    DialogCore& core_;
  };

  const Control* Lookup(int id, const char* action);
  const Control* Lookup(int id, ControlKind kind, const char* action);
  const Control* LookupRow(int id, int row, const char* action);
  void Press(const Control& control, bool toggle_check_box);
  void ApplyRadioGroup(const Control& radio);
  void ReportSelection(const Control& list);

  const DialogTemplate& template_;
  DialogBehavior& behavior_;
  std::thread::id thread_ = std::this_thread::get_id();
  bool ended_ = false;
  bool destroyed_ = false;
  int result_ = 0;
  int quiet_ = 0;
  int busy_depth_ = 0;
  std::map<int, int> told_selection_;  // list id -> row the behaviour last heard of
  std::map<int, Progress> progress_;
  std::set<int> timers_;
  std::shared_ptr<Channel> channel_ = std::make_shared<Channel>();
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_DIALOG_CORE_H_
