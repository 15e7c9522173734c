// The advanced satellite dialog tuned end to end on the scripted backend and,
// on Windows, on the Win32 one: Zarvelon_TuneDialog of the DVB plug-in (its
// export file built into this program, reading the demo settings beside it)
// opens the helper's advanced dialog; the user picks a DVB-S2 8PSK mux of a
// satellite's ADV list and an input, presses Tune, and Zarvelon_Tune locks
// it on the simulated dish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "tests/core/host_record.h"
#include "tests/platform/temp_folder.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"
#ifdef _WIN32
#include <windows.h>

#include "tests/ui/win32_screenshot.h"
#endif

namespace zv::dvbsrc::test {
namespace {

namespace fs = std::filesystem;
using ui::ScriptedDialog;

// The host's side, whatever backend shows the dialog.
class AdvancedDialogHost : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.root();
    fs::create_directories(root_ / "Satellites");
    fs::copy_file(plat::ModuleFolder(nullptr) + ZV_HOST_STAND_IN, root_ / ZV_HOST_STAND_IN);
    exe_ = plat::LoadModule((root_ / ZV_HOST_STAND_IN).string().c_str());
    ASSERT_NE(exe_, nullptr) << plat::LastLoadError();
    HostContext& host = record_.host();
    host.hExeModule = exe_;
    // The plug-in's exports are linked into this program, so the module holding one of them is the
    // test itself. Looking it up by address avoids naming that module.
    host.hSourceModule = plat::ModuleOfAddress(reinterpret_cast<const void*>(&Zarvelon_SendDiSEqC));
    // A scripted test has nobody to answer a message box, so each one becomes a failure and is
    // answered OK at once.
    plat::SetMessageBoxHook(
        [](HWND, const char* text, const char*, unsigned, void*) {
          ADD_FAILURE() << "message box: " << text;
          return plat::kIdOk;
        },
        nullptr);
    // In each mux line the fourth value is the code rate and the fifth the modulation, both as
    // indexes: "0,2" must come out as 2/3 and 8PSK, "2,0" as 3/4 and DVB-S QPSK.
    WriteSatellite("0192.ini", "0192", "Astra 19.2E",
                   {"11494,H,22000,0,2,Das Erste HD", "11836,H,27500,2,0,ORF"});
    WriteSatellite("0130.ini", "0130", "Hot Bird 13.0E", {"10971,H,29700,0,2,Hot Bird HD"});
    // A universal LNB behind D1 and behind "SW21 Dish 2" (code 8), which the
    // demo settings make an EN 50607 single-cable input.
    for (int index : {0, 7}) {
      // The array counts from 0 while nDiSEqCInput counts from 1, so indexes 0 and 7 are inputs 1
      // and 8 of the test's cases.
      LNBInput& in = host.aLNBInputs[index];
      in.nLNBType = 1;
      in.nLOFLow = 9750;
      in.nLOFHigh = 10600;
      in.nSwitchFrequency = 11700;
    }
    // Drops a satellite table that an earlier test in this process may have loaded, so that the
    // dialog reads the files just written.
    SourceHelper_ResetFirstTimeFlag();
    char args[] = "adv";
    ASSERT_EQ(Zarvelon_Init(&ctx()), 1);
    ASSERT_EQ(Zarvelon_ParseCommandLine(&ctx(), args, 1), 1);
    int caps = 0;
    Zarvelon_GetDescription(nullptr, nullptr, nullptr, nullptr, &caps);
    host.dwSourceCaps = static_cast<uint32_t>(caps);
    char name[ZV_PLUGIN_TEXT_SIZE];
    Zarvelon_GetDescription(name, nullptr, nullptr, nullptr, nullptr);
    CopyText(host.szSourceName, name);
  }
  // The module goes last, after the plug-in and the helper are done with the host record that
  // names it. Its file lies in scratch_, and Windows keeps the file of a loaded module locked, so
  // it is unloaded while scratch_ still exists.
  void TearDown() override {
    Zarvelon_DeInit();
    plat::SetMessageBoxHook(nullptr, nullptr);
    SourceHelper_ResetFirstTimeFlag();
    // exe_ is still null when SetUp stopped at a failed load.
    if (exe_ != nullptr) plat::FreeModule(exe_);
  }
  // Entries count from 1 and key 0 holds their number, so Astra's [ADV] section gets 1=, 2= and
  // then 0=2, while its [DVB] section stays empty with 0=0.
  void WriteSatellite(const char* file, const char* code, const char* name,
                      const std::vector<std::string>& muxes) {
    // Binary mode keeps Windows from turning each \r\n into \r\r\n.
    std::ofstream out(root_ / "Satellites" / file, std::ios::binary);
    out << "[SATTYPE]\r\n1=" << code << "\r\n2=" << name << "\r\n[DVB]\r\n0=0\r\n[ADV]\r\n";
    for (size_t k = 0; k < muxes.size(); ++k) out << k + 1 << "=" << muxes[k] << "\r\n";
    out << "0=" << muxes.size() << "\r\n";
  }
  std::string Tuner() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    Zarvelon_GetTunerString(text);
    return text;
  }
  SourceContext& ctx() { return record_.source(); }

  zv::test::HostRecord record_;
  plat::TempFolder scratch_{"zv_adv_tune_"};
  fs::path root_;
  HMODULE exe_ = nullptr;
};

