// Reading and showing the numbers of satellite files and dialog fields.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_NUMBER_TEXT_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_NUMBER_TEXT_H_

#include <string>
#include <string_view>

namespace zv::sat {

// A decimal integer at the start of text (blanks and a sign allowed before
// the digits, anything after them ignored), as a file value is read. False
// when no digit stands there. Values beyond the int range are clamped.
bool ParseLeadingInt(std::string_view text, int* value);
// The same, 0 when text is not a number.
int ReadInt(std::string_view text);

// A dialog number field: an unsigned decimal, 0 when the text is empty, not
// a number or too large for 32 bits (as the platform's field reading does).
unsigned ReadUnsigned(std::string_view text);
std::string ShowUnsigned(int value);

// Degrees with one decimal: the whole degrees times 10 plus the one digit
// after the point ("28.25" is 282, "5." is 50, "13" is 130); 0 for text
// without digits. Whole degrees beyond 100000 are cut there.
int ReadTenths(std::string_view text);

// A position in tenths as "%.1f %s" with "E" or "W".
std::string ShowPosition(int tenths, bool west);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_NUMBER_TEXT_H_
