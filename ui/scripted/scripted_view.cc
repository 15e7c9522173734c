// The behaviour's side of a scripted dialog: DialogView over the in-memory
// controls, with the notifications the platform's controls would send.
#include <algorithm>

#include "ui/scripted/scripted_backend.h"
#include "ui/scripted/scripted_state.h"

namespace zv::ui {

HWND ScriptedDialog::Window() { return reinterpret_cast<HWND>(this); }

std::string ScriptedDialog::GetText(int id) {
  State* state = Find(id, "get text of");
  if (state == nullptr) return std::string();
  if (state->control.kind == ControlKind::kComboList) {
    return state->selection >= 0 ? state->entries[state->selection] : std::string();
  }
  return state->text;
}

void ScriptedDialog::SetText(int id, std::string_view text) {
  State* state = Find(id, "set text of");
  if (state == nullptr) return;
  state->text = std::string(text);
  // An edit control tells its dialog about every change, from code too.
  if (state->control.kind == ControlKind::kEdit && !ended_) behavior_.OnTextChanged(*this, id);
}

bool ScriptedDialog::IsChecked(int id) {
  State* state = Find(id, "check state of");
  if (state == nullptr) return false;
  if (state->control.kind != ControlKind::kCheckBox && state->control.kind != ControlKind::kRadio) {
    Problem("check state of control " + std::to_string(id) + ", which cannot be checked");
    return false;
  }
  return state->checked;
}

void ScriptedDialog::SetCheck(int id, bool checked) {
  State* state = Find(id, "set check of");
  if (state == nullptr) return;
  if (state->control.kind != ControlKind::kCheckBox && state->control.kind != ControlKind::kRadio) {
    Problem("set check of control " + std::to_string(id) + ", which cannot be checked");
    return;
  }
  state->checked = checked;
}

void ScriptedDialog::Enable(int id, bool enabled) {
  if (State* state = Find(id, "enable")) state->enabled = enabled;
}

bool ScriptedDialog::IsEnabled(int id) {
  State* state = Find(id, "enabled state of");
  return state != nullptr && state->enabled;
}

void ScriptedDialog::Show(int id, bool visible) {
  if (State* state = Find(id, "show")) state->visible = visible;
}

void ScriptedDialog::Focus(int id, bool select_all) {
  if (Find(id, "focus") == nullptr) return;
  focus_ = id;
  focus_select_all_ = select_all;
}

void ScriptedDialog::SetCaption(std::string_view caption) { caption_ = std::string(caption); }

std::string ScriptedDialog::Caption() { return caption_; }

void ScriptedDialog::ComboClear(int id) {
  if (State* combo = FindKind(id, ControlKind::kComboList, "clear")) {
    combo->entries.clear();
    combo->selection = -1;
  }
}

void ScriptedDialog::ComboAdd(int id, std::string_view text) {
  if (State* combo = FindKind(id, ControlKind::kComboList, "add to")) {
    combo->entries.emplace_back(text);
  }
}

void ScriptedDialog::ComboSelect(int id, int index) {
  State* combo = FindKind(id, ControlKind::kComboList, "select in");
  if (combo == nullptr) return;
  // CB_SETCURSEL: an index out of range leaves no selection.
  combo->selection = index >= 0 && index < static_cast<int>(combo->entries.size()) ? index : -1;
}

int ScriptedDialog::ComboSelection(int id) {
  State* combo = FindKind(id, ControlKind::kComboList, "selection of");
  return combo != nullptr ? combo->selection : -1;
}

int ScriptedDialog::ComboCount(int id) {
  State* combo = FindKind(id, ControlKind::kComboList, "count of");
  return combo != nullptr ? static_cast<int>(combo->entries.size()) : 0;
}

void ScriptedDialog::ListSetColumns(int id, const std::vector<ListColumn>& columns) {
  if (State* list = FindKind(id, ControlKind::kReportList, "set columns of")) {
    list->columns = columns;
  }
}

void ScriptedDialog::ListClear(int id) {
  if (State* list = FindKind(id, ControlKind::kReportList, "clear")) {
    list->highlighted.clear();
    list->selection = -1;
    list->ensured_visible = -1;
  }
}

void ScriptedDialog::ListAddRows(int id, int count) {
  State* list = FindKind(id, ControlKind::kReportList, "add rows to");
  if (list == nullptr) return;
  if (count < 0) {
    Problem("add " + std::to_string(count) + " rows to " + std::to_string(id));
    return;
  }
  list->highlighted.resize(list->highlighted.size() + count, false);
}

void ScriptedDialog::ListDeleteRow(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "delete a row of");
  if (list == nullptr) return;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("delete row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return;
  }
  list->highlighted.erase(list->highlighted.begin() + row);
  // The list keeps the selection on the same row item, or loses it.
  if (list->selection == row) {
    list->selection = -1;
  } else if (list->selection > row) {
    --list->selection;
  }
}

