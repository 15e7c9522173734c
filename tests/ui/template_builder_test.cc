/*
 * Checks that a template built control by control keeps the order and properties it was given, and
 * that TemplateProblems finds none in a sound template. A table of single controls, each added
 * beside a sound one, then pins which faults are reported and how the message names the control.
 */
#include "ui/template_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::ui {
namespace {

TEST(TemplateBuilderTest, ControlsComeInTabOrderWithTheirModifiers) {
  TemplateBuilder b("demo", "Demo", 120, 60);
  b.Add(10, ControlKind::kLabel, "Name", 7, 9, 30, 8);
  // Limit applies to the control just added: the edit gets 47, while the label before it stays at
  // 0.
  b.Add(11, ControlKind::kEdit, "", 40, 7, 70, 12, kGroupStart).Limit(47);
  b.Add(12, ControlKind::kButton, "OK", 60, 40, 50, 14, kDefaultButton);
  DialogTemplate t = b.Take();
  EXPECT_EQ(t.name, "demo");
  EXPECT_EQ(t.caption, "Demo");
  EXPECT_EQ(t.width, 120);
  EXPECT_EQ(t.height, 60);
  ASSERT_EQ(t.controls.size(), 3u);
  EXPECT_EQ(t.controls[0].max_chars, 0);
  EXPECT_EQ(t.controls[1].max_chars, 47);
  EXPECT_EQ(t.controls[1].flags, kGroupStart);
  EXPECT_EQ(t.controls[2].caption, "OK");
  EXPECT_EQ(t.controls[2].kind, ControlKind::kButton);
  EXPECT_TRUE(TemplateProblems(t).empty());
}

TEST(TemplateBuilderTest, ProblemsNameTheFaultyControl) {
  struct Case {
    const char* label;
    Control control;
    std::string problem;  // empty: sound
  };
  // The dialog is 100 by 56. The edit ends at 90 + 20 = 110 and the low button at 45 + 14 = 59,
  // both outside. The combo ends at 160 and still passes, since its height includes the opened
  // list.
  const Case cases[] = {
      {"repeated id", {1, ControlKind::kButton, "Again", 0, 0, 10, 10}, "repeats an id"},
      {"no id", {0, ControlKind::kLabel, "Bare", 0, 0, 10, 10}, "has no id of its own"},
      {"past the right edge", {2, ControlKind::kEdit, "", 90, 0, 20, 12}, "does not lie inside"},
      {"past the bottom", {2, ControlKind::kButton, "Low", 0, 45, 20, 14}, "does not lie inside"},
      {"no size", {2, ControlKind::kLabel, "", 0, 0, 0, 8}, "does not lie inside"},
      {"open drop-down below the edge", {2, ControlKind::kComboList, "", 0, 40, 50, 120}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemplateBuilder b("demo", "", 100, 56);
    b.Add(1, ControlKind::kButton, "First", 0, 0, 10, 10);
    const Control& k = c.control;
    b.Add(k.id, k.kind, k.caption, k.x, k.y, k.width, k.height);
    std::vector<std::string> problems = TemplateProblems(b.Take());
    if (c.problem.empty()) {
      // The message is evaluated only when the check fails, so problems[0] exists whenever it is
      // read.
      EXPECT_TRUE(problems.empty()) << problems[0];
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
      EXPECT_EQ(problems[0].rfind("demo: control " + std::to_string(k.id), 0), 0u) << problems[0];
    }
  }
}

}  // namespace
}  // namespace zv::ui
