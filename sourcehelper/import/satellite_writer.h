// Writes the records of an import into the satellite database: one file per
// orbital position, named "%04d.ini" after its code, each written once,
// whole, by atomic replacement, so that a crash leaves every file either as
// it was or as imported. Satellites without records are not touched.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_SATELLITE_WRITER_H_
#define ZARVELON_SOURCEHELPER_IMPORT_SATELLITE_WRITER_H_

#include <string>
#include <vector>

#include "sourcehelper/import/import_session.h"
#include "sourcehelper/import/import_table.h"

namespace zv::imp {

struct WriteReport {
  bool confirmed = false;                 // the overwrite question was answered Yes
  int satellites = 0;                     // files written
  std::vector<std::string> failed_files;  // files left as they were
};

// The overwrite question: the import of a satellite replaces all it had.
inline constexpr const char* kOverwriteQuestion =
    "Warning: This will overwrite all existing data for the satellites being imported.\n\n"
    "Are you sure you want to do this?";

// Asks the overwrite question, sorts the records by orbital position code
// and, within one code, by frequency, and writes each satellite's file in
// folder (which ends with a separator; created when missing). A satellite
// keeps its "LOF" and "DISEQC" when its old file had both. A file that
// exists but cannot be read, or that cannot be written, is left as it was
// and listed in the report. Runs on the import's worker thread.
WriteReport WriteImportedSatellites(ImportSession& session, std::vector<ImportRecord>& records,
                                    const std::string& folder);

// The mux line a record is written as, and the kind (sat::kKindDvb, ...)
// of the section it belongs in; -1 for a record of no section we write.
int RecordLine(const ImportRecord& record, std::string* line);

// One satellite's file as the writer makes it, from the records of one
// orbital position code (already in frequency order) and the "LOF" and
// "DISEQC" texts to keep ("" for none). For tests and the benchmark.
std::string SatelliteFileBytes(const ImportRecord* records, size_t count, const std::string& lof,
                               const std::string& diseqc);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_SATELLITE_WRITER_H_
