// The comma-separated mux lines of the "DVB", "DSS" and "ADV" sections.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_MUX_LINE_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_MUX_LINE_H_

#include <string>
#include <string_view>

#include "zarvelon/records.h"

namespace zv::sat {

// Section names by nKind.
inline constexpr int kKindAdvanced = 0;
inline constexpr int kKindDvb = 1;
inline constexpr int kKindDss = 2;
const char* SectionOfKind(int kind);  // null for a kind outside 0..2

// The text after the last comma when the line holds at least three commas
// and that text is not a FEC code ("12", "23", "34", "56", "78", "00");
// otherwise empty.
std::string_view MuxName(std::string_view line);

// "frequency,polarity,symbol rate,FEC,name": kHz and symbols/s converted,
// FEC mapped to nCodeRate 0..5, polarity upper case. nKind is left 0.
MuxEntry ParseMainLine(std::string_view line);
// "frequency,polarity,symbol rate,code rate index,modulation index,name",
// no conversions; fAdvancedOnly 1, nKind 0.
MuxEntry ParseAdvancedLine(std::string_view line);

// The line a mux is written as in the section of its kind.
std::string FormatDvbLine(const MuxEntry& mux);
std::string FormatDssLine(const MuxEntry& mux);
std::string FormatAdvancedLine(const MuxEntry& mux);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_MUX_LINE_H_
