/*
 * Runs the modal satellite tune dialog: it fills the controls from the host's record, lets the
 * user pick a satellite, a mux and a switch input, and on Tune writes the choices back. Selecting
 * a satellite rebuilds mux_rows_, which maps each row of the mux list to an index in that entry's
 * mux table. Much of the state lives in HostContext and is shared with the dialogs opened from
 * here. RunTuneDialog must set fAdvanced and the tune mode before OnInit runs, because loading the
 * satellite files depends on both.
 */
#include "sourcehelper/satellite/tune_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/positioner/send_entry.h"
#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/lnb_settings.h"
#include "sourcehelper/satellite/number_text.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "sourcehelper/satellite/tune_controls.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat {
namespace {

constexpr unsigned kCtrlPollMs = 100;


// The file of the satellite last selected, for the Ctrl title. Kept for the
// library's lifetime, as szCurrentSatellite is by the host, so an opening
// that selects no satellite still names the file of that name.
std::string& LastFileName() {
  static std::string name;
  return name;
}

int SatelliteRows(const HostContext& host) {
  // Keeps the row count within aSatellites even if the host's count is negative or too large.
  return std::clamp(host.nSatellites, 0, ZV_MAX_SATELLITES);
}

// The first-time load expects every slot free; a host that only zeroed its
// record has slots at position 0, so they are freed as the reset does.
int PolarityOfRadios(ui::DialogView& view, int keep) {
  // The first checked radio wins. With none checked the caller's value stands, so a missing choice
  // does not turn into "no power".
  if (view.IsChecked(kHorizontal)) return 1;
  if (view.IsChecked(kVertical)) return 0;
  if (view.IsChecked(kNoLnbPower)) return -1;
  return keep;
}

// kInputNone is left out on purpose: OnCommand handles it apart, since it opens the manual LNB
// controls where these inputs lock them.
bool IsInputRadio(int id) {
  switch (id) {
    case kInputD1:
    case kInputD2:
    case kInputD3:
    case kInputD4:
    case kInputToneBurstA:
    case kInputToneBurstB:
    case kInputDish:
      return true;
    default:
      return false;
  }
}

}  // namespace

void LnbWarningDialog::OnInit(ui::DialogView& view) {
  view.Beep();
  view.Focus(kWarningYes, false);
}

void LnbWarningDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kWarningDontShow:
      // Stored as soon as the box is clicked, so the choice holds whichever button then closes the
      // warning.
      host_.fNoLNBZeroWarning = view.IsChecked(kWarningDontShow) ? 1 : 0;
      break;
    case kWarningYes:
      view.EndDialog(1);
      break;
    case kWarningNo:
      view.EndDialog(0);
      break;
    default:
      break;
  }
}

TuneDialog::TuneDialog(HostContext& host, TuneLayout layout, std::string folder)
    : host_(host), layout_(layout), folder_(std::move(folder)) {}

