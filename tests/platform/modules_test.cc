#include <cstring>
#include <string>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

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

#ifndef _WIN32
// A library cut short maps pages past the end of its file; touching one is
// a SIGBUS. Every cut copy is refused with a clear reason instead.
TEST(ModuleTest, TruncatedLibraryIsRefusedNotLoaded) {
  std::string whole;
  ASSERT_TRUE(ReadWholeFile(BesideExecutable(ZV_TEST_MODULE_NAME).c_str(), &whole));
  const std::string cut = BesideExecutable("zv_platform_test_module_cut.so");
  // The header alone, then cuts inside the first and the last loadable segments.
  const size_t sizes[] = {64, 1000, 5000, 12000};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    ASSERT_LT(size, whole.size());
    ASSERT_TRUE(ReplaceFileAtomically(cut.c_str(), std::string_view(whole).substr(0, size)));
    EXPECT_EQ(LoadModule(cut.c_str()), nullptr);
    EXPECT_NE(LastLoadError().find(cut + ": damaged library"), std::string::npos)
        << LastLoadError();
  }
  // Shorter than an ELF header, or not an ELF file: the loader's own refusal.
  for (const char* bytes : {"\x7f" "ELF", "not a library at all"}) {
    ASSERT_TRUE(ReplaceFileAtomically(cut.c_str(), bytes));
    EXPECT_EQ(LoadModule(cut.c_str()), nullptr);
    EXPECT_FALSE(LastLoadError().empty());
  }
  // The whole copy loads.
  ASSERT_TRUE(ReplaceFileAtomically(cut.c_str(), whole));
  HMODULE module = LoadModule(cut.c_str());
  EXPECT_NE(module, nullptr) << LastLoadError();
  FreeModule(module);
  DeleteFile(cut.c_str());

  const std::string folder = BesideExecutable("zv_platform_test_module_dir.so");
  ASSERT_TRUE(CreateDirectory(folder.c_str()));
  EXPECT_EQ(LoadModule(folder.c_str()), nullptr);
  EXPECT_EQ(LastLoadError(), folder + ": not a regular file");
  rmdir(folder.c_str());
}
#endif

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
