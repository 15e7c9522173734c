// Where an installation keeps its shipped defaults and where the user's own
// data goes. The host decides its data folder from these (host/data_folder.h);
// the plug-ins find their settings files by the same rules.
#ifndef ZARVELON_PLATFORM_DATA_FOLDERS_H_
#define ZARVELON_PLATFORM_DATA_FOLDERS_H_

#include <string>

namespace zv::plat {

// The user's data folder with its trailing separator: $XDG_DATA_HOME/zarvelon
// (an absolute XDG_DATA_HOME only) or ~/.local/share/zarvelon on Linux,
// %LOCALAPPDATA%\Zarvelon on Windows. Empty, with the reason in error, when
// the environment names none.
std::string UserDataFolder(std::string* error);

// The shipped defaults of an installation, when the folder of a host
// (in bin/) or of a library or plug-in (in lib/zarvelon/) is part of one:
// share/zarvelon/ of the same prefix on Linux, "Defaults\" beside the files
// on Windows. With its trailing separator; empty when there is none.
std::string ShippedDefaultsOfHost(const std::string& host_folder);
std::string ShippedDefaultsOfLibrary(const std::string& library_folder);

// A settings file of a plug-in or library in module_folder: the one beside
// it; in an installation the user's copy, else the shipped one.
std::string SettingsFileOf(const std::string& module_folder, const char* file_name);

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_DATA_FOLDERS_H_
