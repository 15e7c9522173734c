#include "sourcehelper/terrestrial/atsc_dialog.h"

#include <string>

#include "base/shared_word.h"
#include "platform/bounded_text.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/terrestrial/library_lists.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "sourcehelper/terrestrial/field_text.h"
#include "sourcehelper/terrestrial/scan_dialog.h"
#include "sourcehelper/terrestrial/small_dialogs.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"

namespace zv::terr {
namespace {

constexpr const char* kCaption = sh::kHelperCaption;

// Lives on the scan thread for the length of one scan and refers to the dialog and its view, so
// the scan must be over before either goes; the StopScan in OnDestroy sees to that.
class AtscScanProgress : public DialogScanProgress {
 public:
  AtscScanProgress(ui::DialogView& view, AtscDialog& dialog, std::function<void()> enable)
      : DialogScanProgress(view), dialog_(dialog), enable_(std::move(enable)) {}
  void Range(int low, int high) override {
    // The lambda captures by reference and so relies on the call being finished when
    // RunOnDialogThread returns. Range and position are set before the bar is shown, so it doesn't
    // appear with old values.
    view_.RunOnDialogThread([&] {
      view_.ProgressSetRange(kAtscProgress, low, high);
      view_.ProgressSetPos(kAtscProgress, low);
      view_.Show(kAtscProgress, true);
    });
  }
  void Position(int position) override {
    view_.RunOnDialogThread([&] { view_.ProgressSetPos(kAtscProgress, position); });
  }
  void Status(const std::string& text) override {
    view_.RunOnDialogThread([&] { view_.SetText(kAtscStatus, text); });
  }
  void Finished(const ScanOutcome& outcome) override {
    view_.RunOnDialogThread([&] {
      // Editing comes back for each of the three outcomes, before they part.
      enable_();
      // A stopped scan is tidied by the stop, which waits for it.
      if (outcome.stopped) return;
      // The status line is left as it is, so a text the scan put there stays readable.
      if (outcome.cannot_scan) {
        view_.SetText(kAtscScan, "Scan");
        return;
      }
      dialog_.ScanFinished(view_);
    });
  }

