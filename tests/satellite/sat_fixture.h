// A zeroed HostContext attached to the helper with every satellite slot
// free, and a Satellites folder of its own per test.
#ifndef ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_
#define ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat::test {

class SatelliteTest : public ::testing::Test {
 protected:
  SatelliteTest() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
    SourceHelper_ResetFirstTimeFlag();
    sh::SetTuneMode("DVB");
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("zv_sat_") + info->test_suite_name() + "_" + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    root_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    folder_ = (root_ / "").string();
  }
  ~SatelliteTest() override {
    SourceHelper_ResetFirstTimeFlag();  // releases the mux arrays
    SourceHelper_Init(nullptr);
    sh::SetTuneMode("DVB");
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  HostContext& host() { return *host_; }
  const std::string& folder() const { return folder_; }
  const std::filesystem::path& root() const { return root_; }

  // A file of the lines given, CR LF line ends.
  void WriteFile(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // A satellite with DVB mux lines only.
  void WriteSatellite(const std::string& name, const std::string& code, const std::string& title,
                      const std::vector<std::string>& dvb = {}) {
    std::vector<std::string> lines = {"[SATTYPE]", "1=" + code, "2=" + title};
    if (!dvb.empty()) {
      lines.push_back("[DVB]");
      lines.push_back("0=" + std::to_string(dvb.size()));
      for (size_t k = 0; k < dvb.size(); ++k) {
        lines.push_back(std::to_string(k + 1) + "=" + dvb[k]);
      }
    }
    WriteFile(name, lines);
  }
  // The file's lines, without their CR LF.
  std::vector<std::string> FileLines(const std::string& name) {
    std::ifstream in(root_ / name, std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }
  bool FileExists(const std::string& name) { return std::filesystem::exists(root_ / name); }
  std::string ReadKey(const std::string& name, const char* section, const char* key) {
    return profile::ProfileFile::Load(folder_ + name).Get(section, key, 255);
  }
  std::vector<std::string> Keys(const std::string& name, const char* section) {
    return profile::ProfileFile::Load(folder_ + name).Keys(section);
  }

  // Loads as the dialog of the mode would: "DVB" or "DSS", advanced or not.
  void Load(const char* mode = "DVB", bool advanced = false) {
    sh::SetTuneMode(mode);
    host().fAdvanced = advanced ? 1 : 0;
    LoadSatellites(host(), folder_);
  }
  // The entry's position as "%.1f E/W", for order checks.
  std::string PositionOf(int index) {
    const SatelliteEntry& e = host().aSatellites[index];
    std::ostringstream out;
    out << e.nPosition / 10 << '.' << e.nPosition % 10 << (e.fWest ? " W" : " E");
    return out.str();
  }
  int FindByName(const std::string& name) {
    for (int k = 0; k < host().nSatellites; ++k) {
      if (name == host().aSatellites[k].szName) return k;
    }
    return -1;
  }

 private:
  std::unique_ptr<HostContext> host_;
  std::filesystem::path root_;
  std::string folder_;
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_
