// The shipped helper library, loaded the way a host loads it.
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv {
namespace {

std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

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
