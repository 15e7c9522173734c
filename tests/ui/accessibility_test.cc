// The names and roles a screen reader is given, and the problems found in
// templates that leave a control unnamed.
#include "ui/accessibility.h"

#include <gtest/gtest.h>

#include "ui/scripted/scripted_backend.h"
#include "ui/template_builder.h"

namespace zv::ui {
namespace {

using K = ControlKind;

// A small dialog with each way of being named.
DialogTemplate Named() {
  TemplateBuilder b("named", "Named", 200, 120);
  b.Add(1, K::kLabel, "&Frequency:", 5, 5, 40, 8);
  b.Add(2, K::kEdit, "", 50, 5, 40, 12, kGroupStart);
  b.Add(3, K::kLabel, "and", 95, 5, 15, 8);
  b.Add(4, K::kEdit, "", 110, 5, 40, 12).Name("Highest frequency");
  b.Add(5, K::kButton, "add", 5, 20, 14, 12, kSmallButton).Name("Add mux");
  b.Add(6, K::kButton, "...", 25, 20, 14, 12).Name("Edit mux name");
  b.Add(7, K::kRadio, "E&ast", 5, 35, 30, 10, kGroupStart);
  b.Add(8, K::kGroupBox, "Limits", 5, 50, 100, 30);
  b.Add(9, K::kLabel, "Muxes", 5, 85, 40, 8);
  b.Add(10, K::kReportList, "", 5, 95, 100, 20, kGroupStart);
  b.Add(11, K::kButton, "Tune", 150, 20, 40, 14);
  b.Add(12, K::kSeparator, "", 5, 82, 100, 1);
  return b.Take();
}

TEST(AccessibilityTest, NamesComeFromCaptionLabelOrTemplate) {
  const DialogTemplate t = Named();
  struct Case {
    int id;
    const char* name;
    const char* role;
  };
  const Case cases[] = {
      {2, "Frequency", "text"},               // the label before it, marks and colon gone
      {4, "Highest frequency", "text"},       // given: "and" would say nothing
      {5, "Add mux", "push button"},          // an icon button says what it does
      {6, "Edit mux name", "push button"},    // so does "..."
      {7, "East", "radio button"},            // its caption
      {8, "Limits", "grouping"},              //
      {10, "Muxes", "tree"},                 // a list named by its label
      {11, "Tune", "push button"},            //
      {12, "", "separator"},                  //
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const Control* control = nullptr;
    for (const Control& k : t.controls) {
      if (k.id == c.id) control = &k;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(AccessibleNameOf(t, *control), c.name);
    EXPECT_STREQ(AccessibleRoleOf(control->kind), c.role);
  }
  EXPECT_TRUE(AccessibilityProblems(t).empty());
}

// Choices say their group: the group box around them, else the label
// heading their row; a unit or a joining word heads nothing and labels
// nothing. A button says its group only where its caption repeats.
TEST(AccessibilityTest, ChoicesAndRepeatedButtonsSayTheirGroup) {
  TemplateBuilder b("grouped", "Grouped", 240, 140);
  b.Add(1, K::kLabel, "Voltage", 5, 5, 30, 8);
  b.Add(2, K::kRadio, "Band", 40, 4, 30, 10, kGroupStart);
  b.Add(3, K::kRadio, "Off", 72, 4, 30, 10);
  b.Add(4, K::kLabel, "22KHz Tone", 5, 20, 40, 8);
  b.Add(5, K::kCheckBox, "&Enabled", 50, 19, 40, 10, kGroupStart);
  b.Add(6, K::kEdit, "", 5, 35, 30, 12, kGroupStart).Name("Orbital location");
  b.Add(7, K::kLabel, "deg.", 38, 37, 18, 8);
  b.Add(8, K::kRadio, "East", 60, 36, 30, 10, kGroupStart);
  b.Add(9, K::kRadio, "West", 92, 36, 30, 10);
  b.Add(10, K::kGroupBox, "Memories", 5, 50, 110, 30);
  b.Add(11, K::kButton, "Go To", 10, 60, 40, 14);
  b.Add(12, K::kGroupBox, "USALS", 120, 50, 110, 30);
  b.Add(13, K::kButton, "Go To", 125, 60, 40, 14);
  b.Add(14, K::kButton, "Store", 170, 60, 40, 14);
  b.Add(15, K::kCheckBox, "Fixed", 180, 62, 40, 10);  // held by USALS
  b.Add(16, K::kLabel, "Lower", 5, 90, 30, 8);  // on the line above: heads nothing
  b.Add(17, K::kRadio, "A", 40, 100, 30, 10, kGroupStart);
  b.Add(18, K::kRadio, "B", 72, 100, 30, 10);
  b.Add(19, K::kLabel, "and", 5, 115, 15, 8);
  b.Add(20, K::kEdit, "", 22, 113, 30, 12);
  const DialogTemplate t = b.Take();
  const std::pair<int, const char*> cases[] = {
      {2, "Voltage: Band"},    {3, "Voltage: Off"},        {5, "22KHz Tone: Enabled"},
      {8, "East"},             {9, "West"},                {11, "Memories: Go To"},
      {13, "USALS: Go To"},    {14, "Store"},              {15, "USALS: Fixed"},
      {17, "A"},               {6, "Orbital location"},    {20, ""},
  };
  for (const auto& [id, name] : cases) {
    SCOPED_TRACE(id);
    const Control* control = nullptr;
    for (const Control& k : t.controls) {
      if (k.id == id) control = &k;
    }
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(AccessibleNameOf(t, *control), name);
    EXPECT_EQ(LabelOf(t, *control), nullptr);
  }
  // The field after "and" is left without a name, and said so.
  const std::vector<std::string> problems = AccessibilityProblems(t);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("text 20 has no name"), std::string::npos) << problems[0];
}

TEST(AccessibilityTest, EachUnnamedControlIsOneProblem) {
  struct Case {
    const char* label;
    Control control;
    const char* problem;  // "" for none
  };
  const Case cases[] = {
      {"edit after a button", {2, K::kEdit, "", 5, 20, 40, 12}, "text 2 has no name: no label"},
      {"drop-down after a button", {2, K::kComboList, "", 5, 20, 40, 60}, "combo box 2 has no"},
      {"list after a button", {2, K::kReportList, "", 5, 20, 40, 20}, "tree 2 has no name"},
      {"progress after a button", {2, K::kProgress, "", 5, 20, 40, 8}, "progress bar 2 has no"},
      {"icon button, no name", {2, K::kButton, "add", 5, 20, 14, 12, kSmallButton},
       "push button 2 (icon \"add\") has no name saying what it does"},
      {"button without caption", {2, K::kButton, "", 5, 20, 40, 14}, "push button 2 has no name"},
      {"\"...\" without a name", {2, K::kButton, "...", 5, 20, 14, 12},
       "push button 2 \"...\" has no name saying what it does"},
      {"radio without caption", {2, K::kRadio, "", 5, 20, 40, 10}, "radio button 2 has no name"},
      {"check box without caption", {2, K::kCheckBox, "", 5, 20, 40, 10}, "check box 2 has no"},
      {"empty label", {2, K::kLabel, "", 5, 20, 40, 8}, ""},  // a status line set later
      {"icon", {2, K::kIcon, "warning", 5, 20, 20, 20}, ""},
      {"separator", {2, K::kSeparator, "", 5, 20, 40, 1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TemplateBuilder b("demo", "", 100, 56);
    b.Add(1, K::kButton, "First", 0, 0, 10, 10);
    const Control& k = c.control;
    b.Add(k.id, k.kind, k.caption, k.x, k.y, k.width, k.height, k.flags);
    const std::vector<std::string> problems = AccessibilityProblems(b.Take());
    if (*c.problem == '\0') {
      EXPECT_TRUE(problems.empty()) << problems[0];
    } else {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_EQ(problems[0].rfind("demo: ", 0), 0u) << problems[0];
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
  }
}

// Any dialog a scripted test opens is held to the same rule, so every
// dialog with a scripted test is checked without being listed anywhere.
TEST(AccessibilityTest, ScriptedBackendReportsAnUnnamedControl) {
  ScriptedBackend backend;
  std::vector<std::string> seen;
  backend.SetProblemHandler([&](const std::string& what) { seen.push_back(what); });
  TemplateBuilder b("unnamed", "Unnamed", 100, 40);
  b.Add(1, K::kButton, "delete", 5, 5, 14, 12, kSmallButton);
  b.Add(2, K::kButton, "OK", 40, 5, 40, 14, kDefaultButton);
  const DialogTemplate t = b.Take();
  backend.OnDialog("unnamed", [](ScriptedDialog& d) { d.Close(); });
  DialogBehavior plain;
  RunModal(nullptr, t, plain);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "unnamed: push button 1 (icon \"delete\") has no name saying what it does");
}

}  // namespace
}  // namespace zv::ui
