#include "sourcehelper/satellite/satellite_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/number_text.h"
#include "sourcehelper/satellite/satellite_file.h"

namespace zv::sat {
namespace {

// A count larger than the lines present is believed up to this many muxes
// beyond them (records of zeros), so that a corrupt count cannot exhaust
// memory or time.
constexpr int kCountBeyondLines = 64;
constexpr int kKinds = kMuxKinds;

// What the table knows of each file's mux sections, by nKind: -1 when the
// table holds nothing of the section (it is left as it is), otherwise the
// number of the file's lines that come before the table's own. A section
// read at load time is the table's whole (0); a section the table never
// read gets the file's count at the first save that adds to it, so lines
// the table has never seen are kept.
struct FileSections {
  int base[kKinds] = {-1, -1, -1};
};
// Keyed by szFileName rather than by slot, because sorting and removal move entries between slots.
std::map<std::string, FileSections> g_sections;

std::string WithoutTrailingSeparator(const std::string& folder) {
  std::string trimmed = folder;
  while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == '\\')) {
    trimmed.pop_back();
  }
  return trimmed;
}

bool EndsWithIni(std::string_view name) {
  if (name.size() < 4) return false;
  std::string_view tail = name.substr(name.size() - 4);
  return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'i' &&
         std::tolower(static_cast<unsigned char>(tail[2])) == 'n' &&
         std::tolower(static_cast<unsigned char>(tail[3])) == 'i';
}

// Ignores letter case, so names that a case-insensitive file system takes for one file count as
// equal. The casts matter because tolower is undefined for negative char values.
bool SameName(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) !=
        std::tolower(static_cast<unsigned char>(*b))) {
      return false;
    }
  }
  return *a == *b;
}

// Does not free pMuxes: the slot must hold no array, or one already freed or moved to another
// slot.
void ClearSlot(SatelliteEntry& entry) {
  std::memset(&entry, 0, sizeof entry);
  entry.nPosition = -1;
}

int SatelliteCount(const HostContext& host) {
  return std::clamp(host.nSatellites, 0, ZV_MAX_SATELLITES);
}

// Reads one file into a free slot; false when the file is not a satellite.
bool LoadFile(HostContext& host, const std::string& folder, const std::string& name, int slot,
              int main_kind) {
  const SatelliteFile file = SatelliteFile::Load(folder + name);
  if (!file.Error().empty()) {
    plat::DebugPrintf("SourceHelper: Satellite file %s skipped: %s\n", name.c_str(),
                      file.Error().c_str());
    return false;
  }
  const std::string code_text = file.CodeText();
  const std::string sat_name = file.Name();
  if (sat_name.find("dvb-c") != std::string::npos) return false;
  int code = 0;
  if (code_text.empty() || sat_name.empty() || !ParseLeadingInt(code_text, &code)) return false;
  if (code < 0 || code > 3600) {
    plat::DebugPrintf("SourceHelper: Satellite file %s skipped: orbital position %d\n",
                      name.c_str(), code);
    return false;
  }
  const bool dss = main_kind == kKindDss;
  const char* main_section = SectionOfKind(dss ? kKindDss : kKindDvb);
  const bool advanced = host.fAdvanced == 1;
  const int main_count = file.MuxCount(main_section, kCountBeyondLines);
  const int advanced_count = advanced ? file.MuxCount("ADV", kCountBeyondLines) : 0;

  SatelliteEntry& entry = host.aSatellites[slot];
  ClearSlot(entry);
  entry.fWest = code > 1800 ? 1 : 0;
  entry.nPosition = code > 1800 ? 3600 - code : code;
  CopyText(entry.szName, sat_name);
  CopyText(entry.szFileName, name);
  entry.nLOF = ReadInt(file.Lof(15));
  entry.nDiSEqC = ReadInt(file.Diseqc(15));

  FileSections sections;
  const int total = main_count + advanced_count;
  if (total > 0) {
    entry.pMuxes =
        static_cast<MuxEntry*>(std::calloc(static_cast<size_t>(total), sizeof(MuxEntry)));
    if (entry.pMuxes == nullptr) {
      // Nothing of the file's muxes is held, so nothing of them is written.
      plat::DebugPrintf("SourceHelper: No memory for the %d muxes of %s\n", total, name.c_str());
      g_sections[name] = sections;
      return true;
    }
    entry.nMuxes = total;
  }
  int next = 0;
  for (int k = 1; k <= main_count; ++k) {
    MuxEntry& mux = entry.pMuxes[next++];
    const std::string line = file.Value(main_section, std::to_string(k), 255);
    if (!line.empty()) mux = ParseMainLine(line);
    mux.nKind = dss ? kKindDss : kKindDvb;
  }
  for (int k = 1; k <= advanced_count; ++k) {
    MuxEntry& mux = entry.pMuxes[next++];
    const std::string line = file.Value("ADV", std::to_string(k), 99);
    mux = line.empty() ? MuxEntry{} : ParseAdvancedLine(line);
    mux.fAdvancedOnly = 1;
    mux.nKind = kKindAdvanced;
  }
  std::stable_sort(
      entry.pMuxes, entry.pMuxes + entry.nMuxes,
      [](const MuxEntry& a, const MuxEntry& b) { return a.nFrequency < b.nFrequency; });
  sections.base[dss ? kKindDss : kKindDvb] = 0;
  if (advanced) sections.base[kKindAdvanced] = 0;
  g_sections[name] = sections;
  return true;
}

}  // namespace

