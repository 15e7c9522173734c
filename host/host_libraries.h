// The two libraries the host loads, with every export it calls bound by
// name. The helper's dialogs are bound when first used, so the host also
// runs with a helper that does not have all of them.
#ifndef ZARVELON_HOST_HOST_LIBRARIES_H_
#define ZARVELON_HOST_HOST_LIBRARIES_H_

#include <string>
#include <vector>

#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::host {

// What went wrong while loading, for the message and the exit code.
enum class LoadFailure { kNone, kLibrary, kExport };

struct HelperLibrary {
  HMODULE module = nullptr;
  HostContext* (*Init)(HostContext*) = nullptr;
  int (*GetSyncLossCount)(int) = nullptr;
  void (*ResetFirstTimeFlag)(void) = nullptr;
};

struct SourcePlugin {
  HMODULE module = nullptr;
  Zarvelon_Init_t Init = nullptr;
  Zarvelon_DeInit_t DeInit = nullptr;
  Zarvelon_Start_t Start = nullptr;
  Zarvelon_Stop_t Stop = nullptr;
  Zarvelon_Tune_t Tune = nullptr;
  Zarvelon_GetDescription_t GetDescription = nullptr;
  Zarvelon_ParseCommandLine_t ParseCommandLine = nullptr;
  Zarvelon_TuneDialog_t TuneDialog = nullptr;
  Zarvelon_GetSignalString_t GetSignalString = nullptr;
  Zarvelon_GetTunerString_t GetTunerString = nullptr;
};

// A plug-in or library name beside the executable, or a path as it is.
// Tries NAME, NAME.dll / NAME.so and libNAME.so.
std::string ResolveLibrary(const std::string& name_or_path);
std::string DefaultHelperPath();

LoadFailure LoadHelper(const std::string& path, HelperLibrary* helper, std::string* error);
// tune_optional: a scan looks Zarvelon_Tune up itself and says so when it
// is missing, so it may be left out (plugin->Tune is then null).
LoadFailure LoadPlugin(const std::string& path, SourcePlugin* plugin, std::string* error,
                       bool tune_optional = false);
void Unload(HMODULE module);

// A helper dialog export (int (HWND)), or null when the helper lacks it.
using DialogFunction = int (*)(HWND);
DialogFunction FindDialog(const HelperLibrary& helper, const char* export_name);

// Every export name of the helper table and of the plug-in contract, with
// whether the module has it.
std::vector<std::string> HelperExportNames();
std::vector<std::string> PluginExportNames();
bool HasExport(HMODULE module, const std::string& name);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_LIBRARIES_H_
