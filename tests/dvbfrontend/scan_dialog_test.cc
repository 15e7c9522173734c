// The helper's DVB-T, ATSC and QAM scans on the scripted backend against
// Zarvelon_DVBFrontend on the simulated front end's default line-up (the
// demo settings beside the plug-in), loaded as a host loads it: what each
// scan finds and the list file it leaves.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/terrestrial/atsc_dialog.h"
#include "sourcehelper/terrestrial/dvbt_dialog.h"
#include "sourcehelper/terrestrial/layouts.h"
#include "sourcehelper/terrestrial/scan.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"
#include "tests/terrestrial/list_fixture.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/plugin.h"

namespace zv::terr::test {
namespace {

using Rows_t = std::vector<std::vector<std::string>>;
using ui::ScriptedDialog;

// Drives the scan dialogs of the source helper from end to end with the front end plug-in as the
// active source. A test loads the plug-in through UsePlugin, registers a handler for the dialog's
// template and then runs the dialog. The handler clicks through the scan, waits for it and
// compares the rows, and after the dialog has closed the test checks the log and the list file.
// The handle in module_ is shared by these steps and released by the destructor, so the plug-in
// has to stay loaded while a dialog runs.
class FrontendScanTest : public ListTest {
 protected:
  FrontendScanTest() {
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    CopyText(host().szSourceName, "DVB Frontend");
  }
  // The order matters: the plug-in is shut down while its code is still loaded, the host forgets
  // the handle, and the module is freed last.
  ~FrontendScanTest() override {
    if (module_ != nullptr) {
      if (auto deinit = Find<Zarvelon_DeInit_t>("Zarvelon_DeInit")) deinit();
      host().hSourceModule = nullptr;
      plat::FreeModule(module_);
    }
  }
  // The plug-in as the active source, tuning the standard named.
  void UsePlugin(const char* standard) {
    module_ = plat::LoadModule((plat::ModuleFolder(nullptr) + ZV_DVBFRONTEND).c_str());
    // A failed assertion leaves just this function, not the test that called it. The module, if
    // loaded, is still released by the destructor.
    ASSERT_NE(module_, nullptr) << plat::LastLoadError();
    auto init = Find<Zarvelon_Init_t>("Zarvelon_Init");
    auto parse = Find<Zarvelon_ParseCommandLine_t>("Zarvelon_ParseCommandLine");
    ASSERT_TRUE(init != nullptr && parse != nullptr);
    ASSERT_EQ(init(&src()), 1);
    // The parser takes a writable char pointer, so the word is copied with its terminating NUL
    // instead of passing the literal.
    std::vector<char> args(standard, standard + std::strlen(standard) + 1);
    ASSERT_EQ(parse(&src(), args.data(), 1), 1);
    // Set last, so the host sees the plug-in as its source only once it is initialised and has
    // accepted its arguments.
    host().hSourceModule = module_;
  }
  void WaitForScan(ScriptedDialog& d) {
    // Two minutes at most, so a scan that hangs fails the test instead of blocking the run.
    const uint64_t deadline = plat::MonotonicMs() + 120000;
    while (ScanRunning(host()) && plat::MonotonicMs() < deadline) {
      d.Pump();
      std::this_thread::yield();
    }
    // One more pump for messages that came in between the last one in the loop and the end of the
    // scan.
    d.Pump();
    EXPECT_FALSE(ScanRunning(host())) << "the scan did not end";
  }
  static Rows_t Rows(ScriptedDialog& d, int list) {
    Rows_t rows;
    for (int r = 0; r < d.ListRowCount(list); ++r) rows.push_back(d.Row(list, r));
    return rows;
  }
  template <typename F>
  F Find(const char* name) {
    // The cast is unchecked: F has to be the type that belongs to the export named.
    return reinterpret_cast<F>(plat::FindExport(module_, name));
  }

  ui::ScriptedBackend backend_;
  HMODULE module_ = nullptr;
};

TEST_F(FrontendScanTest, UkUhfScanFindsTheMultiplexesAtTheirOffsets) {
  UsePlugin("dvbt");
  // An arbitrary value that the scan has to put back when it ends, as checked after the dialog.
  src().nFrequency = 123456;
  backend_.OnDialog(DvbtTemplate().name, [&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "UK UHF");
    d.Click("No");
    d.Click("Scan");
    WaitForScan(d);
    EXPECT_EQ(Rows(d, kDvbtMuxList), (Rows_t{{"490.000", "No", "8 MHz", ""},
                                             {"514.000", "No", "8 MHz", ""},
                                             {"529.833", "No", "8 MHz", ""},
                                             {"538.000", "No", "8 MHz", ""},
                                             {"554.167", "No", "8 MHz", ""},
                                             {"578.000", "No", "8 MHz", ""}}));
    d.Close();
  });
  EXPECT_EQ(RunDvbtDialog(nullptr, folder()), 0);
  // 529.833 lies 167 kHz below the 530.000 centre. Both are in the log, but only the offset that
  // locked reaches the rows and the file.
  EXPECT_TRUE(Logged("529.833 - locked\n"));
  EXPECT_TRUE(Logged("530.000\n"));  // the nominal centre of the offset one
  EXPECT_EQ(src().nFrequency, 123456);
  EXPECT_EQ(src().fQuiet, 0);
  EXPECT_EQ(ReadBytes("DVBT.lst"),
            "490000\t2\t0\t\r\n514000\t2\t0\t\r\n529833\t2\t0\t\r\n538000\t2\t0\t\r\n"
            "554167\t2\t0\t\r\n578000\t2\t0\t\r\n");
}

TEST_F(FrontendScanTest, AtscAndQamScansListTheirStations) {
  struct Case {
    const char* standard;
    AtscLayout layout;
    Rows_t rows;
    const char* file;
    const char* content;
    const char* analog;
  };
  // A row starts with the channel and its centre in MHz, such as 22 and 521, while the file keeps
  // the frequency alone. The analogue station appears in the log but in neither the rows nor the
  // file.
  const Case cases[] = {
      {"atsc", AtscLayout::kAtsc,
       {{"22", "521", ""}, {"25", "539", ""}, {"34", "593", ""}}, "ATSC.lst",
       "521\t\r\n539\t\r\n593\t\r\n", "4 - NTSC\n"},
      {"qam", AtscLayout::kQam,
       {{"15", "129", ""}, {"80", "561", ""}, {"87", "603", ""}}, "QAM.lst",
       "129\t\r\n561\t\r\n603\t\r\n", "2 - NTSC\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standard);
    // Unloads the plug-in of the case before, since UsePlugin overwrites module_ and the old
    // handle would be lost.
    if (module_ != nullptr) {
      Find<Zarvelon_DeInit_t>("Zarvelon_DeInit")();
      plat::FreeModule(module_);
      module_ = nullptr;
    }
    SourceHelper_ResetFirstTimeFlag();
    UsePlugin(c.standard);
    backend_.OnDialog(AtscTemplate(c.layout).name, [&](ScriptedDialog& d) {
      d.Click("Scan");
      WaitForScan(d);
      EXPECT_EQ(Rows(d, kAtscMuxList), c.rows);
      d.Close();
    });
    EXPECT_EQ(RunAtscDialog(nullptr, c.layout, folder()), 0);
    EXPECT_TRUE(Logged(c.analog));
    EXPECT_EQ(ReadBytes(c.file), c.content);
  }
}

}  // namespace
}  // namespace zv::terr::test
