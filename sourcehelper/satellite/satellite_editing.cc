/*
 * Adds, renames and deletes satellites and their muxes for the tune dialog. Each operation works
 * on the host's satellite table, with nCurrentSatellite and nCurrentMux naming the target, and
 * then brings the tune dialog's lists into line. Changed satellites are marked with fDirty and
 * written by SaveDirtySatellites, while a deleted one goes through RemoveSatellite. A new mux
 * takes two steps: its dialog leaves the name and polarity type in the host, and AddMux builds the
 * record from them and the tune controls.
 */
#include "sourcehelper/satellite/satellite_editing.h"

#include <cstring>
#include <string_view>

#include "base/text.h"
#include "platform/bounded_text.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/number_text.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/template_builder.h"

namespace zv::sat {
namespace {

// One less than the buffers, which leaves room for the terminating null; the templates pass these
// to Limit so that a typed name fits its field.
constexpr int kSatelliteNameChars = sizeof(SatelliteEntry::szName) - 1;
constexpr int kMuxNameChars = sizeof(MuxEntry::szName) - 1;
constexpr int kNewMuxNameChars = sizeof(HostContext::szNewMuxName) - 1;

using ui::ControlKind;

constexpr const char kOutOfRoom[] =
    "Out of room for satellites - please tell support@zarvelon.dev you saw this";

// The name field as the satellite file gives it back: the file's reader
// trims a value's outer blanks, so the dialog stores it trimmed, and a name
// of blanks only is no name.
std::string SatelliteName(ui::DialogView& view) { return std::string(Trim(view.GetText(kEditName))); }

// The polarity letter of the "Horizontal/LHCP" radio and the type.
const char* PolarityLetter(bool horizontal, bool circular) {
  // Circular polarity reuses the same radio pair: the horizontal radio then means "L" and the
  // other one "R".
  if (circular) return horizontal ? "L" : "R";
  return horizontal ? "H" : "V";
}

std::string SignalText(int frequency, const char* polarity, int symbol_rate) {
  char text[64];
  FormatText(text, sizeof text, "%d MHz %s %d", frequency, polarity, symbol_rate);
  return text;
}

ui::DialogTemplate BuildAddSatellite() {
  ui::TemplateBuilder b("add_satellite", "Add Satellite", 196, 78);
  b.Add(kEditSatelliteNameLabel, ControlKind::kLabel, "Satellite Name", 7, 9, 60, 8);
  b.Add(kEditName, ControlKind::kEdit, "", 70, 7, 118, 12, ui::kGroupStart);
  b.Limit(kSatelliteNameChars);
  b.Add(kEditOrbitalPositionLabel, ControlKind::kLabel, "Orbital Position", 7, 27, 60, 8);
  b.Add(kEditPosition, ControlKind::kEdit, "", 70, 25, 26, 12, ui::kGroupStart);
  b.Add(kEditDegreesLabel, ControlKind::kLabel, "deg.", 99, 27, 19, 8);
  b.Add(kEditEast, ControlKind::kRadio, "East", 120, 26, 34, 10, ui::kGroupStart);
  b.Add(kEditWest, ControlKind::kRadio, "West", 156, 26, 34, 10);
  b.Add(kEditOk, ControlKind::kButton, "OK", 82, 56, 50, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kEditCancel, ControlKind::kButton, "Cancel", 138, 56, 50, 14);
  return b.Take();
}

ui::DialogTemplate BuildEditSatellite() {
  ui::TemplateBuilder b("edit_satellite", "Edit Satellite Name", 186, 78);
  b.Add(kEditOrbitalPositionLabel, ControlKind::kLabel, "Orbital Position", 7, 9, 60, 8);
  // The id that is an edit field in the add dialog is a plain label here, as a rename cannot
  // change the position.
  b.Add(kEditPosition, ControlKind::kLabel, "", 70, 9, 108, 8);
  b.Add(kEditSatelliteNameLabel, ControlKind::kLabel, "Satellite Name", 7, 27, 60, 8);
  b.Add(kEditName, ControlKind::kEdit, "", 70, 25, 108, 12, ui::kGroupStart);
  b.Limit(kSatelliteNameChars);
  b.Add(kEditOk, ControlKind::kButton, "OK", 72, 56, 50, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kEditCancel, ControlKind::kButton, "Cancel", 128, 56, 50, 14);
  return b.Take();
}

// The add form is the edit form plus the polarity type row. That row takes 16 units, so the height
// grows from 78 to 94 and the buttons move from 56 to 72.
ui::DialogTemplate BuildMux(bool adding) {
  ui::TemplateBuilder b(adding ? "add_mux" : "edit_mux", adding ? "Add Mux" : "Edit Mux Name", 186,
                        adding ? 94 : 78);
  // Labels wrap: "Signal Parameters" needs the room of its whole text.
  b.Add(kEditSignalLabel, ControlKind::kLabel, "Signal Parameters", 7, 9, 70, 8);
  b.Add(kEditSignal, ControlKind::kLabel, "", 80, 9, 98, 8);
  b.Add(kEditMuxNameLabel, ControlKind::kLabel, "Mux Name", 7, 27, 70, 8);
  b.Add(kEditName, ControlKind::kEdit, "", 80, 25, 98, 12, ui::kGroupStart);
  b.Limit(adding ? kNewMuxNameChars : kMuxNameChars);
  int buttons_y = 56;
  if (adding) {
    b.Add(kEditPolarityTypeLabel, ControlKind::kLabel, "Polarity Type", 7, 45, 70, 8);
    b.Add(kEditLinear, ControlKind::kRadio, "Linear", 80, 44, 40, 10, ui::kGroupStart);
    b.Add(kEditCircular, ControlKind::kRadio, "Circular", 124, 44, 45, 10);
    buttons_y = 72;
  }
  b.Add(kEditOk, ControlKind::kButton, "OK", 72, buttons_y, 50, 14,
        ui::kDefaultButton | ui::kGroupStart);
  b.Add(kEditCancel, ControlKind::kButton, "Cancel", 128, buttons_y, 50, 14);
  return b.Take();
}

// Collects name and position and enters the satellite in the host's table itself, so its caller
// only has to save. tune_ is the dialog underneath, whose lists are refilled, while the view
// passed to the handlers is this dialog. The three references must outlive the object.
class AddSatelliteDialog : public ui::DialogBehavior {
 public:
  AddSatelliteDialog(ui::DialogView& tune, HostContext& host, TuneLists& lists)
      : tune_(tune), host_(host), lists_(lists) {}

