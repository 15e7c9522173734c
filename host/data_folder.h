// The one folder the host keeps the data in: the satellite files, the
// channel and stream lists and the settings. Every reader and writer, the
// host's own and the helper's (through SourceContext.szDataFolder), takes it.
//
// A folder that holds the data itself (the build tree, an unpacked zip) is
// used in place while it can be written. An installation keeps its shipped
// defaults apart (share/zarvelon beside bin/ on Linux, "Defaults" beside the
// host on Windows) and never has the user's data written into it: there,
// and where the host's folder cannot be written, the data lives in the
// user's folder ($XDG_DATA_HOME/zarvelon or ~/.local/share/zarvelon;
// %LOCALAPPDATA%\Zarvelon), seeded from the shipped defaults.
#ifndef ZARVELON_HOST_DATA_FOLDER_H_
#define ZARVELON_HOST_DATA_FOLDER_H_

#include <string>

namespace zv::host {

struct DataFolder {
  std::string path;     // with its trailing separator; empty: none could be found
  std::string shipped;  // the installation's defaults (trailing separator), or empty
  bool beside_host = false;
  std::string error;  // why there is no path
};

// The choice for a host in host_folder (with its trailing separator). Looks
// at the file system and the environment, changes nothing.
DataFolder ChooseDataFolder(const std::string& host_folder);

// Creates the chosen folder (and its parents) and copies into it every
// shipped file it does not have yet, so a user's own files are never
// replaced. False, with the reason, when the folder cannot be made or a
// file cannot be copied.
bool PrepareDataFolder(const DataFolder& folder, std::string* error);

// The folder RunHost decided on for this process; before that, the host
// executable's folder. With its trailing separator.
std::string HostDataFolder();
void SetHostDataFolder(const std::string& path);

// "beside the host" or "the user's folder", for --help and the README.
const char* DataFolderKind(const DataFolder& folder);

}  // namespace zv::host

#endif  // ZARVELON_HOST_DATA_FOLDER_H_
