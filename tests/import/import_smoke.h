// What the import dialogs' smoke tests on the real backends share: what
// each dialog must show.
#ifndef ZARVELON_TESTS_IMPORT_IMPORT_SMOKE_H_
#define ZARVELON_TESTS_IMPORT_IMPORT_SMOKE_H_

#include <utility>
#include <vector>

#include "sourcehelper/import/import_dialogs.h"

namespace zv::imp::test {

// One row describes what a single import dialog must show. The smoke test walks the rows, uses the
// name both to find the dialog and to label its screenshot, and compares caption and texts with
// the live window.
struct ImportSmokeCase {
  ImportKind kind;
  const char* name;
  const char* caption;
  // Control id and exact text; CSV has one label more because it takes two files.
  std::vector<std::pair<int, const char*>> texts;  // labels and buttons
};

// Built on the first call and shared by reference afterwards. The Win32 test expects four
// screenshots, one per row.
inline const std::vector<ImportSmokeCase>& ImportSmokeCases() {
  static const std::vector<ImportSmokeCase> cases = {
      {ImportKind::kSatcoDx,
       "import_sdx",
       "Import SatcoDX",
       {{kImportPathLabel, "SDX Folder"}, {kImportStart, "Start"}, {kImportCancel, "Cancel"}}},
      {ImportKind::kCsv,
       "import_csv",
       "Import CSV",
       {{kImportPathLabel, "DVB File"},
        {kImportDciiLabel, "DCII File"},
        {kImportStart, "Start"},
        {kImportCancel, "Cancel"}}},
      {ImportKind::kSatellitesXml,
       "import_xml",
       "Import satellites.xml",
       {{kImportPathLabel, "XML File"}, {kImportStart, "Start"}, {kImportCancel, "Cancel"}}},
      {ImportKind::kScanTables,
       "import_scan_tables",
       "Import scan tables",
       {{kImportPathLabel, "Scan Tables Folder"},
        {kImportStart, "Start"},
        {kImportCancel, "Cancel"}}},
  };
  return cases;
}

}  // namespace zv::imp::test

#endif  // ZARVELON_TESTS_IMPORT_IMPORT_SMOKE_H_
