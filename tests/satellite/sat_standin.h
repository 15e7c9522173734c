// A stand-in for the satellite tune dialog on the scripted backend: the
// tune dialog's controls that the editing operations, UpdateLNBSettings and
// the setup dialog read and write, with buttons that start them, and lists
// that log what the operations ask of them.
#ifndef ZARVELON_TESTS_SATELLITE_SAT_STANDIN_H_
#define ZARVELON_TESTS_SATELLITE_SAT_STANDIN_H_

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/lnb_settings.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "tests/satellite/sat_fixture.h"
#include "ui/scripted/scripted_backend.h"

namespace zv::sat::test {

// Builds the dialog from the real control ids, so the operations under test find their fields by
// id as they would in the tune dialog. Tests click the buttons to start an operation.
inline ui::DialogTemplate StandInTemplate() {
  using K = ui::ControlKind;
  // Drivers are registered under this first name, so it has to match the one RunStandIn uses.
  ui::DialogTemplate t{"standin_tune", "Stand-in", 300, 200, {}};
  auto add = [&t](int id, K kind, const char* caption, uint32_t flags = 0) {
    // All controls share one position and size, as the tests reach them by id and never by place.
    t.controls.push_back(ui::Control{id, kind, caption, 0, 0, 10, 10, flags});
  };
  // The fields are named as a screen reader would read them.
  auto field = [&](int id, K kind, const char* name, uint32_t flags = 0) {
    add(id, kind, "", flags);
    // Names the control just added, so it must directly follow the add.
    t.controls.back().name = name;
  };
  field(kFrequency, K::kEdit, "Frequency", ui::kDigitsOnly);
  field(kSymbolRate, K::kEdit, "Symbol Rate", ui::kDigitsOnly);
  field(kLnbFrequency, K::kEdit, "LNB frequency");
  add(kHorizontal, K::kRadio, "Horizontal/LHCP", ui::kGroupStart);
  add(kVertical, K::kRadio, "Vertical/RHCP");
  add(kNoLnbPower, K::kRadio, "No LNB power");
  add(kTone, K::kCheckBox, "Enabled", ui::kGroupStart);
  field(kModulation, K::kComboList, "Modulation");
  field(kCodeRate, K::kComboList, "Code rate");
  // The eight input radios up to "Dish" form one group, in which choosing one clears the others.
  add(kInputD1, K::kRadio, "D1", ui::kGroupStart);
  add(kInputD2, K::kRadio, "D2");
  add(kInputD3, K::kRadio, "D3");
  add(kInputD4, K::kRadio, "D4");
  add(kInputToneBurstA, K::kRadio, "TB-A");
  add(kInputToneBurstB, K::kRadio, "TB-B");
  add(kInputNone, K::kRadio, "None");
  add(kInputDish, K::kRadio, "Dish");
  field(kSwitchList, K::kComboList, "Other switch input", ui::kGroupStart);
  field(kSatelliteList, K::kReportList, "Satellites");
  field(kMuxList, K::kReportList, "Muxes");
  add(kSatelliteAdd, K::kButton, "Add satellite");
  add(kSatelliteRename, K::kButton, "Rename satellite");
  add(kSatelliteDelete, K::kButton, "Delete satellite");
  add(kMuxAdd, K::kButton, "Add mux");
  add(kMuxRename, K::kButton, "Rename mux");
  add(kMuxDelete, K::kButton, "Delete mux");
  add(kInputSetup, K::kButton, "Input Setup");
  add(kCancel, K::kButton, "Cancel");
  return t;
}

// Serves as both the dialog's behavior and the lists the editing operations call back, so it
// passes itself to them. List calls are logged in order, and a test can compare the log with what
// an operation should have asked for.
class StandIn : public ui::DialogBehavior, public TuneLists {
 public:
  StandIn(HostContext& host, std::string folder, bool advanced)
      : host_(host), folder_(std::move(folder)), advanced_(advanced) {}

  std::vector<std::string> log;  // what the operations asked of the lists
  int setup_result = -1;         // of the last "Input Setup"

  void OnInit(ui::DialogView& view) override {
    // The switch list holds input codes 7 to 20, so entry 0 is code 7. The names are indexed from
    // 0, hence the k - 1.
    for (int k = 7; k <= 20; ++k) view.ComboAdd(kSwitchList, InputNames()[k - 1]);
    view.ComboSelect(kSwitchList, 0);
    for (const char* entry : {"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"}) {
      view.ComboAdd(kModulation, entry);
    }
    for (const char* entry : {"c0", "c1", "c2", "c3", "c4", "c5"}) view.ComboAdd(kCodeRate, entry);
    view.ComboSelect(kModulation, 0);
    view.ComboSelect(kCodeRate, 0);
    view.SetCheck(kHorizontal, true);
    // The dialog starts with no input selected; a test that needs one has to click it first.
    view.SetCheck(kInputNone, true);
    view.ListAddRows(kSatelliteList, host_.nSatellites);
  }