  void OnInit(ui::DialogView& view) override {
    view.SetCheck(kEditEast, true);
    view.SetCheck(kEditWest, false);
    view.Focus(kEditName, false);
  }

  void OnCommand(ui::DialogView& view, int id) override {
    if (id == kEditCancel) {
      view.EndDialog(0);
    } else if (id == kEditOk) {
      Add(view);
    }
  }

 private:
  void Inform(ui::DialogView& view, std::string_view text) {
    view.MessageBox(text, kEditCaption, ui::Icon::kInformation, ui::Buttons::kOk);
  }

  // Nothing in the host changes until all checks have passed. Input the user can correct, such as
  // a missing name or a position already taken, leaves the dialog open with what was typed.
  void Add(ui::DialogView& view) {
    const std::string name = SatelliteName(view);
    if (name.empty()) {
      Inform(view, "Please provide a satellite name");
      view.Focus(kEditName, true);
      return;
    }
    const std::string position_text = view.GetText(kEditPosition);
    if (position_text.empty()) {
      Inform(view, "Please provide the orbital position");
      view.Focus(kEditPosition, true);
      return;
    }
    const int position = ReadTenths(position_text);
    const int west = view.IsChecked(kEditWest) ? 1 : 0;
    // Beyond 180.0 the code of the file would read back as the other
    // direction: such a satellite could never be found again.
    if (position > 1800) {
      Inform(view, "Please provide an orbital position of at most 180.0 degrees");
      view.Focus(kEditPosition, true);
      return;
    }
    // Position and direction together identify a satellite, while names may repeat: 19.2 East
    // clashes with another 192 East but not with 192 West. The search after sorting relies on this
    // pair being unique.
    for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
      const SatelliteEntry& other = host_.aSatellites[k];
      if (!IsEntry(host_, k) || other.nPosition != position || other.fWest != west) continue;
      char text[160];
      FormatText(text, sizeof text, "The satellite \"%s\" is already defined at %.1f %s",
                 std::string(FixedText(other.szName)).c_str(), other.nPosition / 10.0,
                 other.fWest ? "W" : "E");
      Inform(view, text);
      return;
    }
    const int slot = FirstFreeSlot(host_);
    if (slot < 0 || host_.nSatellites >= ZV_MAX_SATELLITES) {
      view.MessageBox(kOutOfRoom, kEditCaption, ui::Icon::kError, ui::Buttons::kOk);
      view.EndDialog(1);
      return;
    }
    SatelliteEntry& entry = host_.aSatellites[slot];
    // Zeroing first gives the new entry a mux count of 0 and a defined value in every field not
    // set below.
    std::memset(&entry, 0, sizeof entry);
    entry.fWest = west;
    entry.fDirty = 1;
    entry.nPosition = position;
    CopyText(entry.szName, name);
    NameNewSatelliteFile(host_, entry);
    ++host_.nSatellites;
    // Sorting can move entries, so the old indices could name other satellites; both are cleared
    // before the lists are filled again.
    host_.nCurrentSatellite = -1;
    host_.nCurrentMux = -1;
    SortSatellites(host_);
    lists_.FillSatelliteLists(tune_);
    // The satellite just added is the one the user goes on with.
    for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
      const SatelliteEntry& added = host_.aSatellites[k];
      // slot may no longer be right after SortSatellites, so the entry is found again by its
      // position and direction.
      if (IsEntry(host_, k) && added.nPosition == position && added.fWest == west) {
        lists_.ShowSatelliteRow(tune_, k);
        break;
      }
    }
    view.EndDialog(1);
  }

