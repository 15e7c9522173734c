// The records an import gathers before they are written, and the table that
// holds them for one import: at most 20000 entries, each duplicate rule
// answered from an index instead of a walk over the table.
//
// Belongs to the import's worker thread alone.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_IMPORT_TABLE_H_
#define ZARVELON_SOURCEHELPER_IMPORT_IMPORT_TABLE_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::imp {

// One transponder waiting to be written.
struct ImportRecord {
  int nOrbitalCode;   // tenths of a degree, west as 3600 minus the position
  int nFrequencyKHz;  // kHz
  int nSymbolRate;    // ksymbols/s
  int nFEC;           // DVB/DSS: 1 1/2, 2 2/3, 3 3/4, 5 5/6, 7 7/8, 0 auto; ADV: code rate index
  int nPolarisation;  // 0 V, 1 H, 2 L, 3 R
  int nType;          // low 8 bits the section, bits 8 to 15 the modulation of an ADV record
  char szSatelliteName[24];
  char szName[128];
};

inline constexpr int kImportTableSize = 20000;

// The low 8 bits of nType.
enum Section : int { kSectionDvb = 0, kSectionAdv = 1, kSectionDss = 2 };
inline constexpr int MakeType(int section, int modulation) { return section | (modulation << 8); }
inline constexpr int SectionOf(int type) { return type & 0xFF; }
inline constexpr int ModulationOf(int type) { return (type >> 8) & 0xFF; }

// Why a record was not kept.
enum class Drop : int {
  kSystem,            // an analogue system (SatcoDX), or a delivery system we cannot tune
  kSymbolRate,        // symbol rate 0
  kFrequency,         // frequency 0, or beyond what a record holds
  kPosition,          // no orbital position, or one outside 0 to 3600
  kDuplicate,         // the same transponder was met before
  kUnknownSatellite,  // a DCII line naming a satellite the DVB file does not have
  kTableFull,         // past the 20000 entries of the table
  kCount
};
// "duplicate", "table full", ...: for summaries.
const char* DropName(Drop reason);

// Which earlier entries make a new one a duplicate. All rules compare the
// orbital position code, the frequency and the polarisation.
enum class DuplicateRule {
  kTransponder,  // nothing more (SatcoDX, satellites.xml, scan tables)
  kSymbolRate,   // and the symbol rate (DVB CSV lines)
  kModulation,   // and, when the new record has one, the modulation (DCII CSV lines)
};

class ImportTable {
 public:
  ImportTable();

  // Adds a copy of record unless it has frequency 0, an orbital position
  // code outside 0 to 3600, is a duplicate under rule, or the table is
  // full; each of those is counted as its drop.
  bool Add(const ImportRecord& record, DuplicateRule rule);
  void CountDrop(Drop reason) { ++dropped_[static_cast<int>(reason)]; }

  // The first entry, in table order, whose satellite name is name (cut to
  // the record's 23 characters, case counting); null when there is none.
  const ImportRecord* FindSatellite(std::string_view name) const;

  std::vector<ImportRecord>& Records() { return records_; }
  const std::vector<ImportRecord>& Records() const { return records_; }
  int Count() const { return static_cast<int>(records_.size()); }
  int Dropped(Drop reason) const { return dropped_[static_cast<int>(reason)]; }
  int DroppedTotal() const;

 private:
  struct Key {
    int code, frequency, polarisation;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      uint64_t h = static_cast<uint32_t>(k.code) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint32_t>(k.frequency) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
      h ^= static_cast<uint32_t>(k.polarisation) + (h << 6) + (h >> 2);
      return static_cast<size_t>(h);
    }
  };
  bool IsDuplicate(const ImportRecord& record, DuplicateRule rule) const;

  std::vector<ImportRecord> records_;
  // Entries by orbital position code, frequency and polarisation.
  std::unordered_map<Key, std::vector<int>, KeyHash> by_transponder_;
  std::unordered_map<std::string, int> first_of_satellite_;
  std::array<int, static_cast<int>(Drop::kCount)> dropped_{};
};

// Copies text into a record's field, cut to its capacity.
void SetSatelliteName(ImportRecord& record, std::string_view name);
void SetMuxName(ImportRecord& record, std::string_view name);

// The code-rate and FEC texts of the lists: "3/4" and the like, as found in
// a longer text by the import formats.
int DvbFecNumber(std::string_view text);  // 1, 2, 3, 5, 7 or 0 (auto)

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_IMPORT_TABLE_H_
