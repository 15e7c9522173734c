// Every template the helper shows is sound: ids of its own, each control
// inside the dialog.
#include <gtest/gtest.h>

#include "sourcehelper/positioner/positioner_dialog.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/template_builder.h"

namespace zv {
namespace {

TEST(DialogTemplatesTest, EveryHelperTemplateIsSound) {
  const ui::DialogTemplate* templates[] = {
      &sat::TuneTemplate(sat::TuneLayout::kDvbs),
      &sat::TuneTemplate(sat::TuneLayout::kDss),
      &sat::TuneTemplate(sat::TuneLayout::kAdvanced),
      &sat::LnbWarningTemplate(),
      &sat::InputSetupTemplate(),
      &sat::AddSatelliteTemplate(),
      &sat::EditSatelliteTemplate(),
      &sat::AddMuxTemplate(),
      &sat::EditMuxTemplate(),
      &pos::PositionerTemplate(),
  };
  for (const ui::DialogTemplate* t : templates) {
    SCOPED_TRACE(t->name);
    EXPECT_FALSE(t->controls.empty());
    for (const std::string& problem : ui::TemplateProblems(*t)) ADD_FAILURE() << problem;
  }
}

}  // namespace
}  // namespace zv
