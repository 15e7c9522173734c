// Library-wide state of Zarvelon_SourceHelper, one instance per process:
// the attached HostContext, the library's own module handle and the
// first-time flag shared by every tune dialog.
//
// Written from the host's user-interface thread only (SourceHelper_Init,
// SourceHelper_ResetFirstTimeFlag, dialogs); no lock.
#ifndef ZARVELON_SOURCEHELPER_CORE_LIBRARY_STATE_H_
#define ZARVELON_SOURCEHELPER_CORE_LIBRARY_STATE_H_

#include <string>
#include <string_view>

#include "zarvelon/records.h"

namespace zv::sh {

// Null until SourceHelper_Init.
HostContext* Host();

// The library's module handle, recorded when it was loaded.
HMODULE OwnModule();

// Called by the shared library's load-time entry (DllMain, or a constructor
// on Linux): records the module and sets the first-time flag.
void RecordModuleAtLoad(HMODULE module);

// True when the first-time flag was set; clears it. The first tune dialog
// that opens after load or after SourceHelper_ResetFirstTimeFlag calls this
// and loads its list from disk when it returns true.
bool TakeFirstTimeFlag();
bool FirstTimeFlag();

// The folder the satellite files and the lists live in, without a trailing
// separator: the host's szDataFolder when it set one, else the host
// executable's directory (from hExeModule); "" when neither can be had.
std::string HostDirectory();

// Which file each channel list of HostContext was loaded from, so that a
// list is only ever saved over its own file. SourceHelper_ResetFirstTimeFlag
// and attaching another HostContext forget every binding.
enum class ChannelList { kDvbt, kAtsc, kDvbc };
void BindList(ChannelList list, std::string_view path);
bool ListBoundTo(ChannelList list, std::string_view path);
void UnbindLists();

// Library-wide "DVB" or "DSS": the section the main mux lines come from.
const char* TuneMode();
void SetTuneMode(const char* mode);

}  // namespace zv::sh

#endif  // ZARVELON_SOURCEHELPER_CORE_LIBRARY_STATE_H_
