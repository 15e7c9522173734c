#include "sourcehelper/terrestrial/dvbt_dialog.h"

#include <string>

#include "base/shared_word.h"
#include "platform/bounded_text.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/terrestrial/library_lists.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "sourcehelper/terrestrial/field_text.h"
#include "sourcehelper/terrestrial/layouts.h"
#include "sourcehelper/terrestrial/scan_dialog.h"
#include "sourcehelper/terrestrial/small_dialogs.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"

namespace zv::terr {
namespace {

constexpr const char* kCaption = sh::kHelperCaption;
constexpr int kBandwidthRadios[] = {kDvbtBandwidth6, kDvbtBandwidth7, kDvbtBandwidth8};

void CheckBandwidth(ui::DialogView& view, int index) {
  for (int k = 0; k < 3; ++k) view.SetCheck(kBandwidthRadios[k], k == index);
}

const char* BandwidthName(int index) {
  switch (index) {
    case 0:
      return "6 MHz";
    case 1:
      return "7 MHz";
    case 2:
      return "8 MHz";
    default:
      return "";
  }
}

// Shows the scan in the dialog; every update runs on the dialog's thread.
class DvbtScanProgress : public DialogScanProgress {
 public:
  // The two callbacks let Finished refill the list and enable the buttons, which are private
  // matters of DvbtDialog.
  DvbtScanProgress(ui::DialogView& view, HostContext& host, std::function<void()> refill,
                   std::function<void()> enable)
      : DialogScanProgress(view), host_(host), refill_(std::move(refill)),
        enable_(std::move(enable)) {}
  void Range(int low, int high) override {
    // The lambda borrows low and high by reference, so it must have run by the time
    // RunOnDialogThread returns. The same holds for the updates below.
    view_.RunOnDialogThread([&] { view_.ProgressSetRange(kDvbtProgress, low, high); });
  }
  void Position(int position) override {
    view_.RunOnDialogThread([&] { view_.ProgressSetPos(kDvbtProgress, position); });
  }
  void Bandwidth(int index) override {
    // The scan moves the same radios the user sets, so a later Tune reads the bandwidth last shown
    // here unless the marks have changed since.
    view_.RunOnDialogThread([&] { CheckBandwidth(view_, index); });
  }
  void Status(const std::string& text) override {
    view_.RunOnDialogThread([&] { view_.SetText(kDvbtStatus, text); });
  }
  void Finished(const ScanOutcome& outcome) override {
    view_.RunOnDialogThread([&] {
      view_.ProgressSetPos(kDvbtProgress, 0);
      // When the scan could not run, the status text stays so that the user can read it.
      if (!outcome.cannot_scan) view_.SetText(kDvbtStatus, "");
      view_.SetText(kDvbtScan, "Scan");
      if (DVBTCount(host_) > 0) refill_();
      enable_();
    });
  }