void TuneDialog::OnInit(ui::DialogView& view) {
  // While this is set, OnTextChanged ignores the frequency field, so filling the controls does not
  // run UpdateLNBSettings on a half-filled dialog. One run follows once everything is in place.
  opening_ = true;
  SourceContext& src = host_.SourceContext;
  view.SetText(kMuxTitle, "");
  // LoadSatellites needs an empty table, so the release has to come first. Without the flag the
  // table in the host's record is reused as it stands.
  if (sh::TakeFirstTimeFlag()) {
    ReleaseSatellites(host_);
    LoadSatellites(host_, folder_, TuneModeKind());
  }
  // Must be reset before the lists are filled: SelectSatellite stores the shown LNB for the
  // current satellite, and an index left from an earlier opening could get values that are not its
  // own.
  host_.nCurrentSatellite = -1;
  host_.nCurrentMux = -1;

  std::string caption = "Tune ";
  caption += FixedText(host_.szSourceName);
  if (src.fSerialReceiver) {
    caption += " plus ";
    caption += FixedText(host_.nSerialReceiverType);
  }
  view.SetCaption(caption);

  view.SetText(kFrequency, ShowUnsigned(src.nFrequency));
  view.SetCheck(kNoLnbPower, host_.nPolaritySelection == -1);
  view.SetCheck(kVertical, host_.nPolaritySelection == 0);
  view.SetCheck(kHorizontal, host_.nPolaritySelection == 1);
  view.SetText(kSymbolRate, ShowUnsigned(src.nSymbolRate));
  view.SetText(kLnbFrequency, ShowUnsigned(src.nLNBFrequency));
  view.SetCheck(kTone, src.f22kHz != 0);

  view.ComboClear(kSwitchList);
  // The first six inputs, four ports and two tone bursts, have radio buttons of their own, so the
  // list starts at index 6.
  for (int k = 6; k < ZV_LNB_INPUTS; ++k) view.ComboAdd(kSwitchList, InputNames()[k]);
  view.ComboSelect(kSwitchList, 0);

  const uint32_t caps = host_.dwSourceCaps;
  for (int id : {kInputD1, kInputD2, kInputD3, kInputD4}) view.Enable(id, caps != 0);
  view.Enable(kPositioner, (caps & ZV_CAP_POSITIONER) != 0);
  view.Enable(kInputToneBurstA, (caps & ZV_CAP_TONE_BURST) != 0);
  view.Enable(kInputToneBurstB, (caps & ZV_CAP_TONE_BURST) != 0);
  view.Enable(kInputDish, (caps & ZV_CAP_SWITCH_INPUTS) != 0);
  view.Enable(kSwitchList, (caps & ZV_CAP_SWITCH_INPUTS) != 0);

  SelectInputCode(view, src.nDiSEqCInput);
  EnableManualLnb(view, src.nDiSEqCInput == 0);
  // Taken before FillSatelliteLists, which may select a satellite and overwrite these controls.
  // RestoreSatelliteLNB falls back on this pair for a satellite without stored values.
  opening_lof_ = view.GetText(kLnbFrequency);
  opening_code_ = src.nDiSEqCInput;

  if (Advanced()) {
    view.ComboClear(kModulation);
    for (const std::string& name : Modulations()) view.ComboAdd(kModulation, name);
    view.ComboSelect(kModulation, src.nModulation);
    FillCodeRates(view, src.nModulation);
    view.ComboSelect(kCodeRate, src.nCodeRate);
  }

  // An empty database shows its empty lists too: "Add satellite" is the
  // way to the first one.
  view.ListSetColumns(kSatelliteList,
                      {{"Orbit", 50, ui::Align::kLeft}, {"Name", 110, ui::Align::kLeft}});
  view.ListSetColumns(kMuxList, {{"Freq", 50, ui::Align::kLeft},
                                 {"Pol", 35, ui::Align::kCenter},
                                 {"SR", 50, ui::Align::kCenter},
                                 {"Name", 120, ui::Align::kLeft}});
  FillSatelliteLists(view);

  // Cleared before the timer starts, so a Ctrl key already held counts as a change at the first
  // tick and brings up the file name.
  host_.fCtrlDown = 0;
  view.StartTimer(kCtrlTimer, kCtrlPollMs);
  view.Focus(kFrequency, true);
  opening_ = false;
  UpdateLNBSettings(view, host_, true);
  view.Enable(kMoveDish, (caps & ZV_CAP_POSITIONER) != 0);
}

