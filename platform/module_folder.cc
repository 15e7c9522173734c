/*
 * Cuts a module's file name after its last slash or backslash; without either, or without a name,
 * the result is empty.
 */
#include "platform/platform.h"

namespace zv::plat {

std::string ModuleFolder(HMODULE module) {
  char path[4096];
  int n = ModuleFileName(module, path, static_cast<int>(sizeof path));
  std::string name(path, n > 0 ? static_cast<size_t>(n) : 0);
  size_t cut = name.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : name.substr(0, cut + 1);
}

}  // namespace zv::plat
