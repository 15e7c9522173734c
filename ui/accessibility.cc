/*
 * Works out the role and name that assistive technology reads for each control, purely from the
 * template's data: kinds, captions, flags, order and frames. AccessibleNameOf is the centre: a
 * given name wins, a field takes its name from LabelOf, and the rest join their caption to what
 * GroupNameOf finds. AccessibilityProblems runs the same naming over a whole dialog and reports
 * what stays nameless. No state is kept, and returned Control pointers point into dialog.controls,
 * so they last only while that vector is unchanged.
 */
#include "ui/accessibility.h"

#include <cctype>

namespace zv::ui {

namespace {
// Declared early because LabelOf calls it above its definition; both unnamed namespaces are the
// same one.
bool NamesNothing(const std::string& text);
}  // namespace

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
  // Every enumerator has a case, so only a value outside the enum gets here.
  return "unknown";
}

// LabelOf, AccessibleNameOf and the wording in AccessibilityProblems all branch on this, so adding
// a kind here changes all three.
bool TakesLabelName(ControlKind kind) {
  return kind == ControlKind::kEdit || kind == ControlKind::kComboList ||
         kind == ControlKind::kReportList || kind == ControlKind::kProgress;
}

const Control* LabelOf(const DialogTemplate& dialog, const Control& control) {
  // A field named by the template is labelled by nothing: the text before
  // it is then a unit or a joining word ("MHz", "and").
  if (!TakesLabelName(control.kind) || !control.name.empty()) return nullptr;
  const Control* before = nullptr;
  for (const Control& c : dialog.controls) {
    // Matching by id as well as by address lets a caller pass a copy of the control. For the first
    // control the loop stops at once and before stays null.
    if (&c == &control || c.id == control.id) break;
    before = &c;
  }
  if (before == nullptr || before->kind != ControlKind::kLabel) return nullptr;
  // A label with an empty caption is still returned; the field's name then comes out empty.
  return NamesNothing(before->caption) ? nullptr : before;
}

// "&Frequency:" reads "Frequency".
std::string ReadableText(const std::string& text) {
  std::string plain;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skips the mark and keeps what follows, so "A && B" reads "A & B". A lone '&' at the very end
    // stays.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  while (!plain.empty() && (plain.back() == ':' || plain.back() == ' ')) plain.pop_back();
  return plain;
}

namespace {

// Edges count as inside, so a frame holds itself and two equal frames hold each other.
bool Holds(const Control& frame, const Control& c) {
  return c.x >= frame.x && c.y >= frame.y && c.x + c.width <= frame.x + frame.width &&
         c.y + c.height <= frame.y + frame.height;
}

// Units and the words that join or continue another label name nothing on
// their own ("Lowest [ ] and [ ] MHz", "[ ] deg. East West").
bool NamesNothing(const std::string& text) {
  // Entries must be lower case and without a closing colon, since they are compared with the whole
  // caption in that form: "MHz:" matches "mhz", but "High band" matches nothing.
  static const char* const kWords[] = {"mhz", "khz", "hz", "ghz",  "ms", "db",  "deg.", "deg", "v",
                                       "%",   "and", "or", "to",   "from", "high", "low"};
  std::string plain = ReadableText(text);
  // The cast matters: tolower is undefined for a negative char other than EOF.
  for (char& ch : plain) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  for (const char* word : kWords) {
    if (plain == word) return true;
  }
  return false;
}

bool IsChoice(ControlKind kind) {
  return kind == ControlKind::kRadio || kind == ControlKind::kCheckBox;
}

// The label heading a row of choices: right before the first choice of
// the control's tab group, on its line and to its left ("Voltage" before
// "Band", "Polarity", ...).
const Control* HeadingOf(const DialogTemplate& dialog, const Control& control) {
  const std::vector<Control>& all = dialog.controls;
  size_t at = 0;
  while (at < all.size() && &all[at] != &control && all[at].id != control.id) ++at;
  if (at == all.size()) return nullptr;
  // Walks back to the group's first choice, stopping at a kGroupStart or where the control before
  // is no choice. With a label at 0 and radios at 1 (group start) and 2, the radio at 2 gives
  // first = 1, and the label is at 0.
  size_t first = at;
  while (first > 0 && !(all[first].flags & kGroupStart) && IsChoice(all[first - 1].kind)) --first;
  if (first == 0) return nullptr;
  const Control& label = all[first - 1];
  const Control& lead = all[first];
  if (label.kind != ControlKind::kLabel || label.caption.empty() || NamesNothing(label.caption)) {
    return nullptr;
  }
  // The vertical spans must overlap, not just touch: a label at y 10, height 8, shares a line with
  // a choice at y 17 but not with one at y 18.
  const bool same_line = label.y < lead.y + lead.height && lead.y < label.y + label.height;
  return same_line && label.x + label.width <= lead.x ? &label : nullptr;
}

bool CaptionRepeats(const DialogTemplate& dialog, const Control& control) {
  for (const Control& c : dialog.controls) {
    if (&c != &control && c.id != control.id && c.kind == control.kind &&
        ReadableText(c.caption) == ReadableText(control.caption)) {
      return true;
    }
  }
  return false;
}

}  // namespace

