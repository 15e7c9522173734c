// The Win32 backend: the process's default on Windows.
#include "ui/win32/win32_backend.h"

#include <commctrl.h>
#include <commdlg.h>

#include <mutex>

#include "ui/platform_backend.h"
#include "ui/win32/win32_dialog.h"

namespace zv::ui {
namespace win32 {

// Forwards each backend request to the system. A modal run builds a Win32Dialog on the stack and
// blocks until it ends; message boxes and the busy cursor go to functions defined beside that
// dialog, and file choice goes to the common dialog. The opened hook is global state shared under
// a mutex, which a dialog calls back through RunOpenedHook once it is up.
Answer ShowMessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                      Buttons buttons, int default_button);  // win32_dialog.cc
void SetBusy(HWND window, bool busy);                        // win32_dialog.cc

namespace {

std::mutex g_hook_mutex;
OpenedHook* g_hook = nullptr;  // guarded by g_hook_mutex

class Backend32 final : public Backend {
 public:
  int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) override {
    // The list view and progress classes must be registered before the dialog is created, since
    // creation fails when a control's class is unknown.
    InitControlsOnce();
    Win32Dialog view(dialog, behavior);
    return view.Run(parent);
  }
  Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                    Buttons buttons, int default_button) override {
    return ShowMessageBox(owner, text, caption, icon, buttons, default_button);
  }
  void Beep() override { MessageBeep(MB_OK); }
  void BeginBusy(HWND window) override { SetBusy(window, true); }
  void EndBusy(HWND window) override { SetBusy(window, false); }
  bool GetOpenFileName(ZvOpenFileName* ofn) override {
    if (ofn == nullptr || ofn->lpstrFile == nullptr || ofn->nMaxFile == 0) return false;
    if (ofn->lStructSize == 0) ofn->lStructSize = sizeof(OPENFILENAMEA);
    return ::GetOpenFileNameA(ofn) != FALSE;
  }

 private:
  static void InitControlsOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
      INITCOMMONCONTROLSEX controls{};
      controls.dwSize = sizeof(controls);
      controls.dwICC = ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES;
      InitCommonControlsEx(&controls);
    });
  }
};

}  // namespace

void SetOpenedHook(OpenedHook hook) {
  std::lock_guard<std::mutex> lock(g_hook_mutex);
  delete g_hook;
  g_hook = hook ? new OpenedHook(std::move(hook)) : nullptr;
}

void RunOpenedHook(HWND dialog, const std::string& name) {
  OpenedHook hook;
  {
    // The hook is copied under the lock and called after its release, so a hook may itself call
    // SetOpenedHook without deadlock.
    std::lock_guard<std::mutex> lock(g_hook_mutex);
    if (g_hook != nullptr) hook = *g_hook;
  }
  if (hook) hook(dialog, name);
}

}  // namespace win32

Backend& Win32Backend() {
  static Backend& backend = *new win32::Backend32();
  return backend;
}

Backend& PlatformBackend() { return Win32Backend(); }

}  // namespace zv::ui
