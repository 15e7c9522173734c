// The dialog toolkit. A dialog is a declarative DialogTemplate plus a
// DialogBehavior; the behaviour acts only through DialogView. Backends
// (ui/win32, ui/qt, ui/scripted) implement Backend and DialogView.
//
// Threading: a dialog and its behaviour run on the thread that called
// RunModal. The only DialogView members another thread may call are
// RunOnDialogThread and CloseFromWorker.
#ifndef ZARVELON_UI_DIALOG_H_
#define ZARVELON_UI_DIALOG_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "zarvelon/platform_types.h"
#include "zarvelon/sourcehelper.h"

namespace zv::ui {

enum class ControlKind {
  kLabel,   // static text
  kEdit,    // single-line text field
  kButton,  // push button
  kCheckBox,
  kRadio,
  kGroupBox,
  kComboList,   // drop-down list (no free text)
  kReportList,  // report-style list view, full-row single selection
  kProgress,
  kSeparator,  // etched horizontal line
  kIcon,       // a stock icon (caption names it: "warning", "information", ...)
};

enum ControlFlag : uint32_t {
  kDigitsOnly = 1u << 0,
  kDefaultButton = 1u << 1,
  kGroupStart = 1u << 2,  // first radio of a group (and a new tab group)
  kHidden = 1u << 3,
  kDisabled = 1u << 4,
  kReadOnly = 1u << 5,
  kCentered = 1u << 6,     // label text centred
  kSmallButton = 1u << 7,  // 16 x 16 icon button; caption names the icon
};

struct Control {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  std::string caption;
  int x = 0, y = 0, width = 0, height = 0;  // dialog units
  uint32_t flags = 0;
  int max_chars = 0;  // an edit field's limit on what the user can type; 0 for none
  // What assistive technology calls it when neither the caption nor the
  // label before it says (icon buttons); see ui/accessibility.h.
  std::string name = {};  // "= {}": brace-initialised Controls may leave it out
};

struct DialogTemplate {
  std::string name;           // stable identity for tests and screenshots
  std::string caption;        // may be empty; the behaviour sets it on init
  int width = 0, height = 0;  // dialog units
  std::vector<Control> controls;
};

enum class Icon { kNone, kError, kWarning, kInformation, kQuestion };
enum class Buttons { kOk, kOkCancel, kYesNo };
// Win32 IDOK / IDCANCEL / IDYES / IDNO values.
enum class Answer { kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

enum class Align { kLeft, kCenter, kRight };
struct ListColumn {
  std::string title;
  int width = 0;  // pixels of the font the figures assume (ui/list_columns.h)
  Align align = Align::kLeft;
};

class DialogBehavior;

class DialogView {
 public:
  virtual ~DialogView() = default;

  virtual HWND Window() = 0;  // parent handle for nested dialogs and boxes

  virtual std::string GetText(int id) = 0;
  virtual void SetText(int id, std::string_view text) = 0;  // fires OnTextChanged for edits
  virtual bool IsChecked(int id) = 0;                       // check boxes and radios
  virtual void SetCheck(int id, bool checked) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  virtual bool IsEnabled(int id) = 0;
  virtual void Show(int id, bool visible) = 0;
  virtual void Focus(int id, bool select_all) = 0;
  virtual void SetCaption(std::string_view caption) = 0;
  virtual std::string Caption() = 0;

  // Drop-down lists. Selecting from code does not fire OnSelectionChanged.
  virtual void ComboClear(int id) = 0;
  virtual void ComboAdd(int id, std::string_view text) = 0;
  virtual void ComboSelect(int id, int index) = 0;  // -1 none
  virtual int ComboSelection(int id) = 0;           // -1 none
  virtual int ComboCount(int id) = 0;

