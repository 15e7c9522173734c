// The toolkit's rules on the backend this test executable has: scripted
// natively, Qt offscreen, Win32 under Wine (each executable links one).
#include <gtest/gtest.h>

#include "tests/ui/toolkit_rules.h"
#include "ui/dialog.h"

#if defined(ZV_RULES_SCRIPTED)
#include "ui/scripted/scripted_backend.h"
#elif defined(ZV_RULES_QT)
#include "ui/qt/qt_entry.h"
extern "C" zv::ui::Backend* ZarvelonUiQt_Backend(const ZvQtServices* services);
#endif

namespace zv::ui {
namespace {

TEST(ToolkitRulesTest, TheBackendHoldsEveryRule) {
#if defined(ZV_RULES_SCRIPTED)
  ScriptedBackend backend;
  backend.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  // The dialog drives itself; by the time its driver runs it has closed.
  backend.OnDialog("toolkit rules", [](ScriptedDialog& d) { EXPECT_FALSE(d.IsOpen()); });
#elif defined(ZV_RULES_QT)
  InstallBackend(ZarvelonUiQt_Backend(nullptr));
#endif
  ExpectToolkitRules(RunToolkitRules());
  InstallBackend(nullptr);
}

}  // namespace
}  // namespace zv::ui
