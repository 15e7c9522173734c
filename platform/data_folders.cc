/*
 * Builds data-folder paths from environment variables or from where a module lies, and picks which
 * copy of a settings file to use. Each folder comes back ending in a separator, or empty when
 * there is none, so a file name can be appended directly once the result is known to be non-empty.
 * Nothing is cached: every call reads the environment and the file system again.
 */
#include "platform/data_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace zv::plat {
namespace {

std::string WithSeparator(std::string path) {
  // An empty path stays empty; adding a separator would turn "no folder" into the root.
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kPathSeparator;
  return path;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// folder + relative when that is a folder, without the "..": the path shows
// in messages and --help.
std::string ExistingFolder(const std::string& folder, const char* relative) {
  if (folder.empty()) return std::string();
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path path = fs::path(folder) / relative;
  if (!fs::is_directory(path, ec)) return std::string();
  // From /opt/z/bin/ and ../share/zarvelon this gives /opt/z/share/zarvelon. If cleaning fails,
  // the uncleaned path still names the folder just found.
  const fs::path clean = fs::weakly_canonical(path, ec);
  return WithSeparator(ec ? path.string() : clean.string());
}

}  // namespace

std::string UserDataFolder(std::string* error) {
#ifdef _WIN32
  const std::string local = Environment("LOCALAPPDATA");
  if (!local.empty()) return WithSeparator(local) + "Zarvelon\\";
  if (error != nullptr) *error = "no folder for the data: %LOCALAPPDATA% is not set";
#else
  const std::string xdg = Environment("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return WithSeparator(xdg) + "zarvelon/";
  const std::string home = Environment("HOME");
  if (!home.empty()) return WithSeparator(home) + ".local/share/zarvelon/";
  if (error != nullptr) *error = "no folder for the data: neither XDG_DATA_HOME nor HOME is set";
#endif
  return std::string();
}

std::string ShippedDefaultsOfHost(const std::string& host_folder) {
#ifdef _WIN32
  return ExistingFolder(host_folder, "Defaults");
#else
  return ExistingFolder(host_folder, "../share/zarvelon");
#endif
}

std::string ShippedDefaultsOfLibrary(const std::string& library_folder) {
#ifdef _WIN32
  return ExistingFolder(library_folder, "Defaults");
#else
  return ExistingFolder(library_folder, "../../share/zarvelon");
#endif
}

std::string SettingsFileOf(const std::string& module_folder, const char* file_name) {
  const std::string beside = module_folder + file_name;
  if (FileExists(beside.c_str())) return beside;
  const std::string shipped = ShippedDefaultsOfLibrary(module_folder);
  // Outside an installation the path beside the module is returned even though no file is there.
  if (shipped.empty()) return beside;
  const std::string user = UserDataFolder(nullptr);
  if (!user.empty() && FileExists((user + file_name).c_str())) return user + file_name;
  // Reached without checking that the shipped folder holds the file.
  return shipped + file_name;
}

}  // namespace zv::plat