bool IsEntry(const HostContext& host, int index) {
  return index >= 0 && index < SatelliteCount(host) && host.aSatellites[index].nPosition != -1;
}

bool IsMux(const SatelliteEntry& entry, int index) {
  return entry.pMuxes != nullptr && index >= 0 && index < entry.nMuxes;
}

int FirstFreeSlot(const HostContext& host) {
  for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
    if (host.aSatellites[k].nPosition == -1) return k;
  }
  return -1;
}

void LoadSatellites(HostContext& host, const std::string& folder, int main_kind) {
  host.nSatellites = 0;
  g_sections.clear();
  const std::vector<std::string> names =
      plat::ListFolder(WithoutTrailingSeparator(folder).c_str(), "*.ini");
  for (const std::string& name : names) {
    if (!EndsWithIni(name)) continue;
    if (name.size() >= sizeof(SatelliteEntry::szFileName)) {
      plat::DebugPrintf("SourceHelper: Satellite file %s skipped: name longer than 47 characters\n",
                        name.c_str());
      continue;
    }
    const int slot = FirstFreeSlot(host);
    if (slot < 0) break;
    if (LoadFile(host, folder, name, slot, main_kind)) ++host.nSatellites;
  }
  if (host.nSatellites > 0) SortSatellites(host);
}

void ReleaseSatellites(HostContext& host) {
  for (SatelliteEntry& entry : host.aSatellites) {
    if (entry.nPosition == -1) continue;
    std::free(entry.pMuxes);
    ClearSlot(entry);
  }
  host.nSatellites = 0;
}

void SortSatellites(HostContext& host) {
  SatelliteEntry* begin = host.aSatellites;
  std::stable_sort(begin, begin + SatelliteCount(host),
                   [](const SatelliteEntry& a, const SatelliteEntry& b) {
                     if (a.fWest != b.fWest) return a.fWest == 0;
                     return a.fWest ? a.nPosition < b.nPosition : a.nPosition > b.nPosition;
                   });
}

void SaveSatellite(HostContext& host, const std::string& folder, int index) {
  if (!IsEntry(host, index)) return;
  SatelliteEntry& entry = host.aSatellites[index];
  plat::CreateDirectory(WithoutTrailingSeparator(folder).c_str());
  SatelliteFile file = SatelliteFile::Load(folder + entry.szFileName);
  const bool lnb = entry.nDiSEqC != 0 && entry.nLOF != 0;
  file.SetHeader(entry.fWest ? 3600 - entry.nPosition : entry.nPosition, entry.szName,
                 lnb ? std::to_string(entry.nLOF) : std::string(),
                 lnb ? std::to_string(entry.nDiSEqC) : std::string(),
                 WritingOrder::kSatelliteTable);

  const int muxes = entry.pMuxes != nullptr ? std::max(entry.nMuxes, 0) : 0;
  FileSections& sections = g_sections[entry.szFileName];
  for (int k = 0; k < muxes; ++k) {
    const int kind = entry.pMuxes[k].nKind;
    if (SectionOfKind(kind) != nullptr && sections.base[kind] < 0) {
      sections.base[kind] = std::max(0, file.WrittenCount(SectionOfKind(kind)));
    }
  }
  int written[kKinds] = {0, 0, 0};
  for (int k = 0; k < muxes; ++k) {
    const MuxEntry& mux = entry.pMuxes[k];
    const char* section = SectionOfKind(mux.nKind);
    if (section == nullptr) continue;
    const int key = sections.base[mux.nKind] + ++written[mux.nKind];
    const std::string line = mux.nKind == kKindDvb   ? FormatDvbLine(mux)
                             : mux.nKind == kKindDss ? FormatDssLine(mux)
                                                     : FormatAdvancedLine(mux);
    file.SetLine(section, key, line);
  }
  for (int kind : {kKindDvb, kKindDss, kKindAdvanced}) {
    if (sections.base[kind] < 0) continue;
    const char* section = SectionOfKind(kind);
    const int count = sections.base[kind] + written[kind];
    // Lines above the new count are the table's own, deleted since: drop them
    // so that the file never disagrees with itself.
    file.RemoveLinesAbove(section, count);
    file.SetCount(section, count);
  }
  // A file that could not be written keeps the entry dirty, so the next save
  // tries again.
  if (!file.Changed() || file.Save()) entry.fDirty = 0;
}

