// The tune dialog's switch input controls and UpdateLNBSettings.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_LNB_SETTINGS_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_LNB_SETTINGS_H_

#include <string>
#include <vector>

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::sat {

// The 20 inputs' names in the setup dialog's "Input" list, by table index.
const std::vector<std::string>& InputNames();

// The input code (0 to 20) of the tune dialog's radios: "D1" to "D4" 1 to
// 4, "TB-A" 5, "TB-B" 6, "Dish" 7 plus the switch list entry, "None" 0; -1
// when no input radio is selected.
int SelectedInputCode(ui::DialogView& view);
// Clears the eight input radios and selects the one of code (another code
// leaves all clear).
void SelectInputCode(ui::DialogView& view, int code);
// Enables the manual LNB controls ("LNB frequency", tone, "No LNB power").
void EnableManualLnb(ui::DialogView& view, bool enabled);

// Computes LNB frequency, tone and supply for the selected input; with
// automatic choice it first selects the input whose frequency range holds
// the "Frequency" field (the highest index when several do). Writes
// nPolarity of the host's SourceContext.
void UpdateLNBSettings(ui::DialogView& view, HostContext& host, bool automatic);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_LNB_SETTINGS_H_
