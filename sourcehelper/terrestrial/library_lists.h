// The channel lists as the library's dialogs and exports use them: on the
// HostContext given to SourceHelper_Init, in the host's folder, each list
// bound to its file through the library's state (forgotten by
// SourceHelper_ResetFirstTimeFlag and by attaching another HostContext).
//
// Host UI thread, or a scan thread while the dialog that started it waits.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_LIBRARY_LISTS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_LIBRARY_LISTS_H_

#include <string>
#include <string_view>

#include "sourcehelper/terrestrial/channel_lists.h"
#include "zarvelon/records.h"

namespace zv::terr {

// The engine's operations with the library's record of each list's file.
void LoadDVBTMuxes(HostContext& host, std::string_view folder);
bool SaveDVBTMuxes(HostContext& host, std::string_view folder);
void LoadATSCMuxes(HostContext& host, std::string_view folder);
bool SaveATSCMuxes(HostContext& host, std::string_view folder);
void LoadDVBCMuxes(HostContext& host, std::string_view folder);

// Whether the list in memory is the one loaded from its own file.
bool DVBTListLoaded(std::string_view folder);
bool ATSCListLoaded(const HostContext& host, std::string_view folder);
bool DVBCListLoaded(std::string_view folder);

// For the dialogs' status line: what of the list's file was not read
// (refused, or beyond the room), "" when it was read whole.
std::string DVBTListNote();
std::string ATSCListNote();

// The same operations on the attached HostContext and the host's folder;
// they do nothing before SourceHelper_Init.
void LoadDVBTMuxes();
bool SaveDVBTMuxes();
void LoadATSCMuxes();
bool SaveATSCMuxes();
void LoadDVBCMuxes();
// The host's folder, "" when it is unknown.
std::string ListFolder();

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_LIBRARY_LISTS_H_
