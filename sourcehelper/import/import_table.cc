/*
 * Gathers an import's transponders in arrival order and refuses unusable or repeated ones,
 * counting the reason. Beside the record vector, two maps hold positions in it: one by orbital
 * code, frequency and polarisation for the duplicate rules, one by satellite name for
 * FindSatellite. Add is where all three grow together, so they agree only as long as entries are
 * neither reordered nor removed.
 */
#include "sourcehelper/import/import_table.h"

#include <cstring>

#include "platform/bounded_text.h"

namespace zv::imp {

const char* DropName(Drop reason) {
  switch (reason) {
    case Drop::kSystem:
      return "system not imported";
    case Drop::kSymbolRate:
      return "symbol rate 0";
    case Drop::kFrequency:
      return "frequency 0, negative or out of range";
    case Drop::kPosition:
      return "no orbital position";
    case Drop::kDuplicate:
      return "duplicate";
    case Drop::kUnknownSatellite:
      return "satellite not in the DVB file";
    case Drop::kTableFull:
      return "past the 20000 records of the table";
    case Drop::kCount:
      break;
  }
  return "";
}

ImportTable::ImportTable() { records_.reserve(1024); }

// The map narrows the search to entries with the same key; the rule then decides among those.
bool ImportTable::IsDuplicate(const ImportRecord& record, DuplicateRule rule) const {
  auto found = by_transponder_.find(
      Key{record.nOrbitalCode, record.nFrequencyKHz, record.nPolarisation});
  if (found == by_transponder_.end()) return false;
  for (int index : found->second) {
    const ImportRecord& entry = records_[index];
    switch (rule) {
      case DuplicateRule::kTransponder:
        return true;
      case DuplicateRule::kSymbolRate:
        if (entry.nSymbolRate == record.nSymbolRate) return true;
        break;
      case DuplicateRule::kModulation: {
        const int modulation = ModulationOf(record.nType);
        // A new record without a modulation matches whatever is stored under its key. With
        // modulation 7 it is a duplicate only of an entry with 7, so one with 4 can stand beside
        // it.
        if (modulation == 0 || ModulationOf(entry.nType) == modulation) return true;
        break;
      }
    }
  }
  return false;
}

bool ImportTable::Add(const ImportRecord& record, DuplicateRule rule) {
  // A frequency of 0 would end the filled part for a walking
  // search; it is no transponder either.
  if (record.nFrequencyKHz <= 0) {
    CountDrop(Drop::kFrequency);
    return false;
  }
  // The loader skips files whose code lies outside 0 to 3600.
  if (record.nOrbitalCode < 0 || record.nOrbitalCode > 3600) {
    CountDrop(Drop::kPosition);
    return false;
  }
  if (IsDuplicate(record, rule)) {
    CountDrop(Drop::kDuplicate);
    return false;
  }
  // Tested after the duplicate check, so a repeated transponder met when the table is full counts
  // as kDuplicate, not as a lost record in the kTableFull warning.
  if (Count() >= kImportTableSize) {
    CountDrop(Drop::kTableFull);
    return false;
  }
  const int index = Count();
  records_.push_back(record);
  ImportRecord& added = records_.back();
  // Both names must be terminated before szSatelliteName is read as a C string for the name index
  // below.
  added.szSatelliteName[sizeof added.szSatelliteName - 1] = '\0';
  added.szName[sizeof added.szName - 1] = '\0';
  by_transponder_[Key{added.nOrbitalCode, added.nFrequencyKHz, added.nPolarisation}].push_back(
      index);
  // try_emplace leaves an existing entry alone, which keeps the index of the satellite's first
  // record.
  first_of_satellite_.try_emplace(added.szSatelliteName, index);
  return true;
}

const ImportRecord* ImportTable::FindSatellite(std::string_view name) const {
  char cut[sizeof(ImportRecord::szSatelliteName)];
  // The name is cut just as SetSatelliteName cuts it; otherwise a name longer than 23 characters
  // would never match its stored form.
  CopyText(cut, name);
  auto found = first_of_satellite_.find(cut);
  // The pointer goes into the vector, so it is good only until the next Add, which may reallocate.
  return found == first_of_satellite_.end() ? nullptr : &records_[found->second];
}

int ImportTable::DroppedTotal() const {
  int total = 0;
  for (int n : dropped_) total += n;
  return total;
}

void SetSatelliteName(ImportRecord& record, std::string_view name) {
  CopyText(record.szSatelliteName, name);
}

void SetMuxName(ImportRecord& record, std::string_view name) { CopyText(record.szName, name); }

// The order of the tests decides when a text holds several rates: "3/4 or 2/3" gives 2.
int DvbFecNumber(std::string_view text) {
  if (text.find("1/2") != std::string_view::npos) return 1;
  if (text.find("2/3") != std::string_view::npos) return 2;
  if (text.find("3/4") != std::string_view::npos) return 3;
  if (text.find("5/6") != std::string_view::npos) return 5;
  if (text.find("7/8") != std::string_view::npos) return 7;
  return 0;
}

}  // namespace zv::imp
