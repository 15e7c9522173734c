// The ATSC, QAM and ISDB-T tune dialog: one behaviour on three layouts.
// A channel or a frequency in whole MHz (each field follows the other
// through the ATSC plan, or the cable plan when fQAM is 1), the one
// ATSC/QAM list with descriptions, and a scan through the plan. Tune writes
// nFrequency (MHz). On the ISDB-T layout only the frequency field, Tune and
// Cancel act; the rest is shown disabled.
//
// Host UI thread; the scan thread reaches the dialog only through
// DialogView::RunOnDialogThread.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_ATSC_DIALOG_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_ATSC_DIALOG_H_

#include <string>

#include "sourcehelper/terrestrial/layouts.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::terr {

class AtscDialog : public ui::DialogBehavior {
 public:
  AtscDialog(HostContext& host, AtscLayout layout, std::string folder)
      : host_(host), layout_(layout), folder_(std::move(folder)) {}

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnTextChanged(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;
  void OnDoubleClick(ui::DialogView& view, int id, int row) override;
  void OnCloseRequest(ui::DialogView& view) override;
  void OnDestroy(ui::DialogView& view) override;
  std::string RowText(int list_id, int row, int column) override;

  // Refills the rows and highlights the entry of nFrequency (or the first).
  void FillList(ui::DialogView& view);
  // After a scan that was not stopped.
  void ScanFinished(ui::DialogView& view);

 private:
  bool Cable() const { return host_.fQAM == 1; }
  bool Acts() const { return layout_ != AtscLayout::kIsdbt; }
  int ChannelOf(int mhz) const;
  int FrequencyOf(int channel) const;
  int Selected() const;
  void SetGuarded(ui::DialogView& view, int id, const std::string& text);
  void SelectRow(ui::DialogView& view, int row);
  void StopScan(ui::DialogView& view);
  void Tune(ui::DialogView& view);
  void EditDescription(ui::DialogView& view);
  void Add(ui::DialogView& view);
  void Delete(ui::DialogView& view);
  void Scan(ui::DialogView& view);
  void ResetScanControls(ui::DialogView& view);
  void EnableEditing(ui::DialogView& view, bool enabled);

  HostContext& host_;
  AtscLayout layout_;
  std::string folder_;
  bool updating_ = false;  // the field-update guard
  int highlighted_ = -1;   // row with the highlight mark
};

// Opens the dialog of a layout over parent (ATSC sets fQAM to 0, QAM to 1,
// ISDB-T leaves it); 1 after Tune, 0 otherwise.
int RunAtscDialog(HWND parent, AtscLayout layout, const std::string& folder);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_ATSC_DIALOG_H_
