// The terrestrial and cable dialogs on the scripted backend, with the test
// source plug-in as the active source: its transmitter table answers the
// scans' Zarvelon_Tune, and its log shows every tuning.
#ifndef ZARVELON_TESTS_TERRESTRIAL_DIALOG_FIXTURE_H_
#define ZARVELON_TESTS_TERRESTRIAL_DIALOG_FIXTURE_H_

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/terrestrial/atsc_dialog.h"
#include "sourcehelper/terrestrial/dvbc_dialog.h"
#include "sourcehelper/terrestrial/dvbt_dialog.h"
#include "sourcehelper/terrestrial/layouts.h"
#include "sourcehelper/terrestrial/scan.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"
#include "tests/terrestrial/list_fixture.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/plugin.h"

namespace zv::terr::test {

inline std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

// The test source plug-in loaded as the host loads it, made the active
// source of a HostContext.
class TestSourceModule {
 public:
  explicit TestSourceModule(HostContext& host) : host_(host) {}
  ~TestSourceModule() {
    if (source_ != nullptr) {
      if (auto deinit = Find<int (*)()>("Zarvelon_DeInit")) deinit();
      host_.hSourceModule = nullptr;
      plat::FreeModule(source_);
    }
    if (other_ != nullptr) plat::FreeModule(other_);
  }

  // Makes the test source the active plug-in with these arguments.
  void Use(const std::string& args) {
    if (source_ == nullptr) {
      source_ = plat::LoadModule(BesideExecutable(ZV_TEST_SOURCE).c_str());
      ASSERT_NE(source_, nullptr) << plat::LastLoadError();
      auto init = Find<int (*)(SourceContext*)>("Zarvelon_Init");
      ASSERT_NE(init, nullptr);
      ASSERT_EQ(init(&host_.SourceContext), 1);
    }
    auto parse = Find<int (*)(SourceContext*, char*, int)>("Zarvelon_ParseCommandLine");
    ASSERT_NE(parse, nullptr);
    std::vector<char> text(args.begin(), args.end());
    text.push_back('\0');
    ASSERT_EQ(parse(&host_.SourceContext, text.data(), 1), 1) << args;
    host_.hSourceModule = source_;
  }

  // A module that has no Zarvelon_Tune.
  void UseWithoutTune() {
    other_ = plat::LoadModule(BesideExecutable(ZV_NO_TUNE_MODULE).c_str());
    ASSERT_NE(other_, nullptr) << plat::LastLoadError();
    host_.hSourceModule = other_;
  }

  // "nFrequency nBandwidth fQuiet result" per tuning since the last Use.
  std::vector<std::string> TuneLog() {
    auto log = Find<int (*)(char*, int)>("TestSource_GetTuneLog");
    if (log == nullptr) return {};
    std::vector<char> text(1 << 17);
    log(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> lines;
    std::istringstream in(text.data());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  template <typename F>
  F Find(const char* name) {
    return source_ == nullptr ? nullptr : reinterpret_cast<F>(plat::FindExport(source_, name));
  }

  HostContext& host_;
  HMODULE source_ = nullptr;
  HMODULE other_ = nullptr;
};

class DialogTest : public ListTest {
 protected:
  DialogTest() : source_(host()) {
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    CopyText(host().szSourceName, "Test Source");
    host().nSelectedDVBTMux = -1;
    host().nSelectedATSCMux = -1;
  }

  ui::ScriptedBackend& backend() { return backend_; }
  void UseSource(const std::string& args) { source_.Use(args); }
  void UseSourceWithoutTune() { source_.UseWithoutTune(); }
  std::vector<std::string> TuneLog() { return source_.TuneLog(); }

  // Handles the scan's updates until its thread has ended. The scan waits
  // for each update, so the loop spins rather than sleeps.
  void WaitForScan(ui::ScriptedDialog& d) {
    const uint64_t deadline = plat::MonotonicMs() + 60000;
    while (ScanRunning(host())) {
      d.Pump();
      if (plat::MonotonicMs() > deadline) {
        ADD_FAILURE() << "the scan did not end";
        return;
      }
      std::this_thread::yield();
    }
    d.Pump();
  }
  // Handles the scan's updates until done() holds (or the scan ends).
  void PumpUntil(ui::ScriptedDialog& d, const std::function<bool()>& done) {
    const uint64_t deadline = plat::MonotonicMs() + 60000;
    while (!done() && ScanRunning(host()) && plat::MonotonicMs() < deadline) {
      d.Pump();
      std::this_thread::yield();
    }
    d.Pump();
    EXPECT_TRUE(done());
  }

  int RunDvbt(const ui::DialogDriver& driver) {
    backend_.OnDialog(DvbtTemplate().name, driver);
    return RunDvbtDialog(nullptr, folder());
  }
  int RunAtsc(AtscLayout layout, const ui::DialogDriver& driver) {
    backend_.OnDialog(AtscTemplate(layout).name, driver);
    return RunAtscDialog(nullptr, layout, folder());
  }
  int RunDvbc(const ui::DialogDriver& driver) {
    backend_.OnDialog(DvbcTemplate().name, driver);
    return RunDvbcDialog(nullptr, folder());
  }

  // The texts of a list's rows.
  static std::vector<std::vector<std::string>> Rows(ui::ScriptedDialog& d, int list) {
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < d.ListRowCount(list); ++r) rows.push_back(d.Row(list, r));
    return rows;
  }

  bool Messaged(const std::string& text, ui::Icon icon) {
    for (const ui::ShownMessage& m : backend_.Messages()) {
      if (m.text == text && m.icon == icon && m.caption == "Zarvelon Source Helper") return true;
    }
    return false;
  }

 private:
  ui::ScriptedBackend backend_;
  TestSourceModule source_;
};

}  // namespace zv::terr::test

#endif  // ZARVELON_TESTS_TERRESTRIAL_DIALOG_FIXTURE_H_
