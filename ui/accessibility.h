// What assistive technology (a screen reader, an accessibility-driven test)
// reads of a dialog's controls: a role per kind and a name per control.
// Both backends take them from here, so every dialog built with the
// template builder is described the same way on Qt and on Win32.
//
// Names:
// - buttons, check boxes, radios and group boxes: their caption, unless
//   the template gives one (an icon button must: its caption names the
//   glyph, not what it does; the name is its tooltip too);
// - a radio or check box says its group before its caption ("Voltage:
//   Band"): the group box around it, else the label heading its row of
//   choices; so does a button inside a group box whose caption another
//   button of the dialog has too ("Memories: Go To");
// - fields (edits, drop-downs, report lists, progress bars): the name the
//   template gives, else the label right before them in tab order (the
//   Win32 convention; Qt ties the label as the field's buddy);
// - labels carry their own text, icons their stock name; separators none.
#ifndef ZARVELON_UI_ACCESSIBILITY_H_
#define ZARVELON_UI_ACCESSIBILITY_H_

#include <string>
#include <vector>

#include "ui/dialog.h"

namespace zv::ui {

// The AT-SPI role names ("push button", "radio button", "table", ...), which
// the Qt backend produces and the accessibility tests expect.
const char* AccessibleRoleOf(ControlKind kind);

// True for the kinds whose name comes from a label before them.
bool TakesLabelName(ControlKind kind);

// The label that names a field: the control right before it in the
// template when that is a label; null otherwise, for a field the template
// names itself, and for other kinds.
const Control* LabelOf(const DialogTemplate& dialog, const Control& control);

// The group box whose frame holds the control, the innermost one; null
// when none does.
const Control* GroupBoxOf(const DialogTemplate& dialog, const Control& control);

// The group a radio, check box or repeated button belongs to as it is read
// ("Voltage", "Memories"); empty when it has none.
std::string GroupNameOf(const DialogTemplate& dialog, const Control& control);

// The control's name as described above, without '&' marks and without a
// label's closing colon. Empty when it has none.
std::string AccessibleNameOf(const DialogTemplate& dialog, const Control& control);

// A caption as it is read: without '&' marks and a closing colon.
std::string ReadableText(const std::string& text);

// One line per control that a screen reader could not name: a button,
// check box, radio, group box or field without a name, an icon button
// without a name of its own, a button named by marks alone ("..."). Labels may start empty (status lines set
// later); icons and separators need none.
std::vector<std::string> AccessibilityProblems(const DialogTemplate& dialog);

}  // namespace zv::ui

#endif  // ZARVELON_UI_ACCESSIBILITY_H_
