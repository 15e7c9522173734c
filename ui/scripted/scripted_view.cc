// The widgets of a scripted dialog: the core's single operations on the
// in-memory controls. The toolkit's rules (what the behaviour hears,
// ranges, groups) are the core's.
#include "ui/scripted/scripted_backend.h"
#include "ui/scripted/scripted_state.h"

namespace zv::ui {

// There is no real window, so the dialog's own address stands in as the handle: it tells live
// dialogs apart but means nothing to a Win32 call.
HWND ScriptedDialog::Window() { return reinterpret_cast<HWND>(this); }

// Searches by id from the front and takes the first match, so when an id is repeated the later
// control's state is never reached.
ScriptedDialog::State& ScriptedDialog::Of(const Control& control) {
  // The core passes only controls of the template, which are all here.
  for (State& state : controls_) {
    if (state.control.id == control.id) return state;
  }
  // An unknown id ends up at the first control, which needs controls_ to be non-empty.
  return controls_.front();
}

std::string ScriptedDialog::WidgetText(const Control& control) {
  State& state = Of(control);
  // A drop-down's text follows from its selection, not from state.text: entries "a", "b" with
  // selection 1 give "b", and -1 gives an empty string.
  if (control.kind == ControlKind::kComboList) {
    return state.selection >= 0 ? state.entries[state.selection] : std::string();
  }
  return state.text;
}

// On a drop-down this does not change what WidgetText returns, since that reads the selected
// entry.
void ScriptedDialog::SetWidgetText(const Control& control, std::string_view text) {
  Of(control).text = std::string(text);
}

bool ScriptedDialog::WidgetChecked(const Control& control) { return Of(control).checked; }

void ScriptedDialog::SetWidgetChecked(const Control& control, bool checked) {
  Of(control).checked = checked;
}

bool ScriptedDialog::WidgetEnabled(const Control& control) { return Of(control).enabled; }

void ScriptedDialog::SetWidgetEnabled(const Control& control, bool enabled) {
  Of(control).enabled = enabled;
}

bool ScriptedDialog::WidgetShown(const Control& control) { return Of(control).visible; }

void ScriptedDialog::SetWidgetShown(const Control& control, bool shown) {
  Of(control).visible = shown;
}

void ScriptedDialog::FocusWidget(const Control& control, bool select_all) {
  focus_ = control.id;
  focus_select_all_ = select_all;
}

void ScriptedDialog::ComboReset(const Control& combo) {
  State& state = Of(combo);
  // Entries and selection go together: a selection of 2 left over an empty list would make
  // WidgetText index past the end.
  state.entries.clear();
  state.selection = -1;
}

void ScriptedDialog::ComboAppend(const Control& combo, std::string_view text) {
  Of(combo).entries.emplace_back(text);
}

// The index is stored unchecked, so it must be -1 or below ComboSize before WidgetText uses it.
void ScriptedDialog::ComboSetCurrent(const Control& combo, int index) {
  Of(combo).selection = index;
}

int ScriptedDialog::ComboCurrent(const Control& combo) { return Of(combo).selection; }

int ScriptedDialog::ComboSize(const Control& combo) {
  return static_cast<int>(Of(combo).entries.size());
}

void ScriptedDialog::ListSetHeader(const Control& list, const std::vector<ListColumn>& columns) {
  Of(list).columns = columns;
}

// Empties the rows but keeps the columns, so the header set earlier still holds when the list is
// refilled.
void ScriptedDialog::ListReset(const Control& list) {
  State& state = Of(list);
  state.highlighted.clear();
  state.selection = -1;
  state.ensured_visible = -1;
}

void ScriptedDialog::ListAppendRows(const Control& list, int count) {
  State& state = Of(list);
  // The length of highlighted is the row count, so growing it is what adds rows: 3 rows and a
  // count of 2 make 5, the new ones unmarked.
  state.highlighted.resize(state.highlighted.size() + static_cast<size_t>(count), false);
}

void ScriptedDialog::ListRemoveRow(const Control& list, int row) {
  State& state = Of(list);
  // The row must exist. Later marks move up by one with their rows.
  state.highlighted.erase(state.highlighted.begin() + row);
  // The list keeps the selection on the same row item, or loses it.
  if (state.selection == row) {
    state.selection = -1;
  } else if (state.selection > row) {
    // With row 2 removed, a selection of 4 becomes 3 and still means the same item.
    --state.selection;
  }
}

int ScriptedDialog::ListSize(const Control& list) {
  return static_cast<int>(Of(list).highlighted.size());
}

void ScriptedDialog::ListSetCurrent(const Control& list, int row) { Of(list).selection = row; }

int ScriptedDialog::ListCurrent(const Control& list) { return Of(list).selection; }

// The row is not checked, so it must lie between 0 and ListSize - 1.
void ScriptedDialog::ListSetMark(const Control& list, int row, bool on) {
  Of(list).highlighted[static_cast<size_t>(row)] = on;
}

bool ScriptedDialog::ListMarked(const Control& list, int row) {
  return Of(list).highlighted[static_cast<size_t>(row)];
}

void ScriptedDialog::ListScrollTo(const Control& list, int row) { Of(list).ensured_visible = row; }

void ScriptedDialog::ProgressShow(const Control& bar, int low, int high, int pos) {
  State& state = Of(bar);
  state.low = low;
  state.high = high;
  state.pos = pos;
}

// Nothing counts down here: the interval is only recorded, and starting the same id again replaces
// it.
bool ScriptedDialog::StartWindowTimer(int timer_id, unsigned milliseconds) {
  timers_[timer_id] = milliseconds;
  return true;
}

std::optional<Answer> ScriptedDialog::ShowBox(std::string_view text, std::string_view caption,
                                              Icon icon, Buttons buttons, int default_button) {
  return backend_.Show(name_, text, caption, icon, buttons, default_button);
}

void ScriptedDialog::Bell() { backend_.Beep(); }

bool ScriptedDialog::CtrlHeld() { return backend_.CtrlDown(); }

void ScriptedDialog::ShowBusy(bool busy) {
  // Both calls pass the same Window() value, so the backend can match the end to its beginning.
  if (busy) {
    backend_.BeginBusy(Window());
  } else {
    backend_.EndBusy(Window());
  }
}

bool ScriptedDialog::ChooseFolder(std::string_view title, std::string* folder) {
  return backend_.PickFolder(title, folder);
}

}  // namespace zv::ui
