/*
 * Derives a role and a readable name for each dialog control from the template alone, and lists
 * the controls left without a usable name. AccessibleNameOf picks the source of the name, using
 * LabelOf for fields, and ReadableText cleans it; AccessibilityProblems runs the same path, so it
 * reports what a screen reader would meet.
 */
#include "ui/accessibility.h"

#include <cctype>

namespace zv::ui {

const char* AccessibleRoleOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::kLabel:
      return "label";
    case ControlKind::kEdit:
      return "text";
    case ControlKind::kButton:
      return "push button";
    case ControlKind::kCheckBox:
      return "check box";
    case ControlKind::kRadio:
      return "radio button";
    case ControlKind::kGroupBox:
      return "grouping";
    case ControlKind::kComboList:
      return "combo box";
    case ControlKind::kReportList:
      return "tree";  // a tree view of rows and cells, with the table interface
    case ControlKind::kProgress:
      return "progress bar";
    case ControlKind::kSeparator:
      return "separator";
    case ControlKind::kIcon:
      return "image";
  }
  return "unknown";
}

// LabelOf, AccessibleNameOf and the wording in AccessibilityProblems all depend on this list, so a
// new kind of field has to be added here to be named by its label.
bool TakesLabelName(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kComboList ||
         kind == ControlKind::kReportList || kind == ControlKind::kProgress;
}

const Control* LabelOf(const DialogTemplate& dialog, const Control& control) {
  if (!TakesLabelName(control.kind)) return nullptr;
  const Control* before = nullptr;
  for (const Control& c : dialog.controls) {
    // The id is compared too, so a copy of the control also finds its place. Only the direct
    // predecessor counts: with a label followed by two edits, the second edit gets null.
    if (&c == &control || c.id == control.id) break;
    before = &c;
  }
  return before != nullptr && before->kind == ControlKind::kLabel ? before : nullptr;
}

// "&Frequency:" reads "Frequency".
std::string ReadableText(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after '&' is taken as it stands, so "Save && E&xit" reads "Save & Exit"; a
    // lone '&' at the end is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  while (!plain.empty() && (plain.back() == ':' || plain.back() == ' ')) plain.pop_back();
  return plain;
}

std::string AccessibleNameOf(const DialogTemplate& dialog, const Control& control) {
  if (!control.name.empty()) return ReadableText(control.name);
  if (control.kind == ControlKind::kSeparator) return {};
  // The caption here names a glyph. Returning nothing, not "add" or "delete", lets
  // AccessibilityProblems report the button.
  if (control.kind == ControlKind::kButton && (control.flags & kSmallButton)) return {};
  if (TakesLabelName(control.kind)) {
    const Control* label = LabelOf(dialog, control);
    return label != nullptr ? ReadableText(label->caption) : std::string();
  }
  return ReadableText(control.caption);
}

namespace {

// "...", "+", "x": a caption of marks alone says nothing of what it does.
bool OnlyMarks(const std::string& text) {
  for (char ch : text) {
    // The cast is needed because isalnum is undefined for negative char values. Empty text also
    // returns true, so the caller checks for that first.
    if (std::isalnum(static_cast<unsigned char>(ch))) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> AccessibilityProblems(const DialogTemplate& dialog) {
  std::vector<std::string> problems;
  for (const Control& c : dialog.controls) {
    if (c.kind == ControlKind::kLabel || c.kind == ControlKind::kSeparator ||
        c.kind == ControlKind::kIcon) {
      continue;
    }
    const std::string name = AccessibleNameOf(dialog, c);
    if (c.kind == ControlKind::kButton && !name.empty() && OnlyMarks(name)) {
      problems.push_back(dialog.name + ": push button " + std::to_string(c.id) + " \"" + name +
                         "\" has no name saying what it does");
      continue;
    }
    if (!name.empty()) continue;
    // The branches follow the order of AccessibleNameOf, so the line gives the reason that
    // applied, as in "Setup: text 12 has no name: no label right before it and none given".
    std::string what = dialog.name + ": " + AccessibleRoleOf(c.kind) + " " + std::to_string(c.id);
    if (c.kind == ControlKind::kButton && (c.flags & kSmallButton)) {
      what += " (icon \"" + c.caption + "\") has no name saying what it does";
    } else if (TakesLabelName(c.kind)) {
      what += " has no name: no label right before it and none given";
    } else {
      what += " has no name: its caption is empty and none given";
    }
    problems.push_back(what);
  }
  return problems;
}

}  // namespace zv::ui
