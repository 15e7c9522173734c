/*
 * Turns a behaviour's requests into single widget operations and turns what the platform reports
 * into behaviour events. Requests look their control up by id, change the widget inside a
 * QuietScope and then, where an event is due, fire it from here; reports come in through the
 * Handle... members, which drop whatever arrives after the dialog has ended. The last row told to
 * the behaviour is remembered per list, so a selection is reported only when it differs. Worker
 * threads touch only the shared channel, a locked queue of calls and close requests that
 * HandleWake empties on the dialog's thread. HandleDestroy closes that channel before it stops
 * timers and runs OnDestroy.
 */
#include "ui/dialog_core.h"

#include <algorithm>
#include <chrono>

#include "ui/message_flags.h"

namespace zv::ui {

const char* ControlKindName(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return "label";
    case ControlKind::kEdit:
      return "edit";
    case ControlKind::kButton:
      return "button";
    case ControlKind::kCheckBox:
      return "check box";
    case ControlKind::kRadio:
      return "radio";
    case ControlKind::kGroupBox:
      return "group box";
    case ControlKind::kComboList:
      return "drop-down list";
    case ControlKind::kReportList:
      return "report list";
    case ControlKind::kProgress:
      return "progress bar";
    case ControlKind::kSeparator:
      return "separator";
    case ControlKind::kIcon:
      return "icon";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler that checks
  // switches can point out a kind added to the enum but not here.
  return "control";
}

namespace {

bool Checkable(const Control& control) {
  return control.kind == ControlKind::kCheckBox || control.kind == ControlKind::kRadio;
}

// Labels, edits, lists and the other kinds never produce OnCommand, because each click handler
// tests this first.
bool Clickable(const Control& control) {
  return control.kind == ControlKind::kButton || Checkable(control);
}

}  // namespace

// Both arguments are held by reference, so the template and the behaviour must outlive this
// object. Pointers into the template's controls are handed out as well, so its vector must not
// change while the dialog exists.
DialogCore::DialogCore(const DialogTemplate& dialog, DialogBehavior& behavior)
    : template_(dialog), behavior_(behavior) {
  for (const Control& control : template_.controls) {
    // Starting at -1 makes the first selection of row 0 count as a change. Without the entry, the
    // map would supply 0 and ReportSelection would take row 0 as already told.
    if (control.kind == ControlKind::kReportList) told_selection_[control.id] = -1;
    if (control.kind == ControlKind::kProgress) progress_[control.id] = Progress{};
  }
}

DialogCore::~DialogCore() {
  // A backend that never ran its dialog still lets waiting workers go.
  std::lock_guard<std::mutex> lock(channel_->mutex);
  // Set under the lock so that a worker cannot test the flag, miss the notification and then sleep
  // on.
  channel_->closed = true;
  channel_->changed.notify_all();
}

// ---- Lookup ------------------------------------------------------------------

const Control* DialogCore::Find(int id) const {
  for (const Control& control : template_.controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

const Control* DialogCore::Lookup(int id, const char* action) {
  const Control* control = Find(id);
  if (control == nullptr)
    Misuse(std::string(action) + ": no control with id " + std::to_string(id));
  return control;
}

// An unknown id is reported once, by the inner Lookup; the kind is compared only for a control
// that exists. Callers get null in both cases and need a single test.
const Control* DialogCore::Lookup(int id, ControlKind kind, const char* action) {
  const Control* control = Lookup(id, action);
  if (control != nullptr && control->kind != kind) {
    Misuse(std::string(action) + ": control " + std::to_string(id) + " is a " +
           ControlKindName(control->kind) + ", not a " + ControlKindName(kind));
    return nullptr;
  }
  return control;
}

const Control* DialogCore::LookupRow(int id, int row, const char* action) {
  const Control* list = Lookup(id, ControlKind::kReportList, action);
  if (list == nullptr) return nullptr;
  const int rows = ListSize(*list);
  // Valid rows are 0 to rows - 1, so an empty list rejects every row, and -1 is refused here
  // although ListSelect accepts it.
  if (row < 0 || row >= rows) {
    Misuse(std::string(action) + ": row " + std::to_string(row) + " of " + std::to_string(rows) +
           " in " + std::to_string(id));
    return nullptr;
  }
  return list;
}

// ---- Texts, checks, state ----------------------------------------------------

std::string DialogCore::GetText(int id) {
  const Control* control = Lookup(id, "get text of");
  return control != nullptr ? WidgetText(*control) : std::string();
}

void DialogCore::SetText(int id, std::string_view text) {
  const Control* control = Lookup(id, "set text of");
  if (control == nullptr) return;
  {
    // The scope ends before OnTextChanged runs. If it were still open, notifications that arrive
    // while the handler works, for instance from PumpEvents, would be dropped as the core's own.
    QuietScope quiet(*this);
    SetWidgetText(*control, text);
  }
  // An edit tells its dialog about every change, from code too: once.
  if (control->kind == ControlKind::kEdit && Live()) behavior_.OnTextChanged(*this, id);
}

bool DialogCore::IsChecked(int id) {
  const Control* control = Lookup(id, "check state of");
  if (control == nullptr) return false;
  if (!Checkable(*control)) {
    Misuse("check state of control " + std::to_string(id) + ", which cannot be checked");
    return false;
  }
  return WidgetChecked(*control);
}

void DialogCore::SetCheck(int id, bool checked) {
  const Control* control = Lookup(id, "set check of");
  if (control == nullptr) return;
  if (!Checkable(*control)) {
    Misuse("set check of control " + std::to_string(id) + ", which cannot be checked");
    return;
  }
  QuietScope quiet(*this);
  SetWidgetChecked(*control, checked);
}

void DialogCore::Enable(int id, bool enabled) {
  const Control* control = Lookup(id, "enable");
  if (control == nullptr) return;
  QuietScope quiet(*this);
  SetWidgetEnabled(*control, enabled);
}

bool DialogCore::IsEnabled(int id) {
  const Control* control = Lookup(id, "enabled state of");
  return control != nullptr && WidgetEnabled(*control);
}

void DialogCore::Show(int id, bool visible) {
  const Control* control = Lookup(id, "show");
  if (control == nullptr) return;
  QuietScope quiet(*this);
  SetWidgetShown(*control, visible);
}

void DialogCore::Focus(int id, bool select_all) {
  const Control* control = Lookup(id, "focus");
  if (control == nullptr) return;
  QuietScope quiet(*this);
  FocusWidget(*control, select_all);
}

void DialogCore::SetCaption(std::string_view caption) { SetWindowCaption(caption); }

std::string DialogCore::Caption() { return WindowCaption(); }

// ---- Drop-down lists ----------------------------------------------------------

void DialogCore::ComboClear(int id) {
  const Control* combo = Lookup(id, ControlKind::kComboList, "clear");
  if (combo == nullptr) return;
  QuietScope quiet(*this);
  ComboReset(*combo);
}

void DialogCore::ComboAdd(int id, std::string_view text) {
  const Control* combo = Lookup(id, ControlKind::kComboList, "add to");
  if (combo == nullptr) return;
  QuietScope quiet(*this);
  ComboAppend(*combo, text);
}

void DialogCore::ComboSelect(int id, int index) {
  const Control* combo = Lookup(id, ControlKind::kComboList, "select in");
  if (combo == nullptr) return;
  // CB_SETCURSEL: an index out of range leaves no selection.
  QuietScope quiet(*this);
  // With three entries, indexes 0 to 2 are passed on, while 3 or -5 becomes -1 and clears the
  // selection. No Misuse is reported, unlike a bad row in ListSelect.
  ComboSetCurrent(*combo, index >= 0 && index < ComboSize(*combo) ? index : -1);
}

int DialogCore::ComboSelection(int id) {
  const Control* combo = Lookup(id, ControlKind::kComboList, "selection of");
  return combo != nullptr ? ComboCurrent(*combo) : -1;
}

int DialogCore::ComboCount(int id) {
  const Control* combo = Lookup(id, ControlKind::kComboList, "count of");
  return combo != nullptr ? ComboSize(*combo) : 0;
}

// ---- Report lists ----------------------------------------------------------------

void DialogCore::ListSetColumns(int id, const std::vector<ListColumn>& columns) {
  const Control* list = Lookup(id, ControlKind::kReportList, "set columns of");
  if (list == nullptr) return;
  QuietScope quiet(*this);
  ListSetHeader(*list, columns);
}

void DialogCore::ListClear(int id) {
  const Control* list = Lookup(id, ControlKind::kReportList, "clear");
  if (list == nullptr) return;
  {
    QuietScope quiet(*this);
    ListReset(*list);
  }
  // Keeps the record in step with the emptied list. If row 2 was told before and row 2 is chosen
  // after refilling, the behaviour hears of it again.
  told_selection_[id] = -1;
}

void DialogCore::ListAddRows(int id, int count) {
  const Control* list = Lookup(id, ControlKind::kReportList, "add rows to");
  if (list == nullptr) return;
  if (count < 0) {
    Misuse("add " + std::to_string(count) + " rows to " + std::to_string(id));
    return;
  }
  // ListAppendRows is promised a count above zero.
  if (count == 0) return;
  QuietScope quiet(*this);
  ListAppendRows(*list, count);
}

void DialogCore::ListDeleteRow(int id, int row) {
  const Control* list = LookupRow(id, row, "delete a row of");
  if (list == nullptr) return;
  {
    QuietScope quiet(*this);
    ListRemoveRow(*list, row);
  }
  // The selection stays on its row, which may have moved up, or is gone,
  // silently.
  told_selection_[id] = ListCurrent(*list);
}

int DialogCore::ListRowCount(int id) {
  const Control* list = Lookup(id, ControlKind::kReportList, "row count of");
  return list != nullptr ? ListSize(*list) : 0;
}

void DialogCore::ListSelect(int id, int row) {
  const Control* list = Lookup(id, ControlKind::kReportList, "select in");
  if (list == nullptr) return;
  // -1 is allowed and clears the selection. Any other row outside the list leaves the current
  // selection as it was.
  if (row < -1 || row >= ListSize(*list)) {
    Misuse("select row " + std::to_string(row) + " of " + std::to_string(ListSize(*list)) + " in " +
           std::to_string(id));
    return;
  }
  // Skips only the widget change. ReportSelection still runs below, because the current row can
  // differ from the last one told even when nothing has to be set.
  if (ListCurrent(*list) != row) {
    QuietScope quiet(*this);
    ListSetCurrent(*list, row);
  }
  // Told once, whatever the platform's list sent.
  if (Live()) {
    ReportSelection(*list);
  } else {
    // Once the dialog has ended no event may fire, but the record still follows the widget.
    told_selection_[id] = ListCurrent(*list);
  }
}

int DialogCore::ListSelection(int id) {
  const Control* list = Lookup(id, ControlKind::kReportList, "selection of");
  return list != nullptr ? ListCurrent(*list) : -1;
}

void DialogCore::ListSetHighlight(int id, int row, bool on) {
  const Control* list = LookupRow(id, row, "highlight in");
  if (list == nullptr) return;
  QuietScope quiet(*this);
  ListSetMark(*list, row, on);
}

bool DialogCore::ListIsHighlighted(int id, int row) {
  const Control* list = LookupRow(id, row, "highlight of");
  return list != nullptr && ListMarked(*list, row);
}

void DialogCore::ListEnsureVisible(int id, int row) {
  const Control* list = LookupRow(id, row, "ensure visible in");
  if (list != nullptr) ListScrollTo(*list, row);
}

void DialogCore::ListRedrawRow(int id, int row) {
  const Control* list = LookupRow(id, row, "redraw in");
  if (list != nullptr) ListRepaint(*list, row);
}

// The single place that fires OnSelectionChanged for report lists. ListSelect, HandleListSelection
// and HandleDoubleClick all come through here, so several notifications for one change give one
// event.
void DialogCore::ReportSelection(const Control& list) {
  const int row = ListCurrent(list);
  int& told = told_selection_[list.id];
  if (row == told) return;
  // Recorded before the handler runs: if the handler selects the same row again, the comparison
  // above stops the nested call.
  told = row;
  behavior_.OnSelectionChanged(*this, list.id);
}

// ---- Progress, timers, boxes ------------------------------------------------------

void DialogCore::ProgressSetRange(int id, int low, int high) {
  const Control* bar = Lookup(id, ControlKind::kProgress, "set range of");
  if (bar == nullptr) return;
  Progress& p = progress_[id];
  // Reversed limits are swapped, and the position is pulled into the new range: from the initial 0
  // to 100 at 0, a call with 50 and 10 gives 10 to 50 at 10.
  p.low = std::min(low, high);
  p.high = std::max(low, high);
  p.pos = std::clamp(p.pos, p.low, p.high);
  ProgressShow(*bar, p.low, p.high, p.pos);
}

void DialogCore::ProgressSetPos(int id, int pos) {
  const Control* bar = Lookup(id, ControlKind::kProgress, "set position of");
  if (bar == nullptr) return;
  // The bar clamps its position into its range, as the platform's does.
  Progress& p = progress_[id];
  // In a range of 0 to 100, position 150 is stored and shown as 100, and -5 as 0.
  p.pos = std::clamp(pos, p.low, p.high);
  ProgressShow(*bar, p.low, p.high, p.pos);
}

void DialogCore::StartTimer(int timer_id, unsigned milliseconds) {
  if (destroyed_) return;
  // Starting a running timer again restarts it with the new interval.
  if (StartWindowTimer(timer_id, milliseconds)) {
    timers_.insert(timer_id);
  } else {
    // A failed restart also forgets the earlier timer, so HandleTimer ignores any tick that still
    // arrives for this id.
    timers_.erase(timer_id);
  }
}

void DialogCore::StopTimer(int timer_id) {
  // The set decides whether there is anything to stop, which makes stopping an unknown or already
  // stopped timer harmless.
  if (timers_.erase(timer_id) != 0) StopWindowTimer(timer_id);
}

Answer DialogCore::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                              Buttons buttons, int default_button) {
  std::optional<Answer> answer = ShowBox(text, caption, icon, buttons, default_button);
  return answer.has_value() ? *answer : DefaultAnswer(buttons, default_button);
}

void DialogCore::Beep() { Bell(); }

bool DialogCore::IsCtrlDown() { return CtrlHeld(); }

void DialogCore::BeginBusy() {
  // Calls nest, and each BeginBusy needs its own EndBusy. HandleDestroy uses the depth to undo
  // what is left over.
  ++busy_depth_;
  ShowBusy(true);
}

void DialogCore::EndBusy() {
  // An unmatched call is ignored, so the depth never goes below zero.
  if (busy_depth_ == 0) return;
  --busy_depth_;
  ShowBusy(false);
}

// ---- Layout, clicks, the event loop ------------------------------------------------

void DialogCore::ShrinkToBottomOf(int id) {
  const Control* edge = Lookup(id, "shrink to");
  if (edge == nullptr) return;
  // A control at y 40 with height 14 gives a bottom of 54. Controls starting at 54 or lower are
  // hidden below; one starting at 53 stays shown even if it reaches past the edge.
  const int bottom = edge->y + edge->height;
  ShrinkWindowTo(bottom);
  // What the dialog no longer shows can be neither reached nor pressed.
  QuietScope quiet(*this);
  for (const Control& control : template_.controls) {
    if (control.y >= bottom) SetWidgetShown(control, false);
  }
}

void DialogCore::PostClick(int id) {
  if (Lookup(id, "post a click to") != nullptr && !ended_) QueueClick(id);
}

void DialogCore::EndDialog(int result) {
  // The first result wins; later calls change neither result_ nor the window.
  if (ended_) return;
  // Set before CloseWindow, so that events the platform sends while closing already fail the Live
  // test.
  ended_ = true;
  result_ = result;
  CloseWindow(result);
}

void DialogCore::PumpEvents() {
  ProcessPlatformEvents();
  // ProcessPlatformEvents does not cover the workers' queue, so it is emptied here. Otherwise a
  // worker could wait for as long as the dialog's thread only pumps events.
  HandleWake();
}

void DialogCore::RunOnDialogThread(const std::function<void()>& fn) {
  // Waiting here would deadlock, since this is the thread that would have to run the call.
  if (OnDialogThread()) {
    fn();
    return;
  }
  // This copy keeps the mutex and the condition alive if the dialog is destroyed while the worker
  // still waits.
  std::shared_ptr<Channel> channel = channel_;
  // Lives on the worker's stack while the queue holds its address, so this method may return only
  // when the call is done or has been taken out of the queue.
  Call call{&fn};
  std::unique_lock<std::mutex> lock(channel->mutex);
  // Like a message sent to a window that is gone: nothing runs.
  if (channel->closed) return;
  channel->calls.push_back(&call);
  channel->changed.notify_all();
  // The window lives while the channel is open, and closing takes this lock.
  WakeDialog();
  // Closing releases a call that has not begun. One that is already running is waited for even
  // then, because the dialog's thread is still using fn and will write to call.
  channel->changed.wait(lock, [&] { return call.done || (channel->closed && !call.running); });
  // The call never ran and may still be queued; removing it keeps HandleWake from following a
  // pointer into a frame that is gone.
  if (!call.done) {
    auto& calls = channel->calls;
    calls.erase(std::remove(calls.begin(), calls.end(), &call), calls.end());
  }
}

void DialogCore::CloseFromWorker(int result) {
  std::lock_guard<std::mutex> lock(channel_->mutex);
  if (channel_->closed) return;
  // Only queues the result and returns without waiting; HandleWake ends the dialog later, and only
  // if it is still live.
  channel_->closes.push_back(result);
  channel_->changed.notify_all();
  WakeDialog();
}

// Only reports that something is queued. It runs nothing, so HandleWake must follow. Testing the
// queues also catches work that arrived before the wait began.
bool DialogCore::WaitForWorker(unsigned timeout_ms) {
  std::unique_lock<std::mutex> lock(channel_->mutex);
  return channel_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
    return !channel_->calls.empty() || !channel_->closes.empty();
  });
}

