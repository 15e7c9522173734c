// The satellite tune dialog on the scripted backend: a zeroed HostContext
// attached to the helper, a Satellites folder of its own per test, and the
// dialog run by a driver that plays the user.
#ifndef ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_
#define ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "tests/satellite/host_folder.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/records.h"

namespace zv::sat::test {

class TuneTest : public HostFolderTest {
 protected:
  TuneTest() : HostFolderTest("zv_tune_") {
    backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
    host().dwSourceCaps = ZV_CAP_TONE_BURST | ZV_CAP_POSITIONER | ZV_CAP_SWITCH_INPUTS;
    CopyText(host().szSourceName, "USB2.0 DVB-S");
  }

  ui::ScriptedBackend& backend() { return backend_; }

  // Runs the dialog of a layout with the driver; returns its result.
  int Run(TuneLayout layout, const std::function<void(ui::ScriptedDialog&)>& driver) {
    backend_.OnDialog(TuneTemplate(layout).name, driver);
    return RunTuneDialog(nullptr, layout, folder());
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

 private:
  ui::ScriptedBackend backend_;
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_TUNE_FIXTURE_H_
