// The channel lists of HostContext and their files in the host's folder:
// "DVBT.lst" (DVB-T, read and written), "ATSC.lst" / "QAM.lst" (the one
// ATSC/QAM list, by fQAM) and the read-only "DigitalTV-c.lst" (DVB-C).
//
// A list never holds more than its room (64, 64, 128 entries) and never two
// entries of one frequency. A list is saved only over the file it was loaded
// from (its ListFile, which the caller keeps), never when it is empty, and
// always by atomic replacement. The lines a list had no room for are written
// back after its entries as they were read, so no save cuts a file.
//
// Host UI thread, or a scan thread while the dialog that started it waits;
// no lock of their own, and no state of their own: records and files only.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_LISTS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_LISTS_H_

#include <string>
#include <string_view>

#include "zarvelon/records.h"

namespace zv::terr {

inline constexpr const char* kDvbtFileName = "DVBT.lst";
inline constexpr const char* kAtscFileName = "ATSC.lst";
inline constexpr const char* kQamFileName = "QAM.lst";
inline constexpr const char* kDvbcFileName = "DigitalTV-c.lst";

// A list file's path: folder (without a trailing separator) and name.
std::string ListPath(std::string_view folder, const char* name);
// The ATSC/QAM list's file by fQAM.
std::string AtscListPath(const HostContext& host, std::string_view folder);

// Which file a list in memory came from, and what of it the list kept.
struct ListFile {
  std::string path;    // the file loaded, "" for a list loaded from none
  bool writable = false;  // false when the file was refused (a FIFO, a device)
  std::string refused;    // why it was refused, "" otherwise
  std::string unread;     // the lines beyond the list's room, each ended by CR LF
  int unread_lines = 0;
};

// Loading empties the list first and records the file in `file`, also when
// the file is missing (a later save creates it). Saving writes only over the
// file recorded and returns true when it was written.
void LoadDVBTMuxes(HostContext& host, std::string_view folder, ListFile& file);
bool SaveDVBTMuxes(HostContext& host, std::string_view folder, const ListFile& file);
void LoadATSCMuxes(HostContext& host, std::string_view folder, ListFile& file);
bool SaveATSCMuxes(HostContext& host, std::string_view folder, const ListFile& file);
void LoadDVBCMuxes(HostContext& host, std::string_view folder, ListFile& file);

// The text a save writes: one CR LF line per entry in list order.
std::string DVBTListText(const HostContext& host);
std::string ATSCListText(const HostContext& host);

// Whether `file` records the list's own file.
bool DVBTListLoaded(std::string_view folder, const ListFile& file);
bool ATSCListLoaded(const HostContext& host, std::string_view folder, const ListFile& file);
bool DVBCListLoaded(std::string_view folder, const ListFile& file);

// What a user is told of a list file that was not read whole: refused, or
// longer than the list's room; "" when it was read whole.
std::string ListFileNote(const ListFile& file, int room);

// The count as a usable number of entries (a host record may hold anything).
int DVBTCount(const HostContext& host);
int ATSCCount(const HostContext& host);
int DVBCCount(const HostContext& host);

// Index of the entry with the frequency, -1 for none.
int FindDVBTMux(const HostContext& host, int frequency);
int FindATSCMux(const HostContext& host, int frequency);

enum class Append { kAdded, kDuplicate, kFull };
// At the end of the list, unsorted; the description is cut to 47 characters.
Append AppendDVBTMux(HostContext& host, int frequency, int inversion, int bandwidth,
                     std::string_view description);
Append AppendATSCMux(HostContext& host, int frequency, std::string_view description);

// Ascending by frequency (CompareFirstInt).
void SortDVBTMuxes(HostContext& host);
void SortATSCMuxes(HostContext& host);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_LISTS_H_
