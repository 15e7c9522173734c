// The three layouts of the UDP/TCP dialog and the description editor, in
// dialog units. The list is wide enough for its columns and a vertical
// scroll bar in the font the columns are given for.
#include <cstdint>

#include "sourcehelper/network/stream_dialog.h"
#include "ui/template_builder.h"

namespace zv::net {
namespace {

using ui::ControlKind;
using ui::TemplateBuilder;

// Lays out one mode from top to bottom, with y as the top of the next row; each row takes 16
// units. Multicast has three rows and reaches y = 55, TCP two and 39, unicast one and 23. The
// controls a mode leaves out do not exist, so StreamDialog must test the mode before it uses them.
ui::DialogTemplate MakeStream(int mode) {
  static const char* const kNames[] = {"stream_multicast", "stream_unicast", "stream_tcp"};
  TemplateBuilder b(kNames[mode], StreamDialogTitle(mode), 280, 0);
  using K = ControlKind;
  int y = 7;
  if (mode != kModeUnicast) {
    b.Add(kStreamAddressLabel, K::kLabel, mode == kModeMulticast ? "UDP Address" : "IP Address", 7,
          y + 2, 64, 8);
    b.Add(kStreamAddress, K::kEdit, "", 74, y, 110, 12, ui::kGroupStart).Limit(259);
    y += 16;
  }
  b.Add(kStreamPortLabel, K::kLabel, "Port Number", 7, y + 2, 64, 8);
  // Ten digits are enough for the largest 32-bit number, 4294967295.
  b.Add(kStreamPort, K::kEdit, "", 74, y, 44, 12, ui::kDigitsOnly | ui::kGroupStart).Limit(10);
  y += 16;
  if (mode == kModeMulticast) {
    b.Add(kStreamInterfaceLabel, K::kLabel, "Interface Address", 7, y + 2, 64, 8);
    b.Add(kStreamInterface, K::kComboList, "", 74, y, 110, 100, ui::kGroupStart);
    y += 16;
  }
  b.Add(kStreamOk, K::kButton, "OK", 213, 7, 60, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kStreamCancel, K::kButton, "Cancel", 213, 24, 60, 14);
  // Cancel ends at 24 + 14 = 38, so 42 leaves a gap of 4. This applies to unicast and TCP;
  // multicast is already at 55.
  if (y < 42) y = 42;  // below the two buttons
  b.Add(kStreamListLabel, K::kLabel, "Recently Used", 7, y + 2, 80, 8);
  y += 12;
  b.Add(kStreamList, K::kReportList, "", 7, y, 246, 110, ui::kGroupStart);
  // The list ends at 7 + 246 = 253. The small buttons fill 259 to 273, which leaves the margin of
  // 7 in a width of 280.
  b.Add(kStreamEdit, K::kButton, "...", 259, y, 14, 12, ui::kGroupStart).Name("Edit description");
  b.Add(kStreamDelete, K::kButton, "delete", 259, y + 14, 14, 12, ui::kSmallButton).Name("Delete stream");
  // Never seen, so it may lie over the list. It carries the description of the chosen stream to
  // Accept.
  b.Add(kStreamDescription, K::kEdit, "", 7, y, 10, 12, ui::kHidden).Limit(255).Name("Description");
  // The height is known only now: multicast has its list at 67 and becomes 184 high, the other two
  // have it at 54 and become 171.
  b.SetSize(280, y + 110 + 7);
  return b.Take();
}

ui::DialogTemplate MakeEditDescription() {
  TemplateBuilder b("edit_stream_description", "Edit Stream Description", 250, 62);
  using K = ControlKind;
  b.Add(kEditValueLabel, K::kLabel, "Address", 7, 9, 44, 8);
  // Read-only, since it just shows which stream is being described; the description is the one
  // field to edit.
  b.Add(kEditValue, K::kEdit, "", 54, 7, 120, 12, ui::kReadOnly);
  b.Add(kEditDescriptionLabel, K::kLabel, "Description", 7, 25, 44, 8);
  b.Add(kEditDescription, K::kEdit, "", 54, 23, 189, 12, ui::kGroupStart).Limit(255);
  b.Add(kEditOk, K::kButton, "OK", 129, 41, 54, 14, ui::kDefaultButton | ui::kGroupStart);
  b.Add(kEditCancel, K::kButton, "Cancel", 189, 41, 54, 14);
  return b.Take();
}

}  // namespace

const char* StreamDialogTitle(int mode) {
  switch (mode) {
    case kModeMulticast:
      return "Multicast RTP/UDP Source";
    case kModeUnicast:
      return "Unicast RTP/UDP Source";
    default:
      return "TCP/IP Source";
  }
}

const ui::DialogTemplate& StreamTemplate(int mode) {
  // Built once, at the first call, and kept, so the returned reference stays valid. The order must
  // follow the mode numbers, which index the array.
  static const ui::DialogTemplate kTemplates[] = {MakeStream(kModeMulticast),
                                                  MakeStream(kModeUnicast), MakeStream(kModeTcp)};
  return kTemplates[ValidMode(mode) ? mode : kModeMulticast];
}

const ui::DialogTemplate& EditDescriptionTemplate() {
  static const ui::DialogTemplate dialog = MakeEditDescription();
  return dialog;
}

}  // namespace zv::net
