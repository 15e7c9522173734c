// Linux: the Qt backend lives in its own library beside ours, so that a host
// that never opens a dialog never loads Qt. It is loaded when first needed;
// when it cannot be loaded, dialogs fail cleanly and message boxes go to the
// debug channel with their default answer.
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "ui/message_flags.h"
#include "ui/platform_backend.h"
#include "ui/qt/qt_entry.h"

namespace zv::ui {
namespace {

int ShowPlainMessage(HWND owner, const char* text, const char* caption, unsigned flags) {
  return plat::MessageBox(owner, text, caption, flags);
}

// What remains when the Qt library is missing.
class NoDisplayBackend : public Backend {
 public:
  int RunModal(HWND, const DialogTemplate& dialog, DialogBehavior&) override {
    plat::DebugPrintf("SourceHelper: no dialog toolkit, dialog \"%s\" not shown\n",
                      dialog.name.c_str());
    std::fprintf(stderr, "Zarvelon: cannot show dialog \"%s\": %s is missing\n",
                 dialog.name.c_str(), kQtBackendLibrary);
    return 0;
  }
  Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                    Buttons buttons, int default_button) override {
    int id = plat::MessageBox(owner, std::string(text).c_str(), std::string(caption).c_str(),
                              MessageFlags(icon, buttons, default_button));
    return AnswerFromId(id, buttons, default_button);
  }
  void Beep() override {}
  void BeginBusy(HWND) override {}
  void EndBusy(HWND) override {}
  bool GetOpenFileName(ZvOpenFileName*) override { return false; }
};

class LoadedBackend : public Backend {
 public:
  int RunModal(HWND parent, const DialogTemplate& dialog, DialogBehavior& behavior) override {
    return Target().RunModal(parent, dialog, behavior);
  }
  Answer MessageBox(HWND owner, std::string_view text, std::string_view caption, Icon icon,
                    Buttons buttons, int default_button) override {
    return Target().MessageBox(owner, text, caption, icon, buttons, default_button);
  }
  void Beep() override { Target().Beep(); }
  void BeginBusy(HWND window) override { Target().BeginBusy(window); }
  void EndBusy(HWND window) override { Target().EndBusy(window); }
  bool GetOpenFileName(ZvOpenFileName* ofn) override { return Target().GetOpenFileName(ofn); }

 private:
  Backend& Target() {
    std::call_once(once_, [this] { target_ = Load(); });
    return target_ != nullptr ? *target_ : fallback_;
  }

  // The Qt library sits in the folder of the module that holds this code.
  static Backend* Load() {
    char own[4096];
    HMODULE self = plat::ModuleOfAddress(reinterpret_cast<const void*>(&PlatformBackend));
    std::string path;
    if (plat::ModuleFileName(self, own, sizeof(own)) > 0) {
      path = own;
      size_t cut = path.rfind(plat::kPathSeparator);
      path.resize(cut == std::string::npos ? 0 : cut + 1);
    }
    path += kQtBackendLibrary;
    HMODULE library = plat::LoadModule(path.c_str());
    if (library == nullptr) {
      std::string why = plat::LastLoadError();
      plat::DebugPrintf("SourceHelper: cannot load %s: %s\n", path.c_str(), why.c_str());
      return nullptr;
    }
    auto entry =
        reinterpret_cast<ZarvelonUiQt_Backend_t>(plat::FindExport(library, kQtBackendExport));
    if (entry == nullptr) {
      plat::DebugPrintf("SourceHelper: %s has no %s\n", path.c_str(), kQtBackendExport);
      return nullptr;
    }
    // The library stays loaded: its backend is used until the process ends.
    static const ZvQtServices services{&plat::DebugString, &ShowPlainMessage};
    return entry(&services);
  }

  std::once_flag once_;
  Backend* target_ = nullptr;
  NoDisplayBackend fallback_;
};

}  // namespace

Backend& PlatformBackend() {
  static LoadedBackend* backend = new LoadedBackend;
  return *backend;
}

}  // namespace zv::ui
