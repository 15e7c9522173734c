/*
 * Decides where the host keeps its data and fills that folder before use. ChooseDataFolder picks a
 * path; PrepareDataFolder takes that choice, makes the folder and copies in the shipped files it
 * lacks. Neither records the result: the caller hands the path to SetHostDataFolder, and from then
 * on HostDataFolder returns it from g_decided.
 */
#include "host/data_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/data_folders.h"
#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zv::host {
namespace {

namespace fs = std::filesystem;

constexpr char kSep = plat::kPathSeparator;

std::string WithSeparator(std::string path) {
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += kSep;
  return path;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(fs::path(path), ec);
}

unsigned long ProcessId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// Only a file actually made shows that the folder takes writes: access()
// says yes to root everywhere, and Windows answers by its access lists.
bool CanWriteIn(const std::string& folder) {
  const std::string probe =
      folder + ".zarvelon-write-probe-" + std::to_string(ProcessId());
  {
    // The inner block closes the file before the removal, since Windows does not normally delete a
    // file that is still open.
    std::ofstream out(probe, std::ios::binary);
    if (!out) return false;
  }
  std::error_code ec;
  fs::remove(fs::path(probe), ec);
  return true;
}

std::string g_decided;

}  // namespace

DataFolder ChooseDataFolder(const std::string& host_folder) {
  DataFolder choice;
  choice.shipped = plat::ShippedDefaultsOfHost(host_folder);
  // Shipped defaults rule out the host's folder even when it is writable. The write probe comes
  // last, so no probe file is made in such an installation.
  if (choice.shipped.empty() && !host_folder.empty() && CanWriteIn(host_folder)) {
    choice.path = host_folder;
    choice.beside_host = true;
    return choice;
  }
  choice.path = plat::UserDataFolder(&choice.error);
  return choice;
}

bool PrepareDataFolder(const DataFolder& folder, std::string* error) {
  if (folder.path.empty()) {
    *error = folder.error;
    return false;
  }
  if (folder.beside_host) return true;
  std::error_code ec;
  const fs::path target(folder.path);
  fs::create_directories(target, ec);
  // The folder itself is tested, not ec, so one that was already there passes and a plain file in
  // its place fails.
  if (!IsFolder(folder.path)) {
    *error = "cannot make the data folder " + folder.path + (ec ? ": " + ec.message() : "");
    return false;
  }
  if (folder.shipped.empty()) return true;
  const fs::path source(folder.shipped);
  fs::recursive_directory_iterator it(source, ec), end;
  if (ec) {
    *error = "cannot read the shipped defaults in " + folder.shipped + ": " + ec.message();
    return false;
  }
  // A failing increment makes the iterator equal to end, so the loop just stops; the check of ec
  // after it tells that from a finished walk.
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    const fs::path relative = fs::relative(it->path(), source, ec);
    if (ec) break;
    const fs::path to = target / relative;
    // The walk gives a folder before its contents, so a file's parent exists in the target when
    // the file is copied.
    if (it->is_directory(ec)) {
      fs::create_directories(to, ec);
    } else if (it->is_regular_file(ec) && !fs::exists(to, ec)) {
      fs::copy_file(it->path(), to, ec);
    }
    if (ec) {
      *error = "cannot copy " + it->path().string() + " into " + folder.path + ": " + ec.message();
      return false;
    }
  }
  if (ec) {
    *error = "cannot read the shipped defaults in " + folder.shipped + ": " + ec.message();
    return false;
  }
  return true;
}

std::string HostDataFolder() {
  return g_decided.empty() ? plat::ModuleFolder(nullptr) : g_decided;
}

void SetHostDataFolder(const std::string& path) { g_decided = WithSeparator(path); }

const char* DataFolderKind(const DataFolder& folder) {
  return folder.beside_host ? "beside the host" : "the user's folder";
}

}  // namespace zv::host
