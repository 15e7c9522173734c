// The profile tests' scratch folder: Put writes a file whole, Bytes reads
// one back.
#ifndef ZARVELON_TESTS_BASE_PROFILE_FOLDER_H_
#define ZARVELON_TESTS_BASE_PROFILE_FOLDER_H_

#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/platform/temp_folder.h"

namespace zv::profile::test {

class ProfileFolder : public plat::TempFolder {
 public:
  ProfileFolder() : TempFolder("zv_profile_") {}

  // The path of the file written.
  std::string Put(const std::string& contents, const std::string& name = "t.ini") const {
    std::string path = Path(name);
    EXPECT_TRUE(plat::ReplaceFileAtomically(path.c_str(), contents)) << path;
    return path;
  }
  // "" when there is no such file.
  static std::string Bytes(const std::string& path) {
    std::string contents;
    plat::ReadWholeFile(path.c_str(), &contents);
    return contents;
  }
};

}  // namespace zv::profile::test

#endif  // ZARVELON_TESTS_BASE_PROFILE_FOLDER_H_
