// The plug-in's tune-dialog path, across the subsystems: Zarvelon_TuneDialog
// of the USB 2.0 plug-in (its export file built into this program) opens the
// helper's DVB-S tune dialog on the scripted backend; the user picks a
// satellite and mux from a Satellites folder in the host's directory and
// presses Tune; Zarvelon_Tune then sends what the dialog chose to a
// recording receiver. Also the command-line cycle of fNoTuneDialog and
// fNeedTuneDialog, and the positioner reached from the dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/profile.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/positioner/positioner_dialog.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "tests/core/host_record.h"
#include "tests/platform/temp_folder.h"
#include "tests/ttusb20/recording_receiver.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

// The plug-in's exports, from plugins/ttusb20/ttusb20.cc.
extern "C" {
int Zarvelon_Init(SourceContext* ctx);
int Zarvelon_DeInit(void);
int Zarvelon_Tune(void);
int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second, int* third);
int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet);
int Zarvelon_TuneDialog(HWND parent);
int Zarvelon_GetTunerString(char* out);
int Zarvelon_SendDiSEqC(unsigned char* msg, int length);
}

namespace zv::ttusb20::test {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using ui::ScriptedDialog;

HWND Window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

// A host as far as this path needs one: its records attached to the helper,
// a host directory of its own (hExeModule is a module copied there) with
// the Satellites folder, this program as the source module, the plug-in
// initialised on one recording receiver, and the scripted dialogs.
class TuneDialogPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratch_.root();
    fs::create_directories(root_ / "Satellites");
    fs::copy_file(BesideExecutable(ZV_HOST_STAND_IN), root_ / ZV_HOST_STAND_IN);
    exe_ = plat::LoadModule((root_ / ZV_HOST_STAND_IN).string().c_str());
    ASSERT_NE(exe_, nullptr) << plat::LastLoadError();

