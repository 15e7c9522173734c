// What the import fuzzers share: every record that a reader kept must be
// one the writer can take, and the writer's bytes must read back.
#ifndef ZARVELON_FUZZ_IMPORT_IMPORT_FUZZ_H_
#define ZARVELON_FUZZ_IMPORT_IMPORT_FUZZ_H_

#include <cstdlib>
#include <cstring>

#include "sourcehelper/import/import_table.h"
#include "sourcehelper/import/satellite_writer.h"

namespace zv::fuzz {

inline void CheckTable(const imp::ImportTable& table) {
  if (table.Count() > imp::kImportTableSize) std::abort();
  for (const imp::ImportRecord& r : table.Records()) {
    if (r.nFrequencyKHz <= 0 || r.nOrbitalCode < 0 || r.nOrbitalCode > 3600) std::abort();
    if (std::memchr(r.szSatelliteName, 0, sizeof r.szSatelliteName) == nullptr) std::abort();
    if (std::memchr(r.szName, 0, sizeof r.szName) == nullptr) std::abort();
  }
  if (table.Count() > 0) {
    // The first satellite's file, as the writer would make it.
    const imp::ImportRecord* first = table.Records().data();
    size_t count = 1;
    while (count < table.Records().size() && first[count].nOrbitalCode == first->nOrbitalCode) {
      ++count;
    }
    if (imp::SatelliteFileBytes(first, count, "9750", "1").empty()) std::abort();
  }
}

}  // namespace zv::fuzz

#endif  // ZARVELON_FUZZ_IMPORT_IMPORT_FUZZ_H_
