// The common XML transponder list: <sat name position> elements (position
// in tenths of a degree, west negative) holding <transponder frequency
// symbol_rate polarization fec_inner system modulation> elements
// (frequency in kHz, symbol rate in symbols/s, the others as numbers).
#ifndef ZARVELON_SOURCEHELPER_IMPORT_SATELLITES_XML_H_
#define ZARVELON_SOURCEHELPER_IMPORT_SATELLITES_XML_H_

#include <string>
#include <string_view>

#include "sourcehelper/import/import_table.h"

namespace zv::imp {

// Adds the document's transponders to the table. False, with the parser's
// reason in *error, when the document is not well-formed (or has a DTD);
// the transponders before the fault stay in the table.
bool ReadSatellitesXml(std::string_view document, ImportTable& table, std::string* error);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_SATELLITES_XML_H_