 private:
  HostContext& host_;
  std::function<void()> refill_, enable_;
};

}  // namespace

// Checks the stored row against the present count, because Delete leaves the index where it was.
// With three muxes and row 2 deleted, the index is still 2 but the count is 2, so the result is
// -1.
int DvbtDialog::Selected() const {
  const int row = host_.nSelectedDVBTMux;
  return row >= 0 && row < DVBTCount(host_) ? row : -1;
}

void DvbtDialog::OnInit(ui::DialogView& view) {
  const bool first_time = sh::TakeFirstTimeFlag();
  if (first_time || !DVBTListLoaded(folder_)) LoadDVBTMuxes(host_, folder_);
  // No scan of an earlier opening outlives it; stale flags would make a
  // stop wait for nothing.
  StoreShared(&host_.fScanRunning, 0);
  StoreShared(&host_.fScanStop, 0);

  SourceContext& src = host_.SourceContext;
  host_.nSelectedDVBTMux = -1;
  std::string caption = "Tune ";
  caption += FixedText(host_.szSourceName);
  view.SetCaption(caption);
  // What of DVBT.lst was not read (refused, beyond the room) stays in sight.
  view.SetText(kDvbtStatus, DVBTListNote());
  view.SetText(kDvbtFrequency, ShowMHz(src.nFrequency));
  view.SetCheck(kDvbtInversionYes, src.fSpectrumInversion != 0);
  view.SetCheck(kDvbtInversionNo, src.fSpectrumInversion == 0);
  CheckBandwidth(view, src.nBandwidth);
  if (host_.dwSourceCaps & ZV_CAP_ANTENNA_POWER) {
    view.SetCheck(kDvbtAntennaPower, src.nPolarity != 0);
  } else {
    view.Enable(kDvbtAntennaPower, false);
  }

  view.ComboClear(kDvbtBandplan);
  const std::vector<std::string> names = BandplanNames();
  const std::string_view wanted = FixedText(host_.szBandplan);
  for (size_t k = 0; k < names.size(); ++k) {
    view.ComboAdd(kDvbtBandplan, names[k]);
    if (names[k] == wanted) view.ComboSelect(kDvbtBandplan, static_cast<int>(k));
  }

  view.ListSetColumns(kDvbtMuxList, {{"Freq.", 55, ui::Align::kCenter},
                                     {"Inv.", 40, ui::Align::kCenter},
                                     {"B/W", 50, ui::Align::kCenter},
                                     {"Description", 165, ui::Align::kLeft}});
  FillList(view);
  view.Focus(kDvbtFrequency, true);
}

void DvbtDialog::FillList(ui::DialogView& view) {
  // ListAddRows gets the full count, so the old rows have to go first or they would be counted
  // twice.
  view.ListClear(kDvbtMuxList);
  view.ListAddRows(kDvbtMuxList, DVBTCount(host_));
}

std::string DvbtDialog::RowText(int list_id, int row, int column) {
  if (list_id != kDvbtMuxList || row < 0 || row >= DVBTCount(host_)) return {};
  const DVBTMux& mux = host_.aDVBTMuxes[row];
  switch (column) {
    case 0:
      return ShowMHz(mux.nFrequency);
    case 1:
      return mux.fSpectrumInversion != 0 ? "Yes" : "No";
    case 2:
      return BandwidthName(mux.nBandwidth);
    case 3:
      return std::string(FixedText(mux.szDescription));
    default:
      return {};
  }
}

void DvbtDialog::SelectRow(ui::DialogView& view, int row) {
  if (row < 0 || row >= DVBTCount(host_)) return;
  // Kept in the host's record, where Selected() finds it for Edit and Delete.
  host_.nSelectedDVBTMux = row;
  const DVBTMux mux = host_.aDVBTMuxes[row];
  view.SetText(kDvbtFrequency, ShowMHz(mux.nFrequency));
  // A value other than 0 or 1 leaves the radios as they are, and so does a bandwidth index outside
  // 0 to 2 below.
  if (mux.fSpectrumInversion == 1) {
    view.SetCheck(kDvbtInversionYes, true);
    view.SetCheck(kDvbtInversionNo, false);
  } else if (mux.fSpectrumInversion == 0) {
    view.SetCheck(kDvbtInversionYes, false);
    view.SetCheck(kDvbtInversionNo, true);
  }
  if (mux.nBandwidth >= 0 && mux.nBandwidth <= 2) CheckBandwidth(view, mux.nBandwidth);
}

void DvbtDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  if (id == kDvbtMuxList) SelectRow(view, view.ListSelection(kDvbtMuxList));
}

void DvbtDialog::OnDoubleClick(ui::DialogView& view, int id, int row) {
  if (id == kDvbtMuxList && row >= 0 && row < DVBTCount(host_)) Tune(view);
}

void DvbtDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kDvbtTune:
      Tune(view);
      break;
    case kDvbtCancel:
      Cancel(view);
      break;
    case kDvbtEdit:
      EditDescription(view);
      break;
    case kDvbtDelete:
      Delete(view);
      break;
    case kDvbtScan:
      Scan(view);
      break;
    default:
      break;
  }
}

void DvbtDialog::StopScan(ui::DialogView& view) {
  if (ScanRunning(host_)) StopScanAndWait(host_, view);
}

void DvbtDialog::CopyBandplan(ui::DialogView& view) {
  const int chosen = view.ComboSelection(kDvbtBandplan);
  const std::vector<std::string> names = BandplanNames();
  // With nothing chosen, szBandplan keeps its earlier name.
  if (chosen >= 0 && chosen < static_cast<int>(names.size())) CopyText(host_.szBandplan, names[chosen]);
}

void DvbtDialog::ReadBandwidthAndInversion(ui::DialogView& view) {
  SourceContext& src = host_.SourceContext;
  // If no radio is checked, nBandwidth stays as it was.
  for (int k = 0; k < 3; ++k) {
    if (view.IsChecked(kBandwidthRadios[k])) src.nBandwidth = k;
  }
  src.fSpectrumInversion = view.IsChecked(kDvbtInversionYes) ? 1 : 0;
}

void DvbtDialog::Tune(ui::DialogView& view) {
  StopScan(view);
  CopyBandplan(view);
  SourceContext& src = host_.SourceContext;
  src.nFrequency = ReadKHz(view.GetText(kDvbtFrequency));
  ReadBandwidthAndInversion(view);
  ApplyAntennaPower(view);
  view.EndDialog(1);
}

void DvbtDialog::ApplyAntennaPower(ui::DialogView& view) {
  SourceContext& src = host_.SourceContext;
  if (host_.dwSourceCaps & ZV_CAP_ANTENNA_POWER) {
    src.nPolarity = view.IsChecked(kDvbtAntennaPower) ? 1 : 0;
  } else {
    src.nPolarity = 0;
  }
}