 private:
  AtscDialog& dialog_;
  std::function<void()> enable_;
};

std::string Number(int value) { return std::to_string(value); }

}  // namespace

// The channel number is derived from the frequency and isn't stored. On cable it depends on the
// plan: an fHRC of 1 means HRC, and other values count as IRC, as in OnInit.
int AtscDialog::ChannelOf(int mhz) const {
  return Cable() ? CableChannel(mhz, host_.fHRC == 1) : AtscChannel(mhz);
}

int AtscDialog::FrequencyOf(int channel) const {
  return Cable() ? CableFrequency(channel, host_.fHRC == 1) : AtscFrequency(channel);
}

// Checks the stored row against the present count, since the table may have shrunk since it was
// set. Edit and Delete go through here.
int AtscDialog::Selected() const {
  const int row = host_.nSelectedATSCMux;
  return row >= 0 && row < ATSCCount(host_) ? row : -1;
}

void AtscDialog::OnInit(ui::DialogView& view) {
  const bool first_time = sh::TakeFirstTimeFlag();
  StoreShared(&host_.fScanRunning, 0);
  StoreShared(&host_.fScanStop, 0);
  std::string caption = "Tune ";
  caption += FixedText(host_.szSourceName);
  view.SetCaption(caption);
  view.SetText(kAtscFrequency, Number(host_.SourceContext.nFrequency));
  if (first_time || !ATSCListLoaded(host_, folder_)) LoadATSCMuxes(host_, folder_);
  // What of the list file was not read (refused, beyond the room) stays in sight.
  view.SetText(kAtscStatus, ATSCListNote());

  view.ListSetColumns(kAtscMuxList, {{"Channel", 60, ui::Align::kCenter},
                                     {"Frequency", 70, ui::Align::kCenter},
                                     {"Description", 130, ui::Align::kLeft}});
  FillList(view);
  host_.nSelectedATSCMux = -1;
  if (layout_ == AtscLayout::kQam) {
    view.SetCheck(kAtscHrc, host_.fHRC == 1);
    view.SetCheck(kAtscIrc, host_.fHRC != 1);
  }
  view.Focus(Acts() ? kAtscChannel : kAtscFrequency, true);
}

void AtscDialog::FillList(ui::DialogView& view) {
  view.ListClear(kAtscMuxList);
  highlighted_ = -1;
  const int count = ATSCCount(host_);
  view.ListAddRows(kAtscMuxList, count);
  // The ISDB-T list is inert: its field keeps nFrequency, not an entry's.
  if (count == 0 || !Acts()) return;
  int row = FindATSCMux(host_, host_.SourceContext.nFrequency);
  if (row < 0) row = 0;
  highlighted_ = row;
  view.ListSetHighlight(kAtscMuxList, row, true);
  view.ListEnsureVisible(kAtscMuxList, row);
  SelectRow(view, row);
}

std::string AtscDialog::RowText(int list_id, int row, int column) {
  if (list_id != kAtscMuxList || row < 0 || row >= ATSCCount(host_)) return {};
  const ATSCMux& mux = host_.aATSCMuxes[row];
  switch (column) {
    case 0:
      return Number(ChannelOf(mux.nFrequency));
    case 1:
      return Number(mux.nFrequency);
    case 2:
      return std::string(FixedText(mux.szDescription));
    default:
      return {};
  }
}

// Marks the write as the dialog's own. Without this, filling the frequency from a typed channel
// would convert it back and overwrite the channel under the user's hands.
void AtscDialog::SetGuarded(ui::DialogView& view, int id, const std::string& text) {
  updating_ = true;
  view.SetText(id, text);
  updating_ = false;
}

void AtscDialog::OnTextChanged(ui::DialogView& view, int id) {
  if (updating_ || !Acts()) return;
  if (id == kAtscChannel) {
    SetGuarded(view, kAtscFrequency, Number(FrequencyOf(ReadWhole(view.GetText(kAtscChannel)))));
  } else {
    // Any id other than kAtscChannel is taken for the frequency field, so a further edit control
    // would need a branch of its own.
    SetGuarded(view, kAtscChannel, Number(ChannelOf(ReadWhole(view.GetText(kAtscFrequency)))));
  }
}

void AtscDialog::SelectRow(ui::DialogView& view, int row) {
  if (row < 0 || row >= ATSCCount(host_)) return;
  // Not guarded on purpose of the link between the fields: the change notice carries the frequency
  // over to the channel field.
  view.SetText(kAtscFrequency, Number(host_.aATSCMuxes[row].nFrequency));
  host_.nSelectedATSCMux = row;
}

void AtscDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  if (id != kAtscMuxList) return;
  const int row = view.ListSelection(kAtscMuxList);
  // Losing the selection leaves nSelectedATSCMux at the last row chosen.
  if (row < 0) return;
  // The user's choice takes over from the opening's mark.
  if (highlighted_ >= 0 && highlighted_ != row && highlighted_ < view.ListRowCount(kAtscMuxList)) {
    view.ListSetHighlight(kAtscMuxList, highlighted_, false);
    highlighted_ = -1;
  }
  SelectRow(view, row);
}

void AtscDialog::OnDoubleClick(ui::DialogView& view, int id, int row) {
  // The row is just checked. Tune reads the frequency field, so this relies on the row's selection
  // having filled it already.
  if (id == kAtscMuxList && row >= 0 && row < ATSCCount(host_)) Tune(view);
}

void AtscDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kAtscTune:
      Tune(view);
      break;
    case kAtscCancel:
      StopScan(view);
      view.EndDialog(0);
      break;
    case kAtscIrc:
    case kAtscHrc:
      // Both radios lead here, and the state of the HRC one decides. The frequencies in the table
      // stay; the channel numbers computed from them change.
      host_.fHRC = view.IsChecked(kAtscHrc) ? 1 : 0;
      // The channel column follows the plan.
      for (int row = 0; row < view.ListRowCount(kAtscMuxList); ++row) {
        view.ListRedrawRow(kAtscMuxList, row);
      }
      break;
    case kAtscEdit:
      EditDescription(view);
      break;
    case kAtscAdd:
      Add(view);
      break;
    case kAtscDelete:
      Delete(view);
      break;
    case kAtscScan:
      Scan(view);
      break;
    default:
      break;
  }
}

void AtscDialog::OnCloseRequest(ui::DialogView& view) {
  StopScan(view);
  view.EndDialog(0);
}

void AtscDialog::OnDestroy(ui::DialogView& view) {
  // Stops first, so that the table isn't saved while the scan thread is still at work on it. Edits
  // are kept after Cancel too.
  StopScan(view);
  SaveATSCMuxes(host_, folder_);
}

void AtscDialog::ResetScanControls(ui::DialogView& view) {
  view.Show(kAtscProgress, false);
  view.ProgressSetPos(kAtscProgress, 0);
  view.SetText(kAtscStatus, "");
  view.SetText(kAtscScan, "Scan");
}

void AtscDialog::StopScan(ui::DialogView& view) {
  if (!ScanRunning(host_)) return;
  StopScanAndWait(host_, view);
  ResetScanControls(view);
  // The finds stay where the stop leaves them, unsorted, but each gets its
  // row, so Add and Delete meet rows and entries in step.
  const int missing = ATSCCount(host_) - view.ListRowCount(kAtscMuxList);
  if (missing > 0) view.ListAddRows(kAtscMuxList, missing);
}

void AtscDialog::ScanFinished(ui::DialogView& view) {
  ResetScanControls(view);
  if (ATSCCount(host_) > 0) FillList(view);
}

void AtscDialog::Tune(ui::DialogView& view) {
  StopScan(view);
  host_.SourceContext.nFrequency = ReadWhole(view.GetText(kAtscFrequency));
  view.EndDialog(1);
}

void AtscDialog::EditDescription(ui::DialogView& view) {
  const int row = Selected();
  if (row < 0) {
    view.MessageBox("Please select the mux who's description you want to change.", kCaption,
                    ui::Icon::kError, ui::Buttons::kOk);
    return;
  }
  ATSCMux& mux = host_.aATSCMuxes[row];
  EditDescriptionDialog edit("Channel", Number(ChannelOf(mux.nFrequency)), mux.szDescription);
  if (ui::RunModal(view.Window(), EditDescriptionTemplate(), edit) == 1) {
    view.ListRedrawRow(kAtscMuxList, row);
  }
  view.Focus(kAtscMuxList, false);
}

// The three refusals come before the name dialog, so the user doesn't type a name for nothing. The
// name comes back in szNewMuxName.
void AtscDialog::Add(ui::DialogView& view) {
  const int frequency = ReadWhole(view.GetText(kAtscFrequency));
  const char* refused = nullptr;
  if (frequency == 0) {
    refused = "Please enter a valid channel/frequency first";
  } else if (FindATSCMux(host_, frequency) >= 0) {
    refused = "This channel/frequency is already defined";
  } else if (ATSCCount(host_) >= ZV_ATSC_MUXES) {
    refused = "The list is full: delete a mux before adding another";
  }
  if (refused != nullptr) {
    view.MessageBox(refused, kCaption, ui::Icon::kWarning, ui::Buttons::kOk);
    view.Focus(kAtscChannel, false);
    return;
  }
  AddChannelDialog add(host_, Cable(), frequency);
  if (ui::RunModal(view.Window(), AddChannelTemplate(), add) != 1) return;
  if (AppendATSCMux(host_, frequency, FixedText(host_.szNewMuxName)) != Append::kAdded) return;
  // The new mux is the last one: with a count of 5 it is row 4. The list needs the row before it
  // can be selected.
  const int row = ATSCCount(host_) - 1;
  view.ListAddRows(kAtscMuxList, 1);
  view.ListSelect(kAtscMuxList, row);
  view.ListEnsureVisible(kAtscMuxList, row);
  view.Focus(kAtscMuxList, false);
}