// Satellite rows are table indexes, which shift when entries are sorted or removed, so the
// selection is found again by name; the first entry of that name wins. Without a match both lists
// stay unselected.
void TuneDialog::FillSatelliteLists(ui::DialogView& view) {
  host_.nHighlightedSatellite = -1;
  host_.nHighlightedMux = -1;
  host_.fIgnoreSatSelect = 0;
  host_.fIgnoreMuxSelect = 0;
  view.ListClear(kSatelliteList);
  view.ListClear(kMuxList);
  mux_rows_.clear();
  // The muxes shown are gone with their list; selecting the current
  // satellite again below names it once more.
  if (shown_satellite_ != -1) view.SetText(kMuxTitle, "Muxes");
  shown_satellite_ = -1;
  const int rows = SatelliteRows(host_);
  view.ListAddRows(kSatelliteList, rows);

  const std::string_view wanted = FixedText(host_.szCurrentSatellite);
  if (wanted.empty()) return;
  int found = -1;
  for (int k = 0; k < rows && found < 0; ++k) {
    if (FixedText(host_.aSatellites[k].szName) == wanted) found = k;
  }
  if (found < 0) return;
  host_.nHighlightedSatellite = found;
  // With the flag set, SelectSatellite leaves nHighlightedSatellite alone, so the highlight given
  // to this row outlasts the selection it triggers.
  host_.fIgnoreSatSelect = 1;
  // Runs SelectSatellite, as a click on the row would.
  view.ListSelect(kSatelliteList, found);
  view.ListSetHighlight(kSatelliteList, found, true);
  view.ListEnsureVisible(kSatelliteList, found);
  // A row that was selected already gives no selection notice.
  host_.fIgnoreSatSelect = 0;

  // Null when the selection gave no notice; mux_rows_ is then still empty and there is nothing to
  // match.
  const SatelliteEntry* entry = Shown();
  if (entry == nullptr) return;
  const SourceContext& src = host_.SourceContext;
  for (int row = 0; row < static_cast<int>(mux_rows_.size()); ++row) {
    const MuxEntry& mux = entry->pMuxes[mux_rows_[row]];
    // Frequency and symbol rate alone identify the tuned mux, and the first row that has both is
    // taken.
    if (mux.nFrequency != src.nFrequency || mux.nSymbolRate != src.nSymbolRate) continue;
    host_.nHighlightedMux = row;
    // Makes SelectMux return at once, so the controls keep the values of the host's record and
    // nCurrentMux stays -1 until the user picks a mux. It is cleared again below in case no notice
    // came to use it up.
    host_.fIgnoreMuxSelect = 1;
    view.ListSelect(kMuxList, row);
    view.ListSetHighlight(kMuxList, row, true);
    view.ListEnsureVisible(kMuxList, row);
    host_.fIgnoreMuxSelect = 0;
    break;
  }
}

const SatelliteEntry* TuneDialog::Shown() const {
  if (!IsEntry(host_, shown_satellite_)) return nullptr;
  return &host_.aSatellites[shown_satellite_];
}

// Gives -1 for a row outside the map and also for an index the entry no longer has, so callers can
// index pMuxes with any result that is not negative.
int TuneDialog::MuxOfRow(int row) const {
  const SatelliteEntry* entry = Shown();
  if (entry == nullptr || row < 0 || row >= static_cast<int>(mux_rows_.size())) return -1;
  const int mux = mux_rows_[row];
  return IsMux(*entry, mux) ? mux : -1;
}

void TuneDialog::AppendMuxRow(ui::DialogView& view, int mux) {
  // The map grows before the list does, because RowText looks the new row up in mux_rows_ when its
  // text is wanted.
  mux_rows_.push_back(mux);
  view.ListAddRows(kMuxList, 1);
  view.ListEnsureVisible(kMuxList, static_cast<int>(mux_rows_.size()) - 1);
}

int TuneDialog::RowOfMux(int mux) const {
  for (int row = 0; row < static_cast<int>(mux_rows_.size()); ++row) {
    if (mux_rows_[row] == mux) return row;
  }
  return -1;
}

