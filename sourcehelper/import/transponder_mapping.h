// How a transponder of today's lists (satellites.xml, the scan tables of the
// Linux DVB tools) becomes an import record: DVB-S QPSK to the "DVB"
// section, DSS to "DSS", DVB-S2 and the other modulations to "ADV" with the
// modulation and code-rate indices of the advanced tune dialog.
#ifndef ZARVELON_SOURCEHELPER_IMPORT_TRANSPONDER_MAPPING_H_
#define ZARVELON_SOURCEHELPER_IMPORT_TRANSPONDER_MAPPING_H_

#include <string>
#include <string_view>

#include "sourcehelper/import/import_table.h"

namespace zv::imp {

enum class Delivery { kDvbS, kDvbS2, kTurbo, kDss, kOther };
enum class Modulation { kAuto, kQpsk, k8Psk, k16Qam, kApsk, kOther };

// Sets nType and nFEC of record from the delivery system, the modulation
// and the code rate as text ("3/4"; "", "AUTO" or anything unknown for
// automatic). False when the transponder is of no kind the tune dialogs
// can tune; the record is then unchanged.
bool MapTransponder(Delivery delivery, Modulation modulation, std::string_view code_rate,
                    ImportRecord& record);

// "Astra-19.2E" 192, "Intelsat-34.5W" 3255, "Eutelsat5_5.0W" 3550: the
// orbital position code of the degrees and the letter that end a name, -1
// when it ends in none or the position lies beyond 180.0 degrees.
int PositionCodeOfName(std::string_view name);

}  // namespace zv::imp

#endif  // ZARVELON_SOURCEHELPER_IMPORT_TRANSPONDER_MAPPING_H_