  ui::DialogView& tune_;
  HostContext& host_;
  TuneLists& lists_;
};

// Changes only the name, directly in the entry, and only on OK. Redrawing, the dirty flag and
// saving are left to RenameSatellite.
class EditSatelliteDialog : public ui::DialogBehavior {
 public:
  explicit EditSatelliteDialog(SatelliteEntry& entry) : entry_(entry) {}

  void OnInit(ui::DialogView& view) override {
    view.SetText(kEditPosition, ShowPosition(entry_.nPosition, entry_.fWest != 0));
    view.SetText(kEditName, FixedText(entry_.szName));
    view.Focus(kEditName, true);
  }

  void OnCommand(ui::DialogView& view, int id) override {
    if (id == kEditOk) {
      // An empty name would be written as such, and the loader skips a
      // file without one: the satellite and its muxes would be lost.
      const std::string name = SatelliteName(view);
      if (name.empty()) {
        view.MessageBox("Please provide a satellite name", kEditCaption, ui::Icon::kInformation,
                        ui::Buttons::kOk);
        view.Focus(kEditName, true);
        return;
      }
      CopyText(entry_.szName, name);
      view.EndDialog(1);
    } else if (id == kEditCancel) {
      view.EndDialog(0);
    }
  }

 private:
  SatelliteEntry& entry_;
};

// A mux line's fields are split at commas: a name with one would read back
// cut at it. Refused, the field stays open for the user to change.
bool NameFitsMuxLine(ui::DialogView& view) {
  if (view.GetText(kEditName).find(',') == std::string::npos) return true;
  view.MessageBox("A mux name cannot contain a comma", kEditCaption, ui::Icon::kInformation,
                  ui::Buttons::kOk);
  view.Focus(kEditName, true);
  return false;
}

// Creates no mux: it leaves the name in the host's szNewMuxName and the polarity type in
// fCircular, where AddMux picks them up after the dialog has ended with 1.
class AddMuxDialog : public ui::DialogBehavior {
 public:
  AddMuxDialog(HostContext& host, int frequency, int symbol_rate, bool horizontal)
      : host_(host), frequency_(frequency), symbol_rate_(symbol_rate), horizontal_(horizontal) {}

  void OnInit(ui::DialogView& view) override {
    // Each opening starts as linear, whatever the last mux was. This must precede ShowSignal,
    // which takes the polarity letter from fCircular.
    host_.fCircular = 0;
    view.SetCheck(kEditLinear, true);
    view.SetCheck(kEditCircular, false);
    ShowSignal(view);
    view.Focus(kEditName, false);
  }

  void OnCommand(ui::DialogView& view, int id) override {
    switch (id) {
      case kEditLinear:
      case kEditCircular:
        // Stored at the click so that the signal line changes with it: a horizontal mux goes from
        // "H" to "L" when "Circular" is chosen.
        host_.fCircular = view.IsChecked(kEditCircular) ? 1 : 0;
        ShowSignal(view);
        break;
      case kEditOk:
        if (!NameFitsMuxLine(view)) break;
        CopyText(host_.szNewMuxName, view.GetText(kEditName));
        view.EndDialog(1);
        break;
      case kEditCancel:
        view.EndDialog(0);
        break;
      default:
        break;
    }
  }

 private:
  void ShowSignal(ui::DialogView& view) {
    view.SetText(kEditSignal, SignalText(frequency_, PolarityLetter(horizontal_, host_.fCircular),
                                         symbol_rate_));
  }

