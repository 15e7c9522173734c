/*
 * Moves the DVB-T, ATSC/QAM and DVB-C lists between their text files and the fixed arrays in the
 * host's record. A load resets the count, passes the lines through ReadLines to a lambda that
 * parses them, drops duplicates and appends the rest, then sorts by frequency. The ListFile filled
 * by that load has to be handed to a later save: MayWrite checks its path, and its unread lines
 * are written after the entries. Counts are read through the clamping helpers, since the record
 * may hold any number.
 */
#include "sourcehelper/terrestrial/channel_lists.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/list_file.h"
#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/services.h"
#include "sourcehelper/terrestrial/channel_plans.h"

namespace zv::terr {
namespace {

// Below this a DVB-T frequency counts in units of 100 kHz (the older form).
constexpr int kOldFormLimit = 10000;
// For fields a line leaves out.
constexpr int kDefaultBandwidth = kBandwidth8MHz;
// A frequency beyond the int range is no frequency; other numeric fields
// the same, taking their defaults.
constexpr Overflow kListNumbers = Overflow::kNoNumber;

// Field n (from 0) as a number, or the default when it is missing or no number.
int FieldOr(const std::vector<std::string_view>& fields, size_t n, int otherwise) {
  return DecimalOr(lists::FieldAt(fields, n), kListNumbers, otherwise);
}

bool ReadFrequency(std::string_view field, int* frequency) {
  return ReadDecimal(field, kListNumbers, frequency);
}

// Reads the file line by line; each line goes to take, which answers false
// once the list is full: that line and the rest are kept in file.unread.
template <typename Take>
void ReadLines(const std::string& path, ListFile& file, Take take) {
  // Clears what an earlier load left here; an old unread tail would otherwise be appended to this
  // file by the next save.
  file = ListFile{};
  file.path = path;
  std::string text;
  const lists::ReadResult read = lists::ReadListFile(path, &text, &file.refused);
  // Any result but a refusal leaves the file writable, so a list that found no file can still be
  // saved there.
  file.writable = read != lists::ReadResult::kRefused;
  if (read != lists::ReadResult::kRead) return;
  lists::LineReader lines(text, path, lists::kChannelLineChars);
  std::string_view line;
  while (lines.Next(&line)) {
    if (!take(line)) {
      // The rejected line is itself the first one kept, so after a save it can enter the list once
      // an entry has been deleted.
      file.unread = lines.FromLastLine(&file.unread_lines);
      plat::DebugPrintf("SourceHelper: %s holds more muxes than the list has room for; "
                        "%d lines are kept unread\n",
                        path.c_str(), file.unread_lines);
      break;
    }
  }
}

bool MayWrite(const ListFile& file, const std::string& path, int count) {
  if (count == 0) return false;  // an emptied list keeps the file as it was
  // The path test matters when fQAM changes between load and save: a list loaded from ATSC.lst
  // would then be aimed at QAM.lst, and the save is refused instead of overwriting the other list.
  if (file.path == path && file.writable) return true;
  plat::DebugPrintf("SourceHelper: %s not written: the list in memory was not loaded from it\n",
                    path.c_str());
  return false;
}

// Linear search that returns the first match. The count must already be clamped to the array's
// size, as the callers here do.
template <typename Mux>
int Find(const Mux* muxes, int count, int frequency) {
  for (int k = 0; k < count; ++k) {
    if (muxes[k].nFrequency == frequency) return k;
  }
  return -1;
}

}  // namespace

// MayWrite and the loaded checks compare these strings exactly, so the same folder spelled
// differently counts as another file.
std::string ListPath(std::string_view folder, const char* name) {
  std::string path(folder);
  path += plat::kPathSeparator;
  path += name;
  return path;
}

std::string AtscListPath(const HostContext& host, std::string_view folder) {
  return ListPath(folder, host.fQAM == 1 ? kQamFileName : kAtscFileName);
}

// With room for 64, a stored count of -3 becomes 0 and 1000 becomes 64, so loops and indexes built
// on the result stay inside the array.
int DVBTCount(const HostContext& host) { return std::clamp(host.nDVBTMuxCount, 0, ZV_DVBT_MUXES); }
int ATSCCount(const HostContext& host) { return std::clamp(host.nATSCMuxCount, 0, ZV_ATSC_MUXES); }
int DVBCCount(const HostContext& host) { return std::clamp(host.nDVBCMuxCount, 0, ZV_DVBC_MUXES); }

int FindDVBTMux(const HostContext& host, int frequency) {
  return Find(host.aDVBTMuxes, DVBTCount(host), frequency);
}

int FindATSCMux(const HostContext& host, int frequency) {
  return Find(host.aATSCMuxes, ATSCCount(host), frequency);
}

// The duplicate test comes before the room test, so a known frequency offered to a full list gives
// kDuplicate and the existing entry keeps its values.
Append AppendDVBTMux(HostContext& host, int frequency, int inversion, int bandwidth,
                     std::string_view description) {
  const int count = DVBTCount(host);
  if (Find(host.aDVBTMuxes, count, frequency) >= 0) return Append::kDuplicate;
  if (count >= ZV_DVBT_MUXES) return Append::kFull;
  DVBTMux& mux = host.aDVBTMuxes[count];
  mux.nFrequency = frequency;
  mux.fSpectrumInversion = inversion;
  mux.nBandwidth = bandwidth;
  CopyText(mux.szDescription, description);
  // Stored from the clamped count: a record that held -3 holds 1 after this.
  host.nDVBTMuxCount = count + 1;
  return Append::kAdded;
}

Append AppendATSCMux(HostContext& host, int frequency, std::string_view description) {
  const int count = ATSCCount(host);
  if (Find(host.aATSCMuxes, count, frequency) >= 0) return Append::kDuplicate;
  if (count >= ZV_ATSC_MUXES) return Append::kFull;
  ATSCMux& mux = host.aATSCMuxes[count];
  mux.nFrequency = frequency;
  CopyText(mux.szDescription, description);
  host.nATSCMuxCount = count + 1;
  return Append::kAdded;
}

// Writes the clamped count back even when there is nothing to sort. Entries move, so a row index
// taken before the call must be looked up again by frequency. qsort is not stable, which has no
// effect while the frequencies are unique.
void SortDVBTMuxes(HostContext& host) {
  host.nDVBTMuxCount = DVBTCount(host);
  if (host.nDVBTMuxCount == 0) return;
  std::qsort(host.aDVBTMuxes, host.nDVBTMuxCount, sizeof(DVBTMux), &core::CompareFirstInt);
}

void SortATSCMuxes(HostContext& host) {
  host.nATSCMuxCount = ATSCCount(host);
  if (host.nATSCMuxCount == 0) return;
  std::qsort(host.aATSCMuxes, host.nATSCMuxCount, sizeof(ATSCMux), &core::CompareFirstInt);
}

// Lines skipped here are neither entries nor unread lines, so a later save leaves them out.
void LoadDVBTMuxes(HostContext& host, std::string_view folder, ListFile& file) {
  const std::string path = ListPath(folder, kDvbtFileName);
  host.nDVBTMuxCount = 0;
  bool converted = false;
  ReadLines(path, file, [&](std::string_view line) {
    const std::vector<std::string_view> fields = lists::SplitFields(line);
    int frequency = 0;
    if (!ReadFrequency(fields[0], &frequency)) return true;
    if (frequency < kOldFormLimit) {
      // A value that would still read as the older form once converted (zero
      // and below, or under 100) is no frequency in either form: converting
      // it would rewrite the file with a new value at every load.
      if (frequency < kOldFormLimit / 100) return true;
      // 6660 becomes 666000. The smallest value let through, 100, becomes 10000 and is no longer
      // below the limit, while 99 would become 9900 and be converted again at the next load.
      frequency *= 100;
      converted = true;
    }
    // Tested after the conversion, so 6660 and 666000 in one file make one entry, with the values
    // of the earlier line.
    if (FindDVBTMux(host, frequency) >= 0) return true;
    // In the file the bandwidth comes before the inversion.
    const Append added = AppendDVBTMux(host, frequency, FieldOr(fields, 2, 0),
                                       FieldOr(fields, 1, kDefaultBandwidth),
                                       lists::FieldAt(fields, 3));
    return added != Append::kFull;
  });
  // Sorting first means a converted file is written in ascending order. ReadLines has already set
  // file.unread, which that save needs.
  SortDVBTMuxes(host);
  if (converted) SaveDVBTMuxes(host, folder, file);
}

std::string DVBTListText(const HostContext& host) {
  std::string contents;
  char line[96];
  for (int k = 0; k < DVBTCount(host); ++k) {
    const DVBTMux& mux = host.aDVBTMuxes[k];
    // The field order must match what LoadDVBTMuxes reads, bandwidth before inversion. Three ints
    // of at most 11 characters with their TABs take 36, well within the buffer.
    FormatText(line, sizeof line, "%d\t%d\t%d\t", mux.nFrequency, mux.nBandwidth,
               mux.fSpectrumInversion);
    contents += line;
    lists::AppendText(&contents, FixedText(mux.szDescription));
    contents += "\r\n";
  }
  return contents;
}

bool SaveDVBTMuxes(HostContext& host, std::string_view folder, const ListFile& file) {
  const std::string path = ListPath(folder, kDvbtFileName);
  if (!MayWrite(file, path, DVBTCount(host))) return false;
  // The entries come first, so the next load fills the list with them and gives the unread lines
  // whatever room is left.
  return lists::WriteListFile(path, DVBTListText(host) + file.unread);
}

// fQAM picks the file, so it has to be set before the call. Of two lines with one frequency, the
// earlier keeps its description.
void LoadATSCMuxes(HostContext& host, std::string_view folder, ListFile& file) {
  const std::string path = AtscListPath(host, folder);
  host.nATSCMuxCount = 0;
  ReadLines(path, file, [&](std::string_view line) {
    const std::vector<std::string_view> fields = lists::SplitFields(line);
    int frequency = 0;
    if (!ReadFrequency(fields[0], &frequency)) return true;
    return AppendATSCMux(host, frequency, lists::FieldAt(fields, 1)) != Append::kFull;
  });
  SortATSCMuxes(host);
}

std::string ATSCListText(const HostContext& host) {
  std::string contents;
  char number[16];
  for (int k = 0; k < ATSCCount(host); ++k) {
    const ATSCMux& mux = host.aATSCMuxes[k];
    FormatText(number, sizeof number, "%d\t", mux.nFrequency);
    contents += number;
    lists::AppendText(&contents, FixedText(mux.szDescription));
    contents += "\r\n";
  }
  return contents;
}

bool SaveATSCMuxes(HostContext& host, std::string_view folder, const ListFile& file) {
  const std::string path = AtscListPath(host, folder);
  if (!MayWrite(file, path, ATSCCount(host))) return false;
  return lists::WriteListFile(path, ATSCListText(host) + file.unread);
}

void LoadDVBCMuxes(HostContext& host, std::string_view folder, ListFile& file) {
  const std::string path = ListPath(folder, kDvbcFileName);
  host.nDVBCMuxCount = 0;
  ReadLines(path, file, [&](std::string_view line) {
    std::vector<std::string_view> fields = lists::SplitFields(line);
    // The text after the last TAB is not a field.
    fields.pop_back();
    int frequency = 0;
    // Five fields must remain after the drop, so the frequency needs four TABs before it and at
    // least one after it.
    if (fields.size() < 5 || !ReadFrequency(fields[4], &frequency)) return true;
    const int count = DVBCCount(host);
    if (Find(host.aDVBCMuxes, count, frequency) >= 0) return true;
    // This list is not saved, but the lines left over are still counted for ListFileNote.
    if (count >= ZV_DVBC_MUXES) return false;
    DVBCMux& mux = host.aDVBCMuxes[count];
    mux.nFrequency = frequency;
    mux.nQAMMode = FieldOr(fields, 5, -1);
    // Whole division: 6900000 is stored as 6900, a remainder is dropped, and a missing field gives
    // 0.
    mux.nSymbolRate = FieldOr(fields, 6, 0) / 1000;
    int code = 0;
    // An even code, 0 included, sets the flag. A missing or unreadable field gives 0, because the
    // read fails before the code is tested.
    mux.fSpectrumInversion =
        ReadDecimal(lists::FieldAt(fields, 7), kListNumbers, &code) && code % 2 == 0 ? 1 : 0;
    mux.nBandwidth = FieldOr(fields, 8, kDefaultBandwidth);
    host.nDVBCMuxCount = count + 1;
    return true;
  });
  if (host.nDVBCMuxCount > 0) {
    std::qsort(host.aDVBCMuxes, host.nDVBCMuxCount, sizeof(DVBCMux), &core::CompareFirstInt);
  }
}

// Compares paths alone, so a load that found no file, or was refused one, counts as loaded too.
bool DVBTListLoaded(std::string_view folder, const ListFile& file) {
  return file.path == ListPath(folder, kDvbtFileName);
}

// Turns false when fQAM changes after the load, as the path then names the other file.
bool ATSCListLoaded(const HostContext& host, std::string_view folder, const ListFile& file) {
  return file.path == AtscListPath(host, folder);
}

bool DVBCListLoaded(std::string_view folder, const ListFile& file) {
  return file.path == ListPath(folder, kDvbcFileName);
}

// A refusal takes precedence over the unread count. With room 64 and three lines left over, the
// note reads "DVBT.lst holds more than 64 muxes: 3 lines are kept in it unread".
std::string ListFileNote(const ListFile& file, int room) {
  const size_t cut = file.path.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? file.path : file.path.substr(cut + 1);
  if (!file.refused.empty()) return name + " not read: " + file.refused;
  if (file.unread_lines == 0) return std::string();
  return name + " holds more than " + std::to_string(room) + " muxes: " +
         std::to_string(file.unread_lines) + " lines are kept in it unread";
}

}  // namespace zv::terr