  // Handles only the buttons. Radios, fields and lists fall through to the default, so they never
  // recompute settings by themselves.
  void OnCommand(ui::DialogView& view, int id) override {
    switch (id) {
      case kSatelliteAdd:
        AddSatellite(view, host_, folder_, *this);
        break;
      case kSatelliteRename:
        RenameSatellite(view, host_, folder_, *this);
        break;
      case kSatelliteDelete:
        DeleteSatellite(view, host_, folder_, *this);
        break;
      case kMuxAdd:
        OpenAddMux(view, host_, folder_, *this, TuneMuxSource(advanced_));
        break;
      case kMuxRename:
        RenameMux(view, host_, folder_, *this);
        break;
      case kMuxDelete:
        RemoveMux(view, host_, folder_, *this);
        break;
      case kInputSetup: {
        // Turns the code, counted from 1, into a table index; anything below 1 opens the setup on
        // the first input.
        const int code = SelectedInputCode(view);
        InputSetupDialog setup(host_, code >= 1 ? code - 1 : 0);
        // Returns only when the setup dialog has closed, so its driver must be registered before
        // the button is clicked.
        setup_result = ui::RunModal(view.Window(), InputSetupTemplate(), setup);
        // Result 1 means OK. The table has changed then, so the settings are computed again with
        // automatic choice on, which may move the selected input.
        if (setup_result == 1) UpdateLNBSettings(view, host_, true);
        break;
      }
      case kCancel:
        view.EndDialog(0);
        break;
      default:
        break;
    }
  }

  void FillSatelliteLists(ui::DialogView& view) override {
    log.push_back("fill");
    // Both lists are emptied, but only satellite rows are added again; the mux list stays empty
    // until rows are appended.
    view.ListClear(kSatelliteList);
    view.ListClear(kMuxList);
    view.ListAddRows(kSatelliteList, host_.nSatellites);
  }
  void AppendMuxRow(ui::DialogView& view, int mux) override {
    log.push_back("append " + std::to_string(mux));
    view.ListAddRows(kMuxList, 1);
  }
  void RemoveMuxRow(ui::DialogView& view, int mux) override {
    log.push_back("remove " + std::to_string(mux));
    // The mux list is not filled when the dialog opens, so the host may hold muxes that have no
    // row here. The request is logged either way.
    if (mux < view.ListRowCount(kMuxList)) view.ListDeleteRow(kMuxList, mux);
  }
  void RedrawSatelliteRow(ui::DialogView&, int satellite) override {
    log.push_back("redraw satellite " + std::to_string(satellite));
  }
  void RedrawMuxRow(ui::DialogView&, int mux) override {
    log.push_back("redraw mux " + std::to_string(mux));
  }
  void ShowSatelliteRow(ui::DialogView&, int satellite) override {
    log.push_back("show satellite " + std::to_string(satellite));
  }

 private:
  HostContext& host_;
  std::string folder_;
  bool advanced_;
};

// SatelliteTest with the scripted backend, failing on every problem.
class DialogTest : public SatelliteTest {
 protected:
  DialogTest() {
    // Turns whatever the backend reports as a problem into a test failure.
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  }
  // A driver still unused means that an expected dialog never opened, so the test fails even if
  // its other checks passed.
  ~DialogTest() override { EXPECT_TRUE(backend_.UnusedDrivers().empty()); }

  ui::ScriptedBackend& backend() { return backend_; }

  // Opens the stand-in; the driver acts on it and must close it.
  int RunStandIn(const std::function<void(ui::ScriptedDialog&, StandIn&)>& driver,
                 bool advanced = false) {
    // Lives only for this call. The drivers hold references to it, which is sound because RunModal
    // plays them before it returns.
    StandIn standin(host(), folder(), advanced);
    backend_.OnDialog("standin_tune", [&](ui::ScriptedDialog& d) {
      driver(d, standin);
      // Closes the dialog for drivers that leave it open, so that RunModal can return.
      if (d.IsOpen()) d.Click(kCancel);
    });
    static const ui::DialogTemplate t = StandInTemplate();
    const int result = ui::RunModal(nullptr, t, standin);
    log_ = standin.log;
    return result;
  }
  const std::vector<std::string>& ListLog() const { return log_; }

 private:
  ui::ScriptedBackend backend_;
  std::vector<std::string> log_;
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_SAT_STANDIN_H_