void AtscDialog::Delete(ui::DialogView& view) {
  const int row = Selected();
  if (row < 0) {
    view.MessageBox("Please select the mux you want to delete.", kCaption, ui::Icon::kError,
                    ui::Buttons::kOk);
    return;
  }
  const int count = ATSCCount(host_);
  // Closes the gap. Deleting row 1 of 5 moves rows 2, 3 and 4 to 1, 2 and 3 and makes the count 4;
  // a highlight on row 3 becomes 2. The table is changed before the list, so that redrawn rows
  // read the new contents.
  for (int k = row; k + 1 < count; ++k) host_.aATSCMuxes[k] = host_.aATSCMuxes[k + 1];
  host_.nATSCMuxCount = count - 1;
  if (highlighted_ == row) {
    highlighted_ = -1;
  } else if (highlighted_ > row) {
    --highlighted_;
  }
  view.ListDeleteRow(kAtscMuxList, row);
  for (int k = 0; k < view.ListRowCount(kAtscMuxList); ++k) view.ListRedrawRow(kAtscMuxList, k);
  // The mux that moved into the gap becomes the selection. After the last row was deleted there is
  // none.
  if (row < count - 1) {
    view.ListSelect(kAtscMuxList, row);
    // A row that was selected already gives no notice.
    SelectRow(view, row);
  } else {
    host_.nSelectedATSCMux = -1;
  }
  view.Focus(kAtscMuxList, false);
}

void AtscDialog::EnableEditing(ui::DialogView& view, bool enabled) {
  view.Enable(kAtscEdit, enabled);
  view.Enable(kAtscAdd, enabled);
  view.Enable(kAtscDelete, enabled);
  // A plan switched mid-scan would mix both plans in one scan.
  if (layout_ == AtscLayout::kQam) {
    view.Enable(kAtscIrc, enabled);
    view.Enable(kAtscHrc, enabled);
  }
}

// One button starts and stops. While the scan runs, the editing buttons are off, so the user can't
// change the table under the thread; Tune and Cancel stay usable.
void AtscDialog::Scan(ui::DialogView& view) {
  if (ScanRunning(host_)) {
    StopScan(view);
    return;
  }
  const bool uhf_only = layout_ == AtscLayout::kAtsc && view.IsChecked(kAtscUhfOnly);
  // The button and the editing controls are set before the thread starts. A scan that ends at once
  // would otherwise have its "Scan" text overwritten by "Stop".
  view.SetText(kAtscScan, "Stop");
  EnableEditing(view, false);
  ui::DialogView* shown = &view;
  // The body runs on the scan thread. The check box was read beforehand, on the dialog's thread,
  // and goes in by value.
  const bool started = StartScanThread(host_, [this, shown, uhf_only] {
    AtscScanProgress progress(*shown, *this, [this, shown] { EnableEditing(*shown, true); });
    RunAtscScan(host_, uhf_only, progress);
  });
  if (!started) {
    view.SetText(kAtscScan, "Scan");
    EnableEditing(view, true);
  }
}

int RunAtscDialog(HWND parent, AtscLayout layout, const std::string& folder) {
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;
  // fQAM is set before the dialog is built. A layout other than these two leaves it as it was.
  if (layout == AtscLayout::kAtsc) host->fQAM = 0;
  if (layout == AtscLayout::kQam) host->fQAM = 1;
  AtscDialog dialog(*host, layout, folder);
  return ui::RunModal(parent, AtscTemplate(layout), dialog) == 1 ? 1 : 0;
}

}  // namespace zv::terr
