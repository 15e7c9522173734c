// The editing operations of the satellite table, each one button of the tune
// dialog, with their small dialogs: "Add Satellite", "Edit Satellite Name",
// "Add Mux" and "Edit Mux Name". Each takes the tune dialog's view (the
// parent of its dialogs and message boxes, and the source of its "Frequency",
// "Symbol Rate", polarity, modulation and code rate controls), acts on
// nCurrentSatellite and nCurrentMux, and writes its changes at once with
// SaveDirtySatellites.
//
// Host UI thread only.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_EDITING_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_EDITING_H_

#include <string>

#include "sourcehelper/core/helper_caption.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::sat {

// What the operations need of the tune dialog's two lists.
class TuneLists {
 public:
  virtual ~TuneLists() = default;
  // Lists the satellites again, selecting the one named szCurrentSatellite.
  virtual void FillSatelliteLists(ui::DialogView& view) = 0;
  // A row for mux index mux, just appended to the current satellite, at the
  // end of the mux list, scrolled into view.
  virtual void AppendMuxRow(ui::DialogView& view, int mux) = 0;
  // Removes the row that showed mux index mux, just removed from the current
  // satellite (later muxes moved down by one).
  virtual void RemoveMuxRow(ui::DialogView& view, int mux) = 0;
  // Redraws the row of a satellite (table index) or of a mux (mux index).
  virtual void RedrawSatelliteRow(ui::DialogView& view, int satellite) = 0;
  virtual void RedrawMuxRow(ui::DialogView& view, int mux) = 0;
  // Selects the row of a satellite (table index) as a click does, and
  // scrolls it into view.
  virtual void ShowSatelliteRow(ui::DialogView& view, int satellite) = 0;
};

// Where "Add Mux" takes its values from in the tune dialog.
struct MuxSource {
  int frequency_id = 0;    // "Frequency" field
  int symbol_rate_id = 0;  // "Symbol Rate" field
  int horizontal_id = 0;   // "Horizontal/LHCP" radio
  int modulation_id = 0;   // modulation list; 0 outside the advanced dialog
  int code_rate_id = 0;    // code rate list; 0 outside the advanced dialog
};
// The tune dialog's own controls (tune_controls.h); advanced adds its lists.
MuxSource TuneMuxSource(bool advanced);

// The caption of every message box of the operations.
inline constexpr const char* kEditCaption = sh::kHelperCaption;

// "Add Satellite". 1 when it closed with OK (a satellite may or may not have
// been added: the out-of-room message also closes it), 0 on Cancel.
int AddSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                 TuneLists& lists);
// "Edit Satellite Name" for nCurrentSatellite; nothing when there is none.
int RenameSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                    TuneLists& lists);
// Asks, then deletes nCurrentSatellite and its file.
void DeleteSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                     TuneLists& lists);
// "Add Mux", then AddMux on OK. A beep when no satellite is current.
int OpenAddMux(ui::DialogView& view, HostContext& host, const std::string& folder, TuneLists& lists,
               const MuxSource& source);
// Appends the mux the tune dialog's fields describe (polarity pair after
// fCircular, name szNewMuxName) to nCurrentSatellite. False when there is no
// current satellite or memory ran out (nothing changes then).
bool AddMux(ui::DialogView& view, HostContext& host, const std::string& folder, TuneLists& lists,
            const MuxSource& source);
// "Edit Mux Name" for nCurrentMux; nothing when there is none.
int RenameMux(ui::DialogView& view, HostContext& host, const std::string& folder, TuneLists& lists);
// Removes nCurrentMux without asking; a beep when there is none.
void RemoveMux(ui::DialogView& view, HostContext& host, const std::string& folder,
               TuneLists& lists);

// Templates "add_satellite", "edit_satellite", "add_mux", "edit_mux".
const ui::DialogTemplate& AddSatelliteTemplate();
const ui::DialogTemplate& EditSatelliteTemplate();
const ui::DialogTemplate& AddMuxTemplate();
const ui::DialogTemplate& EditMuxTemplate();

enum EditControl : int {
  kEditName = 4001,  // "Satellite Name" / "Mux Name"
  kEditPosition,     // "Orbital Position" field, or its text when renaming
  kEditEast,
  kEditWest,
  kEditSignal,  // "Signal Parameters" text
  kEditLinear,
  kEditCircular,
  kEditOk,
  kEditCancel,
  // The labels.
  kEditSatelliteNameLabel = 4100,
  kEditOrbitalPositionLabel,
  kEditDegreesLabel,
  kEditSignalLabel,
  kEditMuxNameLabel,
  kEditPolarityTypeLabel,
};

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_SATELLITE_EDITING_H_
