// The scripted dialog: every control held in memory, every user action
// turned into the event a real toolkit would deliver.
#include <algorithm>

#include "ui/scripted/scripted_backend.h"
#include "ui/scripted/scripted_state.h"

namespace zv::ui {

// Keeps each control as a State in controls_ and turns a driver's calls into events for the
// behaviour. An action first checks that a user could do it, then changes the state and the focus,
// calls the matching Handle method of DialogCore, and ends with a Pump that delivers what the
// handler posted. Run frames all this: init, a pump, the driver, a forced close if needed, then
// destroy. Since a handler may end the dialog, code that goes on after one has to ask Ended()
// again.
ScriptedDialog::ScriptedDialog(ScriptedBackend& backend, HWND parent, const DialogTemplate& dialog,
                               DialogBehavior& behavior)
    : DialogCore(dialog, behavior),
      backend_(backend),
      parent_(parent),
      name_(dialog.name),
      caption_(dialog.caption),
      width_(dialog.width),
      height_(dialog.height) {
  for (const Control& control : dialog.controls) {
    State state;
    state.control = control;
    // An edit starts empty even if the template gives it a caption. The caption stays in the
    // control's copy, where IdOf looks for it.
    state.text = control.kind == ControlKind::kEdit ? std::string() : control.caption;
    state.enabled = (control.flags & kDisabled) == 0;
    state.visible = (control.flags & kHidden) == 0;
    controls_.push_back(std::move(state));
  }
}

ScriptedDialog::~ScriptedDialog() = default;

void ScriptedDialog::Problem(const std::string& what) {
  backend_.Problem("dialog \"" + name_ + "\": " + what);
}

ScriptedDialog::State* ScriptedDialog::Find(int id, const char* action) {
  // The first match wins if an id occurs twice. The pointer stays good because only the
  // constructor adds to controls_.
  for (State& state : controls_) {
    if (state.control.id == id) return &state;
  }
  Problem(std::string(action) + ": no control with id " + std::to_string(id));
  return nullptr;
}

ScriptedDialog::State* ScriptedDialog::FindKind(int id, ControlKind kind, const char* action) {
  State* state = Find(id, action);
  if (state != nullptr && state->control.kind != kind) {
    Problem(std::string(action) + ": control " + std::to_string(id) + " is a " +
            ControlKindName(state->control.kind) + ", not a " + ControlKindName(kind));
    return nullptr;
  }
  return state;
}

bool ScriptedDialog::Usable(State* control, const char* action) {
  // Find or FindKind has already reported this, so no second problem is recorded.
  if (control == nullptr) return false;
  std::string what = std::string(action) + " \"" + control->control.caption + "\" (" +
                     std::to_string(control->control.id) + ")";
  if (Ended()) {
    Problem(what + " after the dialog closed");
    return false;
  }
  if (!control->enabled || !control->visible) {
    // A control that is both disabled and hidden is reported as disabled.
    Problem(what + (control->enabled ? ": hidden" : ": disabled"));
    return false;
  }
  return true;
}

// ---- The user's side ---------------------------------------------------------

bool ScriptedDialog::Type(int id, std::string_view text) {
  State* edit = FindKind(id, ControlKind::kEdit, "type into");
  if (!Usable(edit, "type into")) return false;
  if (edit->control.flags & kReadOnly) {
    Problem("type into read-only field " + std::to_string(id));
    return false;
  }
  std::string typed(text);
  if (edit->control.flags & kDigitsOnly) {
    typed.erase(
        std::remove_if(typed.begin(), typed.end(), [](char c) { return c < '0' || c > '9'; }),
        typed.end());
  }
  // Cut after the digit filter, so dropped characters use up no room: "1a23" with max_chars 2
  // becomes "123" and then "12", where cutting first would leave "1". A max_chars of 0 sets no
  // limit.
  if (edit->control.max_chars > 0 && typed.size() > static_cast<size_t>(edit->control.max_chars)) {
    typed.resize(static_cast<size_t>(edit->control.max_chars));
  }
  // Stored before the handler runs, so that reading the field there gives the new text. The
  // handler is called even when the text is the same as before.
  edit->text = typed;
  focus_ = id;
  HandleTextEdited(id);
  AfterAction();
  return true;
}

bool ScriptedDialog::Click(int id) {
  State* control = Find(id, "click");
  if (!Usable(control, "click")) return false;
  ControlKind kind = control->control.kind;
  if (kind != ControlKind::kButton && kind != ControlKind::kCheckBox &&
      kind != ControlKind::kRadio) {
    Problem(std::string("click on a ") + ControlKindName(kind) + " (" + std::to_string(id) + ")");
    return false;
  }
  focus_ = id;
  // No check mark is changed in this method; toggling a check box or clearing a radio's group is
  // left to HandlePress.
  HandlePress(id);
  AfterAction();
  return true;
}

bool ScriptedDialog::PressEnter() {
  for (State& state : controls_) {
    if (state.control.kind == ControlKind::kButton && (state.control.flags & kDefaultButton)) {
      // Goes through Click, so a disabled or hidden default button is a problem here too.
      return Click(state.control.id);
    }
  }
  Problem("Enter pressed in a dialog without a default button");
  return false;
}

void ScriptedDialog::PressEscape() {
  if (Ended()) {
    Problem("Escape after the dialog closed");
    return;
  }
  // This is only a request: the dialog may still be open afterwards, which is why Run checks again
  // after calling this method.
  HandleCloseRequest();
  AfterAction();
}

bool ScriptedDialog::Choose(int id, int index) {
  State* combo = FindKind(id, ControlKind::kComboList, "choose in");
  if (!Usable(combo, "choose in")) return false;
  // Only existing entries can be chosen, so -1 for no choice is refused as well.
  if (index < 0 || index >= static_cast<int>(combo->entries.size())) {
    Problem("choose entry " + std::to_string(index) + " of " +
            std::to_string(combo->entries.size()) + " in " + std::to_string(id));
    return false;
  }
  combo->selection = index;
  focus_ = id;
  HandleComboChosen(id);
  AfterAction();
  return true;
}

bool ScriptedDialog::Choose(int id, std::string_view entry) {
  State* combo = FindKind(id, ControlKind::kComboList, "choose in");
  if (combo == nullptr) return false;
  // The text must match exactly, and the first of several equal entries is taken. Whether the
  // combo can be used is checked by the index overload.
  auto found = std::find(combo->entries.begin(), combo->entries.end(), entry);
  if (found == combo->entries.end()) {
    Problem("no entry \"" + std::string(entry) + "\" in " + std::to_string(id));
    return false;
  }
  return Choose(id, static_cast<int>(found - combo->entries.begin()));
}

bool ScriptedDialog::SelectRow(int id, int row) {
  State* list = FindKind(id, ControlKind::kReportList, "select a row of");
  if (!Usable(list, "select a row of")) return false;
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("select row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return false;
  }
  focus_ = id;
  // Left to the core instead of setting the row here, since OnSelectionChanged is due only when
  // the selection really changes.
  ListSelect(id, row);
  AfterAction();
  return true;
}

bool ScriptedDialog::DoubleClickRow(int id, int row) {
  if (!SelectRow(id, row)) return false;
  // Selecting the row, or a click posted by its handler, may have closed the dialog. The double
  // click is then not delivered, but the action still counts as done.
  if (Ended()) return true;
  HandleDoubleClick(id, row);
  AfterAction();
  return true;
}

bool ScriptedDialog::Tick(int timer_id) {
  if (Ended()) {
    Problem("tick of timer " + std::to_string(timer_id) + " after the dialog closed");
    return false;
  }
  if (!timers_.count(timer_id)) {
    Problem("tick of timer " + std::to_string(timer_id) + ", which is not running");
    return false;
  }
  // The timer stays in timers_ and can tick again until StopWindowTimer erases it.
  HandleTimer(timer_id);
  AfterAction();
  return true;
}

// Kept on the backend, so nested dialogs share one Ctrl state.
void ScriptedDialog::SetCtrlDown(bool down) { backend_.SetCtrlDown(down); }

void ScriptedDialog::AfterAction() { Pump(); }

bool ScriptedDialog::DrainPosted() {
  if (posted_clicks_.empty()) return false;
  while (!posted_clicks_.empty()) {
    int id = posted_clicks_.front();
    // Removed before it is handled, because the handler may pump in turn and would otherwise
    // deliver the same click again. Clicks it posts join the end of the queue and are delivered by
    // this same loop.
    posted_clicks_.pop_front();
    HandlePostedClick(id);
  }
  return true;
}

void ScriptedDialog::Pump() {
  // A delivered click is followed by another look at the workers' calls. One posted click
  // therefore means two passes, the second of which finds nothing and ends the loop.
  do {
    HandleWake();
  } while (DrainPosted());
}

bool ScriptedDialog::PumpUntil(const std::function<bool()>& done, unsigned timeout_ms) {
  for (;;) {
    Pump();
    if (done()) return true;
    // The limit applies to each wait and not to the whole call: with 10000 ms, calls arriving
    // every 8 seconds can keep this going well beyond 10.
    if (!WaitForWorker(timeout_ms)) {
      // One last try, in case a call came in or the condition became true just as the wait ran
      // out.
      Pump();
      if (done()) return true;
      Problem("waited " + std::to_string(timeout_ms) + " ms for a worker and nothing came");
      return false;
    }
  }
}

// ---- Reading back --------------------------------------------------------------

int ScriptedDialog::IdOf(std::string_view caption, int nth) {
  for (const State& state : controls_) {
    // nth drops only when the caption matches. With nth 1 the first match turns it to 0 and the
    // second is returned. The template's caption is compared, so later text changes do not matter.
    if (state.control.caption == caption && nth-- == 0) return state.control.id;
  }
  Problem("no control captioned \"" + std::string(caption) + "\"");
  return -1;
}

std::string ScriptedDialog::Text(int id) { return GetText(id); }

bool ScriptedDialog::Visible(int id) {
  State* state = Find(id, "visible");
  return state != nullptr && state->visible;
}

std::vector<std::string> ScriptedDialog::ComboEntries(int id) {
  State* combo = FindKind(id, ControlKind::kComboList, "entries of");
  return combo != nullptr ? combo->entries : std::vector<std::string>();
}

std::string ScriptedDialog::ComboText(int id) {
  State* combo = FindKind(id, ControlKind::kComboList, "chosen entry of");
  if (combo == nullptr || combo->selection < 0) return std::string();
  return combo->entries[combo->selection];
}

std::vector<ListColumn> ScriptedDialog::Columns(int id) {
  State* list = FindKind(id, ControlKind::kReportList, "columns of");
  return list != nullptr ? list->columns : std::vector<ListColumn>();
}

std::vector<std::string> ScriptedDialog::Row(int id, int row) {
  std::vector<std::string> texts;
  State* list = FindKind(id, ControlKind::kReportList, "row of");
  if (list == nullptr) return texts;
  for (size_t column = 0; column < list->columns.size(); ++column) {
    // Cell checks the row, so a bad one is reported once for each column, and not at all in a list
    // without columns.
    texts.push_back(Cell(id, row, static_cast<int>(column)));
  }
  return texts;
}

std::string ScriptedDialog::Cell(int id, int row, int column) {
  State* list = FindKind(id, ControlKind::kReportList, "cell of");
  if (list == nullptr) return std::string();
  // There is one highlight mark per row, so their number is the row count.
  if (row < 0 || row >= static_cast<int>(list->highlighted.size())) {
    Problem("cell of row " + std::to_string(row) + " of " +
            std::to_string(list->highlighted.size()) + " in " + std::to_string(id));
    return std::string();
  }
  // No cell text is stored: the behaviour is asked anew, so the answer follows its data even if it
  // never asked for a repaint.
  return Behavior().RowText(id, row, column);
}

int ScriptedDialog::LastEnsuredVisible(int id) {
  State* list = FindKind(id, ControlKind::kReportList, "ensured row of");
  return list != nullptr ? list->ensured_visible : -1;
}

int ScriptedDialog::ProgressPos(int id) {
  State* bar = FindKind(id, ControlKind::kProgress, "position of");
  return bar != nullptr ? bar->pos : 0;
}

std::pair<int, int> ScriptedDialog::ProgressRange(int id) {
  State* bar = FindKind(id, ControlKind::kProgress, "range of");
  return bar != nullptr ? std::make_pair(bar->low, bar->high) : std::make_pair(0, 0);
}

unsigned ScriptedDialog::TimerInterval(int timer_id) const {
  auto found = timers_.find(timer_id);
  return found != timers_.end() ? found->second : 0;
}

// ---- Running ---------------------------------------------------------------------

int ScriptedDialog::Run(const DialogDriver* driver) {
  HandleInit();
  // Clicks posted during OnInit take effect before the driver sees the dialog.
  Pump();
  if (driver != nullptr) {
    (*driver)(*this);
  } else if (!Ended()) {
    Problem("opened with no driver queued; closing it");
    PressEscape();
  }
  if (!Ended()) {
    Problem("still open when its driver returned; closing it");
    PressEscape();
    // The behaviour may have ignored the close request, and a modal call has to return, so the
    // dialog is ended with result 0.
    if (!Ended()) EndDialog(0);
  }
  HandleDestroy();
  // Looked at after HandleDestroy, so a busy cursor that is ended there is not reported.
  if (window_busy_ != 0) Problem("closed with the busy cursor still shown");
  return Result();
}

}  // namespace zv::ui
