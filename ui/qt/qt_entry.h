// The one export of the Qt backend library (Zarvelon_UiQt), looked up by
// name when the first dialog opens. Includes no Qt header.
#ifndef ZARVELON_UI_QT_QT_ENTRY_H_
#define ZARVELON_UI_QT_QT_ENTRY_H_

#include "ui/dialog.h"

// Returns the library's backend; it lives until the process ends.
extern "C" typedef zv::ui::Backend* (*ZarvelonUiQt_Backend_t)();

namespace zv::ui {
inline constexpr const char* kQtBackendExport = "ZarvelonUiQt_Backend";
inline constexpr const char* kQtBackendLibrary = "libZarvelon_UiQt.so";
}  // namespace zv::ui

#endif  // ZARVELON_UI_QT_QT_ENTRY_H_