void TuneDialog::RemoveMuxRow(ui::DialogView& view, int mux) {
  const int row = RowOfMux(mux);
  if (row < 0) return;
  // With rows {0, 2, 3} and mux 2 removed, this leaves {0, 3}, and the loop below turns that into
  // {0, 2}.
  mux_rows_.erase(mux_rows_.begin() + row);
  // The muxes after the removed one moved down by one in the table.
  for (int& later : mux_rows_) {
    if (later > mux) --later;
  }
  // nHighlightedMux is a row, not a mux index: it is dropped with its own row and moves up by one
  // when an earlier row goes.
  if (host_.nHighlightedMux == row) {
    host_.nHighlightedMux = -1;
  } else if (host_.nHighlightedMux > row) {
    --host_.nHighlightedMux;
  }
  view.ListDeleteRow(kMuxList, row);
}

void TuneDialog::RedrawSatelliteRow(ui::DialogView& view, int satellite) {
  if (satellite >= 0 && satellite < view.ListRowCount(kSatelliteList)) {
    view.ListRedrawRow(kSatelliteList, satellite);
  }
}

void TuneDialog::ShowSatelliteRow(ui::DialogView& view, int satellite) {
  if (satellite < 0 || satellite >= view.ListRowCount(kSatelliteList)) return;
  // Runs SelectSatellite, as a click on the row would.
  view.ListSelect(kSatelliteList, satellite);
  view.ListEnsureVisible(kSatelliteList, satellite);
}

void TuneDialog::RedrawMuxRow(ui::DialogView& view, int mux) {
  const int row = RowOfMux(mux);
  // A mux kept out of the list, such as an advanced-only one, has no row to redraw.
  if (row >= 0) view.ListRedrawRow(kMuxList, row);
}

// The order of steps matters: the satellite being left is stored while the controls still show its
// values, then the new one's values are restored, and only then are they noted as the baseline for
// the next change check.
void TuneDialog::SelectSatellite(ui::DialogView& view, int row) {
  if (!IsEntry(host_, row)) return;
  if (host_.nHighlightedSatellite != -1 && host_.fIgnoreSatSelect == 0) {
    // The list may have become shorter since the row was highlighted, so the row is checked before
    // it is touched.
    if (host_.nHighlightedSatellite < view.ListRowCount(kSatelliteList)) {
      view.ListSetHighlight(kSatelliteList, host_.nHighlightedSatellite, false);
    }
    host_.nHighlightedSatellite = -1;
  }
  // Passing over a satellite leaves its file as it was; one whose LNB or
  // input the user changed keeps them.
  if (host_.nCurrentSatellite != -1 && ShownLNBChanged(view)) {
    StoreSatelliteLNB(view, host_.nCurrentSatellite);
  }
  host_.nCurrentSatellite = row;
  RestoreSatelliteLNB(view, row);
  NoteShownLNB(view);
  const SatelliteEntry& entry = host_.aSatellites[row];
  // Both names must be set before SetMuxTitle, which builds the title from them.
  CopyText(host_.szCurrentSatellite, FixedText(entry.szName));
  LastFileName() = std::string(FixedText(entry.szFileName));

  view.ListClear(kMuxList);
  mux_rows_.clear();
  shown_satellite_ = row;
  SetMuxTitle(view);
  const int muxes = entry.pMuxes != nullptr ? std::max(entry.nMuxes, 0) : 0;
  for (int k = 0; k < muxes; ++k) {
    // Skipped muxes make rows and indexes differ: if mux 1 of four is advanced-only and the mode
    // is not, the map becomes {0, 2, 3} and row 1 stands for mux 2.
    if (entry.pMuxes[k].fAdvancedOnly && host_.fAdvanced != 1) continue;
    mux_rows_.push_back(k);
  }
  view.ListAddRows(kMuxList, static_cast<int>(mux_rows_.size()));
  host_.fIgnoreSatSelect = 0;
  // The old index belonged to the previous satellite's muxes and would name an unrelated one here.
  host_.nCurrentMux = -1;
}

