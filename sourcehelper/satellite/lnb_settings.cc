/*
 * Translates between the tune dialog's input radios and a single input code, and derives the LNB
 * values from the record that code names. Code n uses aLNBInputs[n - 1]; 0 means no input.
 * UpdateLNBSettings may first change the selection by frequency, then reads it back from the
 * radios, so manual and automatic choice share one calculation.
 */
#include "sourcehelper/satellite/lnb_settings.h"

#include "sourcehelper/satellite/number_text.h"
#include "sourcehelper/satellite/switch_calculation.h"
#include "sourcehelper/satellite/tune_controls.h"

namespace zv::sat {
namespace {

// Radios of the codes 1 to 6.
constexpr int kPortRadios[] = {kInputD1, kInputD2,         kInputD3,
                               kInputD4, kInputToneBurstA, kInputToneBurstB};
constexpr int kInputRadios[] = {kInputD1,         kInputD2,         kInputD3,   kInputD4,
                                kInputToneBurstA, kInputToneBurstB, kInputNone, kInputDish};

}  // namespace

// The order is the table index, one less than the input code. The first six have their own radios;
// "SW21 Dish 1" at index 6 is code 7, the first switch list entry.
const std::vector<std::string>& InputNames() {
  static const std::vector<std::string> names = {
      "DiSEqC Port 1", "DiSEqC Port 2", "DiSEqC Port 3", "DiSEqC Port 4", "Toneburst A",
      "Toneburst B",   "SW21 Dish 1",   "SW21 Dish 2",   "SW42 Dish 1",   "SW42 Dish 2",
      "SW44 Dish 2",   "SW64 Dish 1A",  "SW64 Dish 1B",  "SW64 Dish 2A",  "SW64 Dish 2B",
      "SW64 Dish 3A",  "SW64 Dish 3B",  "Twin LNB 1",    "Twin LNB 2",    "Quad LNB 2"};
  return names;
}

int SelectedInputCode(ui::DialogView& view) {
  for (int k = 0; k < 6; ++k) {
    if (view.IsChecked(kPortRadios[k])) return k + 1;
  }
  if (view.IsChecked(kInputDish)) {
    const int entry = view.ComboSelection(kSwitchList);
    // With nothing selected in the list, the first entry counts, giving code 7.
    return 7 + (entry < 0 ? 0 : entry);
  }
  if (view.IsChecked(kInputNone)) return 0;
  return -1;
}

void SelectInputCode(ui::DialogView& view, int code) {
  for (int id : kInputRadios) view.SetCheck(id, false);
  if (code == 0) {
    view.SetCheck(kInputNone, true);
  } else if (code >= 1 && code <= 6) {
    view.SetCheck(kPortRadios[code - 1], true);
  } else if (code >= 7 && code <= 20) {
    view.SetCheck(kInputDish, true);
    view.ComboSelect(kSwitchList, code - 7);
  }
}

void EnableManualLnb(ui::DialogView& view, bool enabled) {
  view.Enable(kLnbFrequency, enabled);
  view.Enable(kTone, enabled);
  view.Enable(kNoLnbPower, enabled);
}

void UpdateLNBSettings(ui::DialogView& view, HostContext& host, bool automatic) {
  const int frequency = static_cast<int>(ReadUnsigned(view.GetText(kFrequency)));
  if (automatic) {
    const unsigned f = static_cast<unsigned>(frequency);
    bool matched = false;
    for (int index = 0; index < ZV_LNB_INPUTS; ++index) {
      const LNBInput& input = host.aLNBInputs[index];
      if (input.nAutoSelect != 1) continue;
      // Compared as the unsigned numbers the fields hold.
      if (static_cast<unsigned>(input.nAutoFreqLow) > f ||
          static_cast<unsigned>(input.nAutoFreqHigh) < f) {
        continue;
      }
      // There is no break, so a later match replaces an earlier one. With ranges 10700 to 11700
      // and 11600 to 12750, both ends included, 11650 selects the second. Without a match the
      // user's selection stands.
      SelectInputCode(view, index + 1);
      matched = true;
    }
    // The chosen input supplies LNB frequency, tone and supply.
    if (matched) EnableManualLnb(view, false);
  }
  const int code = SelectedInputCode(view);
  // No input, or no radio selected, leaves the fields and nPolarity as they were.
  if (code <= 0) return;
  int lof = 0;
  int tone = 0;
  int supply = 0;
  CalculateSwitch(host.aLNBInputs[code - 1], frequency, view.IsChecked(kHorizontal) ? 1 : 0, &lof,
                  &tone, &supply);
  host.SourceContext.nPolarity = supply;
  view.SetText(kLnbFrequency, lof == 0 ? std::string("zero") : std::to_string(lof));
  view.SetCheck(kTone, tone != 0);
}

}  // namespace zv::sat
