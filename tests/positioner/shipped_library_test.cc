// The shipped helper library, loaded the way a host loads it.
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv {
namespace {

std::string BesideExecutable(const char* name) {
  char self[4096];
  int n = plat::ModuleFileName(nullptr, self, sizeof self);
  std::string path(self, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of("/\\") + 1) + name;
}

TEST(ShippedPositionerTest, ExportedByNameAndSafeBeforeAttaching) {
  HMODULE helper = plat::LoadModule(BesideExecutable(ZV_HELPER_LIBRARY).c_str());
  ASSERT_NE(helper, nullptr) << plat::LastLoadError();
  using Dialog = int (*)(HWND);
  auto dialog =
      reinterpret_cast<Dialog>(plat::FindExport(helper, "SourceHelper_DiSEqCPositionerDialog"));
  ASSERT_NE(dialog, nullptr);
  // No HostContext yet: nothing to show the location of or store it into.
  EXPECT_EQ(dialog(nullptr), 0);
  plat::FreeModule(helper);
}

}  // namespace
}  // namespace zv
