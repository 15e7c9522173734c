#include "sourcehelper/terrestrial/library_lists.h"

#include "sourcehelper/core/library_state.h"

namespace zv::terr {
namespace {

// What the engine records of each file beyond its path (the unread lines,
// a refusal); valid while the library's state binds the list to that path.
ListFile g_files[3];

ListFile& FileOf(sh::ChannelList list) {
  ListFile& file = g_files[static_cast<int>(list)];
  if (!sh::ListBoundTo(list, file.path)) file = ListFile{};
  return file;
}

void Bound(sh::ChannelList list) { sh::BindList(list, g_files[static_cast<int>(list)].path); }

}  // namespace

void LoadDVBTMuxes(HostContext& host, std::string_view folder) {
  LoadDVBTMuxes(host, folder, FileOf(sh::ChannelList::kDvbt));
  Bound(sh::ChannelList::kDvbt);
}

bool SaveDVBTMuxes(HostContext& host, std::string_view folder) {
  return SaveDVBTMuxes(host, folder, FileOf(sh::ChannelList::kDvbt));
}

void LoadATSCMuxes(HostContext& host, std::string_view folder) {
  LoadATSCMuxes(host, folder, FileOf(sh::ChannelList::kAtsc));
  Bound(sh::ChannelList::kAtsc);
}

bool SaveATSCMuxes(HostContext& host, std::string_view folder) {
  return SaveATSCMuxes(host, folder, FileOf(sh::ChannelList::kAtsc));
}

void LoadDVBCMuxes(HostContext& host, std::string_view folder) {
  LoadDVBCMuxes(host, folder, FileOf(sh::ChannelList::kDvbc));
  Bound(sh::ChannelList::kDvbc);
}

bool DVBTListLoaded(std::string_view folder) {
  return DVBTListLoaded(folder, FileOf(sh::ChannelList::kDvbt));
}

bool ATSCListLoaded(const HostContext& host, std::string_view folder) {
  return ATSCListLoaded(host, folder, FileOf(sh::ChannelList::kAtsc));
}

bool DVBCListLoaded(std::string_view folder) {
  return DVBCListLoaded(folder, FileOf(sh::ChannelList::kDvbc));
}

std::string DVBTListNote() { return ListFileNote(FileOf(sh::ChannelList::kDvbt), ZV_DVBT_MUXES); }
std::string ATSCListNote() { return ListFileNote(FileOf(sh::ChannelList::kAtsc), ZV_ATSC_MUXES); }

std::string ListFolder() { return sh::HostDirectory(); }

void LoadDVBTMuxes() {
  if (HostContext* host = sh::Host()) LoadDVBTMuxes(*host, ListFolder());
}
bool SaveDVBTMuxes() {
  HostContext* host = sh::Host();
  return host != nullptr && SaveDVBTMuxes(*host, ListFolder());
}
void LoadATSCMuxes() {
  if (HostContext* host = sh::Host()) LoadATSCMuxes(*host, ListFolder());
}
bool SaveATSCMuxes() {
  HostContext* host = sh::Host();
  return host != nullptr && SaveATSCMuxes(*host, ListFolder());
}
void LoadDVBCMuxes() {
  if (HostContext* host = sh::Host()) LoadDVBCMuxes(*host, ListFolder());
}

}  // namespace zv::terr
