// The Win32 dialog backend: real modal dialogs built in memory from the
// DialogTemplate, over the caller's window and on the caller's thread.
#ifndef ZARVELON_UI_WIN32_WIN32_BACKEND_H_
#define ZARVELON_UI_WIN32_WIN32_BACKEND_H_

#include <functional>
#include <string>

#include "ui/dialog.h"

namespace zv::ui {

// Lives for the whole process; never deleted.
Backend& Win32Backend();

namespace win32 {

// For tests and screenshots: called on the dialog's thread once a dialog
// is open and shown (after its OnInit and the clicks posted there), with
// its window and DialogTemplate::name. Null removes it.
using OpenedHook = std::function<void(HWND dialog, const std::string& name)>;
void SetOpenedHook(OpenedHook hook);

// The window property every dialog of this backend carries (its view).
inline constexpr char kDialogProperty[] = "ZarvelonDialog";

}  // namespace win32
}  // namespace zv::ui

#endif  // ZARVELON_UI_WIN32_WIN32_BACKEND_H_