    HostContext& host = record_.host();
    host.hExeModule = exe_;
    host.hSourceModule = plat::ModuleOfAddress(reinterpret_cast<const void*>(&Zarvelon_SendDiSEqC));
    CopyText(host.szSourceName, "TechnoTrend USB2.0 DVB-S");
    int caps = 0;
    Zarvelon_GetDescription(nullptr, nullptr, nullptr, nullptr, &caps);
    host.dwSourceCaps = static_cast<uint32_t>(caps);
    SourceHelper_ResetFirstTimeFlag();  // the first dialog reads the folder

    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    plat::SetSleepHook(
        [](unsigned ms, void* s) { static_cast<Script*>(s)->Add("sleep " + std::to_string(ms)); },
        script_.get());
    plat::SetMessageBoxHook(
        [](HWND, const char* text, const char* caption, unsigned, void* s) {
          static_cast<Script*>(s)->Add("box " + std::string(caption) + ": " + text);
          return plat::kIdOk;
        },
        script_.get());
    plat::SetDebugSink(
        [](const char* line, void* self) {
          static_cast<TuneDialogPathTest*>(self)->debug_.emplace_back(line);
        },
        this);
    zv::ttusb::InstallBackend(
        std::make_unique<RecordingBackend>(script_, std::vector<ReceiverSpec>{ReceiverSpec{}}));
    ctx().hParentWnd = Window(7);
    ASSERT_EQ(Zarvelon_Init(&ctx()), 1);
    // The plug-in is loaded once per program: start each test from its
    // "dialog next" state.
    char none[] = "";
    Zarvelon_ParseCommandLine(&ctx(), none, 1);
    script_->Clear();
    debug_.clear();
  }
  void TearDown() override {
    Zarvelon_DeInit();
    zv::ttusb::InstallBackend(nullptr);
    plat::SetDebugSink(nullptr, nullptr);
    plat::SetSleepHook(nullptr, nullptr);
    plat::SetMessageBoxHook(nullptr, nullptr);
    SourceHelper_ResetFirstTimeFlag();  // releases the mux arrays
    if (exe_ != nullptr) plat::FreeModule(exe_);  // before the folder goes
  }

  SourceContext& ctx() { return record_.source(); }
  HostContext& host() { return record_.host(); }

  void WriteSatellite(const char* file, const char* code, const char* name, const Lines& muxes) {
    std::ofstream out(root_ / "Satellites" / file, std::ios::binary);
    out << "[SATTYPE]\r\n1=" << code << "\r\n2=" << name << "\r\n[DVB]\r\n";
    for (size_t k = 0; k < muxes.size(); ++k) out << k + 1 << "=" << muxes[k] << "\r\n";
    out << "0=" << muxes.size() << "\r\n";
  }
  // Two satellites; a multi-band LNB behind D2 and behind TB-A.
  void Dish() {
    WriteSatellite("0130.ini", "0130", "Hot Bird",
                   {"10719,V,27500,56,Eutelsat", "11034,H,27500,34,Second"});
    WriteSatellite("0192.ini", "0192", "Astra 1",
                   {"10744,H,22000,56,First", "11778,V,27500,00,Middle", "12603,H,22000,56,Top"});
    for (int k : {1, 4}) {
      LNBInput& in = host().aLNBInputs[k];
      in.nLNBType = 1;
      in.nLOFLow = 9750;
      in.nLOFHigh = 10600;
      in.nSwitchFrequency = 11700;
    }
  }

  // The row of the list whose column shows text.
  static int RowShowing(ScriptedDialog& d, int list, int column, const std::string& text) {
    for (int row = 0; row < d.ListRowCount(list); ++row) {
      if (d.Cell(list, row, column) == text) return row;
    }
    ADD_FAILURE() << "no row shows " << text;
    return -1;
  }
  static void Pick(ScriptedDialog& d, const char* satellite, const char* frequency) {
    d.SelectRow(kSatList, RowShowing(d, kSatList, 1, satellite));
    d.SelectRow(kMuxList, RowShowing(d, kMuxList, 0, frequency));
  }

  std::string Tuner() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    Zarvelon_GetTunerString(text);
    return text;
  }
  // "nFrequency nPolarity nSymbolRate nLNBFrequency f22kHz nDiSEqCInput",
  // without nPolarity unless with_supply.
  std::string Tuning(bool with_supply) {
    const SourceContext& c = ctx();
    std::string polarity = with_supply ? std::to_string(c.nPolarity) + " " : "";
    return std::to_string(c.nFrequency) + " " + polarity + std::to_string(c.nSymbolRate) + " " +
           std::to_string(c.nLNBFrequency) + " " + std::to_string(c.f22kHz) + " " +
           std::to_string(c.nDiSEqCInput);
  }
  // The debug lines of the tune-dialog cycle, without their newlines.
  Lines CycleLines() {
    Lines out;
    for (std::string line : debug_) {
      if (line.find("fNeedTuneDialog") == std::string::npos && line != "TUNE DIALOG\n" &&
          line != "NO TUNE DIALOG\n") {
        continue;
      }
      if (!line.empty() && line.back() == '\n') line.pop_back();
      out.push_back(line);
    }
    debug_.clear();
    return out;
  }

  static constexpr int kSatList = zv::sat::kSatelliteList;
  static constexpr int kMuxList = zv::sat::kMuxList;

  zv::test::HostRecord record_;
  ui::ScriptedBackend backend_;
  std::shared_ptr<Script> script_ = std::make_shared<Script>();
  plat::TempFolder scratch_{"zv_usb_tune_"};
  fs::path root_;
  HMODULE exe_ = nullptr;
  Lines debug_;
};

