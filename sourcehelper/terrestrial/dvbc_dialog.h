// The DVB-C tune dialog: frequency, symbol rate, QAM mode, spectrum
// inversion and bandwidth, typed in or picked from the read-only DVB-C list.
// Tune writes them to SourceContext unvalidated. Host UI thread.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBC_DIALOG_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBC_DIALOG_H_

#include <string>

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::terr {

class DvbcDialog : public ui::DialogBehavior {
 public:
  DvbcDialog(HostContext& host, std::string folder) : host_(host), folder_(std::move(folder)) {}

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnSelectionChanged(ui::DialogView& view, int id) override;
  void OnDoubleClick(ui::DialogView& view, int id, int row) override;
  std::string RowText(int list_id, int row, int column) override;

 private:
  void Tune(ui::DialogView& view);

  HostContext& host_;
  std::string folder_;
};

// The mode names, index 0 to 4: "QAM-16" to "QAM-256".
const char* QamModeName(int index);

int RunDvbcDialog(HWND parent, const std::string& folder);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_DVBC_DIALOG_H_
