// Zarvelon_DVBFrontend: the source plug-in for DVB front ends (DVB-T/T2,
// DVB-C, ATSC, QAM, ISDB-T, DVB-S/S2). The work is in DvbSource; the
// exports are the shared ones (plugins/common/plugin_exports.h). The front
// end comes from "Zarvelon_DVBFrontend.ini" beside the plug-in
// (devices/dvbfrontend/frontend_settings.h), read once, before the first
// call; without it the plug-in finds no front end and never falls back to
// the simulation. DiSEqC goes through to a satellite front end's cable; a
// terrestrial or cable one accepts it and sends nothing.
#include <memory>
#include <string>

#include "devices/dvbfrontend/frontend_settings.h"
#include "platform/data_folders.h"
#include "platform/platform.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/dvbfrontend/dvb_source.h"
#include "zarvelon/sourcehelper.h"

namespace {

// In the order of zv::dvbfe::kStandards.
constexpr zv::dvbsrc::DvbSource::DialogCall kDialogs[zv::dvbfe::kStandardCount] = {
    &SourceHelper_DVBTTuneDialog, &SourceHelper_DVBCTuneDialog, &SourceHelper_ATSCTuneDialog,
    &SourceHelper_QAMTuneDialog,  &SourceHelper_ISDBTTuneDialog, &SourceHelper_DVBSTuneDialog};

std::string SettingsPath() {
  return zv::plat::SettingsFileOf(
      zv::plat::ModuleFolder(zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&SettingsPath))),
      zv::dvbfe::kSettingsFileName);
}

// The source, configured from the settings file on first use.
zv::plugin::Source& ThePlugin() {
  static zv::dvbsrc::DvbSource source(kDialogs, &SourceHelper_ADVTuneDialog);
  static std::unique_ptr<zv::dvbfe::FrontendBackend> backend;
  static bool configured = false;
  if (configured) return source;
  configured = true;
  zv::dvbfe::SettingsResult loaded = zv::dvbfe::LoadFrontendSettings(SettingsPath());
  if (!loaded.error.empty()) {
    zv::plat::DebugPrintf("DVBFrontend: %s\n", loaded.error.c_str());
    return source;
  }
  std::string error;
  backend = zv::dvbfe::MakeBackend(loaded.settings, &error);
  if (backend == nullptr) zv::plat::DebugPrintf("DVBFrontend: %s\n", error.c_str());
  zv::dvbsrc::SourceOptions options;
  options.standard = loaded.settings.standard;
  options.device = loaded.settings.device;
  options.signal_wait_ms = loaded.settings.signal_wait_ms;
  options.lock_wait_ms = loaded.settings.lock_wait_ms;
  options.satellite = loaded.settings.satellite;
  source.Configure(backend.get(), options);
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("DVBFrontend", ThePlugin())
