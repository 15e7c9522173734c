// The Qt backend as a host meets it: loaded with the first dialog only, and
// failing cleanly where nothing can be shown.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "ui/dialog.h"
#include "zarvelon/sourcehelper.h"

namespace zv::ui {
namespace {

// Checks when the Qt library enters the process and what callers get when no display can be
// opened. Loaded asks the dynamic loader without loading anything, so the first test can compare
// the state before and after RunModal; it needs a process in which no dialog has run yet. Ender
// makes a modal run that finishes by itself: init posts a click, and the resulting command ends
// the dialog. The second test gathers debug lines and message boxes in globals through hooks,
// clearing them for each case.
bool Loaded(const char* library) {
  void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  // With RTLD_NOLOAD a library already present still gains a reference, so it is given back to
  // leave the count unchanged.
  if (handle != nullptr) ::dlclose(handle);
  return handle != nullptr;
}

DialogTemplate Sample() {
  DialogTemplate t;
  t.name = "sample";
  t.caption = "Sample";
  t.width = 120;
  t.height = 40;
  t.controls = {{1, ControlKind::kButton, "OK", 35, 12, 50, 14, kDefaultButton},
                {2, ControlKind::kEdit, "", 5, 12, 25, 12, kDigitsOnly}};
  return t;
}

class Ender : public DialogBehavior {
 public:
  std::vector<std::string> events;
  void OnInit(DialogView& view) override {
    events.push_back("init");
    view.PostClick(1);
  }
  void OnCommand(DialogView& view, int id) override {
    events.push_back("command " + std::to_string(id));
    // Distinct from the 0 that RunModal returns when the dialog cannot be shown.
    view.EndDialog(7);
  }
  void OnDestroy(DialogView&) override { events.push_back("destroy"); }
};

TEST(QtLoader, QtComesInWithTheFirstDialogOnly) {
  EXPECT_FALSE(Loaded("libZarvelon_UiQt.so"));
  EXPECT_FALSE(Loaded("libQt6Widgets.so.6"));
  Ender behavior;
  DialogTemplate sample = Sample();
  EXPECT_EQ(RunModal(nullptr, sample, behavior), 7);
  EXPECT_EQ(behavior.events, (std::vector<std::string>{"init", "command 1", "destroy"}));
  EXPECT_TRUE(Loaded("libZarvelon_UiQt.so"));
  EXPECT_TRUE(Loaded("libQt6Widgets.so.6"));
  // The same application object serves the next dialog.
  Ender again;
  EXPECT_EQ(RunModal(nullptr, sample, again), 7);
}

std::vector<std::string> g_lines;
void CollectLine(const char* line, void*) { g_lines.emplace_back(line); }

struct Box {
  std::string text;
  unsigned flags;
};
std::vector<Box> g_boxes;
int AnswerBox(HWND, const char* text, const char*, unsigned flags, void*) {
  g_boxes.push_back({text, flags});
  // Bit 0x100 picks No. The call below passes 1 as its default button and is expected to carry
  // that bit, so it gets kNo.
  return (flags & 0x100u) ? plat::kIdNo : plat::kIdYes;
}

bool Contains(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// Runs with no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM set.
TEST(NoDisplay, DialogsFailCleanlyAndBoxesGiveTheirDefault) {
  plat::SetDebugSink(&CollectLine, nullptr);
  plat::SetMessageBoxHook(&AnswerBox, nullptr);
  struct Case {
    const char* what;
    const char* platform;  // QT_QPA_PLATFORM, null: unset
    const char* display;   // DISPLAY, null: unset
  } cases[] = {
      {"nothing set", nullptr, nullptr},
      {"unknown platform", "nonesuch", nullptr},
      {"unreachable X display", nullptr, ":987"},
      {"xcb without a display", "xcb", nullptr},
  };
  DialogTemplate sample = Sample();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The environment belongs to the process, so every case sets or clears both variables;
    // otherwise "nonesuch" would still be in force for the X display case.
    c.platform ? ::setenv("QT_QPA_PLATFORM", c.platform, 1) : ::unsetenv("QT_QPA_PLATFORM");
    c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
    g_lines.clear();
    g_boxes.clear();
    Ender behavior;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunModal(nullptr, sample, behavior), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Zarvelon: cannot show dialog \"sample\""), std::string::npos) << err;
    EXPECT_TRUE(Contains(g_lines, "SourceHelper: dialog \"sample\" not shown"));
    // A dialog that was not shown makes no calls to its behaviour, not even OnDestroy.
    EXPECT_TRUE(behavior.events.empty());

    EXPECT_EQ(MessageBox(nullptr, "Delete it?", "Zarvelon Source Helper", Icon::kQuestion,
                         Buttons::kYesNo, 1),
              Answer::kNo);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].text, "Delete it?");
    EXPECT_EQ(g_boxes[0].flags, 0x4u | 0x20u | 0x100u);

    char file[32] = "", dir[32] = "keep";
    ZvOpenFileName ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof(file);
    ofn.lpstrInitialDir = dir;
    // Captured to keep the message out of the test's output; the text itself is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SourceHelper_myGetOpenFileName(&ofn), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(dir, "keep");
  }
  // The hooks are global and would otherwise stay in place for whatever runs next in this process.
  plat::SetMessageBoxHook(nullptr, nullptr);
  plat::SetDebugSink(nullptr, nullptr);
}

}  // namespace
}  // namespace zv::ui
