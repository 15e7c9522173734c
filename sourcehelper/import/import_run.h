// One whole import, as the dialogs' worker threads and the reference host
// run it: read the input into the record table, then write it with
// WriteImportedSatellites.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_IMPORT_RUN_H_
#define ZARVELON_SOURCEHELPER_IMPORT_IMPORT_RUN_H_

#include <array>
#include <string>
#include <vector>

#include "sourcehelper/import/import_session.h"
#include "sourcehelper/import/import_table.h"
#include "sourcehelper/import/satellite_writer.h"

namespace zv::imp {

// The names of a folder's files matching pattern, in name order without
// regard to case: the listing's own order is the system's, and which of two
// equal transponders in different files comes first must not be.
std::vector<std::string> SortedListing(const std::string& folder, const char* pattern);

// The kinds of SourceHelper_ImportSatelliteList.
enum class ImportKind : int { kSatcoDx = 0, kCsv = 1, kSatellitesXml = 2, kScanTables = 3 };

struct ImportRequest {
  ImportKind kind = ImportKind::kSatcoDx;
  std::string path;       // folder (SatcoDX, scan tables) or file (DVB CSV, satellites.xml)
  std::string dcii_path;  // CSV only; may be empty
};

enum class ImportEnd {
  kNothingFound,  // no input file in the folder: nothing written, no message
  kStopped,       // a message said why; nothing written, a dialog stays open
  kDeclined,      // the overwrite question was answered No
  kWritten,       // the writer ran (it may have had no records)
};

struct ImportSummary {
  ImportEnd end = ImportEnd::kNothingFound;
  int files_read = 0;
  int records_kept = 0;
  std::array<int, static_cast<int>(Drop::kCount)> dropped{};
  WriteReport written;
  // Whether a dialog closes after it: everything but a stop.
  bool ClosesDialog() const { return end != ImportEnd::kStopped; }
  // Whether a satellite file changed, so the table in memory is stale.
  bool Wrote() const { return written.satellites > 0; }
};

// The messages of the imports.
inline constexpr const char* kWrongVersionMessage =
    "Unable to process file %s since it contains a non-version 3 SDX record";
inline constexpr const char* kNoDvbFileMessage = "Unable to open DVB file specified";
inline constexpr const char* kNoDciiFileMessage = "Unable to open DCII file specified";
inline constexpr const char* kDciiWithoutDvbMessage =
    "If you import a DCII file, you must also import a DVB file";
inline constexpr const char* kNoXmlFileMessage = "Unable to open satellites.xml file specified";

// What an import did, line by line, as the command line prints it and a
// dialog shows it: files read, records kept and dropped (with each reason),
// then what was written or that nothing was found. input: the folder or
// file imported; folder: the Satellites folder written to.
std::vector<std::string> SummaryLines(const ImportSummary& summary, const std::string& input,
                                      const std::string& folder);

// folder: the Satellites folder, ending with a separator.
ImportSummary RunImport(const ImportRequest& request, ImportSession& session,
                        const std::string& folder);

// Input files larger than this are refused rather than read into memory.
inline constexpr size_t kMaxDocumentBytes = 64u << 20;

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_IMPORT_RUN_H_
