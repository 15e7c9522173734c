// The templates: sound ids and geometry, and the captions the dialogs show.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/terrestrial/layouts.h"
#include "tests/terrestrial/terrestrial_smoke.h"
#include "ui/accessibility.h"
#include "ui/template_builder.h"

namespace zv::terr {
namespace {

// Checks the dialog templates as plain data, without opening a window. The first test walks the
// shared smoke list and hands each template to two checkers that return lists of problems, where
// an empty list means sound. The second looks for the captions that tell one layout from another.
TEST(TerrestrialLayoutTest, EveryTemplateIsSound) {
  for (const test::SmokeCase& c : test::SmokeCases()) {
    // SmokeTemplate falls back to the DVB-T template for a name it does not know, so the name
    // comparison catches a smoke case without a template.
    const ui::DialogTemplate& t = test::SmokeTemplate(c.name);
    EXPECT_EQ(t.name, c.name);
    EXPECT_EQ(ui::TemplateProblems(t), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(ui::AccessibilityProblems(t), std::vector<std::string>{}) << c.name;
  }
}

TEST(TerrestrialLayoutTest, EachLayoutHasItsOwnControls) {
  auto captions = [](const ui::DialogTemplate& t) {
    std::vector<std::string> all;
    for (const ui::Control& c : t.controls) all.push_back(c.caption);
    return all;
  };
  // Compares whole captions by content, so "QAM" would not match "QAM Cable".
  auto has = [&](const ui::DialogTemplate& t, const char* caption) {
    const std::vector<std::string> all = captions(t);
    return std::find(all.begin(), all.end(), caption) != all.end();
  };
  EXPECT_TRUE(has(AtscTemplate(AtscLayout::kAtsc), "UHF Only"));
  EXPECT_FALSE(has(AtscTemplate(AtscLayout::kAtsc), "IRC"));
  EXPECT_TRUE(has(AtscTemplate(AtscLayout::kQam), "QAM Cable"));
  EXPECT_TRUE(has(AtscTemplate(AtscLayout::kQam), "HRC"));
  // All three layouts come from AtscTemplate, so a caption that must be absent shows that they
  // stay apart.
  EXPECT_FALSE(has(AtscTemplate(AtscLayout::kQam), "UHF Only"));
  EXPECT_TRUE(has(AtscTemplate(AtscLayout::kIsdbt), "ISDB-T"));
  EXPECT_TRUE(has(AtscTemplate(AtscLayout::kIsdbt), "Cable Mode"));
  for (const char* caption : {"Frequency MHz", "Spectrum Inversion", "Signal Bandwidth",
                              "Active Antenna Power", "Enabled", "Muxes", "...", "Scan", "Tune",
                              "Cancel", "6 MHz", "7 MHz", "8 MHz"}) {
    EXPECT_TRUE(has(DvbtTemplate(), caption)) << caption;
  }
  for (const char* caption : {"Frequency MHz", "Symbol Rate", "QAM Mode", "Yes", "No", "Muxes"}) {
    EXPECT_TRUE(has(DvbcTemplate(), caption)) << caption;
  }
  EXPECT_EQ(EditDescriptionTemplate().caption, "Edit Channel Description");
  EXPECT_EQ(AddChannelTemplate().caption, "Add Channel");
}

}  // namespace
}  // namespace zv::terr