int ScriptedDialog::ListRowCount(int id) {
  State* list = FindKind(id, ControlKind::kReportList, "row count of");
  return list != nullptr ? static_cast<int>(list->highlighted.size()) : 0;
}

void ScriptedDialog::ListSelect(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "select in");
  if (list == nullptr) return;
  if (row < -1 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("select row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return;
  }
  if (list->selection == row) return;
  list->selection = row;
  if (!ended_) behavior_.OnSelectionChanged(*this, id);
}

int ScriptedDialog::ListSelection(int id) {
  State* list = FindKind(id, ControlKind::kReportList, "selection of");
  return list != nullptr ? list->selection : -1;
}

void ScriptedDialog::ListSetHighlight(int id, int row, bool on) {
  State* list = FindKind(id, ControlKind::kReportList, "highlight in");
  if (list == nullptr) return;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("highlight row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return;
  }
  list->highlighted[row] = on;
}

bool ScriptedDialog::ListIsHighlighted(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "highlight of");
  if (list == nullptr) return false;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("highlight of row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return false;
  }
  return list->highlighted[row];
}

void ScriptedDialog::ListEnsureVisible(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "ensure visible in");
  if (list == nullptr) return;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("ensure row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " visible in " + std::to_string(id));
    return;
  }
  list->ensured_visible = row;
}

void ScriptedDialog::ListRedrawRow(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "redraw in");
  if (list == nullptr) return;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("redraw row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
  }
}

void ScriptedDialog::ProgressSetRange(int id, int low, int high) {
  if (State* bar = FindKind(id, ControlKind::kProgress, "set range of")) {
    bar->low = low;
    bar->high = high;
    bar->pos = std::clamp(bar->pos, std::min(low, high), std::max(low, high));
  }
}

void ScriptedDialog::ProgressSetPos(int id, int pos) {
  // The bar clamps its position into its range, as the platform's does.
  if (State* bar = FindKind(id, ControlKind::kProgress, "set position of")) {
    bar->pos = std::clamp(pos, std::min(bar->low, bar->high), std::max(bar->low, bar->high));
  }
}

void ScriptedDialog::StartTimer(int timer_id, unsigned milliseconds) {
  timers_[timer_id] = milliseconds;
}

void ScriptedDialog::StopTimer(int timer_id) { timers_.erase(timer_id); }

Answer ScriptedDialog::MessageBox(std::string_view text, std::string_view caption, Icon icon,
                                  Buttons buttons, int default_button) {
  return backend_.Show(name_, text, caption, icon, buttons, default_button);
}

void ScriptedDialog::Beep() { backend_.Beep(); }

bool ScriptedDialog::IsCtrlDown() { return backend_.CtrlDown(); }

void ScriptedDialog::BeginBusy() { backend_.BeginBusy(Window()); }

void ScriptedDialog::EndBusy() { backend_.EndBusy(Window()); }

void ScriptedDialog::ShrinkToBottomOf(int id) {
  if (State* state = Find(id, "shrink to")) height_ = state->control.y + state->control.height;
}

void ScriptedDialog::PostClick(int id) {
  if (Find(id, "post a click to") != nullptr) posted_clicks_.push_back(id);
}

void ScriptedDialog::RunOnDialogThread(const std::function<void()>& fn) {
  if (std::this_thread::get_id() == channel_->dialog_thread) {
    fn();
    return;
  }
  WorkerChannel::Call call{&fn};
  std::unique_lock<std::mutex> lock(channel_->mutex);
  // Like a message sent to a window that is gone: nothing runs.
  if (channel_->closed) return;
  channel_->calls.push_back(&call);
  channel_->changed.notify_all();
  channel_->changed.wait(lock, [&] { return call.done || channel_->closed; });
  if (!call.done) {
    auto& calls = channel_->calls;
    calls.erase(std::remove(calls.begin(), calls.end(), &call), calls.end());
  }
}

void ScriptedDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
}

void ScriptedDialog::CloseFromWorker(int result) {
  std::lock_guard<std::mutex> lock(channel_->mutex);
  if (channel_->closed) return;
  channel_->close_requests.push_back(result);
  channel_->changed.notify_all();
}

bool ScriptedDialog::PickFolder(std::string_view title, std::string* folder) {
  return backend_.PickFolder(title, folder);
}

}  // namespace zv::ui
