// Message boxes as Win32 MB_* flags, for the paths that end in the
// platform layer's plain message box (no toolkit, no display).
#ifndef ZARVELON_UI_MESSAGE_FLAGS_H_
#define ZARVELON_UI_MESSAGE_FLAGS_H_

#include "ui/dialog.h"

namespace zv::ui {

inline constexpr unsigned kMbOkCancelFlag = 0x1u;  // MB_OKCANCEL

inline unsigned MessageFlags(Icon icon, Buttons buttons, int default_button) {
  unsigned flags = buttons == Buttons::kYesNo      ? 0x4u  // MB_YESNO
                   : buttons == Buttons::kOkCancel ? kMbOkCancelFlag
                                                   : 0x0u;  // MB_OK
  switch (icon) {
    case Icon::kError:
      flags |= 0x10u;
      break;
    case Icon::kQuestion:
      flags |= 0x20u;
      break;
    case Icon::kWarning:
      flags |= 0x30u;
      break;
    case Icon::kInformation:
      flags |= 0x40u;
      break;
    case Icon::kNone:
      break;
  }
  if (default_button == 1 && buttons != Buttons::kOk) flags |= 0x100u;  // MB_DEFBUTTON2
  return flags;
}

// The answer a box gives when nobody can answer it: its default button.
inline Answer DefaultAnswer(Buttons buttons, int default_button) {
  switch (buttons) {
    case Buttons::kOk:
      return Answer::kOk;
    case Buttons::kOkCancel:
      return default_button == 1 ? Answer::kCancel : Answer::kOk;
    case Buttons::kYesNo:
      return default_button == 1 ? Answer::kNo : Answer::kYes;
  }
  return Answer::kOk;
}

// A platform result that is not one of the box's own buttons counts as its
// default (a box that could not be shown).
inline Answer AnswerFromId(int id, Buttons buttons, int default_button) {
  switch (buttons) {
    case Buttons::kOk:
      return Answer::kOk;
    case Buttons::kOkCancel:
      if (id == 1 || id == 2) return static_cast<Answer>(id);
      break;
    case Buttons::kYesNo:
      if (id == 6 || id == 7) return static_cast<Answer>(id);
      break;
  }
  return DefaultAnswer(buttons, default_button);
}

}  // namespace zv::ui

#endif  // ZARVELON_UI_MESSAGE_FLAGS_H_
