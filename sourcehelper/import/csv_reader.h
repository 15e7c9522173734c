// DVB and DCII transponder lists as comma-separated text: a heading line,
// then one transponder a line, fields split at every comma (quotes are
// text like any other).
#ifndef ZARVELON_SOURCEHELPER_IMPORT_CSV_READER_H_
#define ZARVELON_SOURCEHELPER_IMPORT_CSV_READER_H_

#include <array>
#include <string_view>

#include "sourcehelper/import/import_table.h"
#include "zarvelon/platform_types.h"

namespace zv::imp {

// A line split into at most 32 fields of at most 99 characters: a longer
// field is cut, fields past the 32nd are not kept. The fields are views of
// the line, which must outlive them.
class CsvFields {
 public:
  static constexpr int kMaxFields = 32;
  static constexpr size_t kMaxFieldChars = 99;
  explicit CsvFields(std::string_view line);
  int Count() const { return count_; }
  // "" for a field the line does not have.
  std::string_view operator[](int index) const;

 private:
  std::array<std::string_view, kMaxFields> fields_{};
  int count_ = 0;
};

// nPolarisation by a field's first character, either case: V 0, H 1, L 2,
// R 3, anything else 0.
int CsvPolarisation(std::string_view field);
// The code rate index of the DCII list: 5/11 0, 1/2 1, 3/5 2, 2/3 3, 3/4 4,
// 4/5 5, 5/6 6, 7/8 7, else 8 (automatic).
int DciiCodeRate(std::string_view text);
// The modulation of a DCII mode letter: B 4 (19510 ksymbols/s or more) or 7,
// I 5, Q 6, anything else 0 (none).
int DciiModulation(std::string_view mode, int symbol_rate);

// One line after the heading of each file.
void ReadDvbCsvLine(std::string_view line, ImportTable& table);
void ReadDciiCsvLine(std::string_view line, ImportTable& table);

// A whole file with the CSV line reader (1022 characters a line), its
// heading skipped, up to its end or its first empty line.
void ReadDvbCsvFile(HANDLE file, ImportTable& table);
void ReadDciiCsvFile(HANDLE file, ImportTable& table);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_CSV_READER_H_
