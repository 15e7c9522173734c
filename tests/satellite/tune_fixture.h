// The satellite tune dialog on the scripted backend: a zeroed HostContext
// attached to the helper, a Satellites folder of its own per test, and the
// dialog run by a driver that plays the user.
#ifndef ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_
#define ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat::test {

class TuneTest : public ::testing::Test {
 protected:
  TuneTest() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
    // Every slot free and the next dialog loads from disk.
    SourceHelper_ResetFirstTimeFlag();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root_ = std::filesystem::temp_directory_path() /
            (std::string("zv_tune_") + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(std::random_device{}()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    folder_ = (root_ / "").string();
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    host().dwSourceCaps = ZV_CAP_TONE_BURST | ZV_CAP_POSITIONER | ZV_CAP_SWITCH_INPUTS;
    CopyName(host().szSourceName, "USB2.0 DVB-S");
  }
  ~TuneTest() override {
    SourceHelper_ResetFirstTimeFlag();  // releases the mux arrays
    SourceHelper_Init(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  HostContext& host() { return *host_; }
  SourceContext& src() { return host_->SourceContext; }
  ui::ScriptedBackend& backend() { return backend_; }
  const std::string& folder() const { return folder_; }

  // A satellite file as the lines give it, CR LF line ends.
  void WriteFile(const std::string& name, const std::vector<std::string>& lines) {
    std::ofstream out(root_ / name, std::ios::binary);
    for (const std::string& line : lines) out << line << "\r\n";
  }
  // A satellite with DVB mux lines only.
  void WriteSatellite(const std::string& name, const std::string& code, const std::string& title,
                      const std::vector<std::string>& dvb) {
    std::vector<std::string> lines = {"[SATTYPE]", "1=" + code, "2=" + title, "[DVB]"};
    for (size_t k = 0; k < dvb.size(); ++k) lines.push_back(std::to_string(k + 1) + "=" + dvb[k]);
    lines.push_back("0=" + std::to_string(dvb.size()));
    WriteFile(name, lines);
  }
  std::string ReadKey(const std::string& name, const char* section, const char* key) {
    return profile::ProfileFile::Load(folder_ + name).Get(section, key, 255);
  }

  // Runs the dialog of a layout with the driver; returns its result.
  int Run(TuneLayout layout, const std::function<void(ui::ScriptedDialog&)>& driver) {
    backend_.OnDialog(TuneTemplate(layout).name, driver);
    return RunTuneDialog(nullptr, layout, folder_);
  }

  // A multi-band LNB behind the input of table index k, chosen by
  // polarity, the tone by band.
  void UniversalLnb(int k) {
    LNBInput& in = host().aLNBInputs[k];
    in.nLNBType = 1;
    in.nLOFLow = 9750;
    in.nLOFHigh = 10600;
    in.nSwitchFrequency = 11700;
    in.nVoltageMode = 0;
    in.nToneMode = 0;
  }

  template <size_t N>
  static void CopyName(char (&field)[N], const char* text) {
    std::strncpy(field, text, N - 1);
    field[N - 1] = '\0';
  }

 private:
  std::unique_ptr<HostContext> host_;
  ui::ScriptedBackend backend_;
  std::filesystem::path root_;
  std::string folder_;
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_
