// One open Win32 dialog: the DialogView over its real controls, and the
// dialog procedure that turns their notifications into behaviour events.
//
// Threading: everything runs on the thread that called Run, except
// RunOnDialogThread and CloseFromWorker, which send or post a private
// message to the window.
#ifndef ZARVELON_UI_WIN32_WIN32_DIALOG_H_
#define ZARVELON_UI_WIN32_WIN32_DIALOG_H_

#include <windows.h>

#include <atomic>
#include <map>
#include <set>
#include <vector>

#include "ui/dialog.h"

namespace zv::ui::win32 {

class Win32Dialog final : public DialogView {
 public:
  Win32Dialog(const DialogTemplate& dialog, DialogBehavior& behavior);
  ~Win32Dialog() override = default;
  Win32Dialog(const Win32Dialog&) = delete;
  Win32Dialog& operator=(const Win32Dialog&) = delete;

  // Runs the dialog modally; the EndDialog result, or 0 when it could not
  // be shown.
  int Run(HWND parent);

  HWND Window() override { return hwnd_.load(); }
  std::string GetText(int id) override;
  void SetText(int id, std::string_view text) override;
  bool IsChecked(int id) override;
  void SetCheck(int id, bool checked) override;
  void Enable(int id, bool enabled) override;
  bool IsEnabled(int id) override;
  void Show(int id, bool visible) override;
  void Focus(int id, bool select_all) override;
  void SetCaption(std::string_view caption) override;
  std::string Caption() override;
  void ComboClear(int id) override;
  void ComboAdd(int id, std::string_view text) override;
  void ComboSelect(int id, int index) override;
  int ComboSelection(int id) override;
  int ComboCount(int id) override;
  void ListSetColumns(int id, const std::vector<ListColumn>& columns) override;
  void ListClear(int id) override;
  void ListAddRows(int id, int count) override;
  void ListDeleteRow(int id, int row) override;
  int ListRowCount(int id) override;
  void ListSelect(int id, int row) override;
  int ListSelection(int id) override;
  void ListSetHighlight(int id, int row, bool on) override;
  bool ListIsHighlighted(int id, int row) override;
  void ListEnsureVisible(int id, int row) override;
  void ListRedrawRow(int id, int row) override;
  void ProgressSetRange(int id, int low, int high) override;
  void ProgressSetPos(int id, int pos) override;
  void StartTimer(int timer_id, unsigned milliseconds) override;
  void StopTimer(int timer_id) override;
  Answer MessageBox(std::string_view text, std::string_view caption, Icon icon, Buttons buttons,
                    int default_button = 0) override;
  void Beep() override;
  bool IsCtrlDown() override;
  void BeginBusy() override;
  void EndBusy() override;
  void ShrinkToBottomOf(int id) override;
  void PostClick(int id) override;
  void RunOnDialogThread(const std::function<void()>& fn) override;
  void PumpEvents() override;
  void EndDialog(int result) override;
  void CloseFromWorker(int result) override;
  bool PickFolder(std::string_view title, std::string* folder) override;

 private:
  static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialize();
  void Destroy();
  void OnCommandMessage(int id, int code);
  void OnNotify(const NMHDR* header);
  const Control* Find(int id) const;
  // The control's window when it exists and is of that kind, else null.
  HWND Item(int id, ControlKind kind);
  HWND Item(int id);
  // A click with the state change the automatic button styles make.
  void Press(const Control& control, HWND button);
  int SelectedRow(HWND list);
  // Tells the behaviour when a list's selection differs from what it was
  // last told.
  void ReportSelection(int id);
  bool Live() const { return !ended_ && !destroyed_; }

  const DialogTemplate& template_;
  DialogBehavior& behavior_;
  std::atomic<HWND> hwnd_{nullptr};
  DWORD thread_id_ = 0;
  bool in_init_ = false;
  bool focus_set_ = false;
  bool ended_ = false;
  bool destroyed_ = false;
  int quiet_ = 0;  // >0 while code changes controls: their notifications are ours to send
  int busy_depth_ = 0;
  std::map<int, int> told_selection_;  // list id -> row the behaviour last heard of
  std::set<int> timers_;
  std::vector<HICON> made_icons_;
};

}  // namespace zv::ui::win32

#endif  // ZARVELON_UI_WIN32_WIN32_DIALOG_H_
