// Every template the helper shows is sound: ids of its own, each control
// inside the dialog, each control named for a screen reader.
#include <gtest/gtest.h>

#include <utility>

#include "sourcehelper/positioner/positioner_dialog.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/accessibility.h"
#include "ui/template_builder.h"

namespace zv {
namespace {

// Failures are added one by one and none of them stops the loop, so a single run lists the
// problems of all the templates, each under its template's name.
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
    // The checks below report problems they find, and a template without controls could give them
    // nothing to look at, so emptiness is tested on its own.
    EXPECT_FALSE(t->controls.empty());
    for (const std::string& problem : ui::TemplateProblems(*t)) ADD_FAILURE() << problem;
    for (const std::string& problem : ui::AccessibilityProblems(*t)) ADD_FAILURE() << problem;
  }
}

// The tune dialog's icon buttons say what they do, in every layout.
TEST(DialogTemplatesTest, TuneButtonsSayWhatTheyDo) {
  // The names are compared as exact text, so rewording a label in a template means changing it
  // here too.
  const std::pair<int, const char*> names[] = {
      {sat::kSatelliteRename, "Edit satellite name"}, {sat::kSatelliteAdd, "Add satellite"},
      {sat::kSatelliteDelete, "Delete satellite"},    {sat::kMoveDish, "Move dish to satellite"},
      {sat::kMuxRename, "Edit mux name"},             {sat::kMuxAdd, "Add mux"},
      {sat::kMuxDelete, "Delete mux"},                {sat::kFrequency, "Frequency"},
      {sat::kLnbFrequency, "LNB frequency"},          {sat::kSatelliteList, "Satellites"},
  };
  // The same table is applied to the three layouts, so a control listed above has to exist in each
  // of them under the same id and name.
  for (sat::TuneLayout layout :
       {sat::TuneLayout::kDvbs, sat::TuneLayout::kDss, sat::TuneLayout::kAdvanced}) {
    const ui::DialogTemplate& t = sat::TuneTemplate(layout);
    SCOPED_TRACE(t.name);
    for (const auto& [id, name] : names) {
      const ui::Control* control = nullptr;
      // The search runs on after a match, so if two controls shared an id, the later one would be
      // checked. It relies on ids being unique within a template.
      for (const ui::Control& c : t.controls) {
        if (c.id == id) control = &c;
      }
      // Fatal because the next line dereferences the pointer; a missing id ends the test, and the
      // remaining names and layouts are not checked in that run.
      ASSERT_NE(control, nullptr) << id;
      EXPECT_EQ(ui::AccessibleNameOf(t, *control), name);
    }
  }
}

}  // namespace
}  // namespace zv
