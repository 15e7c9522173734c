// The in-memory dialog template (DLGTEMPLATE and DLGITEMTEMPLATE records)
// that DialogBoxIndirectParamA builds the real dialog from.
#ifndef ZARVELON_UI_WIN32_WIN32_TEMPLATE_H_
#define ZARVELON_UI_WIN32_WIN32_TEMPLATE_H_

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "ui/dialog.h"

namespace zv::ui::win32 {

// Extra height in dialog units given to a drop-down list for its open list.
inline constexpr int kComboDropHeight = 120;

// The window style a control gets in the template.
DWORD ControlStyle(const Control& control);

// Builds the template, DWORD-aligned, in "MS Shell Dlg" 8. Returns false
// (leaving words empty) when the dialog cannot be described: more controls
// than the record can count, or geometry outside its 16-bit fields.
bool BuildTemplate(const DialogTemplate& dialog, std::vector<DWORD>* words);

// ANSI text to the UTF-16 the template records hold.
std::wstring Widen(std::string_view text);

}  // namespace zv::ui::win32

#endif  // ZARVELON_UI_WIN32_WIN32_TEMPLATE_H_
