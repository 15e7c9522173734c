#include "sourcehelper/positioner/send_entry.h"

#include "platform/platform.h"
#include "sourcehelper/positioner/positioner_dialog.h"
#include "zarvelon/plugin.h"

namespace zv::pos {
namespace {

// The plug-in's Zarvelon_SendDiSEqC, or null.
Zarvelon_SendDiSEqC_t g_send = nullptr;

// Every wait of the USALS sequence; through the device sleep so that tests
// can record it instead of waiting.
constexpr unsigned kSendPauseMs = 15;

void SendAndPause(const DiSEqCMessage& message) {
  Send(message);
  plat::DeviceSleep(kSendPauseMs);
}

}  // namespace

bool LookUpSendEntry(HMODULE module) {
  g_send =
      module != nullptr
          ? reinterpret_cast<Zarvelon_SendDiSEqC_t>(plat::FindExport(module, "Zarvelon_SendDiSEqC"))
          : nullptr;
  return g_send != nullptr;
}

bool HasSendEntry() { return g_send != nullptr; }

void Send(const DiSEqCMessage& message) {
  if (g_send == nullptr) return;
  // The plug-in takes a non-const pointer; give it a copy to write on.
  DiSEqCMessage copy = message;
  g_send(copy.bytes, copy.length);
}

void USALSGoTo(HostContext& host, HWND window) {
  const double angle =
      USALSAngle(host.nSiteLatitude, host.nSiteLongitude, host.nUSALSOrbitalPosition);
  const USALSBytes data = EncodeUSALSAngle(angle);
  if (!LookUpSendEntry(host.hSourceModule)) return;

  ui::Backend& backend = ui::CurrentBackend();
  backend.BeginBusy(window);
  SendAndPause(CommandMessage(Command::kPowerOnAny));
  SendAndPause(CommandMessage(Command::kResetAny));
  SendAndPause(CommandMessage(Command::kPowerOnAny));
  plat::DebugPrintf("SourceHelper: USALS: %02x %02x %02x %02x %02x\n", 0xE0, 0x31, 0x6E, data.b1,
                    data.b2);
  SendAndPause(GoToAngleMessage(0xE0, data));
  SendAndPause(GoToAngleMessage(0xE1, data));
  SendAndPause(GoToAngleMessage(0xE0, data));
  backend.EndBusy(window);
}

void PositionerHalt(ui::DialogView& view) {
  Send(Command::kHalt);
  view.SetText(kPositionerDriveEast, "< East");
  view.SetText(kPositionerDriveWest, "> West");
}

}  // namespace zv::pos