void DvbtDialog::Cancel(ui::DialogView& view) {
  StopScan(view);
  // The chosen bandplan is remembered even on Cancel, so the next opening selects it again; the
  // typed tuning values are dropped.
  CopyBandplan(view);
  view.EndDialog(0);
}

void DvbtDialog::OnCloseRequest(ui::DialogView& view) {
  StopScan(view);
  view.EndDialog(0);
}

void DvbtDialog::OnDestroy(ui::DialogView& view) {
  // Every way of closing has waited for the scan already.
  StopScan(view);
  // Saved only after the stop above, so the scan is no longer at work on the list being written.
  SaveDVBTMuxes(host_, folder_);
}

void DvbtDialog::EditDescription(ui::DialogView& view) {
  const int row = Selected();
  if (row < 0) {
    view.MessageBox("Please select the mux who's description you want to change.", kCaption,
                    ui::Icon::kError, ui::Buttons::kOk);
    return;
  }
  DVBTMux& mux = host_.aDVBTMuxes[row];
  // The dialog is given the entry's own description field and nothing is copied back here. After a
  // result of 1 the row is redrawn, which asks RowText for the text again.
  EditDescriptionDialog edit("Frequency", ShowMHz(mux.nFrequency), mux.szDescription);
  if (ui::RunModal(view.Window(), EditDescriptionTemplate(), edit) == 1) {
    view.ListRedrawRow(kDvbtMuxList, row);
  }
  view.Focus(kDvbtMuxList, false);
}

void DvbtDialog::Delete(ui::DialogView& view) {
  const int row = Selected();
  if (row < 0) {
    view.MessageBox("Please select the mux you want to delete.", kCaption, ui::Icon::kError,
                    ui::Buttons::kOk);
    return;
  }
  if (view.MessageBox("Are you sure you want to delete this mux?", kCaption, ui::Icon::kQuestion,
                      ui::Buttons::kYesNo, 1) == ui::Answer::kYes) {
    const int count = DVBTCount(host_);
    // Closes the gap by moving each later entry down one place. Of A, B, C, D with row 1 deleted,
    // k runs over 1 and 2 and leaves A, C, D in front; the count then drops from 4 to 3.
    for (int k = row; k + 1 < count; ++k) host_.aDVBTMuxes[k] = host_.aDVBTMuxes[k + 1];
    // Lowered before the control loses its row, so a row text asked for meanwhile is checked
    // against the shortened list.
    host_.nDVBTMuxCount = count - 1;
    view.ListDeleteRow(kDvbtMuxList, row);
    // No row stays highlighted; nSelectedDVBTMux now names the entry that
    // moved into the deleted one's place.
    view.ListSelect(kDvbtMuxList, -1);
    // A second press on the delete button therefore acts on the next mux without a new selection.
    host_.nSelectedDVBTMux = row;
  }
  view.Focus(kDvbtMuxList, false);
}

void DvbtDialog::EnableEditing(ui::DialogView& view, bool enabled) {
  view.Enable(kDvbtEdit, enabled);
  view.Enable(kDvbtDelete, enabled);
}

void DvbtDialog::Scan(ui::DialogView& view) {
  if (ScanRunning(host_)) {
    StoreShared(&host_.fScanStop, 1);
    return;
  }
  if (view.ComboSelection(kDvbtBandplan) < 0) {
    view.MessageBox("Please select a bandplan appropriate for your location first", kCaption,
                    ui::Icon::kError, ui::Buttons::kOk);
    return;
  }
  CopyBandplan(view);
  ReadBandwidthAndInversion(view);
  // The plug-in switches the antenna supply from nPolarity at every tune:
  // an active antenna is powered for the scan as the box says.
  ApplyAntennaPower(view);
  view.SetText(kDvbtScan, "Stop");
  EnableEditing(view, false);
  ui::DialogView* shown = &view;
  const bool started = StartScanThread(host_, [this, shown] {
    DvbtScanProgress progress(
        *shown, host_,
        [this, shown] {
          // The rows are new: no earlier selection stands for them.
          host_.nSelectedDVBTMux = -1;
          FillList(*shown);
        },
        [this, shown] { EnableEditing(*shown, true); });
    RunDvbtScan(host_, progress);
  });
  if (!started) {
    view.SetText(kDvbtScan, "Scan");
    EnableEditing(view, true);
  }
}

int RunDvbtDialog(HWND parent, const std::string& folder) {
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;
  DvbtDialog dialog(*host, folder);
  // Any result other than 1 counts as not tuned.
  return ui::RunModal(parent, DvbtTemplate(), dialog) == 1 ? 1 : 0;
}

}  // namespace zv::terr
