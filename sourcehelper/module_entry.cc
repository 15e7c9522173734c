// The load-time entry of Zarvelon_SourceHelper: records the library's module
// handle and sets the first-time flag. Part of the shared library only; a
// test executable holding the static pieces finds its module on demand.
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"

#ifdef _WIN32
// Exported as ordinal 1 through the module-definition file, not by attribute,
// so that the 32-bit build does not also export its decorated name.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  return zv::GuardExport("DllMain", FALSE, [&]() -> BOOL {
    if (reason == DLL_PROCESS_ATTACH) zv::sh::RecordModuleAtLoad(instance);
    return TRUE;
  });
}
#else
namespace {
__attribute__((constructor)) void RecordModuleOnLoad() {
  zv::sh::RecordModuleAtLoad(
      zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&RecordModuleOnLoad)));
}
}  // namespace
#endif
