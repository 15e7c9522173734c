// "Satellite Input Setup": edits a working copy of the 20 LNBInput records;
// "OK" commits all of them at once, "Cancel" none.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_INPUT_SETUP_DIALOG_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_INPUT_SETUP_DIALOG_H_

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::sat {

enum InputSetupControl : int {
  kSetupInput = 2001,   // "Input" list
  kSetupAutoSelect,     // "Auto Select LNB"
  kSetupAutoFrequency,  // "Frequency between"
  kSetupFreqLow,
  kSetupFreqHigh,
  kSetupAutoOrbital,  // "Orbital location"
  kSetupOrbital,
  kSetupEast,
  kSetupWest,
  kSetupAutoNetwork,  // "Network ID"
  kSetupNetworkId,
  kSetupPolVariable,  // "Polarity Variable"
  kSetupPolFixedHL,   // "Fixed to H/L"
  kSetupPolFixedVR,   // "Fixed to V/R"
  kSetupLnbType,      // "LNB Type" list
  kSetupLeftLabel,
  kSetupLofLow,  // left LO field
  kSetupMiddleLabel,
  kSetupLofHigh,     // right LO field
  kSetupSwitchFreq,  // "Switch Freq"
  kSetupVoltBand,
  kSetupVoltPolarity,
  kSetupVoltOff,
  kSetupVolt14,
  kSetupVolt18,
  kSetupToneBand,
  kSetupToneOn,
  kSetupToneOff,
  kSetupPositionerLabel,
  kSetupPositionerNone,
  kSetupPositionerDiseqc,
  kSetupOk,
  kSetupCancel,
};

const ui::DialogTemplate& InputSetupTemplate();

class InputSetupDialog : public ui::DialogBehavior {
 public:
  // first_input: the table index the tune dialog's input controls name.
  InputSetupDialog(HostContext& host, int first_input);

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;

 private:
  void ShowRecord(ui::DialogView& view);
  void StoreShown(ui::DialogView& view);
  void ApplyType(ui::DialogView& view, int type);
  void LeaveBandModes(ui::DialogView& view);
  void ApplyAutoEnabling(ui::DialogView& view);
  int AutoSelectOfControls(ui::DialogView& view);
  LNBInput& Shown() { return working_[shown_]; }

  HostContext& host_;
  int first_input_;
  int shown_ = 0;  // mirrored in nSetupInput
  LNBInput working_[ZV_LNB_INPUTS] = {};
};

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_INPUT_SETUP_DIALOG_H_
