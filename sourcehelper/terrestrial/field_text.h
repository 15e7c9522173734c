// Reading and showing the number fields of the terrestrial and cable
// dialogs.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_FIELD_TEXT_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_FIELD_TEXT_H_

#include <string>
#include <string_view>

#include "base/text.h"  // FixedText, which the dialogs read the records' texts with

namespace zv::terr {

// kHz as MHz with three decimals ("%.3f").
std::string ShowMHz(int khz);
// A field of MHz with decimals as kHz: the decimal number times 1000 with
// the fraction cut off ("474.1666" is 474166). Only the first 127
// characters count; text that does not start with a number gives 0, and
// values beyond the int range are clamped.
int ReadKHz(std::string_view text);
// An unsigned whole number field: 0 when empty, not a number or beyond 32
// bits; values above the int range come back as they wrap, as the platform
// reads them into a signed field.
int ReadWhole(std::string_view text);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_FIELD_TEXT_H_
