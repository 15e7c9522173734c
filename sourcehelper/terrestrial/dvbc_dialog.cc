/*
 * Lets the user edit the DVB-C tuning values of the host's SourceContext or take them from the
 * loaded mux list. OnInit loads the list if needed and fills the controls; selecting a row copies
 * that mux into the controls without touching SourceContext. Tune reads the controls back into
 * SourceContext and ends the dialog with 1, while Cancel ends it with 0 and writes nothing. The
 * list rows are drawn from the host's array through RowText.
 */
#include "sourcehelper/terrestrial/dvbc_dialog.h"

#include <string>

#include "sourcehelper/core/library_state.h"
#include "sourcehelper/terrestrial/library_lists.h"
#include "sourcehelper/terrestrial/field_text.h"
#include "sourcehelper/terrestrial/layouts.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"

namespace zv::terr {
namespace {

// The position is the nQAMMode value and the combo index alike, so reordering the names would
// change what Tune stores.
constexpr const char* kQamModes[] = {"QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"};
// The position is the bandwidth index of the records: 0 for 6 MHz, 1 for 7 MHz, 2 for 8 MHz.
constexpr int kBandwidthRadios[] = {kDvbcBandwidth6, kDvbcBandwidth7, kDvbcBandwidth8};
constexpr const char* kBandwidthNames[] = {"6 MHz", "7 MHz", "8 MHz"};

// An index outside 0 to 2 clears all three buttons.
void CheckBandwidth(ui::DialogView& view, int index) {
  for (int k = 0; k < 3; ++k) view.SetCheck(kBandwidthRadios[k], k == index);
}

}  // namespace

const char* QamModeName(int index) { return index >= 0 && index <= 4 ? kQamModes[index] : ""; }

void DvbcDialog::OnInit(ui::DialogView& view) {
  const bool first_time = sh::TakeFirstTimeFlag();
  // A list already loaded from this folder is used again, unless the first-time flag asks for a
  // fresh load.
  if (first_time || !DVBCListLoaded(folder_)) LoadDVBCMuxes(host_, folder_);
  const SourceContext& src = host_.SourceContext;
  std::string caption = "Tune ";
  caption += FixedText(host_.szSourceName);
  view.SetCaption(caption);
  view.ComboClear(kDvbcQamMode);
  for (const char* mode : kQamModes) view.ComboAdd(kDvbcQamMode, mode);
  view.SetText(kDvbcFrequency, ShowMHz(src.nFrequency));
  view.SetText(kDvbcSymbolRate, std::to_string(static_cast<unsigned>(src.nSymbolRate)));
  view.SetCheck(kDvbcInversionYes, src.fSpectrumInversion != 0);
  view.SetCheck(kDvbcInversionNo, src.fSpectrumInversion == 0);
  CheckBandwidth(view, src.nBandwidth);
  // A mode outside 0 to 4 is passed as -1, since the combo has no entry for it.
  view.ComboSelect(kDvbcQamMode, src.nQAMMode >= 0 && src.nQAMMode <= 4 ? src.nQAMMode : -1);
  const int count = DVBCCount(host_);
  if (count > 0) {
    view.ListSetColumns(kDvbcMuxList, {{"Frequency", 75, ui::Align::kCenter},
                                       {"Symbol Rate", 75, ui::Align::kCenter},
                                       {"QAM", 70, ui::Align::kCenter},
                                       {"Inversion", 60, ui::Align::kCenter},
                                       {"Bandwidth", 70, ui::Align::kCenter}});
    // Passes just the number of rows; their texts come from RowText.
    view.ListAddRows(kDvbcMuxList, count);
  } else {
    view.ShrinkToBottomOf(kDvbcSeparator);
  }
  view.Focus(kDvbcFrequency, true);
}

std::string DvbcDialog::RowText(int list_id, int row, int column) {
  // The count is checked again for each cell because it lives in the host's record, not in the
  // dialog.
  if (list_id != kDvbcMuxList || row < 0 || row >= DVBCCount(host_)) return {};
  const DVBCMux& mux = host_.aDVBCMuxes[row];
  switch (column) {
    case 0:
      return ShowMHz(mux.nFrequency);
    case 1:
      return std::to_string(mux.nSymbolRate);
    case 2:
      return QamModeName(mux.nQAMMode);
    case 3:
      return mux.fSpectrumInversion != 0 ? "Yes" : "No";
    case 4:
      return mux.nBandwidth >= 0 && mux.nBandwidth <= 2 ? kBandwidthNames[mux.nBandwidth] : "";
    default:
      return {};
  }
}

void DvbcDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  if (id != kDvbcMuxList) return;
  const int row = view.ListSelection(kDvbcMuxList);
  // Without a valid row the controls keep what the user typed.
  if (row < 0 || row >= DVBCCount(host_)) return;
  const DVBCMux mux = host_.aDVBCMuxes[row];
  view.SetText(kDvbcFrequency, ShowMHz(mux.nFrequency));
  view.SetText(kDvbcSymbolRate, std::to_string(static_cast<unsigned>(mux.nSymbolRate)));
  view.ComboSelect(kDvbcQamMode, mux.nQAMMode >= 0 && mux.nQAMMode <= 4 ? mux.nQAMMode : -1);
  if (mux.fSpectrumInversion == 1) {
    view.SetCheck(kDvbcInversionYes, true);
    view.SetCheck(kDvbcInversionNo, false);
  } else if (mux.fSpectrumInversion == 0) {
    view.SetCheck(kDvbcInversionYes, false);
    view.SetCheck(kDvbcInversionNo, true);
  }
  // An unknown bandwidth leaves the present button checked, whereas OnInit would clear all three.
  if (mux.nBandwidth >= 0 && mux.nBandwidth <= 2) CheckBandwidth(view, mux.nBandwidth);
}

void DvbcDialog::OnDoubleClick(ui::DialogView& view, int id, int row) {
  // Tune takes its values from the controls and not from the row, so the row's selection change
  // must have filled them first.
  if (id == kDvbcMuxList && row >= 0 && row < DVBCCount(host_)) Tune(view);
}

void DvbcDialog::OnCommand(ui::DialogView& view, int id) {
  if (id == kDvbcTune) {
    Tune(view);
  } else if (id == kDvbcCancel) {
    view.EndDialog(0);
  }
}

void DvbcDialog::Tune(ui::DialogView& view) {
  SourceContext& src = host_.SourceContext;
  src.nFrequency = ReadKHz(view.GetText(kDvbcFrequency));
  src.fSpectrumInversion = view.IsChecked(kDvbcInversionYes) ? 1 : 0;
  // With no button checked, nBandwidth keeps its earlier value.
  for (int k = 0; k < 3; ++k) {
    if (view.IsChecked(kBandwidthRadios[k])) src.nBandwidth = k;
  }
  src.nSymbolRate = ReadWhole(view.GetText(kDvbcSymbolRate));
  src.nQAMMode = view.ComboSelection(kDvbcQamMode);
  view.EndDialog(1);
}

int RunDvbcDialog(HWND parent, const std::string& folder) {
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;
  DvbcDialog dialog(*host, folder);
  // Any result other than 1 is reported as 0, the same as Cancel. The dialog object lives on this
  // stack frame, which lasts until the modal call returns.
  return ui::RunModal(parent, DvbcTemplate(), dialog) == 1 ? 1 : 0;
}

}  // namespace zv::terr
