// The one way a dialog's template is written: controls appended in tab
// order, each call's modifiers applying to the control just added.
//
//   TemplateBuilder b("add_mux", "Add Mux", 186, 94);
//   b.Add(kLabelName, ControlKind::kLabel, "Mux Name", 7, 27, 70, 8);
//   b.Add(kName, ControlKind::kEdit, "", 80, 25, 98, 12, kGroupStart).Limit(63);
//   b.Add(kAdd, ControlKind::kButton, "add", 150, 7, 14, 12, kSmallButton).Name("Add mux");
//   return b.Take();
//
// Geometry is in dialog units. TemplateProblems lists what a template gets
// wrong (duplicate or zero ids, controls outside the dialog), for tests.
#ifndef ZARVELON_UI_TEMPLATE_BUILDER_H_
#define ZARVELON_UI_TEMPLATE_BUILDER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/dialog.h"

namespace zv::ui {

class TemplateBuilder {
 public:
  // caption may be empty when the behaviour sets it on init.
  TemplateBuilder(std::string name, std::string caption, int width, int height) {
    t_.name = std::move(name);
    t_.caption = std::move(caption);
    t_.width = width;
    t_.height = height;
  }

  TemplateBuilder& Add(int id, ControlKind kind, std::string caption, int x, int y, int width,
                       int height, uint32_t flags = 0) {
    Control c;
    c.id = id;
    c.kind = kind;
    c.caption = std::move(caption);
    c.x = x;
    c.y = y;
    c.width = width;
    c.height = height;
    c.flags = flags;
    t_.controls.push_back(std::move(c));
    return *this;
  }

  // Typing into the last edit stops after this many characters.
  TemplateBuilder& Limit(int chars) {
    if (!t_.controls.empty()) t_.controls.back().max_chars = chars;
    return *this;
  }

  // What the last control is called for assistive technology, and an icon
  // button's tooltip (ui/accessibility.h).
  TemplateBuilder& Name(std::string name) {
    if (!t_.controls.empty()) t_.controls.back().name = std::move(name);
    return *this;
  }

  void SetCaption(std::string caption) { t_.caption = std::move(caption); }
  void SetSize(int width, int height) {
    t_.width = width;
    t_.height = height;
  }
  const DialogTemplate& Peek() const { return t_; }
  DialogTemplate Take() { return std::move(t_); }

 private:
  DialogTemplate t_;
};

// One line per fault, empty when the template is sound.
std::vector<std::string> TemplateProblems(const DialogTemplate& dialog);

}  // namespace zv::ui

#endif  // ZARVELON_UI_TEMPLATE_BUILDER_H_