void TuneDialog::SelectMux(ui::DialogView& view, int row) {
  // The flag covers a single notice and is used up by it, so the next click works normally.
  if (host_.fIgnoreMuxSelect == 1) {
    host_.fIgnoreMuxSelect = 0;
    return;
  }
  const int index = MuxOfRow(row);
  if (index < 0) return;
  if (host_.nHighlightedMux != -1) {
    if (host_.nHighlightedMux < view.ListRowCount(kMuxList)) {
      view.ListSetHighlight(kMuxList, host_.nHighlightedMux, false);
    }
    host_.nHighlightedMux = -1;
  }
  const MuxEntry mux = Shown()->pMuxes[index];
  view.SetText(kFrequency, ShowUnsigned(mux.nFrequency));
  view.SetText(kSymbolRate, ShowUnsigned(mux.nSymbolRate));
  // With a selection of -1 the radios stay as they are. Otherwise "H" and "L" check horizontal,
  // and any other text, even an empty one, checks vertical.
  if (host_.nPolaritySelection != -1) {
    const std::string_view pol = FixedText(mux.szPolarity);
    const bool horizontal = pol == "H" || pol == "L";
    view.SetCheck(kNoLnbPower, false);
    view.SetCheck(kHorizontal, horizontal);
    view.SetCheck(kVertical, !horizontal);
  }
  if (Advanced()) {
    view.ComboSelect(kModulation, mux.nModulation);
    // The rates must be filled first, since a code rate of -1 stands for the last item: in a list
    // of six it selects row 5.
    FillCodeRates(view, mux.nModulation);
    view.ComboSelect(kCodeRate,
                     mux.nCodeRate == -1 ? view.ComboCount(kCodeRate) - 1 : mux.nCodeRate);
  }
  UpdateLNBSettings(view, host_, false);
  // This is an index into the entry's mux table, unlike nHighlightedMux, which is a list row.
  host_.nCurrentMux = index;
}

void TuneDialog::StoreSatelliteLNB(ui::DialogView& view, int index) {
  if (!IsEntry(host_, index)) return;
  const int code = SelectedInputCode(view);
  // The sat:: prefix is needed because this method hides the function of the same name. A negative
  // code, meaning no input is selected, is stored as 0.
  sat::StoreSatelliteLNB(host_.aSatellites[index], folder_, view.GetText(kLnbFrequency),
                         code < 0 ? 0 : code);
}

void TuneDialog::RestoreSatelliteLNB(ui::DialogView& view, int index) {
  if (!IsEntry(host_, index)) return;
  std::string lof;
  std::string diseqc;
  // If either value is lacking both are replaced, so a stored LNB frequency is not paired with an
  // input from the opening.
  if (!ReadSatelliteLNB(host_.aSatellites[index], folder_, &lof, &diseqc)) {
    lof = opening_lof_;
    diseqc = std::to_string(opening_code_);
  }
  view.SetText(kLnbFrequency, lof);
  const int code = ReadInt(diseqc);
  SelectInputCode(view, code);
  // The manual LNB controls follow the restored input, as when the user
  // clicks it: editable exactly when it is "None".
  if (code >= 0 && code <= 20) EnableManualLnb(view, code == 0);
}

void TuneDialog::NoteShownLNB(ui::DialogView& view) {
  // The baseline is read back from the controls rather than taken from the restored text, so a
  // value that a control alters does not later pass for a change by the user.
  shown_lof_ = view.GetText(kLnbFrequency);
  shown_code_ = SelectedInputCode(view);
}

// A switch input's LNB follows the mux and the input setup: only the input
// is the user's choice then; without one the typed LNB frequency is.
bool TuneDialog::ShownLNBChanged(ui::DialogView& view) {
  const int code = SelectedInputCode(view);
  if (code != shown_code_) return true;
  // With code 0 and a baseline of "9750", typing "10600" is a change; with code 3 the same
  // difference is not.
  return code == 0 && view.GetText(kLnbFrequency) != shown_lof_;
}

