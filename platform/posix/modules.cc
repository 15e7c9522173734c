// Shared objects through the dynamic loader. A module handle is the
// loader's own handle, which glibc makes the object's link map; that lets
// ModuleOfAddress and ModuleFileName work for the main program too.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::plat {
namespace {

thread_local std::string t_load_error;

void NoteLoadError() {
  const char* error = dlerror();
  t_load_error = error ? error : "unknown loader error";
}

std::string MainProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<size_t>(n));
}

}  // namespace

HMODULE LoadModule(const char* path) {
  if (path == nullptr) return nullptr;
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) NoteLoadError();
  return module;
}

void FreeModule(HMODULE module) {
  if (module != nullptr) dlclose(module);
}

void* FindExport(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  dlerror();
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) return nullptr;
  // dlsym also searches the libraries this one depends on (a plug-in finds
  // the helper's functions through it); GetProcAddress answers only for the
  // module itself, and so do we.
  link_map* own = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return nullptr;
  if (ModuleOfAddress(symbol) == own) return symbol;
  return nullptr;
}

std::string LastLoadError() { return t_load_error; }

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return map;
}

int ModuleFileName(HMODULE module, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string path;
  if (module != nullptr) {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
      buffer[0] = '\0';
      return 0;
    }
    // The main program's link map has an empty name.
    if (map->l_name != nullptr && map->l_name[0] != '\0') {
      char resolved[PATH_MAX];
      path = realpath(map->l_name, resolved) ? resolved : map->l_name;
    }
  }
  if (path.empty()) path = MainProgramPath();
  if (path.empty()) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), path));
}

}  // namespace zv::plat
