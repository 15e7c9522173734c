// The process-wide backend choice and the conveniences over it.
#include <atomic>

#include "ui/dialog.h"
#include "ui/platform_backend.h"

namespace zv::ui {
namespace {

// Null means no override. The pointer is not owned, so an installed backend must outlive its use.
std::atomic<Backend*> g_installed{nullptr};

}  // namespace

Backend& CurrentBackend() {
  // Loaded once, so the null test and the use see the same pointer even if another thread installs
  // meanwhile.
  Backend* installed = g_installed.load();
  return installed != nullptr ? *installed : PlatformBackend();
}

// Passing null goes back to PlatformBackend.
void InstallBackend(Backend* backend) { g_installed.store(backend); }

int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) {
  return CurrentBackend().RunModal(parent, dialog, behavior);
}

Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                  Buttons buttons, int default_button) {
  return CurrentBackend().MessageBox(owner, text, caption, icon, buttons, default_button);
}

}  // namespace zv::ui