const Control* GroupBoxOf(const DialogTemplate& dialog, const Control& control) {
  const Control* inner = nullptr;
  for (const Control& c : dialog.controls) {
    // The control itself is skipped because a group box would otherwise be its own container.
    if (c.kind != ControlKind::kGroupBox || &c == &control || c.id == control.id) continue;
    if (!Holds(c, control)) continue;
    // A box inside the current one replaces it, so the innermost wins whichever comes first in the
    // template.
    if (inner == nullptr || Holds(*inner, c)) inner = &c;
  }
  return inner;
}

std::string GroupNameOf(const DialogTemplate& dialog, const Control& control) {
  const bool choice = IsChoice(control.kind);
  const bool repeated = control.kind == ControlKind::kButton && !(control.flags & kSmallButton) &&
                        CaptionRepeats(dialog, control);
  if (!choice && !repeated) return {};
  // A surrounding box settles it even when its caption is empty; the row heading is not tried
  // then.
  if (const Control* box = GroupBoxOf(dialog, control)) return ReadableText(box->caption);
  if (!choice) return {};
  const Control* heading = HeadingOf(dialog, control);
  return heading != nullptr ? ReadableText(heading->caption) : std::string();
}

std::string AccessibleNameOf(const DialogTemplate& dialog, const Control& control) {
  if (!control.name.empty()) return ReadableText(control.name);
  if (control.kind == ControlKind::kSeparator) return {};
  // Returning empty instead of the glyph's caption lets AccessibilityProblems report the button.
  if (control.kind == ControlKind::kButton && (control.flags & kSmallButton)) return {};
  if (TakesLabelName(control.kind)) {
    const Control* label = LabelOf(dialog, control);
    return label != nullptr ? ReadableText(label->caption) : std::string();
  }
  const std::string caption = ReadableText(control.caption);
  const std::string group = GroupNameOf(dialog, control);
  if (group.empty() || caption.empty()) return caption;
  return group + ": " + caption;
}

namespace {

// "...", "+", "x": a caption of marks alone says nothing of what it does.
bool OnlyMarks(const std::string& text) {
  for (char ch : text) {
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
    // Tested on a non-empty name only, because OnlyMarks is also true for empty text.
    if (c.kind == ControlKind::kButton && !name.empty() && OnlyMarks(name)) {
      problems.push_back(dialog.name + ": push button " + std::to_string(c.id) + " \"" + name +
                         "\" has no name saying what it does");
      continue;
    }
    if (!name.empty()) continue;
    std::string what = dialog.name + ": " + AccessibleRoleOf(c.kind) + " " + std::to_string(c.id);
    if (c.kind == ControlKind::kButton && (c.flags & kSmallButton)) {
      what += " (icon \"" + c.caption + "\") has no name saying what it does";
    } else if (TakesLabelName(c.kind)) {
      what += " has no name: no label right before it that names it and none given";
    } else {
      what += " has no name: its caption is empty and none given";
    }
    problems.push_back(what);
  }
  return problems;
}

}  // namespace zv::ui