  // Report lists. Row texts come on demand from DialogBehavior::RowText.
  virtual void ListSetColumns(int id, const std::vector<ListColumn>& columns) = 0;
  virtual void ListClear(int id) = 0;
  virtual void ListAddRows(int id, int count) = 0;  // appended at the end
  virtual void ListDeleteRow(int id, int row) = 0;
  virtual int ListRowCount(int id) = 0;
  // Selecting from code fires OnSelectionChanged, as the platform's list does.
  virtual void ListSelect(int id, int row) = 0;                 // -1 clears
  virtual int ListSelection(int id) = 0;                        // -1 none
  virtual void ListSetHighlight(int id, int row, bool on) = 0;  // drop-target mark
  virtual bool ListIsHighlighted(int id, int row) = 0;
  virtual void ListEnsureVisible(int id, int row) = 0;
  virtual void ListRedrawRow(int id, int row) = 0;

  virtual void ProgressSetRange(int id, int low, int high) = 0;
  virtual void ProgressSetPos(int id, int pos) = 0;

  virtual void StartTimer(int timer_id, unsigned milliseconds) = 0;
  virtual void StopTimer(int timer_id) = 0;

  // default_button: 0 the first button, 1 the second.
  virtual Answer MessageBox(std::string_view text, std::string_view caption, Icon icon,
                            Buttons buttons, int default_button = 0) = 0;
  virtual void Beep() = 0;
  virtual bool IsCtrlDown() = 0;
  virtual void BeginBusy() = 0;  // capture the mouse, wait cursor
  virtual void EndBusy() = 0;    // release, arrow cursor

  // Shortens the dialog to end at the bottom edge of a control, keeping its
  // position and width.
  virtual void ShrinkToBottomOf(int id) = 0;
  // A click handled after the dialog has finished opening.
  virtual void PostClick(int id) = 0;
  // From a worker thread: runs fn on the dialog's thread and waits for it.
  virtual void RunOnDialogThread(const std::function<void()>& fn) = 0;
  // On the dialog's thread: handles events already pending (while waiting).
  virtual void PumpEvents() = 0;
  virtual void EndDialog(int result) = 0;        // dialog thread
  virtual void CloseFromWorker(int result) = 0;  // any thread

  virtual bool PickFolder(std::string_view title, std::string* folder) = 0;
};

// Events. Default handlers do nothing; OnCloseRequest (Escape, close box)
// ends the dialog with 0 unless overridden.
class DialogBehavior {
 public:
  virtual ~DialogBehavior() = default;
  virtual void OnInit(DialogView&) {}
  virtual void OnCommand(DialogView&, int /*id*/) {}  // buttons, check boxes, radios
  virtual void OnTextChanged(DialogView&, int /*id*/) {}
  virtual void OnSelectionChanged(DialogView&, int /*id*/) {}  // lists and drop-downs
  virtual void OnDoubleClick(DialogView&, int /*id*/, int /*row*/) {}
  virtual void OnTimer(DialogView&, int /*timer_id*/) {}
  virtual void OnCloseRequest(DialogView& view) { view.EndDialog(0); }
  virtual void OnDestroy(DialogView&) {}
  virtual std::string RowText(int /*list_id*/, int /*row*/, int /*column*/) { return {}; }
};

// What a backend supplies beyond the dialogs themselves.
class Backend {
 public:
  virtual ~Backend() = default;
  // Runs the dialog modally over parent (may be null); returns the result
  // given to EndDialog, or 0 when the dialog could not be shown.
  virtual int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) = 0;
  virtual Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                            Buttons buttons, int default_button) = 0;
  virtual void Beep() = 0;
  virtual void BeginBusy(HWND window) = 0;
  virtual void EndBusy(HWND window) = 0;
  virtual bool GetOpenFileName(ZvOpenFileName* ofn) = 0;  // false on cancel or failure
};

// The process's backend: the platform's default (Win32, or Qt loaded on
// first use on Linux) unless one was installed. Installing null restores it.
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

// Conveniences over CurrentBackend().
int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior);
Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                  Buttons buttons = Buttons::kOk, int default_button = 0);

}  // namespace zv::ui

#endif  // ZARVELON_UI_DIALOG_H_
