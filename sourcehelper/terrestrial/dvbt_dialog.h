// The DVB-T tune dialog: frequency, spectrum inversion, bandwidth and
// antenna power typed in or picked from the DVB-T list, and a scan through
// a bandplan. Tune writes nFrequency (kHz), fSpectrumInversion, nBandwidth
// and nPolarity (antenna power) of SourceContext.
//
// Host UI thread; the scan thread reaches the dialog only through
// DialogView::RunOnDialogThread.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBT_DIALOG_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBT_DIALOG_H_

#include <string>

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::terr {

class DvbtDialog : public ui::DialogBehavior {
 public:
  // folder: where the list file lies, without a trailing separator.
  DvbtDialog(HostContext& host, std::string folder) : host_(host), folder_(std::move(folder)) {}

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;
  void OnDoubleClick(ui::DialogView& view, int id, int row) override;
  void OnCloseRequest(ui::DialogView& view) override;
  void OnDestroy(ui::DialogView& view) override;
  std::string RowText(int list_id, int row, int column) override;

 private:
  void FillList(ui::DialogView& view);
  void SelectRow(ui::DialogView& view, int row);
  void CopyBandplan(ui::DialogView& view);
  void ReadBandwidthAndInversion(ui::DialogView& view);
  // nPolarity from "Active Antenna Power" (0 when the source cannot switch it).
  void ApplyAntennaPower(ui::DialogView& view);
  void StopScan(ui::DialogView& view);
  void Tune(ui::DialogView& view);
  void Cancel(ui::DialogView& view);
  void EditDescription(ui::DialogView& view);
  void Delete(ui::DialogView& view);
  void Scan(ui::DialogView& view);
  void EnableEditing(ui::DialogView& view, bool enabled);
  int Selected() const;

  HostContext& host_;
  std::string folder_;
};

// Opens the dialog over parent; 1 after Tune, 0 otherwise.
int RunDvbtDialog(HWND parent, const std::string& folder);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBT_DIALOG_H_
