// The satellite tune dialog on its three layouts (DVB-S, DSS, advanced):
// satellites and muxes from the satellite table, the LNB values from the
// switch input configuration, and Tune, which writes the tuning fields of
// SourceContext.
//
// Host UI thread only; the dialog is modal over its caller's window.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_TUNE_DIALOG_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_TUNE_DIALOG_H_

#include <string>
#include <vector>

#include "sourcehelper/satellite/modulations.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::sat {

enum class TuneLayout { kDvbs, kDss, kAdvanced };

// The host directory, the platform's separator, "Satellites" and the
// separator again; file names are appended to it.
std::string SatelliteFolder();
// The mux section kind (kKindDvb or kKindDss) of the library's tune mode,
// which the last tune dialog opened set.
int TuneModeKind();

// Templates "dvbs", "dss", "adv" and "lnb_warning".
const ui::DialogTemplate& TuneTemplate(TuneLayout layout);
const ui::DialogTemplate& LnbWarningTemplate();

// Controls of "lnb_warning".
enum LnbWarningControl : int {
  kWarningYes = 3001,
  kWarningNo,
  kWarningDontShow,  // "Don't show this warning again"
};

// "LNB Frequency Warning": 1 on "Yes", 0 on "No" or the close box. The check
// box writes fNoLNBZeroWarning at once.
class LnbWarningDialog : public ui::DialogBehavior {
 public:
  explicit LnbWarningDialog(HostContext& host) : host_(host) {}
  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;

 private:
  HostContext& host_;
};

class TuneDialog : public ui::DialogBehavior, public TuneLists {
 public:
  // folder: the Satellites folder, with its trailing separator.
  TuneDialog(HostContext& host, TuneLayout layout, std::string folder);

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnTextChanged(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;
  void OnDoubleClick(ui::DialogView& view, int id, int row) override;
  void OnTimer(ui::DialogView& view, int timer_id) override;
  void OnDestroy(ui::DialogView& view) override;
  std::string RowText(int list_id, int row, int column) override;

  // TuneLists, for the editing operations. FillSatelliteLists lists the
  // satellites again and selects (and highlights) the satellite named in
  // szCurrentSatellite and the mux of the current tuning.
  void FillSatelliteLists(ui::DialogView& view) override;
  void AppendMuxRow(ui::DialogView& view, int mux) override;
  void RemoveMuxRow(ui::DialogView& view, int mux) override;
  void RedrawSatelliteRow(ui::DialogView& view, int satellite) override;
  void RedrawMuxRow(ui::DialogView& view, int mux) override;
  void ShowSatelliteRow(ui::DialogView& view, int satellite) override;

  // The mux a row of the mux list stands for, -1 for none.
  int MuxOfRow(int row) const;

 private:
  bool Advanced() const { return layout_ == TuneLayout::kAdvanced; }
  const SatelliteEntry* Shown() const;
  void SelectSatellite(ui::DialogView& view, int row);
  void SelectMux(ui::DialogView& view, int row);
  void StoreSatelliteLNB(ui::DialogView& view, int index);
  void RestoreSatelliteLNB(ui::DialogView& view, int index);
  // The LNB and input shown now, to tell whether the user changed them.
  void NoteShownLNB(ui::DialogView& view);
  bool ShownLNBChanged(ui::DialogView& view);
  void FillCodeRates(ui::DialogView& view, int modulation);
  void SetMuxTitle(ui::DialogView& view);
  void Tune(ui::DialogView& view);
  void OpenPositioner(ui::DialogView& view);
  void OpenInputSetup(ui::DialogView& view);
  void MoveDish(ui::DialogView& view);
  void OnSatelliteButton(ui::DialogView& view, int id);
  void OnMuxButton(ui::DialogView& view, int id);
  int RowOfMux(int mux) const;

  HostContext& host_;
  TuneLayout layout_;
  std::string folder_;
  bool opening_ = false;       // the fields are being set up
  int shown_satellite_ = -1;   // entry whose muxes are listed
  // What the dialog opened with: shown for a satellite without an LNB
  // memory, so none inherits the one shown before it.
  std::string opening_lof_;
  int opening_code_ = 0;
  // What the current satellite showed when it was chosen.
  std::string shown_lof_;
  int shown_code_ = 0;
  std::vector<int> mux_rows_;  // mux index of each row
};

// Opens the dialog of a layout over parent: sets fAdvanced and the tune
// mode, and returns 1 after Tune, 0 after Cancel or the close box.
int RunTuneDialog(HWND parent, TuneLayout layout, const std::string& folder);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_TUNE_DIALOG_H_
