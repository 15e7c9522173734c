// Private to the scripted backend: what it keeps per control.
#ifndef ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_
#define ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_

#include <string>
#include <vector>

#include "ui/scripted/scripted_backend.h"

namespace zv::ui {

struct ScriptedDialog::State {
  Control control;
  std::string text;
  bool checked = false;
  bool enabled = true;
  bool visible = true;
  std::vector<std::string> entries;  // drop-down entries
  int selection = -1;                // drop-down entry or list row
  std::vector<ListColumn> columns;
  std::vector<bool> highlighted;  // one per list row
  int ensured_visible = -1;
  int low = 0, high = 100, pos = 0;  // progress
};

}  // namespace zv::ui

#endif  // ZARVELON_UI_SCRIPTED_SCRIPTED_STATE_H_