bool DialogCore::PickFolder(std::string_view title, std::string* folder) {
  return folder != nullptr && ChooseFolder(title, folder);
}

// ---- What the backend reports --------------------------------------------------------

void DialogCore::HandleInit() { behavior_.OnInit(*this); }

void DialogCore::ApplyRadioGroup(const Control& radio) {
  // The group runs from the nearest group start at or before it to the next.
  const auto& all = template_.controls;
  // Computes the index from the address, so radio must be an element of the template's own vector,
  // as Find returns it, and not a copy.
  const size_t self = static_cast<size_t>(&radio - all.data());
  size_t first = self;
  while (first > 0 && (all[first].flags & kGroupStart) == 0) --first;
  QuietScope quiet(*this);
  for (size_t i = first; i < all.size(); ++i) {
    // Take radios A, B, C and D, where A and D start groups. A click on B gives self 1 and first
    // 0; the loop clears A, checks B, clears C and breaks at D. Other kinds of control inside the
    // group are passed over without ending it.
    if (i > first && (all[i].flags & kGroupStart)) break;
    if (all[i].kind == ControlKind::kRadio) SetWidgetChecked(all[i], i == self);
  }
}

// State changes come before OnCommand, so the behaviour already reads the new check through
// IsChecked.
void DialogCore::Press(const Control& control, bool toggle_check_box) {
  if (control.kind == ControlKind::kCheckBox && toggle_check_box) {
    QuietScope quiet(*this);
    SetWidgetChecked(control, !WidgetChecked(control));
  } else if (control.kind == ControlKind::kRadio) {
    ApplyRadioGroup(control);
  }
  behavior_.OnCommand(*this, control.id);
}