TEST_F(TuneDialogPathTest, TheChosenMuxAndInputReachTheReceiver) {
  Dish();
  // In turn, on the same dialog path: what the user picks, and what the
  // plug-in then sends and sets on the receiver.
  struct Case {
    const char* satellite;
    const char* frequency;
    int input_radio;
    const char* lnb_typed;  // into "LNB frequency" (input "None" only)
    int frequency_mhz, symbol_rate, lnb_mhz, tone, polarity, input;
    Lines traffic;
    const char* tuner;
  } cases[] = {
      {"Astra 1",
       "12603",
       zv::sat::kInputD2,
       nullptr,
       12603,
       22000,
       10600,
       1,
       1,
       2,
       {"diseqc E0 10 38 F7 burst=255", "sleep 120", "diseqc E1 10 38 F7 burst=255", "sleep 120",
        "diseqc E1 10 38 F7 burst=255", "sleep 120",
        "channel 12603000 22000000 10600000 tone=1 18V", "sleep 250", "state"},
       "12603 MHz H/L 22000 DVB QPSK"},
      {"Astra 1",
       "11778",
       zv::sat::kInputToneBurstA,
       nullptr,
       11778,
       27500,
       10600,
       1,
       0,
       5,
       {"diseqc burst=0", "channel 11778000 27500000 10600000 tone=1 13V", "sleep 250", "state"},
       "11778 MHz V/R 27500 DVB QPSK"},
      {"Hot Bird",
       "10719",
       zv::sat::kInputNone,
       "9750",
       10719,
       27500,
       9750,
       0,
       0,
       0,
       {"channel 10719000 27500000 9750000 tone=0 13V", "sleep 250", "state"},
       "10719 MHz V/R 27500 DVB QPSK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.satellite) + " " + c.frequency);
    HWND parent_seen = nullptr;
    backend_.OnDialog("dvbs", [&](ScriptedDialog& d) {
      parent_seen = d.Parent();
      EXPECT_EQ(d.Caption(), "Tune TechnoTrend USB2.0 DVB-S");
      Pick(d, c.satellite, c.frequency);
      d.Click(c.input_radio);
      if (c.lnb_typed != nullptr) {
        d.Type(zv::sat::kLnbFrequency, c.lnb_typed);
        if (d.Checked(zv::sat::kTone)) d.Click(zv::sat::kTone);
      }
      EXPECT_EQ(d.Text(zv::sat::kFrequency), c.frequency);
      d.Click(zv::sat::kTune);
      EXPECT_FALSE(d.IsOpen());
    });
    ASSERT_EQ(Zarvelon_TuneDialog(Window(7)), 1);
    EXPECT_EQ(parent_seen, Window(7));
    EXPECT_EQ(ctx().nFrequency, c.frequency_mhz);
    EXPECT_EQ(ctx().nSymbolRate, c.symbol_rate);
    EXPECT_EQ(ctx().nLNBFrequency, c.lnb_mhz);
    EXPECT_EQ(ctx().f22kHz, c.tone);
    EXPECT_EQ(ctx().nPolarity, c.polarity);
    EXPECT_EQ(ctx().nDiSEqCInput, c.input);
    EXPECT_EQ(CycleLines(), Lines{"fNeedTuneDialog = 1"});

    script_->Clear();
    EXPECT_EQ(Zarvelon_Tune(), 1);
    EXPECT_EQ(script_->Log(), c.traffic);
    EXPECT_EQ(Tuner(), c.tuner);
  }
  EXPECT_EQ(backend_.Opened(), (Lines{"dvbs", "dvbs", "dvbs"}));
  // The dialog remembers each satellite's LNB values in its file.
  profile::ProfileFile astra =
      profile::ProfileFile::Load((root_ / "Satellites" / "0192.ini").string());
  EXPECT_EQ(astra.Get("ZARVELON", "DISEQC", 31), "5");
  EXPECT_EQ(astra.Get("ZARVELON", "LOF", 31), "10600");
  EXPECT_EQ(std::string(host().szCurrentSatellite), "Hot Bird");
}

TEST_F(TuneDialogPathTest, CancelLeavesTheTuningAsItWas) {
  Dish();
  ctx().nFrequency = 11000;
  ctx().nSymbolRate = 27500;
  ctx().nLNBFrequency = 9750;
  ctx().nDiSEqCInput = 2;
  backend_.OnDialog("dvbs", [&](ScriptedDialog& d) {
    Pick(d, "Astra 1", "12603");
    d.Click(zv::sat::kCancel);
  });
  EXPECT_EQ(Zarvelon_TuneDialog(Window(7)), 0);
  EXPECT_EQ(ctx().nFrequency, 11000);
  EXPECT_EQ(ctx().nSymbolRate, 27500);
  EXPECT_EQ(ctx().nLNBFrequency, 9750);
  EXPECT_EQ(ctx().nDiSEqCInput, 2);
  EXPECT_TRUE(script_->Log().empty());  // nothing reached the receiver
}

// The command line is applied by the next Zarvelon_TuneDialog without a
// dialog; the call after that shows the dialog again, unless the host asks
// for none (fNoTuneDialog) or runs quietly (fQuiet).
TEST_F(TuneDialogPathTest, CommandLineAndDialogTakeTurns) {
  Dish();
  enum Act { kNoDialog, kCancel, kTune };
  // tuning: Tuning(true) afterwards; null after a Cancel, which leaves the
  // tuning as it was but for the supply the open dialog computes.
  struct Step {
    const char* what;
    const char* args;  // parsed first when not null
    int no_tune_dialog, quiet;
    Act act;
    int result;
    Lines lines;
    const char* tuning;
  } steps[] = {
      {"a command line",
       "12380 H 27500 10750 1 2",
       0,
       0,
       kNoDialog,
       1,
       {"Zarvelon_ParseCommandLine() set fNeedTuneDialog = TRUE", "NO TUNE DIALOG",
        "fNeedTuneDialog = 0", "TuneDialog() set fNeedTuneDialog = TRUE"},
       "12380 1 27500 10750 1 2"},
      {"then the dialog, cancelled", nullptr, 0, 0, kCancel, 0, {"fNeedTuneDialog = 1"}, nullptr},
      {"and again, tuned",
       nullptr,
       0,
       0,
       kTune,
       1,
       {"fNeedTuneDialog = 1"},
       "12603 1 22000 10600 1 2"},
      {"the host wants no dialog: the command line again",
       nullptr,
       1,
       0,
       kNoDialog,
       1,
       {"TuneDialog() set fNeedTuneDialog = FALSE", "fNeedTuneDialog = 0",
        "TuneDialog() set fNeedTuneDialog = TRUE"},
       "12380 1 27500 10750 1 2"},
      {"the dialog once the host allows it",
       nullptr,
       0,
       0,
       kCancel,
       0,
       {"fNeedTuneDialog = 1"},
       nullptr},
      {"quiet: five numbers, the input stays",
       "11778 V 27500 10600 0",
       0,
       1,
       kNoDialog,
       1,
       {"Zarvelon_ParseCommandLine() set fNeedTuneDialog = TRUE", "NO TUNE DIALOG",
        "fNeedTuneDialog = 0"},
       "11778 0 27500 10600 0 2"},
      {"quiet: applied again, no dialog",
       nullptr,
       0,
       1,
       kNoDialog,
       1,
       {"fNeedTuneDialog = 0"},
       "11778 0 27500 10600 0 2"},
      {"an empty command line asks for the dialog",
       "",
       0,
       0,
       kCancel,
       0,
       {"Zarvelon_ParseCommandLine() set fNeedTuneDialog = TRUE", "TUNE DIALOG",
        "fNeedTuneDialog = 1"},
       nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ctx().fNoTuneDialog = s.no_tune_dialog;
    ctx().fQuiet = s.quiet;
    if (s.args != nullptr) {
      std::string args = s.args;
      ASSERT_EQ(Zarvelon_ParseCommandLine(&ctx(), args.data(), s.quiet), 1);
    }
    const std::string before = Tuning(false);
    size_t opened = backend_.Opened().size();
    if (s.act != kNoDialog) {
      backend_.OnDialog("dvbs", [&](ScriptedDialog& d) {
        if (s.act == kCancel) {
          d.Click(zv::sat::kCancel);
          return;
        }
        Pick(d, "Astra 1", "12603");
        d.Click(zv::sat::kInputD2);
        d.Click(zv::sat::kTune);
      });
    }
    EXPECT_EQ(Zarvelon_TuneDialog(Window(7)), s.result);
    EXPECT_EQ(backend_.Opened().size(), opened + (s.act == kNoDialog ? 0 : 1));
    EXPECT_EQ(CycleLines(), s.lines);
    if (s.tuning != nullptr) {
      EXPECT_EQ(Tuning(true), s.tuning);
    } else {
      EXPECT_EQ(Tuning(false), before);
    }
  }
}

// "Positioner" in the tune dialog: the positioner's messages go out through
// the plug-in's Zarvelon_SendDiSEqC to the receiver, the first one twice.
TEST_F(TuneDialogPathTest, PositionerFromTheDialogDrivesThroughThePlugin) {
  Dish();
  ctx().nPolarity = 0;
  ctx().f22kHz = 0;
  int polarity_seen = -5, tone_seen = -5;
  backend_.OnDialog("dvbs", [&](ScriptedDialog& d) {
    Pick(d, "Astra 1", "12603");
    d.Click(zv::sat::kHorizontal);
    if (!d.Checked(zv::sat::kTone)) d.Click(zv::sat::kTone);
    d.Click(zv::sat::kPositioner);
    d.Click(zv::sat::kCancel);
  });
  backend_.OnDialog("positioner", [&](ScriptedDialog& d) {
    polarity_seen = ctx().nPolarity;
    tone_seen = ctx().f22kHz;
    d.Click(zv::pos::kPositionerSwitch1);
    d.Click(zv::pos::kPositionerStepWest);
    d.Close();
  });
  EXPECT_EQ(Zarvelon_TuneDialog(Window(7)), 0);
  EXPECT_EQ(backend_.Opened(), (Lines{"dvbs", "positioner"}));
  EXPECT_EQ(polarity_seen, 1);  // the dialog's choice while the positioner is open
  EXPECT_EQ(tone_seen, 1);
  EXPECT_EQ(script_->Log(),
            (Lines{"diseqc E0 31 03 burst=0", "sleep 450", "diseqc E0 31 03 burst=0",
                   "diseqc E0 10 38 C0 burst=0", "diseqc E0 31 69 FF burst=0"}));
  EXPECT_EQ(ctx().f22kHz, 0);  // put back afterwards
}

}  // namespace
}  // namespace zv::ttusb20::test