  HostContext& host_;
  int frequency_;
  int symbol_rate_;
  bool horizontal_;
};

// Writes only the name; frequency, polarity and symbol rate are just shown. mux_ refers into the
// satellite's pMuxes array, so that array must stay in place while the dialog runs.
class EditMuxDialog : public ui::DialogBehavior {
 public:
  explicit EditMuxDialog(MuxEntry& mux) : mux_(mux) {}

  void OnInit(ui::DialogView& view) override {
    const std::string polarity(FixedText(mux_.szPolarity));
    view.SetText(kEditSignal, SignalText(mux_.nFrequency, polarity.c_str(), mux_.nSymbolRate));
    view.SetText(kEditName, FixedText(mux_.szName));
    view.Focus(kEditName, true);
  }

  void OnCommand(ui::DialogView& view, int id) override {
    if (id == kEditOk) {
      if (!NameFitsMuxLine(view)) return;
      CopyText(mux_.szName, view.GetText(kEditName));
      view.EndDialog(1);
    } else if (id == kEditCancel) {
      view.EndDialog(0);
    }
  }

 private:
  MuxEntry& mux_;
};

int FieldNumber(ui::DialogView& view, int id) {
  return static_cast<int>(ReadUnsigned(view.GetText(id)));
}

// Null when nCurrentSatellite names no entry, as with the -1 set after an add or a delete, so
// callers test the result. The pointer is for use before the table is sorted, since its slot may
// then hold another satellite.
SatelliteEntry* CurrentSatellite(HostContext& host) {
  return IsEntry(host, host.nCurrentSatellite) ? &host.aSatellites[host.nCurrentSatellite]
                                               : nullptr;
}

}  // namespace

const ui::DialogTemplate& AddSatelliteTemplate() {
  static const ui::DialogTemplate t = BuildAddSatellite();
  return t;
}

const ui::DialogTemplate& EditSatelliteTemplate() {
  static const ui::DialogTemplate t = BuildEditSatellite();
  return t;
}

const ui::DialogTemplate& AddMuxTemplate() {
  static const ui::DialogTemplate t = BuildMux(true);
  return t;
}

const ui::DialogTemplate& EditMuxTemplate() {
  static const ui::DialogTemplate t = BuildMux(false);
  return t;
}

// In the basic layout the modulation and code rate ids keep their defaults; AddMux takes a
// modulation_id of 0 to mean that there is no such list.
MuxSource TuneMuxSource(bool advanced) {
  MuxSource source;
  source.frequency_id = kFrequency;
  source.symbol_rate_id = kSymbolRate;
  source.horizontal_id = kHorizontal;
  if (advanced) {
    source.modulation_id = kModulation;
    source.code_rate_id = kCodeRate;
  }
  return source;
}

int AddSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                 TuneLists& lists) {
  AddSatelliteDialog dialog(view, host, lists);
  const int result = ui::RunModal(view.Window(), AddSatelliteTemplate(), dialog);
  // The dialog has already changed the table and the lists; what remains is to write the entry it
  // marked dirty.
  if (result == 1) SaveDirtySatellites(host, folder);
  return result == 1 ? 1 : 0;
}

int RenameSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                    TuneLists& lists) {
  SatelliteEntry* entry = CurrentSatellite(host);
  if (entry == nullptr) return 0;
  EditSatelliteDialog dialog(*entry);
  if (ui::RunModal(view.Window(), EditSatelliteTemplate(), dialog) != 1) return 0;
  // The host keeps a second copy of the current name, which must follow the entry. The table is
  // not sorted here, so nCurrentSatellite still names the row to redraw.
  CopyText(host.szCurrentSatellite, FixedText(entry->szName));
  lists.RedrawSatelliteRow(view, host.nCurrentSatellite);
  entry->fDirty = 1;
  SaveDirtySatellites(host, folder);
  return 1;
}

void DeleteSatellite(ui::DialogView& view, HostContext& host, const std::string& folder,
                     TuneLists& lists) {
  SatelliteEntry* entry = CurrentSatellite(host);
  if (entry == nullptr) {
    view.MessageBox("Select the satellite you wish to delete first", kEditCaption,
                    ui::Icon::kWarning, ui::Buttons::kOk);
    return;
  }
  char question[160];
  FormatText(question, sizeof question, "Are you sure you want to remove satellite \"%s\"?",
             std::string(FixedText(entry->szName)).c_str());
  if (view.MessageBox(question, kEditCaption, ui::Icon::kQuestion, ui::Buttons::kYesNo, 1) !=
      ui::Answer::kYes) {
    return;
  }
  // Needs the index, so it runs before nCurrentSatellite is reset. Removal and sorting can change
  // what the slots hold, which is why entry is not used again and the lists are refilled as a
  // whole.
  RemoveSatellite(host, folder, host.nCurrentSatellite);
  host.nCurrentSatellite = -1;
  host.nCurrentMux = -1;
  SortSatellites(host);
  lists.FillSatelliteLists(view);
}