// Clearing the list drops the old choice, so each caller selects a rate afterwards.
void TuneDialog::FillCodeRates(ui::DialogView& view, int modulation) {
  view.ComboClear(kCodeRate);
  for (const std::string& rate : CodeRates(modulation)) view.ComboAdd(kCodeRate, rate);
}

void TuneDialog::SetMuxTitle(ui::DialogView& view) {
  // Without a satellite the title names none: "Muxes", not "Muxes on ".
  const std::string_view name = FixedText(host_.szCurrentSatellite);
  std::string title = name.empty() ? "Muxes" : "Muxes on " + std::string(name);
  if (host_.fCtrlDown && !name.empty()) {
    title += " - ";
    title += LastFileName();
  }
  view.SetText(kMuxTitle, title);
}

void TuneDialog::OnTimer(ui::DialogView& view, int timer_id) {
  if (timer_id != kCtrlTimer) return;
  const bool down = view.IsCtrlDown();
  // The title is rewritten only when the key's state changes, not at every tick.
  if (down && host_.fCtrlDown == 0) {
    host_.fCtrlDown = 1;
    SetMuxTitle(view);
  } else if (!down && host_.fCtrlDown == 1) {
    host_.fCtrlDown = 0;
    SetMuxTitle(view);
  }
}

void TuneDialog::OnTextChanged(ui::DialogView& view, int id) {
  // A new frequency can cross the switch frequency and so need another LNB frequency or tone.
  if (id == kFrequency && !opening_) UpdateLNBSettings(view, host_, true);
}

void TuneDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  switch (id) {
    case kSatelliteList: {
      const int row = view.ListSelection(kSatelliteList);
      if (row >= 0) SelectSatellite(view, row);
      break;
    }
    case kMuxList: {
      const int row = view.ListSelection(kMuxList);
      if (row >= 0) SelectMux(view, row);
      break;
    }
    case kSwitchList:
      // The switch list counts only while its radio is checked; otherwise a new choice in it
      // leaves the LNB settings alone.
      if (view.IsChecked(kInputDish)) {
        EnableManualLnb(view, false);
        UpdateLNBSettings(view, host_, false);
      }
      break;
    case kModulation:
      if (Advanced()) {
        const int modulation = view.ComboSelection(kModulation);
        FillCodeRates(view, modulation);
        view.ComboSelect(kCodeRate, DefaultCodeRate(modulation));
      }
      break;
    default:
      break;
  }
}

void TuneDialog::OnDoubleClick(ui::DialogView& view, int id, int row) {
  // Tune reads the controls, not the row, so this relies on the selection notice having copied the
  // mux into them.
  if (id == kMuxList && MuxOfRow(row) >= 0) Tune(view);
}

void TuneDialog::OnCommand(ui::DialogView& view, int id) {
  if (IsInputRadio(id)) {
    EnableManualLnb(view, false);
    UpdateLNBSettings(view, host_, false);
    return;
  }
  switch (id) {
    case kHorizontal:
    case kVertical:
      UpdateLNBSettings(view, host_, false);
      break;
    case kInputNone:
      EnableManualLnb(view, true);
      // "zero" stands for no number: what the user types next replaces it.
      if (view.GetText(kLnbFrequency) == "zero") view.Focus(kLnbFrequency, true);
      break;
    case kTune:
      Tune(view);
      break;
    case kCancel:
      view.EndDialog(0);
      break;
    case kPositioner:
      OpenPositioner(view);
      break;
    case kInputSetup:
      OpenInputSetup(view);
      break;
    case kMoveDish:
      MoveDish(view);
      break;
    case kSatelliteRename:
    case kSatelliteAdd:
    case kSatelliteDelete:
      OnSatelliteButton(view, id);
      break;
    case kMuxRename:
    case kMuxAdd:
    case kMuxDelete:
      OnMuxButton(view, id);
      break;
    default:
      break;
  }
}

