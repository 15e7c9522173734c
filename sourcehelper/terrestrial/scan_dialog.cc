/*
 * Stops a scan from the dialog's thread, pumping events meanwhile because the scan may itself be
 * waiting for that thread.
 */
#include "sourcehelper/terrestrial/scan_dialog.h"

#include "base/shared_word.h"
#include "platform/platform.h"

namespace zv::terr {
namespace {

constexpr unsigned kStopPollMs = 50;

}  // namespace

void StopScanAndWait(HostContext& host, ui::DialogView& view) {
  StoreShared(&host.fScanStop, 1);
  while (ScanRunning(host)) {
    view.PumpEvents();
    plat::Sleep(kStopPollMs);
  }
}

}  // namespace zv::terr
