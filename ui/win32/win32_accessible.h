// What Windows accessibility (MSAA, and UI Automation through its bridge)
// reads of a dialog's controls beyond their window text.
//
// The system's own object for a control names it by its window text or by
// the static right before it, and gives the role of its window class. A
// captioned button with a name of its own ("..." that browses for a file), a
// field named through the template and no label, and the controls whose
// class the system's object does not know (Wine's reads most buttons and
// lists as a plain "client") would be read wrongly. Such a control answers
// WM_GETOBJECT for its client with the system's object wrapped: the name and
// role are ours, everything else (state, value, actions) the system's. A
// report list's rows are its children as the platform's list proxy gives
// them (Wine's gives none): named by the first column, described by the
// others, selectable through accSelect as by a click.
#ifndef ZARVELON_UI_WIN32_WIN32_ACCESSIBLE_H_
#define ZARVELON_UI_WIN32_WIN32_ACCESSIBLE_H_

#include <windows.h>

#include <string>

#include "ui/dialog.h"

namespace zv::ui::win32 {

// The MSAA role of a control kind (ROLE_SYSTEM_PUSHBUTTON, ...); 0 for the
// kinds the system's object describes well enough (labels, icons).
long AccessibleRoleFor(ControlKind kind);

// Makes control answer with the role of its kind and, when name is not
// empty, that name; else with the current text of label when given (a
// label whose text the dialog changes renames the field), else with the
// system's name. Undone when the control is destroyed.
void ServeAccessible(HWND control, ControlKind kind, const std::string& name, HWND label);

}  // namespace zv::ui::win32

#endif  // ZARVELON_UI_WIN32_WIN32_ACCESSIBLE_H_
