/*
 * Checks a template control by control and returns a line of text per fault found, so one control
 * can add several.
 */
#include "ui/template_builder.h"

#include <set>

namespace zv::ui {

std::vector<std::string> TemplateProblems(const DialogTemplate& dialog) {
  std::vector<std::string> problems;
  auto problem = [&](const Control& c, const char* what) {
    problems.push_back(dialog.name + ": control " + std::to_string(c.id) + " \"" + c.caption +
                       "\" " + what);
  };
  std::set<int> ids;
  for (const Control& c : dialog.controls) {
    if (c.id <= 0) problem(c, "has no id of its own");
    // The first control with an id passes; each later one with it is reported.
    if (!ids.insert(c.id).second) problem(c, "repeats an id");
    // A drop-down's height is its open list, which may reach past the edge.
    const int bottom = c.y + (c.kind == ControlKind::kComboList ? 12 : c.height);
    // Touching the edge is allowed: x 80 plus width 98 is 178, inside a width of 186.
    if (c.x < 0 || c.y < 0 || c.width <= 0 || c.height <= 0 || c.x + c.width > dialog.width ||
        bottom > dialog.height) {
      problem(c, "does not lie inside the dialog");
    }
  }
  return problems;
}

}  // namespace zv::ui
