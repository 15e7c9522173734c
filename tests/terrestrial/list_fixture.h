// A zeroed HostContext attached to the helper, a folder of its own per test
// for the list files, and the debug lines the helper writes meanwhile.
#ifndef ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_
#define ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::terr::test {

class ListTest : public ::testing::Test {
 protected:
  ListTest() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    for (SatelliteEntry& s : host_->aSatellites) s.nPosition = -1;
    SourceHelper_Init(host_.get());
    SourceHelper_ResetFirstTimeFlag();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("zv_terr_") + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(std::random_device{}()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    folder_ = root_.string();
    plat::SetDebugSink(&Collect, this);
  }
  ~ListTest() override {
    plat::SetDebugSink(nullptr, nullptr);
    plat::ClearFaults();
    SourceHelper_ResetFirstTimeFlag();
    SourceHelper_Init(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  HostContext& host() { return *host_; }
  SourceContext& src() { return host_->SourceContext; }
  const std::string& folder() const { return folder_; }
  std::filesystem::path PathOf(const std::string& name) const { return root_ / name; }

  // The file as the bytes give it.
  void WriteBytes(const std::string& name, const std::string& bytes) {
    std::ofstream out(root_ / name, std::ios::binary);
    out << bytes;
  }
  // Lines with CR LF ends.
  void WriteLines(const std::string& name, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\r\n";
    WriteBytes(name, bytes);
  }
  // "" when the file does not exist.
  std::string ReadBytes(const std::string& name) const {
    std::ifstream in(root_ / name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(root_ / name); }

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

  std::unique_ptr<HostContext> host_;
  std::filesystem::path root_;
  std::string folder_;
  std::mutex lock_;
  std::vector<std::string> debug_;
};

}  // namespace zv::terr::test

#endif  // ZARVELON_TESTS_TERRESTRIAL_LIST_FIXTURE_H_
