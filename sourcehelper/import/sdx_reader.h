// The SatcoDX format: one fixed-column line per transponder, the first
// character being column 1.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_SDX_READER_H_
#define ZARVELON_SOURCEHELPER_IMPORT_SDX_READER_H_

#include <string_view>

#include "sourcehelper/import/import_table.h"
#include "zarvelon/platform_types.h"

namespace zv::imp {

enum class SdxLine { kRead, kWrongVersion };

// One line: kWrongVersion when its format version (columns 9 to 10) is not
// 3, and then nothing is added; otherwise the record is added to the table
// or counted as dropped (analogue system without the "_" marker, symbol
// rate 0, duplicate, frequency 0, table full).
SdxLine ReadSdxRecord(std::string_view line, ImportTable& table);

// Reads a file's lines (SourceHelper_ReadLine's rules, 510 characters a
// line) up to its end or its first empty line. kWrongVersion at the first
// line of another version; the records before it stay in the table.
SdxLine ReadSdxFile(HANDLE file, ImportTable& table);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_SDX_READER_H_
