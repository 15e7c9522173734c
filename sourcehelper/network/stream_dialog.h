// The UDP and TCP source dialog: one behaviour in three modes (multicast,
// unicast, TCP), each with its own layout, its list file of recently used
// streams and the "Edit Stream Description" dialog. OK writes szAddress,
// nPort and szInterface of SourceContext as the mode has them.
//
// Runs modally on the host's user-interface thread.
#ifndef ZARVELON_SOURCEHELPER_NETWORK_STREAM_DIALOG_H_
#define ZARVELON_SOURCEHELPER_NETWORK_STREAM_DIALOG_H_

#include <string>
#include <string_view>
#include <vector>

#include "sourcehelper/network/stream_list.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::net {

enum StreamControl : int {
  kStreamAddressLabel = 2701,  // "UDP Address" / "IP Address"
  kStreamAddress,
  kStreamPortLabel,
  kStreamPort,  // digits only
  kStreamInterfaceLabel,
  kStreamInterface,  // drop-down list, multicast only
  kStreamOk,
  kStreamCancel,
  kStreamListLabel,  // "Recently Used"
  kStreamList,
  kStreamEdit,    // "..."
  kStreamDelete,  // the delete icon
  kStreamDescription,  // hidden: the description of the stream being tuned
};

enum EditDescriptionControl : int {
  kEditValueLabel = 2721,  // "Address", or "Port" in the unicast mode
  kEditValue,
  kEditDescriptionLabel,
  kEditDescription,
  kEditOk,
  kEditCancel,
};

// The list file of a mode in the host executable's folder; "" when the
// folder cannot be found.
std::string StreamListPath(int mode);

// Names "stream_multicast", "stream_unicast", "stream_tcp".
const ui::DialogTemplate& StreamTemplate(int mode);
const ui::DialogTemplate& EditDescriptionTemplate();  // name "edit_stream_description"
const char* StreamDialogTitle(int mode);

// The first entry of "Interface Address": the stream received on any
// interface (an empty szInterface).
inline constexpr char kAnyInterface[] = "(any)";

class StreamDialog : public ui::DialogBehavior {
 public:
  // interfaces: what "Interface Address" offers (multicast only).
  StreamDialog(HostContext& host, int mode, std::vector<std::string> interfaces);

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;
  void OnDoubleClick(ui::DialogView& view, int id, int row) override;
  std::string RowText(int list_id, int row, int column) override;

 private:
  bool HasSelection() const;
  void Accept(ui::DialogView& view);
  int InterfaceEntry(std::string_view address) const;
  void EditDescription(ui::DialogView& view);
  void DeleteSelected(ui::DialogView& view);
  void ShowMessage(ui::DialogView& view, const char* text);

  HostContext& host_;
  int mode_;
  std::vector<std::string> interfaces_;
  std::vector<RecentStream> entries_;  // the list block; the first count_ are in use
  int count_ = 0;
  std::string path_;
  std::string refused_;  // why the list file was not read, "" when it was
};

// The description editor for one entry; OK stores the field (at most 255
// characters) into the entry.
class EditDescriptionDialog : public ui::DialogBehavior {
 public:
  EditDescriptionDialog(int mode, RecentStream& entry) : mode_(mode), entry_(entry) {}
  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;

 private:
  int mode_;
  RecentStream& entry_;
};

// Shows the mode's dialog over parent; 1 on OK, 0 on Cancel or close.
int RunStreamDialog(HWND parent, int mode);

}  // namespace zv::net

#endif  // ZARVELON_SOURCEHELPER_NETWORK_STREAM_DIALOG_H_
