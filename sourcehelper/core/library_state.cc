// Library-wide state and the load-time entry point of Zarvelon_SourceHelper.
#include "sourcehelper/core/library_state.h"

#include <cstdlib>
#include <cstring>

#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sh {
namespace {

HostContext* g_host = nullptr;
HMODULE g_module = nullptr;
// Set at load (static initialisation is load time for every way the code is
// linked: the shared library, or a test executable holding the static pieces).
bool g_first_time = true;
char g_tune_mode[4] = "DVB";
// Empty: the list is not loaded from any file.
std::string g_list_files[3];

}  // namespace

void RecordModuleAtLoad(HMODULE module) {
  g_module = module;
  g_first_time = true;
}

HostContext* Host() { return g_host; }

HMODULE OwnModule() {
  // Recorded at load in the shared library; a test executable that links the
  // static pieces has no load-time entry, so the module is found on demand.
  if (g_module == nullptr) g_module = plat::ModuleOfAddress(reinterpret_cast<const void*>(&Host));
  return g_module;
}

bool TakeFirstTimeFlag() {
  bool was = g_first_time;
  g_first_time = false;
  return was;
}

bool FirstTimeFlag() { return g_first_time; }

std::string HostDirectory() {
  if (g_host == nullptr) return std::string();
  const char* data = g_host->SourceContext.szDataFolder;
  size_t length = ::strnlen(data, sizeof(g_host->SourceContext.szDataFolder));
  // A field the host filled to its end carries no terminator: not a folder.
  if (length > 0 && length < sizeof(g_host->SourceContext.szDataFolder)) {
    std::string folder(data, length);
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    return folder;
  }
  char path[1024];
  if (SourceHelper_GetZarvelonEXEDirectory(g_host->hExeModule, path, sizeof(path)) == 0) {
    return std::string();
  }
  return std::string(path);
}

void BindList(ChannelList list, std::string_view path) {
  g_list_files[static_cast<int>(list)] = std::string(path);
}

bool ListBoundTo(ChannelList list, std::string_view path) {
  const std::string& bound = g_list_files[static_cast<int>(list)];
  return !bound.empty() && bound == path;
}

void UnbindLists() {
  for (std::string& file : g_list_files) file.clear();
}

const char* TuneMode() { return g_tune_mode; }

void SetTuneMode(const char* mode) {
  CopyText(g_tune_mode, mode != nullptr && std::strcmp(mode, "DSS") == 0 ? "DSS" : "DVB");
}

}  // namespace zv::sh

namespace {

HostContext* Init(HostContext* ctx) {
  // The lists of another record were never loaded by us.
  if (ctx != zv::sh::g_host) zv::sh::UnbindLists();
  zv::sh::g_host = ctx;
  return ctx;
}

void ResetFirstTimeFlag() {
  zv::sh::g_first_time = true;
  zv::sh::UnbindLists();
  HostContext* host = zv::sh::Host();
  if (host == nullptr) return;
  for (SatelliteEntry& entry : host->aSatellites) {
    if (entry.nPosition == -1) continue;
    // The satellite code allocates mux arrays with std::calloc.
    std::free(entry.pMuxes);
    std::memset(&entry, 0, sizeof(entry));
    entry.nPosition = -1;
  }
}

}  // namespace

extern "C" {

HostContext* SourceHelper_Init(HostContext* ctx) {
  return zv::GuardExport("SourceHelper_Init", static_cast<HostContext*>(nullptr),
                         [&] { return Init(ctx); });
}

void SourceHelper_ResetFirstTimeFlag(void) {
  zv::GuardExport("SourceHelper_ResetFirstTimeFlag", [&] { ResetFirstTimeFlag(); });
}

}  // extern "C"
