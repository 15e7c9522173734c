// What the terrestrial dialogs' smoke tests on the real backends share: the
// dialogs in the order they are opened, and the controls whose captions
// must fit.
#ifndef ZARVELON_TESTS_TERRESTRIAL_TERRESTRIAL_SMOKE_H_
#define ZARVELON_TESTS_TERRESTRIAL_TERRESTRIAL_SMOKE_H_

#include <string>
#include <vector>

#include "sourcehelper/terrestrial/layouts.h"
#include "ui/dialog.h"

namespace zv::terr::test {

// Controls that show their caption as text.
inline bool ShowsCaption(const ui::Control& c) {
  using K = ui::ControlKind;
  if (c.caption.empty() || (c.flags & ui::kSmallButton)) return false;
  return c.kind == K::kLabel || c.kind == K::kButton || c.kind == K::kRadio ||
         c.kind == K::kCheckBox;
}

struct SmokeCase {
  const char* name;     // template name and screenshot
  const char* caption;  // window title
};

inline const std::vector<SmokeCase>& SmokeCases() {
  static const std::vector<SmokeCase> cases = {
      {"dvbt", "Tune Test Source"},         {"atsc", "Tune Test Source"},
      {"qam", "Tune Test Source"},          {"isdbt", "Tune Test Source"},
      {"dvbc", "Tune Test Source"},         {"edit_description", "Edit Channel Description"},
      {"add_channel", "Add Channel"},
  };
  return cases;
}

inline const ui::DialogTemplate& SmokeTemplate(const std::string& name) {
  const ui::DialogTemplate* all[] = {&DvbtTemplate(),
                                     &AtscTemplate(AtscLayout::kAtsc),
                                     &AtscTemplate(AtscLayout::kQam),
                                     &AtscTemplate(AtscLayout::kIsdbt),
                                     &DvbcTemplate(),
                                     &EditDescriptionTemplate(),
                                     &AddChannelTemplate()};
  for (const ui::DialogTemplate* t : all) {
    if (t->name == name) return *t;
  }
  return DvbtTemplate();
}

}  // namespace zv::terr::test

#endif  // ZARVELON_TESTS_TERRESTRIAL_TERRESTRIAL_SMOKE_H_