void SaveDirtySatellites(HostContext& host, const std::string& folder) {
  if (host.nSatellites == 0) return;
  for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
    if (host.aSatellites[k].nPosition != -1 && host.aSatellites[k].fDirty) {
      SaveSatellite(host, folder, k);
    }
  }
}

// Tries "0282.ini" for 28.2 E, then "0282-2.ini", "0282-3.ini" and so on until no other entry has
// the name. A name can be taken although the position is free, because a loaded file's name need
// not match its code.
void NameNewSatelliteFile(const HostContext& host, SatelliteEntry& entry) {
  const int code = entry.fWest ? 3600 - entry.nPosition : entry.nPosition;
  for (int attempt = 1;; ++attempt) {
    if (attempt == 1) {
      FormatText(entry.szFileName, sizeof entry.szFileName, "%04d.ini", code);
    } else {
      FormatText(entry.szFileName, sizeof entry.szFileName, "%04d-%d.ini", code, attempt);
    }
    bool taken = false;
    for (int k = 0; k < SatelliteCount(host) && !taken; ++k) {
      const SatelliteEntry& other = host.aSatellites[k];
      taken =
          &other != &entry && other.nPosition != -1 && SameName(other.szFileName, entry.szFileName);
    }
    if (!taken) break;
  }
  // Drops what was known of an earlier file of that name; its bases would otherwise be applied to
  // the new entry.
  g_sections.erase(entry.szFileName);
}

void RemoveSatellite(HostContext& host, const std::string& folder, int index) {
  if (!IsEntry(host, index)) return;
  const int count = SatelliteCount(host);
  SatelliteEntry& entry = host.aSatellites[index];
  plat::DeleteFile((folder + entry.szFileName).c_str());
  g_sections.erase(entry.szFileName);
  std::free(entry.pMuxes);
  std::memmove(&host.aSatellites[index], &host.aSatellites[index + 1],
               static_cast<size_t>(count - index - 1) * sizeof(SatelliteEntry));
  host.nSatellites = count - 1;
  // The vacated last slot still holds an old copy of a record, pMuxes pointer included; clearing
  // it marks the slot free and drops that pointer.
  ClearSlot(host.aSatellites[host.nSatellites]);
}

// Builds the larger array first and frees the old one last, so a failed allocation changes nothing
// and mux may even lie in the old array. Pointers into the old pMuxes are invalid after success.
bool AppendMux(SatelliteEntry& entry, const MuxEntry& mux) {
  const int old_count = entry.pMuxes != nullptr ? std::max(entry.nMuxes, 0) : 0;
  auto* muxes =
      static_cast<MuxEntry*>(std::calloc(static_cast<size_t>(old_count) + 1, sizeof(MuxEntry)));
  if (muxes == nullptr) return false;
  if (old_count > 0) std::memcpy(muxes, entry.pMuxes, old_count * sizeof(MuxEntry));
  muxes[old_count] = mux;
  std::free(entry.pMuxes);
  entry.pMuxes = muxes;
  entry.nMuxes = old_count + 1;
  return true;
}

// Copies the records around index into a smaller array: removing index 2 of 5 copies two before it
// and two after it. Removing the only mux leaves pMuxes null and the count 0. False means a bad
// index or no memory, with the entry unchanged.
bool RemoveMuxAt(SatelliteEntry& entry, int index) {
  if (!IsMux(entry, index)) return false;
  const int left = entry.nMuxes - 1;
  MuxEntry* muxes = nullptr;
  if (left > 0) {
    muxes = static_cast<MuxEntry*>(std::calloc(static_cast<size_t>(left), sizeof(MuxEntry)));
    if (muxes == nullptr) return false;
    std::memcpy(muxes, entry.pMuxes, index * sizeof(MuxEntry));
    std::memcpy(muxes + index, entry.pMuxes + index + 1, (left - index) * sizeof(MuxEntry));
  }
  std::free(entry.pMuxes);
  entry.pMuxes = muxes;
  entry.nMuxes = left;
  return true;
}

void StoreSatelliteLNB(SatelliteEntry& entry, const std::string& folder,
                       const std::string& lof_text, int diseqc) {
  const std::string lof = lof_text.substr(0, 31);
  SatelliteFile file = SatelliteFile::Load(folder + entry.szFileName);
  file.SetLnb(lof, std::to_string(diseqc));
  // Selecting satellites back and forth rewrites nothing that is already so.
  if (file.Changed()) {
    plat::CreateDirectory(WithoutTrailingSeparator(folder).c_str());
    file.Save();
  }
  entry.nLOF = ReadInt(lof);
  entry.nDiSEqC = diseqc;
}

bool ReadSatelliteLNB(const SatelliteEntry& entry, const std::string& folder, std::string* lof,
                      std::string* diseqc) {
  const SatelliteFile file = SatelliteFile::Load(folder + entry.szFileName);
  *lof = file.Lof(31);
  *diseqc = file.Diseqc(31);
  return !lof->empty() && !diseqc->empty();
}

}  // namespace zv::sat