// backend_ is built before SetUp runs and destroyed after TearDown, so it is there for the whole
// time the plug-in is initialised.
class AdvancedDialogPathTest : public AdvancedDialogHost {
 protected:
  AdvancedDialogPathTest() {
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  // Returns the first row whose cell equals the text exactly. A miss records a failure and gives
  // -1, but the script carries on.
  static int RowShowing(ScriptedDialog& d, int list, int column, const std::string& text) {
    for (int row = 0; row < d.ListRowCount(list); ++row)
      if (d.Cell(list, row, column) == text) return row;
    ADD_FAILURE() << "no row shows " << text;
    return -1;
  }
  ui::ScriptedBackend backend_;
};

TEST_F(AdvancedDialogPathTest, AnEightPskMuxPickedFromTheListLocks) {
  struct Case {
    const char* satellite;
    const char* frequency;
    int input_radio;
    // Zero-based entry of the switch list, or -1 for a radio button that needs no choice from it.
    int switch_entry;  // for "Dish"
    int input;
    const char* modulation;
    const char* code_rate;
    const char* tuner;
  };
  const Case cases[] = {
      {"Astra 19.2E", "11494", zv::sat::kInputD1, -1, 1, "8PSK", "2/3",
       "DVB-S2 8PSK 2/3 11494 MHz H/L 22000 ksym/s"},
      {"Hot Bird 13.0E", "10971", zv::sat::kInputDish, 1, 8, "8PSK", "2/3",
       "DVB-S2 8PSK 2/3 10971 MHz H/L 29700 ksym/s, EN 50607 slot 10 1324 MHz"},
      {"Astra 19.2E", "11836", zv::sat::kInputD1, -1, 1, "DVB-S QPSK", "3/4",
       "DVB-S QPSK 3/4 11836 MHz H/L 27500 ksym/s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.satellite) + " " + c.frequency);
    // The handler runs inside Zarvelon_TuneDialog in this same pass of the loop, so capturing c by
    // reference is enough.
    backend_.OnDialog("adv", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Caption(), "Tune DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T and DVB-S/S2 Frontend");
      // The satellite comes first because the mux list shows that satellite's muxes: the row with
      // 10971 exists only once Hot Bird is selected.
      d.SelectRow(zv::sat::kSatelliteList, RowShowing(d, zv::sat::kSatelliteList, 1, c.satellite));
      d.SelectRow(zv::sat::kMuxList, RowShowing(d, zv::sat::kMuxList, 0, c.frequency));
      d.Click(c.input_radio);
      if (c.switch_entry >= 0) d.Choose(zv::sat::kSwitchList, c.switch_entry);
      // The mux row alone must have filled these fields; the script never sets them.
      EXPECT_EQ(d.ComboText(zv::sat::kModulation), c.modulation);
      EXPECT_EQ(d.ComboText(zv::sat::kCodeRate), c.code_rate);
      d.Click(zv::sat::kTune);
      EXPECT_FALSE(d.IsOpen());
    });
    // Fatal on purpose: after a failed dialog the record would still hold the previous case's
    // tuning, and the checks below would judge that.
    ASSERT_EQ(Zarvelon_TuneDialog(nullptr), 1);
    EXPECT_EQ(ctx().nDiSEqCInput, c.input);
    // The three muxes are all horizontal, which the record holds as 1.
    EXPECT_EQ(ctx().nPolarity, 1);
    EXPECT_EQ(Zarvelon_Tune(), 1);
    EXPECT_EQ(Tuner(), c.tuner);
  }
}

#ifdef _WIN32
// Has no ScriptedBackend member, so the dialog opens as a real window.
class AdvancedDialogWin32Test : public AdvancedDialogHost {};

int RowShowing(HWND dialog, int list, int column, const std::string& text) {
  for (int row = 0; row < ui::win32test::RowCount(dialog, list); ++row)
    if (ui::win32test::Cell(dialog, list, row, column) == text) return row;
  ADD_FAILURE() << "no row shows " << text;
  return -1;
}

TEST_F(AdvancedDialogWin32Test, AnEightPskMuxPickedFromTheListLocks) {
  using namespace ui::win32test;
  if (!HaveDisplay()) GTEST_SKIP() << "no display";
  // Zarvelon_TuneDialog returns only when the dialog has closed, so the guard and the driver must
  // both be in place before the call. Fired() is asked afterwards.
  HangGuard guard(60);
  DialogDrivers drivers;
  drivers.OnDialog("adv", [&](HWND dialog) {
    EXPECT_EQ(Text(dialog), "Tune DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T and DVB-S/S2 Frontend");
    ClickRow(dialog, zv::sat::kSatelliteList, RowShowing(dialog, zv::sat::kSatelliteList, 1, "Hot Bird 13.0E"));
    ClickRow(dialog, zv::sat::kMuxList, RowShowing(dialog, zv::sat::kMuxList, 0, "10971"));
    Click(dialog, zv::sat::kInputDish);
    ChooseEntry(dialog, zv::sat::kSwitchList, 1);  // "SW21 Dish 2", EN 50607 in the demo
    EXPECT_EQ(Text(dialog, zv::sat::kModulation), "8PSK");
    Click(dialog, zv::sat::kTune);
  });
  ASSERT_EQ(Zarvelon_TuneDialog(nullptr), 1);
  EXPECT_FALSE(guard.Fired());
  // Exactly one dialog may have opened, and it must be the advanced one.
  EXPECT_EQ(drivers.Opened(), std::vector<std::string>{"adv"});
  EXPECT_EQ(ctx().nDiSEqCInput, 8);
  EXPECT_EQ(ctx().nModulation, 2);
  EXPECT_EQ(Zarvelon_Tune(), 1);
  EXPECT_EQ(Tuner(), "DVB-S2 8PSK 2/3 10971 MHz H/L 29700 ksym/s, EN 50607 slot 10 1324 MHz");
}
#endif

}  // namespace
}  // namespace zv::dvbsrc::test