void TuneDialog::Tune(ui::DialogView& view) {
  SourceContext& src = host_.SourceContext;
  src.nFrequency = static_cast<int>(ReadUnsigned(view.GetText(kFrequency)));
  host_.nPolaritySelection = PolarityOfRadios(view, host_.nPolaritySelection);
  const int code = SelectedInputCode(view);
  // A port or tone-burst input keeps the supply its LNB settings gave.
  if (code < 1 || code > 6) src.nPolarity = host_.nPolaritySelection;
  src.nSymbolRate = static_cast<int>(ReadUnsigned(view.GetText(kSymbolRate)));
  src.nLNBFrequency = static_cast<int>(ReadUnsigned(view.GetText(kLnbFrequency)));
  // Any answer but Yes returns to the dialog, which stays open, and this method has written no
  // satellite file by then.
  if (src.nLNBFrequency == 0 && host_.fNoLNBZeroWarning == 0) {
    LnbWarningDialog warning(host_);
    if (ui::RunModal(view.Window(), LnbWarningTemplate(), warning) != 1) return;
  }
  src.f22kHz = view.IsChecked(kTone) ? 1 : 0;
  // Without a selected input the code is negative and the record keeps its previous one.
  if (code >= 0) src.nDiSEqCInput = code;
  if (Advanced()) {
    src.nModulation = view.ComboSelection(kModulation);
    src.nCodeRate = view.ComboSelection(kCodeRate);
  }
  // Unlike SelectSatellite, this does not ask whether the LNB changed: tuning confirms the shown
  // values for the current satellite.
  if (host_.nCurrentSatellite != -1) StoreSatelliteLNB(view, host_.nCurrentSatellite);
  // Cancel skips this step, so entries with fDirty set then stay unsaved in the host's table.
  SaveDirtySatellites(host_, folder_);
  view.EndDialog(1);
}

void TuneDialog::OpenPositioner(ui::DialogView& view) {
  SourceContext& src = host_.SourceContext;
  // The positioner dialog works on the host's record, so the shown polarity and tone are lent to
  // it and taken back afterwards; only Tune makes them lasting.
  const int kept_polarity = src.nPolarity;
  const int kept_tone = src.f22kHz;
  src.nPolarity = PolarityOfRadios(view, src.nPolarity);
  src.f22kHz = view.IsChecked(kTone) ? 1 : 0;
  SourceHelper_DiSEqCPositionerDialog(view.Window());
  src.nPolarity = kept_polarity;
  src.f22kHz = kept_tone;
}

void TuneDialog::OpenInputSetup(ui::DialogView& view) {
  const int code = SelectedInputCode(view);
  // Codes count from 1 and the setup's inputs from 0: code 3 opens input 2, while "None" or no
  // selection opens input 0.
  InputSetupDialog setup(host_, code >= 1 ? code - 1 : 0);
  if (ui::RunModal(view.Window(), InputSetupTemplate(), setup) == 1) {
    UpdateLNBSettings(view, host_, true);
  }
}

void TuneDialog::MoveDish(ui::DialogView& view) {
  if (!IsEntry(host_, host_.nCurrentSatellite)) {
    view.MessageBox("Select the satellite you wish to move to first", sh::kHelperCaption,
                    ui::Icon::kWarning, ui::Buttons::kOk);
    return;
  }
  // Both values at zero count as not entered. A site on the equator, with latitude 0 and longitude
  // 100, still passes.
  if (host_.nSiteLatitude == 0 && host_.nSiteLongitude == 0) {
    view.MessageBox("Please enter your latitude and longitude by pressing the Positioner button",
                    sh::kHelperCaption, ui::Icon::kError, ui::Buttons::kOk);
    return;
  }
  const SatelliteEntry& entry = host_.aSatellites[host_.nCurrentSatellite];
  // Positions are kept in tenths of a degree, with the side in fWest: 192 east becomes 19200, and
  // 300 west becomes -30000.
  const int thousandths = entry.nPosition * 100;
  host_.nUSALSOrbitalPosition = entry.fWest ? -thousandths : thousandths;
  pos::USALSGoTo(host_, view.Window());
}

