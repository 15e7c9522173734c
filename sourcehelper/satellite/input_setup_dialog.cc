/*
 * Lets the user edit the satellite input records on a private copy and hands that copy back to the
 * host in one step. OnInit copies the host's table into working_, and ShowRecord loads the record
 * at shown_ into the controls. Number fields and mode radios then live in the controls until
 * StoreShown reads them back, so it has to run before shown_ moves and before OK copies the table
 * out. The LNB type and the automatic selection go into the record as soon as they change.
 */
#include "sourcehelper/satellite/input_setup_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "sourcehelper/satellite/lnb_settings.h"
#include "sourcehelper/satellite/number_text.h"
#include "ui/template_builder.h"

namespace zv::sat {
namespace {

using ui::ControlKind;

// In these arrays a radio's position is its stored value, so the order follows the record and not
// the screen: nVoltageMode 0 is "Polarity" and 1 is "Band", although "Band" stands first in the
// dialog.
constexpr int kVoltageRadios[] = {kSetupVoltPolarity, kSetupVoltBand, kSetupVoltOff, kSetupVolt14,
                                  kSetupVolt18};  // by nVoltageMode
constexpr int kToneRadios[] = {kSetupToneBand, kSetupToneOn, kSetupToneOff};
constexpr int kPositionerRadios[] = {kSetupPositionerNone, kSetupPositionerDiseqc};
constexpr int kPolarityRadios[] = {kSetupPolVariable, kSetupPolFixedVR, kSetupPolFixedHL};
// Position plus one is nAutoSelect; 0 there means automatic selection is off and has no radio.
constexpr int kAutoRadios[] = {kSetupAutoFrequency, kSetupAutoOrbital, kSetupAutoNetwork};

// Sets every radio of the group, checked or not, so no old choice stays behind. A value outside 0
// to count - 1 clears them all, and ValueOf then answers with keep: a stored mode without a radio
// survives being shown and stored.
void CheckOneOf(ui::DialogView& view, const int* radios, int count, int value) {
  for (int k = 0; k < count; ++k) view.SetCheck(radios[k], k == value);
}

// The value of the selected radio, or keep when none is.
int ValueOf(ui::DialogView& view, const int* radios, int count, int keep) {
  for (int k = 0; k < count; ++k) {
    if (view.IsChecked(radios[k])) return k;
  }
  return keep;
}

// Values above the int range turn negative and ShowUnsigned turns them back: 4294967295 is kept as
// -1 and shown as 4294967295 again.
int Number(ui::DialogView& view, int id) {
  return static_cast<int>(ReadUnsigned(view.GetText(id)));
}

ui::DialogTemplate BuildTemplate() {
  ui::TemplateBuilder b("input_setup", "Satellite Input Setup", 262, 222);
  b.Add(2100, ControlKind::kLabel, "Input", 7, 8, 40, 8);
  b.Add(kSetupInput, ControlKind::kComboList, "", 50, 6, 120, 120);
  b.Add(kSetupAutoSelect, ControlKind::kCheckBox, "Auto Select LNB", 7, 23, 90, 10);
  b.Add(kSetupAutoFrequency, ControlKind::kRadio, "Frequency between", 15, 37, 81, 10,
        ui::kGroupStart);
  b.Add(kSetupAutoOrbital, ControlKind::kRadio, "Orbital location", 15, 53, 81, 10);
  b.Add(kSetupAutoNetwork, ControlKind::kRadio, "Network ID", 15, 69, 75, 10);
  // Fields behind a radio or between two words of a sentence are named
  // whole: the text before them would not say what they hold.
  b.Add(kSetupFreqLow, ControlKind::kEdit, "", 98, 36, 36, 12, ui::kDigitsOnly | ui::kGroupStart)
      .Name("Lowest frequency");
  b.Add(2101, ControlKind::kLabel, "and", 137, 38, 15, 8);
  b.Add(kSetupFreqHigh, ControlKind::kEdit, "", 154, 36, 36, 12, ui::kDigitsOnly)
      .Name("Highest frequency");
  b.Add(2102, ControlKind::kLabel, "MHz", 193, 38, 20, 8);
  b.Add(kSetupOrbital, ControlKind::kEdit, "", 98, 52, 36, 12).Name("Orbital location");
  b.Add(2103, ControlKind::kLabel, "deg.", 137, 54, 18, 8);
  b.Add(kSetupEast, ControlKind::kRadio, "East", 157, 53, 30, 10, ui::kGroupStart);
  b.Add(kSetupWest, ControlKind::kRadio, "West", 189, 53, 30, 10);
  b.Add(kSetupNetworkId, ControlKind::kEdit, "", 98, 68, 50, 12, ui::kGroupStart).Name("Network ID");
  b.Add(kSetupPolVariable, ControlKind::kRadio, "Polarity Variable", 7, 87, 72, 10,
        ui::kGroupStart);
  b.Add(kSetupPolFixedHL, ControlKind::kRadio, "Fixed to H/L", 82, 87, 60, 10);
  b.Add(kSetupPolFixedVR, ControlKind::kRadio, "Fixed to V/R", 147, 87, 60, 10);
  b.Add(2104, ControlKind::kSeparator, "", 7, 103, 248, 1);
  b.Add(2105, ControlKind::kLabel, "LNB Type", 7, 113, 40, 8);
  b.Add(kSetupLnbType, ControlKind::kComboList, "", 50, 111, 80, 60, ui::kGroupStart);
  b.Add(kSetupLeftLabel, ControlKind::kLabel, "LNB freq", 7, 131, 52, 8);
  b.Add(kSetupLofLow, ControlKind::kEdit, "", 60, 129, 36, 12, ui::kDigitsOnly);
  b.Add(kSetupMiddleLabel, ControlKind::kLabel, "", 99, 131, 22, 8);
  b.Add(kSetupLofHigh, ControlKind::kEdit, "", 122, 129, 36, 12, ui::kDigitsOnly)
      .Name("LNB high freq");
  b.Add(2106, ControlKind::kLabel, "Switch Freq", 164, 131, 42, 8);
  b.Add(kSetupSwitchFreq, ControlKind::kEdit, "", 208, 129, 36, 12, ui::kDigitsOnly);
  b.Add(2107, ControlKind::kLabel, "Voltage", 7, 149, 30, 8);
  b.Add(kSetupVoltBand, ControlKind::kRadio, "Band", 40, 148, 30, 10, ui::kGroupStart);
  b.Add(kSetupVoltPolarity, ControlKind::kRadio, "Polarity", 72, 148, 40, 10);
  b.Add(kSetupVoltOff, ControlKind::kRadio, "Off", 114, 148, 25, 10);
  b.Add(kSetupVolt14, ControlKind::kRadio, "14 v", 141, 148, 28, 10);
  b.Add(kSetupVolt18, ControlKind::kRadio, "18 v", 171, 148, 28, 10);
  b.Add(2108, ControlKind::kLabel, "Tone", 7, 165, 30, 8);
  b.Add(kSetupToneBand, ControlKind::kRadio, "Band", 40, 164, 30, 10, ui::kGroupStart);
  b.Add(kSetupToneOn, ControlKind::kRadio, "On", 72, 164, 30, 10);
  b.Add(kSetupToneOff, ControlKind::kRadio, "Off", 114, 164, 25, 10);
  // The positioner controls start disabled and no method here enables them; ShowRecord and
  // StoreShown still carry nPositionerType through them.
  b.Add(kSetupPositionerLabel, ControlKind::kLabel, "Positioner", 7, 181, 40, 8, ui::kDisabled);
  b.Add(kSetupPositionerNone, ControlKind::kRadio, "None", 50, 180, 30, 10,
        ui::kGroupStart | ui::kDisabled);
  b.Add(kSetupPositionerDiseqc, ControlKind::kRadio, "DiSEqC", 84, 180, 40, 10, ui::kDisabled);
  b.Add(kSetupOk, ControlKind::kButton, "OK", 142, 200, 50, 14,
        ui::kDefaultButton | ui::kGroupStart);
  b.Add(kSetupCancel, ControlKind::kButton, "Cancel", 202, 200, 50, 14);
  return b.Take();
}

}  // namespace

const ui::DialogTemplate& InputSetupTemplate() {
  static const ui::DialogTemplate t = BuildTemplate();
  return t;
}

// first_input is clamped because it later indexes working_ without a further check: -1 becomes 0,
// and a number past the table becomes the last input.
InputSetupDialog::InputSetupDialog(HostContext& host, int first_input)
    : host_(host), first_input_(std::clamp(first_input, 0, ZV_LNB_INPUTS - 1)) {}

void InputSetupDialog::OnInit(ui::DialogView& view) {
  for (const std::string& name : InputNames()) view.ComboAdd(kSetupInput, name);
  for (const char* type : {"Single band", "Multi band", "Stacked"}) {
    view.ComboAdd(kSetupLnbType, type);
  }
  view.ComboSelect(kSetupInput, first_input_);
  shown_ = first_input_;
  host_.nSetupInput = shown_;
  std::memcpy(working_, host_.aLNBInputs, sizeof working_);
  ShowRecord(view);
}

void InputSetupDialog::ShowRecord(ui::DialogView& view) {
  const LNBInput& r = Shown();
  // A type outside 0 to 2 leaves the list without a selection. The record keeps it until the user
  // picks another, since StoreShown does not touch nLNBType.
  view.ComboSelect(kSetupLnbType, r.nLNBType >= 0 && r.nLNBType <= 2 ? r.nLNBType : -1);
  ApplyType(view, r.nLNBType);
  view.SetText(kSetupLofLow, ShowUnsigned(r.nLOFLow));
  view.SetText(kSetupLofHigh, ShowUnsigned(r.nLOFHigh));
  view.SetText(kSetupSwitchFreq, ShowUnsigned(r.nSwitchFrequency));
  CheckOneOf(view, kVoltageRadios, 5, r.nVoltageMode);
  CheckOneOf(view, kToneRadios, 3, r.nToneMode);
  CheckOneOf(view, kPositionerRadios, 2, r.nPositionerType);
  view.SetCheck(kSetupAutoSelect, r.nAutoSelect != 0);
  // With automatic selection off, the first radio is checked, so ticking the box starts in a
  // defined mode; nAutoSelect 3 checks index 2, "Network ID".
  CheckOneOf(view, kAutoRadios, 3, r.nAutoSelect <= 1 ? 0 : r.nAutoSelect - 1);
  view.SetText(kSetupFreqLow, ShowUnsigned(r.nAutoFreqLow));
  view.SetText(kSetupFreqHigh, ShowUnsigned(r.nAutoFreqHigh));
  view.SetText(kSetupNetworkId, ShowUnsigned(r.nAutoNetworkId));
  // The position is kept in tenths of a degree counted eastward, so anything above 1800 is a
  // western one: 3300 shows as 30.0 West.
  const bool west = r.nAutoOrbitalPosition > 1800;
  char degrees[32];
  std::snprintf(degrees, sizeof degrees, "%.1f",
                (west ? 3600 - r.nAutoOrbitalPosition : r.nAutoOrbitalPosition) / 10.0);
  view.SetText(kSetupOrbital, degrees);
  view.SetCheck(kSetupWest, west);
  view.SetCheck(kSetupEast, !west);
  CheckOneOf(view, kPolarityRadios, 3, r.nPolarityMode);
  ApplyAutoEnabling(view);
}

void InputSetupDialog::StoreShown(ui::DialogView& view) {
  LNBInput& r = Shown();
  r.nLOFLow = Number(view, kSetupLofLow);
  r.nLOFHigh = Number(view, kSetupLofHigh);
  r.nSwitchFrequency = Number(view, kSetupSwitchFreq);
  r.nAutoFreqLow = Number(view, kSetupFreqLow);
  r.nAutoFreqHigh = Number(view, kSetupFreqHigh);
  r.nAutoNetworkId = Number(view, kSetupNetworkId);
  r.nVoltageMode = ValueOf(view, kVoltageRadios, 5, r.nVoltageMode);
  r.nToneMode = ValueOf(view, kToneRadios, 3, r.nToneMode);
  r.nPositionerType = ValueOf(view, kPositionerRadios, 2, r.nPositionerType);
  r.nPolarityMode = ValueOf(view, kPolarityRadios, 3, r.nPolarityMode);
  r.nAutoSelect = AutoSelectOfControls(view);
  const int tenths = ReadTenths(view.GetText(kSetupOrbital));
  // The inverse of the split in ShowRecord: "30" with West gives 300 tenths and is stored as 3300.
  // 180.0 West is stored as 1800 and comes back as 180.0 East, the same place.
  r.nAutoOrbitalPosition = view.IsChecked(kSetupWest) ? 3600 - tenths : tenths;
}

// Maps the check box and its radios to 0 to 3. The box is tested first because a radio stays
// checked while it is off; with the box on and no radio checked the result is 1.
int InputSetupDialog::AutoSelectOfControls(ui::DialogView& view) {
  if (!view.IsChecked(kSetupAutoSelect)) return 0;
  return ValueOf(view, kAutoRadios, 3, 0) + 1;
}

// Changes only texts and enabling, so ShowRecord can call it without altering a record's modes.
// Type 0 and unknown types count as single band, with the right LO field disabled.
void InputSetupDialog::ApplyType(ui::DialogView& view, int type) {
  const char* left = type == 1 ? "LNB low freq" : type == 2 ? "LNB H/L freq" : "LNB freq";
  const char* middle = type == 1 ? "high" : type == 2 ? "V/R" : "";
  view.SetText(kSetupLeftLabel, left);
  view.SetText(kSetupMiddleLabel, middle);
  view.Enable(kSetupLofHigh, type == 1 || type == 2);
  // A disabled radio keeps its state, so a "Band" mode survives a type change.
  const bool band = type == 1;
  view.Enable(kSetupSwitchFreq, band);
  view.Enable(kSetupVoltBand, band);
  view.Enable(kSetupToneBand, band);
}

// Only a multi-band LNB has bands: for a type without them a "Band"
// supply follows the polarity and a "Band" tone is off, so no greyed-out
// radio goes on deciding by a switch frequency the user cannot edit.
void InputSetupDialog::LeaveBandModes(ui::DialogView& view) {
  // Only the controls change; StoreShown puts the new modes into the record later. ShowRecord does
  // not come through here, so merely looking at an input leaves its modes alone.
  if (view.IsChecked(kSetupVoltBand)) CheckOneOf(view, kVoltageRadios, 5, 0);  // "Polarity"
  if (view.IsChecked(kSetupToneBand)) CheckOneOf(view, kToneRadios, 3, 2);     // "Off"
}

void InputSetupDialog::ApplyAutoEnabling(ui::DialogView& view) {
  // Reads the record, not the controls, so nAutoSelect has to be up to date before the call. Mode
  // 2 opens the orbital position with East and West, mode 0 opens nothing.
  const int mode = Shown().nAutoSelect;
  for (int id : kAutoRadios) view.Enable(id, mode != 0);
  view.Enable(kSetupFreqLow, mode == 1);
  view.Enable(kSetupFreqHigh, mode == 1);
  view.Enable(kSetupOrbital, mode == 2);
  view.Enable(kSetupEast, mode == 2);
  view.Enable(kSetupWest, mode == 2);
  view.Enable(kSetupNetworkId, mode == 3);
}

void InputSetupDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kSetupAutoSelect:
    case kSetupAutoFrequency:
    case kSetupAutoOrbital:
    case kSetupAutoNetwork:
      Shown().nAutoSelect = AutoSelectOfControls(view);
      ApplyAutoEnabling(view);
      break;
    case kSetupOk:
      // Edits to the input on screen exist only in the controls up to here; without this call the
      // copied table would miss them.
      StoreShown(view);
      std::memcpy(host_.aLNBInputs, working_, sizeof working_);
      view.EndDialog(1);
      break;
    case kSetupCancel:
      view.EndDialog(0);
      break;
    default:
      break;
  }
}

void InputSetupDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  if (id == kSetupInput) {
    const int next = view.ComboSelection(kSetupInput);
    if (next < 0 || next >= ZV_LNB_INPUTS) return;
    // Must come before shown_ changes, or the fields of the old input would be written into the
    // record of the new one.
    StoreShown(view);
    shown_ = next;
    host_.nSetupInput = next;
    ShowRecord(view);
  } else if (id == kSetupLnbType) {
    const int type = view.ComboSelection(kSetupLnbType);
    if (type < 0) return;
    Shown().nLNBType = type;
    ApplyType(view, type);
    if (type != 1) LeaveBandModes(view);
  }
}

}  // namespace zv::sat
