/*
 * Fills two small modal dialogs and writes the typed description back when OK is pressed. OnInit
 * sets the texts and the focus, and OnCommand ends the dialog with 1 or 0, which tells the opener
 * whether anything was stored.
 */
#include "sourcehelper/terrestrial/small_dialogs.h"

#include "platform/bounded_text.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "sourcehelper/terrestrial/field_text.h"
#include "sourcehelper/terrestrial/terrestrial_controls.h"

namespace zv::terr {

void EditDescriptionDialog::OnInit(ui::DialogView& view) {
  view.SetText(kEditWhat, label_);
  view.SetText(kEditValue, value_);
  view.SetText(kEditDescription, FixedText(description_));
  view.Focus(kEditDescription, true);
}

void EditDescriptionDialog::OnCommand(ui::DialogView& view, int id) {
  if (id == kEditOk) {
    // The text must be fetched before EndDialog; the reference writes straight into the caller's
    // array.
    CopyText(description_, view.GetText(kEditDescription));
    view.EndDialog(1);
  } else if (id == kEditCancel) {
    view.EndDialog(0);
  }
}

void AddChannelDialog::OnInit(ui::DialogView& view) {
  // The channel is derived from the frequency for display only, and OK stores nothing but the
  // description.
  const int channel = cable_ ? CableChannel(frequency_, host_.fHRC == 1) : AtscChannel(frequency_);
  char text[64];
  FormatText(text, sizeof text, "Channel %d Frequency %d MHz", channel, frequency_);
  view.SetText(kAddValue, text);
  view.SetText(kAddDescription, "");
  view.Focus(kAddDescription, true);
}

void AddChannelDialog::OnCommand(ui::DialogView& view, int id) {
  if (id == kAddOk) {
    CopyText(host_.szNewMuxName, view.GetText(kAddDescription));
    view.EndDialog(1);
  } else if (id == kAddCancel) {
    view.EndDialog(0);
  }
}

}  // namespace zv::terr
