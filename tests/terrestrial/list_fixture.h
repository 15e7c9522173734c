// The helper's test host with a scratch folder for the list files, and the
// debug lines the helper writes meanwhile.
#ifndef ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_
#define ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/satellite/host_folder.h"

namespace zv::terr::test {

class ListTest : public sat::test::HostFolderTest {
 protected:
  ListTest() : HostFolderTest("zv_terr_"), list_folder_(Folder()) {
    plat::SetDebugSink(&Collect, this);
  }
  ~ListTest() override {
    plat::SetDebugSink(nullptr, nullptr);
    plat::ClearFaults();
  }

  // Without the trailing separator, as the list code takes its folder.
  const std::string& folder() const { return list_folder_; }

  std::vector<std::string> DebugLines() {
    std::lock_guard<std::mutex> guard(lock_);
    return debug_;
  }
  bool Logged(const std::string& line) {
    for (const std::string& l : DebugLines()) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  static void Collect(const char* line, void* user) {
    auto* self = static_cast<ListTest*>(user);
    std::lock_guard<std::mutex> guard(self->lock_);
    self->debug_.push_back(line);
  }

  const std::string list_folder_;
  std::mutex lock_;
  std::vector<std::string> debug_;
};

}  // namespace zv::terr::test

#endif  // ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_
