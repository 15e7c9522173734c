/*
 * Builds the templates of the terrestrial and cable dialogs and hands each out by const reference.
 * The Build functions place controls one after another at fixed positions, with the rows common to
 * several dialogs drawn from the Add helpers. Order matters: Limit and Name apply to the control
 * added just before them. The ids given here are the ones the dialog classes use to read and fill
 * their controls.
 */
#include "sourcehelper/terrestrial/layouts.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "sourcehelper/terrestrial/terrestrial_controls.h"
#include "ui/template_builder.h"

namespace zv::terr {
namespace {

using K = ui::ControlKind;
using ui::TemplateBuilder;

// Labels have no behaviour; they get ids all the same, so a backend and a
// smoke test can address every control.
enum LayoutLabel : int {
  // Each dialog has its own starting number and the following labels count up from it, so
  // kLabelAtscFrequency is 5103. A label inserted in the middle shifts the ones after it.
  kLabelDvbtFrequency = 4101,
  kLabelDvbtInversion,
  kLabelDvbtBandwidth,
  kLabelDvbtAntenna,
  kLabelDvbtMuxes,
  kLabelDvbtBandplan,
  kLabelAtscLogo = 5101,
  kLabelAtscChannel,
  kLabelAtscFrequency,
  kLabelAtscMuxes,
  kLabelDvbcFrequency = 6101,
  kLabelDvbcSymbolRate,
  kLabelDvbcQamMode,
  kLabelDvbcInversion,
  kLabelDvbcBandwidth,
  kLabelDvbcMuxes,
  kLabelEditDescription = 7051,
  kLabelAddWhat = 7151,
  kLabelAddDescription,
};

// One control of a row that several layouts share, placed from the row's top.
struct RowControl {
  int id;
  K kind;
  const char* caption;
  // x is measured from the dialog's left edge, while dy is added to the row's top.
  int x, dy, width, height;
  uint32_t flags;
};

// A row at top 24 with a control at dy 14 places that control at 38, so moving a whole row means
// changing one number.
void AddRows(TemplateBuilder& b, int top, std::initializer_list<RowControl> row) {
  for (const RowControl& c : row) {
    b.Add(c.id, c.kind, c.caption, c.x, top + c.dy, c.width, c.height, c.flags);
  }
}

// The frequency field the DVB layouts start with, its label on the field's
// text line.
void AddFrequencyRow(TemplateBuilder& b, int label, int field) {
  // The label is 8 high and the field 12, so a dy of 2 centres the label on the field.
  AddRows(b, 7, {{label, K::kLabel, "Frequency MHz", 7, 2, 76, 8, 0},
                 {field, K::kEdit, "", 86, 0, 56, 12, ui::kGroupStart}});
  // Applies to the field, which must therefore stay last in the row. 127 is also as many
  // characters as ReadKHz looks at.
  b.Limit(127);
}

// The DVB-T and DVB-C dialogs have separate ids for the same controls. All members are plain ints
// filled by position, so the compiler will not notice two that are swapped.
struct InversionAndBandwidth {
  int inversion_label, inversion_yes, inversion_no;
  int bandwidth_label, bandwidth6, bandwidth7, bandwidth8;
};

// "Spectrum Inversion" and "Signal Bandwidth", each a label and its radio
// group, from top down.
void AddInversionAndBandwidth(TemplateBuilder& b, int top, const InversionAndBandwidth& ids) {
  // Takes up 24 units from top: the inversion row at 0 and the bandwidth row at 14, each radio 10
  // high. Only the first radio of each row carries kGroupStart, so Yes/No and the three bandwidths
  // stay separate choices.
  AddRows(b, top,
          {{ids.inversion_label, K::kLabel, "Spectrum Inversion", 7, 1, 76, 8, 0},
           {ids.inversion_yes, K::kRadio, "Yes", 86, 0, 32, 10, ui::kGroupStart},
           {ids.inversion_no, K::kRadio, "No", 120, 0, 32, 10, 0},
           {ids.bandwidth_label, K::kLabel, "Signal Bandwidth", 7, 15, 76, 8, 0},
           {ids.bandwidth6, K::kRadio, "6 MHz", 86, 14, 40, 10, ui::kGroupStart},
           {ids.bandwidth7, K::kRadio, "7 MHz", 128, 14, 40, 10, 0},
           {ids.bandwidth8, K::kRadio, "8 MHz", 170, 14, 40, 10, 0}});
}

// The dialog's two buttons, top right.
void AddCloseButtons(TemplateBuilder& b, int x, int width, int ok, const char* ok_caption,
                     int cancel) {
  // The buttons lie at 7 and 24, which leaves 3 units between them. The first is the default
  // button.
  AddRows(b, 7,
          {{ok, K::kButton, ok_caption, x, 0, width, 14, ui::kDefaultButton | ui::kGroupStart},
           {cancel, K::kButton, "Cancel", x, 17, width, 14, 0}});
}

ui::DialogTemplate BuildDvbt() {
  // The caption is left to DvbtDialog::OnInit, which knows the source name.
  TemplateBuilder b("dvbt", "", 292, 236);
  AddFrequencyRow(b, kLabelDvbtFrequency, kDvbtFrequency);
  AddInversionAndBandwidth(b, 24,
                           {kLabelDvbtInversion, kDvbtInversionYes, kDvbtInversionNo,
                            kLabelDvbtBandwidth, kDvbtBandwidth6, kDvbtBandwidth7,
                            kDvbtBandwidth8});
  // Continues the 14-unit steps of the helper's rows: inversion at 24, bandwidth at 38, antenna
  // power at 52.
  b.Add(kLabelDvbtAntenna, K::kLabel, "Active Antenna Power", 7, 53, 76, 8);
  b.Add(kDvbtAntennaPower, K::kCheckBox, "Enabled", 86, 52, 56, 10, ui::kGroupStart);
  AddCloseButtons(b, 224, 60, kDvbtTune, "Tune", kDvbtCancel);

  b.Add(kLabelDvbtMuxes, K::kLabel, "Muxes", 7, 70, 60, 8);
  b.Add(kDvbtMuxList, K::kReportList, "", 7, 80, 256, 100, ui::kGroupStart);
  // The caption says little about what the button does, so Name supplies a description.
  b.Add(kDvbtEdit, K::kButton, "...", 266, 80, 18, 12, ui::kGroupStart)
      .Name("Edit mux description");
  b.Add(kDvbtDelete, K::kButton, "delete", 266, 94, 18, 12, ui::kSmallButton).Name("Delete mux");

  b.Add(kLabelDvbtBandplan, K::kLabel, "Bandplan", 7, 189, 40, 8);
  // The height covers the dropped-down list as well, as in Windows dialog resources; 187 + 140
  // lies beyond the dialog's 236.
  b.Add(kDvbtBandplan, K::kComboList, "", 48, 187, 150, 140, ui::kGroupStart);
  b.Add(kDvbtScan, K::kButton, "Scan", 204, 186, 59, 14, ui::kGroupStart);
  b.Add(kDvbtProgress, K::kProgress, "", 7, 205, 256, 10).Name("Scan progress");
  // Starts empty and is filled by DvbtScanProgress::Status during a scan.
  b.Add(kDvbtStatus, K::kLabel, "", 7, 220, 256, 8);
  return b.Take();
}

// One builder serves all three layouts with the same control ids, so one dialog can run any of
// them. The layouts differ in the logo, the option controls beside or above the list, and what is
// disabled.
ui::DialogTemplate BuildAtsc(AtscLayout layout) {
  const bool isdbt = layout == AtscLayout::kIsdbt;
  const char* name = layout == AtscLayout::kAtsc ? "atsc" : layout == AtscLayout::kQam ? "qam" : "isdbt";
  // Used by the two layouts with a text logo; the ATSC layout shows an icon instead.
  const char* logo = layout == AtscLayout::kQam ? "QAM Cable" : "ISDB-T";
  // The ISDB-T layout's controls beyond the frequency field, Tune and Cancel
  // have no behaviour, so they are shown disabled.
  const uint32_t inert = isdbt ? static_cast<uint32_t>(ui::kDisabled) : 0u;
  TemplateBuilder b(name, "", 262, 214);
  if (layout == AtscLayout::kAtsc) {
    // The logo: 32 pixels at 96 DPI, where the other layouts have their text.
    b.Add(kLabelAtscLogo, K::kIcon, "atsc", 26, 8, 21, 20);
  } else {
    b.Add(kLabelAtscLogo, K::kLabel, logo, 7, 12, 58, 10, ui::kCentered);
  }
  b.Add(kLabelAtscChannel, K::kLabel, "Channel", 70, 9, 70, 8);
  b.Add(kAtscChannel, K::kEdit, "", 142, 7, 40, 12, ui::kDigitsOnly | ui::kGroupStart | inert);
  b.Add(kLabelAtscFrequency, K::kLabel, "or frequency MHz", 70, 25, 70, 8);
  // The one input field without inert: in the ISDB-T layout it is all the user can fill in.
  b.Add(kAtscFrequency, K::kEdit, "", 142, 23, 40, 12, ui::kDigitsOnly | ui::kGroupStart);
  if (isdbt) {
    b.Add(kAtscCableMode, K::kCheckBox, "Cable Mode", 70, 39, 70, 10, ui::kGroupStart | inert);
  }
  AddCloseButtons(b, 194, 60, kAtscTune, "Tune", kAtscCancel);

  b.Add(kLabelAtscMuxes, K::kLabel, "Muxes", 7, 54, 60, 8);
  b.Add(kAtscMuxList, K::kReportList, "", 7, 64, 226, 100, ui::kGroupStart | inert);
  b.Add(kAtscEdit, K::kButton, "...", 236, 64, 18, 12, ui::kGroupStart | inert)
      .Name("Edit mux description");
  b.Add(kAtscAdd, K::kButton, "add", 236, 78, 18, 12, ui::kSmallButton | inert).Name("Add mux");
  b.Add(kAtscDelete, K::kButton, "delete", 236, 92, 18, 12, ui::kSmallButton | inert)
      .Name("Delete mux");

  b.Add(kAtscScan, K::kButton, "Scan", 7, 170, 59, 14, ui::kGroupStart | inert);
  if (layout == AtscLayout::kAtsc) {
    // These options need no inert flag, since neither branch is taken for ISDB-T.
    b.Add(kAtscUhfOnly, K::kCheckBox, "UHF Only", 74, 172, 60, 10, ui::kGroupStart);
  } else if (layout == AtscLayout::kQam) {
    b.Add(kAtscIrc, K::kRadio, "IRC", 74, 172, 36, 10, ui::kGroupStart);
    // No kGroupStart here, so HRC belongs to the group IRC opens and the two exclude each other.
    b.Add(kAtscHrc, K::kRadio, "HRC", 112, 172, 36, 10);
  }
  // Hidden in the template, unlike the DVB-T progress bar, which is visible from the start.
  b.Add(kAtscProgress, K::kProgress, "", 7, 188, 226, 10, ui::kHidden | inert)
      .Name("Scan progress");
  b.Add(kAtscStatus, K::kLabel, "", 7, 201, 226, 8, inert);
  return b.Take();
}

ui::DialogTemplate BuildDvbc() {
  TemplateBuilder b("dvbc", "", 274, 216);
  AddFrequencyRow(b, kLabelDvbcFrequency, kDvbcFrequency);
  // The symbol rate field lies at 23 and the mode combo at 39. Digits only suits ReadWhole, which
  // stops at the first other character.
  AddRows(b, 23,
          {{kLabelDvbcSymbolRate, K::kLabel, "Symbol Rate", 7, 2, 76, 8, 0},
           {kDvbcSymbolRate, K::kEdit, "", 86, 0, 56, 12, ui::kDigitsOnly | ui::kGroupStart},
           {kLabelDvbcQamMode, K::kLabel, "QAM Mode", 7, 18, 76, 8, 0},
           {kDvbcQamMode, K::kComboList, "", 86, 16, 56, 100, ui::kGroupStart}});
  AddInversionAndBandwidth(b, 56,
                           {kLabelDvbcInversion, kDvbcInversionYes, kDvbcInversionNo,
                            kLabelDvbcBandwidth, kDvbcBandwidth6, kDvbcBandwidth7,
                            kDvbcBandwidth8});
  AddCloseButtons(b, 206, 60, kDvbcTune, "Tune", kDvbcCancel);
  // 32 pixels at 96 DPI, centred under the buttons.
  b.Add(kDvbcIcon, K::kIcon, "cable", 226, 46, 21, 20);
  // DvbcDialog::OnInit shrinks the dialog to this line when there are no muxes. Whatever must stay
  // visible then has to lie above it, and the list with its label below.
  b.Add(kDvbcSeparator, K::kSeparator, "", 7, 88, 260, 1);
  b.Add(kLabelDvbcMuxes, K::kLabel, "Muxes", 7, 96, 60, 8);
  b.Add(kDvbcMuxList, K::kReportList, "", 7, 106, 260, 102, ui::kGroupStart);
  return b.Take();
}

ui::DialogTemplate BuildEditDescription() {
  TemplateBuilder b("edit_description", "", 236, 62);
  b.SetCaption("Edit Channel Description");
  b.Add(kEditWhat, K::kLabel, "Frequency", 7, 9, 50, 8);
  b.Add(kEditValue, K::kLabel, "", 60, 9, 110, 8);
  b.Add(kLabelEditDescription, K::kLabel, "Description", 7, 26, 50, 8);
  b.Add(kEditDescription, K::kEdit, "", 60, 24, 110, 12, ui::kGroupStart).Limit(47);
  AddCloseButtons(b, 178, 50, kEditOk, "OK", kEditCancel);
  return b.Take();
}

ui::DialogTemplate BuildAddChannel() {
  TemplateBuilder b("add_channel", "", 256, 62);
  b.SetCaption("Add Channel");
  b.Add(kLabelAddWhat, K::kLabel, "Channel/Freq", 7, 9, 50, 8);
  b.Add(kAddValue, K::kLabel, "", 60, 9, 130, 8);
  b.Add(kLabelAddDescription, K::kLabel, "Description", 7, 26, 50, 8);
  b.Add(kAddDescription, K::kEdit, "", 60, 24, 130, 12, ui::kGroupStart).Limit(63);
  AddCloseButtons(b, 198, 50, kAddOk, "OK", kAddCancel);
  return b.Take();
}

}  // namespace

const ui::DialogTemplate& DvbtTemplate() {
  // Built at the first call and kept until the program ends, so callers may hold the reference.
  // C++ makes the initialisation of a local static happen once even if threads race for it.
  static const ui::DialogTemplate t = BuildDvbt();
  return t;
}

const ui::DialogTemplate& AtscTemplate(AtscLayout layout) {
  // The first call builds all three, whichever layout it asks for.
  static const ui::DialogTemplate atsc = BuildAtsc(AtscLayout::kAtsc);
  static const ui::DialogTemplate qam = BuildAtsc(AtscLayout::kQam);
  static const ui::DialogTemplate isdbt = BuildAtsc(AtscLayout::kIsdbt);
  switch (layout) {
    case AtscLayout::kQam:
      return qam;
    case AtscLayout::kIsdbt:
      return isdbt;
    // Leaves the switch for the return below, which also answers for a value outside the
    // enumeration.
    case AtscLayout::kAtsc:
      break;
  }
  return atsc;
}

const ui::DialogTemplate& DvbcTemplate() {
  static const ui::DialogTemplate t = BuildDvbc();
  return t;
}

const ui::DialogTemplate& EditDescriptionTemplate() {
  static const ui::DialogTemplate t = BuildEditDescription();
  return t;
}

const ui::DialogTemplate& AddChannelTemplate() {
  static const ui::DialogTemplate t = BuildAddChannel();
  return t;
}

}  // namespace zv::terr
