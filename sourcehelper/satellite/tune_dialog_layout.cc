// The three layouts of the satellite tune dialog and the LNB frequency
// warning. Geometry in dialog units; each list is wide enough for its
// columns and a vertical scroll bar in the font the columns are given for.
#include "sourcehelper/satellite/tune_controls.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "ui/template_builder.h"

namespace zv::sat {
namespace {

using ui::ControlKind;

// Labels have no behaviour; they get ids of their own all the same, so a
// backend can address every control.
enum LayoutLabel : int {
  // These ids count up from 1101 to 1108. A label added in the middle renumbers the ones after it.
  kLabelFrequency = 1101,
  kLabelSymbolRate,
  kLabelLnbFrequency,
  kLabelTone,
  kLabelModulation,
  kLabelCodeRate,
  kLabelSwitchInput,
  kLabelSatellites,
};

// Starts at 3101, clear of the warning's buttons and check box, which take 3001 to 3003, so the
// ids within that template stay distinct.
enum WarningLabel : int {
  kWarningIcon = 3101,
  kWarningLine1,
  kWarningLine2,
  kWarningLine3,
};

// Builds the three layouts from one list of controls, so a change here reaches each of them unless
// it tests the layout. What stands below the top block is placed relative to inputs_y, separator_y
// or lists_y, so that the extra row of the advanced layout pushes it down as a whole.
ui::DialogTemplate BuildTune(TuneLayout layout) {
  const bool advanced = layout == TuneLayout::kAdvanced;
  // The advanced layout puts its two lists above the switch inputs.
  const int dy = advanced ? 18 : 0;
  // DVB-S and DSS get inputs_y 58, separator_y 90, lists_y 110 and a height of 222. The advanced
  // layout adds 18 to each: 76, 108, 128 and 240.
  const int inputs_y = 58 + dy;
  const int separator_y = inputs_y + 32;
  const int lists_y = separator_y + 20;
  const char* name = layout == TuneLayout::kDvbs  ? "dvbs"
                     : layout == TuneLayout::kDss ? "dss"
                                                  : "adv";
  // The lists are 106 high, so a height of lists_y + 112 leaves 6 units below them.
  ui::TemplateBuilder b(name, "", 360, lists_y + 112);
  using K = ControlKind;

  b.Add(kLabelFrequency, K::kLabel, "Frequency", 7, 9, 52, 8);
  b.Add(kFrequency, K::kEdit, "", 62, 7, 50, 12, ui::kDigitsOnly | ui::kGroupStart);
  b.Add(kLabelSymbolRate, K::kLabel, "Symbol Rate", 7, 25, 52, 8);
  b.Add(kSymbolRate, K::kEdit, "", 62, 23, 50, 12, ui::kDigitsOnly | ui::kGroupStart);
  b.Add(kLabelLnbFrequency, K::kLabel, "LNB frequency", 7, 41, 52, 8);
  b.Add(kLnbFrequency, K::kEdit, "", 62, 39, 50, 12, ui::kDigitsOnly | ui::kGroupStart);

  // Three radios in one group: the first carries kGroupStart, and the next kGroupStart, on the
  // tone check box, ends the group. A flag on one of the other two would split the choice.
  b.Add(kHorizontal, K::kRadio, "Horizontal/LHCP", 124, 7, 80, 10, ui::kGroupStart);
  b.Add(kVertical, K::kRadio, "Vertical/RHCP", 124, 19, 80, 10);
  b.Add(kNoLnbPower, K::kRadio, "No LNB power", 124, 31, 80, 10);
  b.Add(kLabelTone, K::kLabel, "22KHz Tone", 124, 45, 44, 8);
  b.Add(kTone, K::kCheckBox, "Enabled", 170, 44, 50, 10, ui::kGroupStart);

  // Fills the 18 units that dy opened. These two combos exist in the advanced template alone, so
  // code shared by the layouts must ask for the layout before it uses them.
  if (advanced) {
    b.Add(kLabelModulation, K::kLabel, "Modulation", 7, 60, 52, 8);
    b.Add(kModulation, K::kComboList, "", 62, 58, 80, 120, ui::kGroupStart);
    b.Add(kLabelCodeRate, K::kLabel, "Code rate", 150, 60, 40, 8);
    b.Add(kCodeRate, K::kComboList, "", 192, 58, 50, 120, ui::kGroupStart);
  }

  b.Add(kLabelSwitchInput, K::kLabel, advanced ? "Switch Input" : "Switch Input:", 7, inputs_y + 1,
        52, 8);
  // Eight radios in two rows, 14 units apart, form a single choice because the flag stands on the
  // first one; the combo after D4 opens a group of its own.
  b.Add(kInputNone, K::kRadio, "None", 62, inputs_y, 32, 10, ui::kGroupStart);
  b.Add(kInputToneBurstA, K::kRadio, "TB-A", 96, inputs_y, 32, 10);
  b.Add(kInputToneBurstB, K::kRadio, "TB-B", 130, inputs_y, 32, 10);
  b.Add(kInputDish, K::kRadio, "Dish", 164, inputs_y, 30, 10);
  b.Add(kInputD1, K::kRadio, "D1", 62, inputs_y + 14, 32, 10);
  b.Add(kInputD2, K::kRadio, "D2", 96, inputs_y + 14, 32, 10);
  b.Add(kInputD3, K::kRadio, "D3", 130, inputs_y + 14, 32, 10);
  b.Add(kInputD4, K::kRadio, "D4", 164, inputs_y + 14, 30, 10);
  b.Add(kSwitchList, K::kComboList, "", 196, inputs_y - 1, 62, 120, ui::kGroupStart)
      .Name("Other switch input");

  b.Add(kTune, K::kButton, "Tune", 284, 7, 68, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kCancel, K::kButton, "Cancel", 284, 24, 68, 14);
  b.Add(kPositioner, K::kButton, "Positioner", 284, 41, 68, 14);
  // Takes the same height as the modulation row of the advanced layout. The code-rate combo there
  // ends at x 242, well short of 284, so the two don't meet.
  b.Add(kInputSetup, K::kButton, "Input Setup", 284, 58, 68, 14);
  b.Add(kLayoutIcon, K::kIcon, layout == TuneLayout::kDss ? "dss" : "satellite", 254, 8, 20, 20);

  b.Add(kSeparator, K::kSeparator, "", 7, separator_y, 346, 1);
  b.Add(kLabelSatellites, K::kLabel, "Satellites", 7, lists_y - 10, 60, 8);
  // Across the 360 units: satellite list 7 to 129, its buttons 132 to 146, mux list 152 to 336,
  // its buttons 339 to 353, where the separator ends too. Widening a list means moving everything
  // to its right.
  b.Add(kSatelliteList, K::kReportList, "", 7, lists_y, 122, 106, ui::kGroupStart);
  // The button columns of both lists repeat the texts "...", "add" and "delete"; the names are
  // what tells one from the other.
  b.Add(kSatelliteRename, K::kButton, "...", 132, lists_y, 14, 12, ui::kGroupStart)
      .Name("Edit satellite name");
  b.Add(kSatelliteAdd, K::kButton, "add", 132, lists_y + 14, 14, 12, ui::kSmallButton)
      .Name("Add satellite");
  b.Add(kSatelliteDelete, K::kButton, "delete", 132, lists_y + 28, 14, 12, ui::kSmallButton)
      .Name("Delete satellite");
  b.Add(kMoveDish, K::kButton, "dish", 132, lists_y + 42, 14, 12, ui::kSmallButton)
      .Name("Move dish to satellite");
  b.Add(kMuxTitle, K::kLabel, "", 152, lists_y - 10, 182, 8);
  // The title above names the satellite, or is empty.
  b.Add(kMuxList, K::kReportList, "", 152, lists_y, 184, 106, ui::kGroupStart).Name("Muxes");
  b.Add(kMuxRename, K::kButton, "...", 339, lists_y, 14, 12, ui::kGroupStart).Name("Edit mux name");
  b.Add(kMuxAdd, K::kButton, "add", 339, lists_y + 14, 14, 12, ui::kSmallButton).Name("Add mux");
  b.Add(kMuxDelete, K::kButton, "delete", 339, lists_y + 28, 14, 12, ui::kSmallButton)
      .Name("Delete mux");
  return b.Take();
}

// Icon on the left, text from x 34 to 223, which leaves the same margin of 7 on the right as on
// the left. The second line is 32 high because its text wraps over several rows.
ui::DialogTemplate BuildWarning() {
  ui::TemplateBuilder b("lnb_warning", "LNB Frequency Warning", 230, 104);
  using K = ControlKind;
  b.Add(kWarningIcon, K::kIcon, "warning", 7, 7, 20, 20);
  b.Add(kWarningLine1, K::kLabel, "Warning: The LNB frequency is zero.", 34, 7, 189, 8);
  b.Add(kWarningLine2, K::kLabel,
        "If you're attempting to tune L-Band frequencies this isn't a problem but if you're "
        "using the actual  receive frequency you must correct this first.",
        34, 20, 189, 32);
  b.Add(kWarningLine3, K::kLabel, "Do you want to continue?", 34, 56, 189, 8);
  // A row of its own: the check box's text needs more than the room beside
  // the buttons in wider fonts.
  b.Add(kWarningDontShow, K::kCheckBox, "Don't show this warning again", 34, 70, 189, 10,
        ui::kGroupStart);
  // Yes is the default button, so the Enter key goes on with a frequency of zero.
  b.Add(kWarningYes, K::kButton, "Yes", 120, 84, 50, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kWarningNo, K::kButton, "No", 173, 84, 50, 14);
  return b.Take();
}

}  // namespace

// The first call builds all three templates, whichever layout it asks for. They are static, so the
// returned reference stays good after the call.
const ui::DialogTemplate& TuneTemplate(TuneLayout layout) {
  static const ui::DialogTemplate dvbs = BuildTune(TuneLayout::kDvbs);
  static const ui::DialogTemplate dss = BuildTune(TuneLayout::kDss);
  static const ui::DialogTemplate adv = BuildTune(TuneLayout::kAdvanced);
  switch (layout) {
    case TuneLayout::kDss:
      return dss;
    case TuneLayout::kAdvanced:
      return adv;
    case TuneLayout::kDvbs:
      break;
  }
  return dvbs;
}

const ui::DialogTemplate& LnbWarningTemplate() {
  static const ui::DialogTemplate t = BuildWarning();
  return t;
}

}  // namespace zv::sat