void TuneDialog::OnSatelliteButton(ui::DialogView& view, int id) {
  // Only Rename depends on this check; AddSatellite and DeleteSatellite are called with or without
  // a selection.
  const bool selected = IsEntry(host_, host_.nCurrentSatellite);
  switch (id) {
    case kSatelliteRename:
      if (!selected) {
        view.Beep();
      } else {
        RenameSatellite(view, host_, folder_, *this);
      }
      break;
    case kSatelliteAdd:
      AddSatellite(view, host_, folder_, *this);
      break;
    case kSatelliteDelete:
      DeleteSatellite(view, host_, folder_, *this);
      break;
    default:
      break;
  }
}

void TuneDialog::OnMuxButton(ui::DialogView& view, int id) {
  switch (id) {
    case kMuxRename:
      if (host_.nCurrentMux != -1) RenameMux(view, host_, folder_, *this);
      break;
    case kMuxAdd:
      if (!IsEntry(host_, host_.nCurrentSatellite)) {
        view.Beep();
      } else {
        OpenAddMux(view, host_, folder_, *this, TuneMuxSource(Advanced()));
      }
      break;
    case kMuxDelete:
      RemoveMux(view, host_, folder_, *this);
      break;
    default:
      break;
  }
}

void TuneDialog::OnDestroy(ui::DialogView& view) { view.StopTimer(kCtrlTimer); }

// The lists are given row counts only and get their text here from the table, so a changed entry
// needs just a redraw. A row that no longer maps to an entry or mux shows as empty.
std::string TuneDialog::RowText(int list_id, int row, int column) {
  if (list_id == kSatelliteList) {
    if (!IsEntry(host_, row)) return {};
    const SatelliteEntry& entry = host_.aSatellites[row];
    if (column == 0) return ShowPosition(entry.nPosition, entry.fWest != 0);
    if (column == 1) return std::string(FixedText(entry.szName));
    return {};
  }
  if (list_id == kMuxList) {
    const int index = MuxOfRow(row);
    if (index < 0) return {};
    const MuxEntry& mux = Shown()->pMuxes[index];
    switch (column) {
      case 0:
        return std::to_string(mux.nFrequency);
      case 1:
        return std::string(FixedText(mux.szPolarity));
      case 2:
        return std::to_string(mux.nSymbolRate);
      case 3:
        return std::string(FixedText(mux.szName));
      default:
        return {};
    }
  }
  return {};
}

std::string SatelliteFolder() {
  std::string folder = sh::HostDirectory();
  folder += plat::kPathSeparator;
  folder += "Satellites";
  // The trailing separator lets a file name be appended directly.
  folder += plat::kPathSeparator;
  return folder;
}

// Every mode other than "DSS" counts as DVB.
int TuneModeKind() { return std::strcmp(sh::TuneMode(), "DSS") == 0 ? kKindDss : kKindDvb; }

int RunTuneDialog(HWND parent, TuneLayout layout, const std::string& folder) {
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;
  host->fAdvanced = layout == TuneLayout::kAdvanced ? 1 : 0;
  sh::SetTuneMode(layout == TuneLayout::kDss ? "DSS" : "DVB");
  TuneDialog dialog(*host, layout, folder);
  // Only a result of 1, which Tune gives, is reported as 1; Cancel and any other result become 0,
  // the same as having no host.
  return ui::RunModal(parent, TuneTemplate(layout), dialog) == 1 ? 1 : 0;
}

}  // namespace zv::sat
