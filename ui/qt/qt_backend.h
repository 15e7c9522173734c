// The Qt backend: creates the application object when the host has none,
// shows the dialogs, message boxes and file dialogs with Qt Widgets, and
// fails cleanly (no dialog, result 0) where Qt cannot show anything.
#ifndef ZARVELON_UI_QT_QT_BACKEND_H_
#define ZARVELON_UI_QT_QT_BACKEND_H_

#include <mutex>
#include <string>
#include <vector>

#include "ui/dialog.h"
#include "ui/qt/qt_entry.h"

class QWidget;

namespace zv::ui::qt {

class QtDialog;

class QtBackend final : public Backend {
 public:
  explicit QtBackend(const ZvQtServices& services);

  int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) override;
  Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                    Buttons buttons, int default_button) override;
  void Beep() override;
  void BeginBusy(HWND window) override;
  void EndBusy(HWND window) override;
  bool GetOpenFileName(ZvOpenFileName* ofn) override;

  // The widget behind a window handle, when it is one this process shows;
  // any other handle counts as no window.
  QWidget* WidgetOf(HWND window) const;
  void Debug(const char* line) const;
  void SetServices(const ZvQtServices& services);
  void Opened(QtDialog& dialog, const std::string& name);
  void SetOpenedHook(ZvQtOpenedHook hook, void* user);

 private:
  // True when Qt can show windows on this thread, creating the application
  // object when needed. Otherwise *why says what is missing.
  bool Usable(std::string* why);
  void Refuse(const std::string& what, const std::string& why);

  mutable std::mutex mutex_;  // services and hook
  ZvQtServices services_{};
  ZvQtOpenedHook hook_ = nullptr;
  void* hook_user_ = nullptr;
  std::vector<QtDialog*> open_;  // dialog thread only
  int busy_depth_ = 0;           // dialog thread only
};

QtBackend& TheBackend();

// Shared by the backend and its dialogs.
Answer ShowMessageBox(QWidget* owner, std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons, int default_button);
bool ChooseFolder(QWidget* owner, std::string_view title, std::string* folder);

// Whether a platform plug-in can be started here, without starting one (Qt
// aborts the process when it cannot). Exposed for tests.
bool DisplayAvailable(std::string* why);

}  // namespace zv::ui::qt

#endif  // ZARVELON_UI_QT_QT_BACKEND_H_
