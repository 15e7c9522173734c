/*
 * Runs the stream source dialog and moves its values between the controls, the recent list and the
 * host's SourceContext. An exported function picks the mode, and RunStreamDialog runs a
 * StreamDialog on the host context. OnInit loads the list into entries_, RowText supplies the row
 * texts, a selection copies its entry into the fields, and Accept reads the fields back and saves
 * the list. Deletions and edited descriptions change only entries_ until then, so Cancel discards
 * them. count_ and the host's nRecentStreamCount have to change together.
 */
#include "sourcehelper/network/stream_dialog.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/network/interface_list.h"
#include "zarvelon/sourcehelper.h"

namespace zv::net {
namespace {

// The port field as an unsigned whole number: 0 when empty, not a number
// or beyond 32 bits, as a dialog's integer read gives; leading blanks are
// passed over, and anything after the digits makes it no number.
int ReadPortField(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return 0;
  uint32_t value = 0;
  if (!ReadUnsignedDecimal(std::string_view(text).substr(start), &value)) return 0;
  // Checks through to the end of the text, so a trailing blank counts as well: " 1234" gives 1234,
  // but "1234 " and "12a" give 0.
  if (text.find_first_not_of("0123456789", start) != std::string::npos) return 0;
  return static_cast<int>(value);
}

}  // namespace

std::string StreamListPath(int mode) { return StreamListPath(sh::HostDirectory(), mode); }

// A mode that ValidMode rejects becomes multicast, because RowText uses mode_ as an array index.
StreamDialog::StreamDialog(HostContext& host, int mode, std::vector<std::string> interfaces)
    : host_(host), mode_(ValidMode(mode) ? mode : kModeMulticast),
      interfaces_(std::move(interfaces)) {}

void StreamDialog::OnInit(ui::DialogView& view) {
  SourceContext& source = host_.SourceContext;
  host_.nSelectedRecentStream = -1;
  // Set as the dialog opens, so it stays changed after a Cancel; the SourceContext fields are
  // written only in Accept.
  host_.nStreamSourceMode = mode_;
  // LoadStreamList fills this block through a bare pointer, so the block gets its full size first.
  entries_.assign(kMaxRecentStreams, RecentStream{});

  if (mode_ == kModeMulticast) {
    view.ListSetColumns(kStreamList, {{"Address", 75, ui::Align::kCenter},
                                      {"Port", 45, ui::Align::kCenter},
                                      {"Interface", 75, ui::Align::kCenter},
                                      {"Description", 150, ui::Align::kLeft}});
  } else if (mode_ == kModeUnicast) {
    view.ListSetColumns(kStreamList,
                        {{"Port", 45, ui::Align::kCenter}, {"Description", 300, ui::Align::kLeft}});
  } else {
    view.ListSetColumns(kStreamList, {{"Address", 75, ui::Align::kCenter},
                                      {"Port", 45, ui::Align::kCenter},
                                      {"Description", 220, ui::Align::kLeft}});
  }
  host_.nRecentStreamCount = 0;
  path_ = StreamListPath(mode_);
  bool full = false;
  count_ = LoadStreamList(path_, mode_, entries_.data(), &full, &refused_);
  host_.nRecentStreamCount = count_;
  if (full) ShowMessage(view, kOutOfSpaceMessage);
  // Only the number of rows is given here. RowText supplies the texts and answers only for rows
  // below count_, so count_ must be set by now.
  view.ListAddRows(kStreamList, count_);

  if (mode_ == kModeMulticast) {
    view.ComboClear(kStreamInterface);
    view.ComboAdd(kStreamInterface, kAnyInterface);
    for (const std::string& address : interfaces_) view.ComboAdd(kStreamInterface, address);
    const int chosen = InterfaceEntry(source.szInterface);
    // An interface this computer lacks falls back to "(any)" at the start, whereas
    // OnSelectionChanged then keeps the current choice.
    view.ComboSelect(kStreamInterface, chosen < 0 ? 0 : chosen);
  }
  if (mode_ != kModeUnicast) view.SetText(kStreamAddress, source.szAddress);
  if (source.nPort != 0) {
    view.SetText(kStreamPort, std::to_string(source.nPort));
    for (int i = 0; i < count_; ++i) {
      if (entries_[i].nPort == source.nPort) {
        view.SetText(kStreamDescription, entries_[i].szDescription);
        break;
      }
    }
  }
  view.Focus(mode_ == kModeUnicast ? kStreamPort : kStreamAddress, true);
}

bool StreamDialog::HasSelection() const {
  // The index lives in the host context, so both ends are tested before it is used on entries_.
  return host_.nSelectedRecentStream >= 0 && host_.nSelectedRecentStream < count_;
}

void StreamDialog::OnCommand(ui::DialogView& view, int id) {
  switch (id) {
    case kStreamOk:
      Accept(view);
      break;
    case kStreamCancel:
      view.EndDialog(0);
      break;
    case kStreamEdit:
      EditDescription(view);
      break;
    case kStreamDelete:
      DeleteSelected(view);
      break;
    default:
      break;
  }
}

void StreamDialog::OnSelectionChanged(ui::DialogView& view, int id) {
  if (id != kStreamList) return;
  int row = view.ListSelection(kStreamList);
  if (row < 0 || row >= count_) {
    // With no valid row the fields keep their text; only the edit and delete commands lose their
    // target.
    host_.nSelectedRecentStream = -1;
    return;
  }
  host_.nSelectedRecentStream = row;
  const RecentStream& entry = entries_[row];
  if (mode_ != kModeUnicast) view.SetText(kStreamAddress, entry.szAddress);
  if (mode_ == kModeMulticast) {
    // A stream without an interface is received on any; one of an
    // interface this computer no longer has leaves the choice as it was.
    const int chosen = InterfaceEntry(entry.szInterface);
    if (chosen >= 0) view.ComboSelect(kStreamInterface, chosen);
  }
  view.SetText(kStreamPort, std::to_string(entry.nPort));
  view.SetText(kStreamDescription, entry.szDescription);
}

// The entry of "Interface Address" for an interface text: 0 "(any)" for
// none, -1 for one this computer does not have.
int StreamDialog::InterfaceEntry(std::string_view address) const {
  if (address.empty()) return 0;
  for (size_t i = 0; i < interfaces_.size(); ++i) {
    // Entry 0 is "(any)", so interfaces_[0] is entry 1. Accept subtracts the 1 again.
    if (interfaces_[i] == address) return static_cast<int>(i) + 1;
  }
  return -1;
}

void StreamDialog::OnDoubleClick(ui::DialogView& view, int id, int row) {
  // The row is not passed on: Accept reads the fields, which OnSelectionChanged fills when a row
  // is selected.
  if (id == kStreamList && row >= 0 && row < count_) Accept(view);
}

std::string StreamDialog::RowText(int list_id, int row, int column) {
  if (list_id != kStreamList || row < 0 || row >= count_) return std::string();
  const RecentStream& entry = entries_[row];
  // For each mode, the field shown in each column, with -1 for no column. The order must match the
  // columns set in OnInit: in unicast, column 0 is field 1, the port, and column 1 is field 3, the
  // description.
  static const int kFields[3][4] = {{0, 1, 2, 3}, {1, 3, -1, -1}, {0, 1, 3, -1}};
  switch (column >= 0 && column < 4 ? kFields[mode_][column] : -1) {
    case 0:
      return entry.szAddress;
    case 1:
      return std::to_string(entry.nPort);
    case 2:
      return entry.szInterface;
    case 3:
      return entry.szDescription;
    default:
      return std::string();
  }
}

// Stores the fields in SourceContext first and then builds the list entry from it, so the entry
// holds the same address, interface and port that the host gets. In unicast szAddress keeps its
// old value, and outside multicast szInterface does.
void StreamDialog::Accept(ui::DialogView& view) {
  SourceContext& source = host_.SourceContext;
  if (mode_ != kModeUnicast) CopyText(source.szAddress, view.GetText(kStreamAddress));
  if (mode_ == kModeMulticast) {
    const int chosen = view.ComboSelection(kStreamInterface) - 1;  // after "(any)"
    // "(any)" gives -1 here, which like any index outside the list is stored as an empty
    // interface.
    CopyText(source.szInterface,
             chosen >= 0 && chosen < static_cast<int>(interfaces_.size()) ? interfaces_[chosen]
                                                                          : std::string());
  }
  source.nPort = ReadPortField(view.GetText(kStreamPort));

  RecentStream current{};
  if (mode_ != kModeUnicast) CopyText(current.szAddress, source.szAddress);
  if (mode_ == kModeMulticast) CopyText(current.szInterface, source.szInterface);
  current.nPort = source.nPort;
  // The whole description is kept: cutting it here would lose the end of a
  // long one each time its stream is chosen again.
  CopyText(current.szDescription, view.GetText(kStreamDescription));
  // A FIFO or a device where the list should be is left as it is.
  if (refused_.empty()) SaveStreamList(path_, mode_, current, entries_.data(), count_);
  // RunStreamDialog reports this 1 to the caller as OK.
  view.EndDialog(1);
}

void StreamDialog::EditDescription(ui::DialogView& view) {
  if (!HasSelection()) {
    ShowMessage(view, "Please select the item who's description you want to change.");
    view.Focus(kStreamList, false);
    return;
  }
  const int row = host_.nSelectedRecentStream;
  // The editor holds a reference to the entry and writes into it on OK, so entries_ must not be
  // resized while it runs.
  EditDescriptionDialog editor(mode_, entries_[row]);
  if (ui::RunModal(view.Window(), EditDescriptionTemplate(), editor) == 1) {
    // Accept takes the description from this hidden field, so without the update OK would save the
    // stream with its old text.
    view.SetText(kStreamDescription, entries_[row].szDescription);
    view.ListRedrawRow(kStreamList, row);
  }
  view.Focus(kStreamList, false);
}

void StreamDialog::DeleteSelected(ui::DialogView& view) {
  if (!HasSelection()) {
    ShowMessage(view, "Please select the item you want to delete.");
    view.Focus(kStreamList, false);
    return;
  }
  const int row = host_.nSelectedRecentStream;
  // Closes the gap by moving the later entries down one place; the ranges overlap, hence memmove.
  // With 5 entries and row 1, the entries 2 to 4 move to 1 to 3, and the freed entry 4 is cleared.
  // RecentStream must stay a plain record that can be copied as bytes.
  std::memmove(&entries_[row], &entries_[row + 1],
               sizeof(RecentStream) * static_cast<size_t>(count_ - row - 1));
  entries_[count_ - 1] = RecentStream{};
  // Lowered before the view is touched, because RowText checks rows against it while the list is
  // redrawn.
  --count_;
  host_.nRecentStreamCount = count_;
  host_.nSelectedRecentStream = -1;
  view.ListDeleteRow(kStreamList, row);
  // The rows from here on now stand for other entries, so their texts have to be fetched again.
  for (int r = row; r < count_; ++r) view.ListRedrawRow(kStreamList, r);
  // The following entry has moved into this row and is selected next. After the last row was
  // deleted, nothing is.
  if (row < count_) view.ListSelect(kStreamList, row);
  view.Focus(kStreamList, false);
}

void StreamDialog::ShowMessage(ui::DialogView& view, const char* text) {
  view.MessageBox(text, sh::kHelperCaption, ui::Icon::kError, ui::Buttons::kOk);
}

void EditDescriptionDialog::OnInit(ui::DialogView& view) {
  // The template's label already reads "Address", so only unicast has to change it.
  if (mode_ == kModeUnicast) {
    view.SetText(kEditValueLabel, "Port");
    view.SetText(kEditValue, std::to_string(entry_.nPort));
  } else {
    view.SetText(kEditValue, entry_.szAddress);
  }
  view.SetText(kEditDescription, entry_.szDescription);
  view.Focus(kEditDescription, true);
}

void EditDescriptionDialog::OnCommand(ui::DialogView& view, int id) {
  if (id == kEditOk) {
    // The only write to the entry, so Cancel leaves it as it was.
    CopyText(entry_.szDescription, view.GetText(kEditDescription));
    view.EndDialog(1);
  } else if (id == kEditCancel) {
    view.EndDialog(0);
  }
}

int RunStreamDialog(HWND parent, int mode) {
  HostContext* host = sh::Host();
  if (host == nullptr) return 0;  // not attached: nothing to fill
  // The interfaces are looked up for multicast alone, the one mode whose dialog offers them.
  StreamDialog dialog(*host, mode, mode == kModeMulticast ? InterfaceChoices()
                                                          : std::vector<std::string>());
  // Any result other than 1 is reported as 0.
  return ui::RunModal(parent, StreamTemplate(mode), dialog) == 1 ? 1 : 0;
}

}  // namespace zv::net

namespace {

// A dialog that failed is a Cancel.
int Open(const char* name, HWND parent, int mode) {
  return zv::GuardExport(name, 0, [&] { return zv::net::RunStreamDialog(parent, mode); });
}

}  // namespace

extern "C" {

int SourceHelper_UDPMulticastTuneDialog(HWND parent) {
  return Open("SourceHelper_UDPMulticastTuneDialog", parent, zv::net::kModeMulticast);
}

int SourceHelper_UDPUnicastTuneDialog(HWND parent) {
  return Open("SourceHelper_UDPUnicastTuneDialog", parent, zv::net::kModeUnicast);
}

int SourceHelper_TCPTuneDialog(HWND parent) {
  return Open("SourceHelper_TCPTuneDialog", parent, zv::net::kModeTcp);
}

}  // extern "C"
