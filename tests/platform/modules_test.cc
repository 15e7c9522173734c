#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace zv::plat {
namespace {

// The test module lands beside this executable.
std::string BesideExecutable(const char* name) { return ModuleFolder(nullptr) + name; }

TEST(ModuleTest, LoadFindAndFree) {
  HMODULE module = LoadModule(BesideExecutable(ZV_TEST_MODULE_NAME).c_str());
  ASSERT_NE(module, nullptr) << LastLoadError();
  using Answer = int (*)(int);
  auto answer = reinterpret_cast<Answer>(FindExport(module, "ZvTestModuleAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(4), 13);
  EXPECT_EQ(FindExport(module, "ZvNoSuchExport"), nullptr);
  EXPECT_EQ(FindExport(module, nullptr), nullptr);

  // The module that holds the export is the one we loaded, by its file name.
  HMODULE owner = ModuleOfAddress(reinterpret_cast<const void*>(answer));
  ASSERT_NE(owner, nullptr);
  char by_handle[4096], by_owner[4096];
  ASSERT_GT(ModuleFileName(module, by_handle, sizeof by_handle), 0);
  ASSERT_GT(ModuleFileName(owner, by_owner, sizeof by_owner), 0);
  EXPECT_STREQ(by_handle, by_owner);
  EXPECT_NE(std::string(by_handle).find(ZV_TEST_MODULE_NAME), std::string::npos) << by_handle;
  FreeModule(module);
}

TEST(ModuleTest, MissingModuleReportsError) {
  EXPECT_EQ(LoadModule(BesideExecutable("zv_no_such_module.bin").c_str()), nullptr);
  EXPECT_FALSE(LastLoadError().empty());
  EXPECT_EQ(LoadModule(nullptr), nullptr);
}

TEST(ModuleTest, MainExecutableNames) {
  char main_name[4096], own_name[4096];
  int n = ModuleFileName(nullptr, main_name, sizeof main_name);
  ASSERT_GT(n, 0);
  EXPECT_NE(std::string(main_name).find("platform_test"), std::string::npos) << main_name;
  // This function lives in the executable itself.
  HMODULE own = ModuleOfAddress(reinterpret_cast<const void*>(&BesideExecutable));
  ASSERT_NE(own, nullptr);
  ASSERT_GT(ModuleFileName(own, own_name, sizeof own_name), 0);
  EXPECT_STREQ(own_name, main_name);
}

// A module's folder is its file name up to the last separator, which it
// keeps; the test module beside the executable has the executable's folder.
TEST(ModuleTest, FolderOfAModuleKeepsItsSeparator) {
  char main_name[4096];
  int n = ModuleFileName(nullptr, main_name, sizeof main_name);
  ASSERT_GT(n, 0);
  const std::string folder = ModuleFolder(nullptr);
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), kPathSeparator) << folder;
  EXPECT_EQ(std::string(main_name).rfind(folder, 0), 0u) << main_name;
  EXPECT_EQ(std::string(main_name).find_first_of("/\\", folder.size()), std::string::npos)
      << main_name;
  EXPECT_EQ(ModuleFolder(ModuleOfAddress(reinterpret_cast<const void*>(&BesideExecutable))),
            folder);
  HMODULE module = LoadModule(BesideExecutable(ZV_TEST_MODULE_NAME).c_str());
  ASSERT_NE(module, nullptr) << LastLoadError();
  EXPECT_EQ(ModuleFolder(module), folder);
  FreeModule(module);
}

TEST(ModuleTest, FileNameIsBoundedAndTerminated) {
  char full[4096];
  int n = ModuleFileName(nullptr, full, sizeof full);
  ASSERT_GT(n, 8);
  char small[9];
  std::memset(small, 'x', sizeof small);
  int m = ModuleFileName(nullptr, small, sizeof small);
  EXPECT_EQ(m, 8);
  EXPECT_EQ(small[8], '\0');
  EXPECT_EQ(std::string(small), std::string(full, 8));
  EXPECT_EQ(ModuleFileName(nullptr, small, 0), 0);
}

}  // namespace
}  // namespace zv::plat
