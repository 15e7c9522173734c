/*
 * Finds the helper and plug-in libraries, loads them and binds their exports. ResolveLibrary turns
 * a name into a path; LoadHelper and LoadPlugin open it and look up each function with Bind, which
 * gathers the missing names so that one message lists them all. When a needed export is missing,
 * the module is freed and the struct reset, so no pointer into a freed library stays behind. After
 * a success the module is the caller's to release with Unload.
 */
#include "host/host_libraries.h"

#include <iterator>
#include <string_view>

#include "host/helper_export_table.h"
#include "platform/platform.h"

namespace zv::host {
namespace {

#ifdef _WIN32
constexpr const char* kLibrarySuffix = ".dll";
constexpr const char* kLibraryPrefix = "";
#else
constexpr const char* kLibrarySuffix = ".so";
constexpr const char* kLibraryPrefix = "lib";
#endif

bool HasSeparator(const std::string& s) {
  return s.find('/') != std::string::npos || s.find('\\') != std::string::npos;
}

bool EndsWith(const std::string& s, const char* suffix) {
  std::string t(suffix);
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// F is deduced from the struct field, so the export is cast to whatever type the field declares.
// The lookup goes by name alone: a changed signature is not noticed here. A missing export leaves
// the field null.
template <typename F>
bool Bind(HMODULE module, const char* name, F* out, std::vector<std::string>* missing) {
  *out = reinterpret_cast<F>(plat::FindExport(module, name));
  if (*out == nullptr) missing->push_back(name);
  return *out != nullptr;
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

HMODULE Open(const std::string& path, std::string* error) {
  HMODULE module = plat::LoadModule(path.c_str());
  if (module == nullptr) *error = "cannot load " + path + ": " + plat::LastLoadError();
  return module;
}

// Beside the host (the build tree, Windows, an unpacked zip), or, for a host
// installed in bin/, the installation's lib/zarvelon.
std::string LibraryFolder() {
  const std::string host = plat::ModuleFolder(nullptr);
  const std::string helper = host + kLibraryPrefix + "Zarvelon_SourceHelper" + kLibrarySuffix;
  // The helper's file alone decides the folder, and ResolveLibrary then looks for plug-ins there
  // too, so helper and plug-ins must be installed together.
  if (plat::FileExists(helper.c_str())) return host;
#ifndef _WIN32
  // A host in /opt/z/bin/ gives /opt/z/bin/../lib/zarvelon/, so the installation can be moved as a
  // whole.
  const std::string installed = host + "../lib/zarvelon/";
  if (plat::FileExists((installed + kLibraryPrefix + "Zarvelon_SourceHelper" + kLibrarySuffix).c_str())) {
    return installed;
  }
#endif
  // With no helper in either place the host's folder is returned, and the load error then names a
  // path in it.
  return host;
}

}  // namespace

std::string ResolveLibrary(const std::string& name) {
  if (HasSeparator(name)) return name;
  std::string folder = LibraryFolder();
  if (EndsWith(name, kLibrarySuffix)) return folder + name;
  std::string plain = folder + name + kLibrarySuffix;
  std::string prefixed = folder + kLibraryPrefix + name + kLibrarySuffix;
  // On Linux "Foo" gives Foo.so when that exists, else libFoo.so when that exists. With neither,
  // the plain path is returned and loading it reports the failure. A name that already ends in the
  // suffix was returned above without trying the prefix.
  if (!plat::FileExists(plain.c_str()) && plat::FileExists(prefixed.c_str())) return prefixed;
  return plain;
}

std::string DefaultHelperPath() { return ResolveLibrary("Zarvelon_SourceHelper"); }

LoadFailure LoadHelper(const std::string& path, HelperLibrary* helper, std::string* error) {
  *helper = HelperLibrary();
  helper->module = Open(path, error);
  if (helper->module == nullptr) return LoadFailure::kLibrary;
  std::vector<std::string> missing;
  Bind(helper->module, "SourceHelper_Init", &helper->Init, &missing);
  Bind(helper->module, "SourceHelper_GetSyncLossCount", &helper->GetSyncLossCount, &missing);
  Bind(helper->module, "SourceHelper_ResetFirstTimeFlag", &helper->ResetFirstTimeFlag, &missing);
  if (missing.empty()) return LoadFailure::kNone;
  *error = path + " lacks " + Join(missing);
  // The module is freed before the struct is reset, because the reset clears the only handle to
  // it.
  Unload(helper->module);
  *helper = HelperLibrary();
  return LoadFailure::kExport;
}

LoadFailure LoadPlugin(const std::string& path, SourcePlugin* plugin, std::string* error,
                       bool tune_optional) {
  *plugin = SourcePlugin();
  plugin->module = Open(path, error);
  if (plugin->module == nullptr) return LoadFailure::kLibrary;
  HMODULE m = plugin->module;
  std::vector<std::string> missing;
  Bind(m, "Zarvelon_Init", &plugin->Init, &missing);
  Bind(m, "Zarvelon_DeInit", &plugin->DeInit, &missing);
  Bind(m, "Zarvelon_Start", &plugin->Start, &missing);
  Bind(m, "Zarvelon_Stop", &plugin->Stop, &missing);
  // A failed Bind has just added its name at the end of missing, so pop_back removes exactly that
  // one. The two must stay together: after another Bind it could drop a different name and hide a
  // missing export.
  if (!Bind(m, "Zarvelon_Tune", &plugin->Tune, &missing) && tune_optional) missing.pop_back();
  Bind(m, "Zarvelon_GetDescription", &plugin->GetDescription, &missing);
  Bind(m, "Zarvelon_ParseCommandLine", &plugin->ParseCommandLine, &missing);
  Bind(m, "Zarvelon_TuneDialog", &plugin->TuneDialog, &missing);
  Bind(m, "Zarvelon_GetSignalString", &plugin->GetSignalString, &missing);
  Bind(m, "Zarvelon_GetTunerString", &plugin->GetTunerString, &missing);
  if (missing.empty()) return LoadFailure::kNone;
  *error = path + " lacks " + Join(missing);
  Unload(m);
  *plugin = SourcePlugin();
  return LoadFailure::kExport;
}

void Unload(HMODULE module) {
  if (module != nullptr) plat::FreeModule(module);
}

DialogFunction FindDialog(const HelperLibrary& helper, const char* export_name) {
  return reinterpret_cast<DialogFunction>(plat::FindExport(helper.module, export_name));
}

std::vector<std::string> HelperExportNames() {
  std::vector<std::string> names;
  for (const HelperExport& e : kHelperExports) {
    // DllMain is the entry point Windows itself calls, not a function for the host to look up. The
    // string_view makes this compare the text, not the pointers.
    if (std::string_view(e.name) != "DllMain") names.push_back(e.name);
  }
  return names;
}

std::vector<std::string> PluginExportNames() {
  return std::vector<std::string>(std::begin(kPluginExports), std::end(kPluginExports));
}

bool HasExport(HMODULE module, const std::string& name) {
  return plat::FindExport(module, name.c_str()) != nullptr;
}

}  // namespace zv::host
