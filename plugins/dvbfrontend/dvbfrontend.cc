// Zarvelon_DVBFrontend: the source plug-in for terrestrial and cable front
// ends (DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T). The exports read as the
// contract; the work is one call away in DvbSource. The front end comes from
// "Zarvelon_DVBFrontend.ini" beside the plug-in
// (devices/dvbfrontend/frontend_settings.h), read once; without it the
// plug-in finds no front end and never falls back to the simulation.
#include <memory>
#include <string>

#include "devices/dvbfrontend/frontend_settings.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "plugins/dvbfrontend/dvb_source.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace {

// In the order of zv::dvbfe::kStandards.
constexpr zv::dvbsrc::DvbSource::DialogCall kDialogs[5] = {
    &SourceHelper_DVBTTuneDialog, &SourceHelper_DVBCTuneDialog, &SourceHelper_ATSCTuneDialog,
    &SourceHelper_QAMTuneDialog, &SourceHelper_ISDBTTuneDialog};

zv::dvbsrc::DvbSource g_source(kDialogs);
std::unique_ptr<zv::dvbfe::FrontendBackend> g_backend;
bool g_configured = false;

std::string SettingsPath() {
  return zv::plat::ModuleFolder(
             zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&SettingsPath))) +
         zv::dvbfe::kSettingsFileName;
}

void Configure() {
  if (g_configured) return;
  g_configured = true;
  zv::dvbfe::SettingsResult loaded = zv::dvbfe::LoadFrontendSettings(SettingsPath());
  if (!loaded.error.empty()) {
    zv::plat::DebugPrintf("DVBFrontend: %s\n", loaded.error.c_str());
    return;
  }
  std::string error;
  g_backend = zv::dvbfe::MakeBackend(loaded.settings, &error);
  if (g_backend == nullptr) zv::plat::DebugPrintf("DVBFrontend: %s\n", error.c_str());
  zv::dvbsrc::SourceOptions options;
  options.standard = loaded.settings.standard;
  options.device = loaded.settings.device;
  options.signal_wait_ms = loaded.settings.signal_wait_ms;
  options.lock_wait_ms = loaded.settings.lock_wait_ms;
  g_source.Configure(g_backend.get(), options);
}

int Accept() { return 1; }

// Every export answers 0, the contract's failure, when its body throws.
template <typename Body>
int Guarded(const char* name, Body&& body) {
  return zv::GuardExport(name, 0, std::forward<Body>(body));
}

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) {
  return Guarded("DVBFrontend: Zarvelon_Init", [&] {
    Configure();
    return g_source.Init(ctx);
  });
}

ZV_EXPORT_C int Zarvelon_DeInit(void) {
  return Guarded("DVBFrontend: Zarvelon_DeInit", [&] { return g_source.DeInit(); });
}

ZV_EXPORT_C int Zarvelon_Start(void) {
  return Guarded("DVBFrontend: Zarvelon_Start", [&] { return g_source.Start(); });
}

ZV_EXPORT_C int Zarvelon_Stop(void) {
  return Guarded("DVBFrontend: Zarvelon_Stop", [&] { return g_source.Stop(); });
}

ZV_EXPORT_C int Zarvelon_Tune(void) {
  return Guarded("DVBFrontend: Zarvelon_Tune", [&] { return g_source.Tune(); });
}

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  return Guarded("DVBFrontend: Zarvelon_GetDescription", [&] {
    Configure();
    return g_source.GetDescription(description, usage, first, second, third);
  });
}

ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  return Guarded("DVBFrontend: Zarvelon_ParseCommandLine",
                 [&] { return g_source.ParseCommandLine(ctx, args, quiet); });
}

ZV_EXPORT_C int Zarvelon_TuneDialog(HWND parent) {
  return Guarded("DVBFrontend: Zarvelon_TuneDialog", [&] { return g_source.TuneDialog(parent); });
}

ZV_EXPORT_C int Zarvelon_PIDManagement(void) {
  return Guarded("DVBFrontend: Zarvelon_PIDManagement", [&] { return Accept(); });
}

ZV_EXPORT_C int Zarvelon_IsPIDActive(void) {
  return Guarded("DVBFrontend: Zarvelon_IsPIDActive", [&] { return Accept(); });
}

ZV_EXPORT_C int Zarvelon_SetChannel(void) {
  return Guarded("DVBFrontend: Zarvelon_SetChannel", [&] { return Accept(); });
}

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  return Guarded("DVBFrontend: Zarvelon_GetSignalString",
                 [&] { return g_source.GetSignalString(out); });
}

ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  return Guarded("DVBFrontend: Zarvelon_GetTunerString",
                 [&] { return g_source.GetTunerString(out); });
}

// No dish equipment behind a terrestrial or cable front end: accepted, nothing sent.
ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char*, int) {
  return Guarded("DVBFrontend: Zarvelon_SendDiSEqC", [&] { return Accept(); });
}

}  // extern "C"