void DialogCore::HandleClick(int id) {
  const Control* control = Find(id);
  if (control == nullptr || !Live() || !Clickable(*control)) return;
  // Passing false matters for check boxes: the platform has toggled the box already, and a second
  // toggle would undo it.
  Press(*control, false);
}

void DialogCore::HandlePress(int id) {
  const Control* control = Find(id);
  if (control != nullptr && Live() && Clickable(*control)) Press(*control, true);
}

void DialogCore::HandlePostedClick(int id) {
  // Like a message posted to a dialog that is closing, or a click on a
  // control that is disabled or not shown: nothing happens.
  const Control* control = Find(id);
  if (control == nullptr || !Live() || !Clickable(*control)) return;
  // Tested on arrival rather than in PostClick, since events handled in between may have disabled
  // or hidden the control.
  if (!WidgetEnabled(*control) || !WidgetShown(*control)) return;
  Press(*control, true);
}

void DialogCore::HandleTextEdited(int id) {
  const Control* control = Find(id);
  // Without the Quiet test, an edit whose platform notifies on SetWidgetText would fire
  // OnTextChanged twice for one SetText.
  if (control != nullptr && control->kind == ControlKind::kEdit && Live() && !Quiet()) {
    behavior_.OnTextChanged(*this, id);
  }
}

