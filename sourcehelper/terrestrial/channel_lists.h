// The channel lists of HostContext and their files in the host's folder:
// "DVBT.lst" (DVB-T, read and written), "ATSC.lst" / "QAM.lst" (the one
// ATSC/QAM list, by fQAM) and the read-only "DigitalTV-c.lst" (DVB-C).
//
// A list never holds more than its room (64, 64, 128 entries) and never two
// entries of one frequency. A list is saved only over the file it was loaded
// from (see ListBoundTo in sourcehelper/core/library_state.h), never when it
// is empty, and always by atomic replacement.
//
// Host UI thread, or a scan thread while the dialog that started it waits;
// no lock of their own.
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

// Loading empties the list first and binds it to the file, also when the
// file cannot be read. Saving returns true when the file was written.
void LoadDVBTMuxes(HostContext& host, std::string_view folder);
bool SaveDVBTMuxes(HostContext& host, std::string_view folder);
void LoadATSCMuxes(HostContext& host, std::string_view folder);
bool SaveATSCMuxes(HostContext& host, std::string_view folder);
void LoadDVBCMuxes(HostContext& host, std::string_view folder);

// The text a save writes: one CR LF line per entry in list order.
std::string DVBTListText(const HostContext& host);
std::string ATSCListText(const HostContext& host);

// Whether the list in memory is the one loaded from its own file.
bool DVBTListLoaded(std::string_view folder);
bool ATSCListLoaded(const HostContext& host, std::string_view folder);
bool DVBCListLoaded(std::string_view folder);

// The same operations on the attached HostContext and the host's folder;
// they do nothing before SourceHelper_Init.
void LoadDVBTMuxes();
bool SaveDVBTMuxes();
void LoadATSCMuxes();
bool SaveATSCMuxes();
void LoadDVBCMuxes();
// The host's folder, "" when it is unknown.
std::string ListFolder();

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

// A field read the way "%d" reads it: leading blanks, a sign, digits up to
// the first other character. False without digits or beyond the int range.
bool ReadDecimalField(std::string_view field, int* value);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_LISTS_H_
