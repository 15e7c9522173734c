// One open Win32 dialog: the core's widget operations over its real
// controls, and the dialog procedure that reports their notifications to
// the core.
//
// Threading: everything runs on the thread that called Run; workers' calls
// wake it with a private message posted to the window.
#ifndef ZARVELON_UI_WIN32_WIN32_DIALOG_H_
#define ZARVELON_UI_WIN32_WIN32_DIALOG_H_

#include <windows.h>

#include <atomic>
#include <optional>
#include <vector>

#include "ui/dialog.h"
#include "ui/dialog_core.h"
#include "ui/list_columns.h"

namespace zv::ui::win32 {

class Win32Dialog final : public DialogCore {
 public:
  Win32Dialog(const DialogTemplate& dialog, DialogBehavior& behavior);
  ~Win32Dialog() override = default;
  Win32Dialog(const Win32Dialog&) = delete;
  Win32Dialog& operator=(const Win32Dialog&) = delete;

  // Runs the dialog modally; the EndDialog result, or 0 when it could not
  // be shown.
  int Run(HWND parent);

  HWND Window() override { return hwnd_.load(); }

 protected:
  std::string WidgetText(const Control& control) override;
  void SetWidgetText(const Control& control, std::string_view text) override;
  bool WidgetChecked(const Control& control) override;
  void SetWidgetChecked(const Control& control, bool checked) override;
  bool WidgetEnabled(const Control& control) override;
  void SetWidgetEnabled(const Control& control, bool enabled) override;
  bool WidgetShown(const Control& control) override;
  void SetWidgetShown(const Control& control, bool shown) override;
  void FocusWidget(const Control& control, bool select_all) override;
  std::string WindowCaption() override;
  void SetWindowCaption(std::string_view caption) override;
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
  void ListRepaint(const Control& list, int row) override;
  void ProgressShow(const Control& bar, int low, int high, int pos) override;
  bool StartWindowTimer(int timer_id, unsigned milliseconds) override;
  void StopWindowTimer(int timer_id) override;
  std::optional<Answer> ShowBox(std::string_view text, std::string_view caption, Icon icon,
                                Buttons buttons, int default_button) override;
  void Bell() override;
  bool CtrlHeld() override;
  void ShowBusy(bool busy) override;
  void ShrinkWindowTo(int bottom) override;
  void QueueClick(int id) override;
  void WakeDialog() override;
  void ProcessPlatformEvents() override;
  void CloseWindow(int result) override;
  bool ChooseFolder(std::string_view title, std::string* folder) override;

 private:
  static INT_PTR CALLBACK Proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  INT_PTR Handle(UINT message, WPARAM wparam, LPARAM lparam);
  void Initialize();
  void Destroy();
  void OnCommandMessage(int id, int code);
  // The notification's result.
  LRESULT OnNotify(NMHDR* header);
  // The control's window; null once the dialog is gone.
  HWND Item(const Control& control);
  // A size in pixels at 96 DPI, at the window's DPI.
  int Scaled(int pixels) const;
  // The name of an icon button, or of one whose caption does not say.
  void AddTooltip(HWND item, const std::string& text);
  void ServeAccessibility(const Control& control, HWND item);

  std::atomic<HWND> hwnd_{nullptr};
  bool in_init_ = false;
  bool focus_set_ = false;
  int dpi_ = 96;
  int alphabet_width_ = kColumnFontAlphabetLetters * kColumnFontCharWidth;
  std::vector<HICON> made_icons_;
  HWND tooltips_ = nullptr;
};

}  // namespace zv::ui::win32

#endif  // ZARVELON_UI_WIN32_WIN32_DIALOG_H_