void DialogCore::HandleComboChosen(int id) {
  const Control* control = Find(id);
  if (control != nullptr && control->kind == ControlKind::kComboList && Live() && !Quiet()) {
    behavior_.OnSelectionChanged(*this, id);
  }
}

void DialogCore::HandleListSelection(int id) {
  const Control* control = Find(id);
  if (control != nullptr && control->kind == ControlKind::kReportList && Live() && !Quiet()) {
    ReportSelection(*control);
  }
}

void DialogCore::HandleDoubleClick(int id, int row) {
  const Control* control = Find(id);
  if (control == nullptr || control->kind != ControlKind::kReportList || !Live() || row < 0) return;
  // Reports the selection first, so the behaviour knows the row before it hears of the double
  // click. That handler may end the dialog, hence the second Live test.
  ReportSelection(*control);
  if (Live()) behavior_.OnDoubleClick(*this, id, row);
}

void DialogCore::HandleTimer(int timer_id) {
  // The set filters out ticks that were already on their way when StopTimer ran.
  if (Live() && timers_.count(timer_id) != 0) behavior_.OnTimer(*this, timer_id);
}

void DialogCore::HandleCloseRequest() {
  if (Live()) behavior_.OnCloseRequest(*this);
}

void DialogCore::HandleWake() {
  std::shared_ptr<Channel> channel = channel_;
  std::unique_lock<std::mutex> lock(channel->mutex);
  for (;;) {
    // Calls go before close requests, so work that is already queued runs before a queued close
    // ends the dialog. The queues are looked at afresh after each item, as more may have arrived
    // while the lock was released.
    if (!channel->calls.empty()) {
      Call* call = channel->calls.front();
      // Taken off the queue before it runs, so a nested HandleWake, reached when fn pumps events,
      // cannot run it a second time.
      channel->calls.pop_front();
      call->running = true;
      // Released while fn runs: other workers can queue meanwhile, and fn may itself pump events
      // or destroy the dialog's window, both of which take this mutex.
      lock.unlock();
      (*call->fn)();
      lock.lock();
      // Once this is set and the lock is released, the worker may return and its Call is gone, so
      // call must not be used after this point.
      call->done = true;
      channel->changed.notify_all();
    } else if (!channel->closes.empty()) {
      const int result = channel->closes.front();
      channel->closes.erase(channel->closes.begin());
      lock.unlock();
      // With several close requests queued, the first ends the dialog and the rest are discarded
      // by this test.
      if (Live()) EndDialog(result);
      lock.lock();
    } else {
      return;
    }
  }
}

void DialogCore::HandleDestroy() {
  if (destroyed_) return;
  {
    // From here on workers' calls find no dialog and return.
    std::lock_guard<std::mutex> lock(channel_->mutex);
    // Closed first, so that workers waiting on calls not yet begun are released before the
    // behaviour's OnDestroy runs.
    channel_->closed = true;
    channel_->changed.notify_all();
  }
  // Calls StopWindowTimer directly because StopTimer would erase from the set while this loop
  // walks it.
  for (int timer : timers_) StopWindowTimer(timer);
  timers_.clear();
  if (busy_depth_ > 0) {
    // Reported once, however deep the nesting; the loop below then balances each BeginBusy still
    // open.
    BusyLeftAtClose();
    while (busy_depth_ > 0) EndBusy();
  }
  // Also covers a window destroyed without EndDialog: from here Live is false, so requests made in
  // OnDestroy fire no further events.
  ended_ = true;
  behavior_.OnDestroy(*this);
  destroyed_ = true;
}

}  // namespace zv::ui
