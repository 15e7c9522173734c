// The dialogs' side of the scans: waiting for a scan thread to end while
// the dialog keeps handling its events, and a progress shown in a dialog.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_DIALOG_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_DIALOG_H_

#include <functional>

#include "sourcehelper/terrestrial/scan.h"
#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::terr {

// Sets fScanStop, then handles the dialog's events and sleeps 50 ms until
// the scan thread has ended. Dialog thread.
void StopScanAndWait(HostContext& host, ui::DialogView& view);

// A progress that shows itself in a dialog, each update handled on the
// dialog's thread while the scan waits.
class DialogScanProgress : public ScanProgress {
 public:
  explicit DialogScanProgress(ui::DialogView& view) : view_(view) {}
  void Apply(const std::function<void()>& fn) override { view_.RunOnDialogThread(fn); }

 protected:
  ui::DialogView& view_;
};

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_SCAN_DIALOG_H_
