// Images made at run time: the glyphs of the small icon buttons and the
// layout icons, and the stock icons named by an icon control's caption.
#ifndef ZARVELON_UI_WIN32_WIN32_GLYPHS_H_
#define ZARVELON_UI_WIN32_WIN32_GLYPHS_H_

#include <windows.h>

#include <string_view>

namespace zv::ui::win32 {

// A size x size icon for a small button named by its caption ("add",
// "delete", "dish"; anything else shows its first letter): 16 pixels at
// 96 DPI. The caller destroys it. Null on failure.
HICON MakeButtonGlyph(std::string_view caption, int size);

// A size x size icon of a dialog layout, "satellite" or "dss": 32 pixels
// at 96 DPI. The caller destroys it. Null for any other name or on failure.
HICON MakeLayoutIcon(std::string_view name, int size);

// The shared stock icon for "error", "warning", "information" or
// "question"; the application icon otherwise. Never destroyed.
HICON StockIcon(std::string_view name);

}  // namespace zv::ui::win32

#endif  // ZARVELON_UI_WIN32_WIN32_GLYPHS_H_