int OpenAddMux(ui::DialogView& view, HostContext& host, const std::string& folder, TuneLists& lists,
               const MuxSource& source) {
  if (CurrentSatellite(host) == nullptr) {
    view.Beep();
    return 0;
  }
  // The values read here only feed the signal line of the new dialog; AddMux reads the same tune
  // controls again for the record.
  AddMuxDialog dialog(host, FieldNumber(view, source.frequency_id),
                      FieldNumber(view, source.symbol_rate_id),
                      view.IsChecked(source.horizontal_id));
  if (ui::RunModal(view.Window(), AddMuxTemplate(), dialog) != 1) return 0;
  AddMux(view, host, folder, lists, source);
  return 1;
}

// Builds the mux from the controls named by source plus fCircular and szNewMuxName, so the host
// must hold those two first, as OpenAddMux arranges through its dialog. False means no current
// satellite or a failed append, and then neither the lists nor the files are touched.
bool AddMux(ui::DialogView& view, HostContext& host, const std::string& folder, TuneLists& lists,
            const MuxSource& source) {
  SatelliteEntry* entry = CurrentSatellite(host);
  if (entry == nullptr) return false;
  MuxEntry mux{};
  mux.nFrequency = FieldNumber(view, source.frequency_id);
  mux.nSymbolRate = FieldNumber(view, source.symbol_rate_id);
  CopyText(mux.szPolarity, PolarityLetter(view.IsChecked(source.horizontal_id), host.fCircular));
  CopyText(mux.szName, FixedText(host.szNewMuxName));
  mux.nKind = kKindDvb;
  // The kind decides the section the mux belongs to. With a modulation list, index 0 or no
  // selection stays DVB, while index 8, "DVB-S2", sets fAdvancedOnly and the advanced kind.
  // Without a list, the tune mode tells DSS from DVB.
  if (source.modulation_id != 0) {
    const int modulation = view.ComboSelection(source.modulation_id);
    mux.nModulation = modulation < 0 ? 0 : modulation;
    if (mux.nModulation != 0) {
      mux.fAdvancedOnly = 1;
      mux.nKind = kKindAdvanced;
    }
    mux.nCodeRate = view.ComboSelection(source.code_rate_id);
  } else if (TuneModeKind() == kKindDss) {
    mux.nKind = kKindDss;
  }
  if (!AppendMux(*entry, mux)) return false;
  // The new mux is the last in the array, so its row is the count less one: with 5 muxes after the
  // append, row 4.
  lists.AppendMuxRow(view, entry->nMuxes - 1);
  entry->fDirty = 1;
  SaveDirtySatellites(host, folder);
  return true;
}

int RenameMux(ui::DialogView& view, HostContext& host, const std::string& folder,
              TuneLists& lists) {
  SatelliteEntry* entry = CurrentSatellite(host);
  if (entry == nullptr || !IsMux(*entry, host.nCurrentMux)) return 0;
  EditMuxDialog dialog(entry->pMuxes[host.nCurrentMux]);
  if (ui::RunModal(view.Window(), EditMuxTemplate(), dialog) != 1) return 0;
  lists.RedrawMuxRow(view, host.nCurrentMux);
  entry->fDirty = 1;
  SaveDirtySatellites(host, folder);
  return 1;
}

void RemoveMux(ui::DialogView& view, HostContext& host, const std::string& folder,
               TuneLists& lists) {
  SatelliteEntry* entry = CurrentSatellite(host);
  const int mux = host.nCurrentMux;
  if (entry == nullptr || !IsMux(*entry, mux)) {
    view.Beep();
    return;
  }
  // Out of memory: the mux stays, as if nothing had been asked.
  if (!RemoveMuxAt(*entry, mux)) {
    view.Beep();
    return;
  }
  // The row goes only after the record has, so list and array keep matching indices even when
  // RemoveMuxAt fails.
  lists.RemoveMuxRow(view, mux);
  entry->fDirty = 1;
  // The old index would now name the mux that followed, or none if the last one was removed.
  host.nCurrentMux = -1;
  SaveDirtySatellites(host, folder);
}

}  // namespace zv::sat
