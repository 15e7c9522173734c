// The exports of the Qt backend library (Zarvelon_UiQt), looked up by name
// when the first dialog opens. Includes no Qt header.
#ifndef ZARVELON_UI_QT_QT_ENTRY_H_
#define ZARVELON_UI_QT_QT_ENTRY_H_

#include "ui/dialog.h"

// What the library uses of the module that loaded it, so that its lines and
// fallback messages go where the helper's own go (its debug sink and hooks).
struct ZvQtServices {
  void (*debug_string)(const char* line);
  // Win32 MB_* flags in, IDOK / IDYES / IDNO out.
  int (*message_box)(HWND owner, const char* text, const char* caption, unsigned flags);
};

// Returns the library's backend; it lives until the process ends. The
// services are copied; null members are left out.
extern "C" typedef zv::ui::Backend* (*ZarvelonUiQt_Backend_t)(const ZvQtServices* services);

// For tests and screenshots: called on the dialog's thread once a dialog is
// open and shown (after its OnInit and the clicks posted there). dialog is
// the QDialog. Null removes it.
typedef void (*ZvQtOpenedHook)(HWND dialog, zv::ui::DialogView* view, const char* name, void* user);
extern "C" typedef void (*ZarvelonUiQt_SetOpenedHook_t)(ZvQtOpenedHook hook, void* user);

namespace zv::ui {
inline constexpr const char* kQtBackendExport = "ZarvelonUiQt_Backend";
inline constexpr const char* kQtOpenedHookExport = "ZarvelonUiQt_SetOpenedHook";
inline constexpr const char* kQtBackendLibrary = "libZarvelon_UiQt.so";
// Each control's widget carries this object name followed by its id, so
// that tests find it (QObject::findChild).
inline constexpr const char* kQtControlNamePrefix = "zv-";
}  // namespace zv::ui

#endif  // ZARVELON_UI_QT_QT_ENTRY_H_
