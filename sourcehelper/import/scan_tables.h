// DVB-S scan files in the channel format of the Linux DVB tools: blocks that
// begin with a bracketed name ("[CHANNEL]"), each a transponder of
// "KEY = VALUE" lines (DELIVERY_SYSTEM, FREQUENCY in kHz, POLARIZATION,
// SYMBOL_RATE in symbols/s, INNER_FEC, MODULATION); '#' begins a comment.
// The file's name ends with the satellite's orbital position.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_SCAN_TABLES_H_
#define ZARVELON_SOURCEHELPER_IMPORT_SCAN_TABLES_H_

#include <string_view>

#include "sourcehelper/import/import_table.h"

namespace zv::imp {

// Adds the file's transponders to the table, for the satellite at the
// orbital position code, named after the file.
void ReadScanTable(std::string_view text, int code, std::string_view satellite,
                   ImportTable& table);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_SCAN_TABLES_H_
