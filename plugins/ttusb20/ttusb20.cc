// Zarvelon_TTUSB20: the source plug-in for the USB 2.0 DVB-S receiver. The
// exports read as the contract; the work is one call away in UsbSource.
// The receiver backend comes from "Zarvelon_TTUSB20.ini" beside the plug-in
// (devices/ttusb2acc/receiver_settings.h), read by the first Init.
#include <string>

#include "devices/ttusb2acc/backend_factory.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "plugins/ttusb20/usb_source.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace {

// One source for the whole module, since the exports carry no handle. The helper's tuning dialog
// is passed in as a function, so UsbSource does not name it itself.
zv::ttusb20::UsbSource g_source(&SourceHelper_DVBSTuneDialog);

// Looks up the module by the address of this very function, which gives the plug-in's folder
// rather than that of the host program.
std::string SettingsPath() {
  return zv::plat::ModuleFolder(
             zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&SettingsPath))) +
         zv::ttusb::kSettingsFileName;
}

// The answer for contract calls that have nothing to do for this receiver.
int Accept() { return 1; }

}  // namespace

namespace {

// Every export answers 0, the contract's failure, when its body throws.
template <typename Body>
int Guarded(const char* name, Body&& body) {
  // The exports have C linkage, so an exception must be turned into a result here instead of
  // reaching the host.
  return zv::GuardExport(name, 0, std::forward<Body>(body));
}

// The backend has to be in place before UsbSource looks for devices.
int Init(SourceContext* ctx) {
  if (ctx == nullptr) return 0;
  // A backend that is already installed is kept, so a later Init does not read the settings again.
  // After a failed installation the next Init tries once more.
  if (!zv::ttusb::HasBackend()) {
    std::string error;
    if (!zv::ttusb::InstallBackendFromFile(SettingsPath(), &error)) {
      // A failure is only logged; the device search still runs, and its result is what the host
      // gets.
      zv::plat::DebugPrintf("TTUSB20: %s\n", error.c_str());
    }
  }
  return g_source.Init(ctx);
}

int DeInit() { return g_source.DeInit(); }
int Start() { return g_source.Start(); }
int Stop() { return g_source.Stop(); }
int Tune() { return g_source.Tune(); }

// Needs no device and no earlier Init, as the function behind it is static.
int GetDescription(char* description, char* usage, int* first, int* second, int* third) {
  return zv::ttusb20::UsbSource::GetDescription(description, usage, first, second, third);
}

int ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  return g_source.ParseCommandLine(ctx, args, quiet);
}

int TuneDialog(HWND parent) { return g_source.TuneDialog(parent); }
// The PID and channel calls succeed without touching the device.
int PIDManagement() { return Accept(); }
int IsPIDActive() { return Accept(); }
int SetChannel() { return Accept(); }
int GetSignalString(char* out) { return g_source.GetSignalString(out); }
int GetTunerString(char* out) { return g_source.GetTunerString(out); }

int SendDiSEqC(unsigned char* msg, int length) { return g_source.SendDiSEqC(msg, length); }

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) {
  return Guarded("TTUSB20: Zarvelon_Init", [&] { return Init(ctx); });
}

ZV_EXPORT_C int Zarvelon_DeInit(void) {
  return Guarded("TTUSB20: Zarvelon_DeInit", [&] { return DeInit(); });
}

ZV_EXPORT_C int Zarvelon_Start(void) {
  return Guarded("TTUSB20: Zarvelon_Start", [&] { return Start(); });
}

ZV_EXPORT_C int Zarvelon_Stop(void) {
  return Guarded("TTUSB20: Zarvelon_Stop", [&] { return Stop(); });
}

// Gives 1 for a lock and 0 otherwise; a body that throws looks the same to the host as a failed
// lock.
ZV_EXPORT_C int Zarvelon_Tune(void) {
  return Guarded("TTUSB20: Zarvelon_Tune", [&] { return Tune(); });
}

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  return Guarded("TTUSB20: Zarvelon_GetDescription",
                 [&] { return GetDescription(description, usage, first, second, third); });
}

// The argument text is changed in place, so args must point at writable memory.
ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  return Guarded("TTUSB20: Zarvelon_ParseCommandLine",
                 [&] { return ParseCommandLine(ctx, args, quiet); });
}

// May open no window at all: parsed arguments can take the dialog's place.
ZV_EXPORT_C int Zarvelon_TuneDialog(HWND parent) {
  return Guarded("TTUSB20: Zarvelon_TuneDialog", [&] { return TuneDialog(parent); });
}

ZV_EXPORT_C int Zarvelon_PIDManagement(void) {
  return Guarded("TTUSB20: Zarvelon_PIDManagement", [&] { return PIDManagement(); });
}

ZV_EXPORT_C int Zarvelon_IsPIDActive(void) {
  return Guarded("TTUSB20: Zarvelon_IsPIDActive", [&] { return IsPIDActive(); });
}

ZV_EXPORT_C int Zarvelon_SetChannel(void) {
  return Guarded("TTUSB20: Zarvelon_SetChannel", [&] { return SetChannel(); });
}

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  return Guarded("TTUSB20: Zarvelon_GetSignalString", [&] { return GetSignalString(out); });
}

ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  return Guarded("TTUSB20: Zarvelon_GetTunerString", [&] { return GetTunerString(out); });
}

// Answers 1 for a message that is ignored as well as for one that is sent, so the result does not
// prove a transmission.
ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char* msg, int length) {
  return Guarded("TTUSB20: Zarvelon_SendDiSEqC", [&] { return SendDiSEqC(msg, length); });
}

}  // extern "C"
