// The positioner dialog's number fields: degrees held in thousandths, and
// memory numbers. Independent of the C locale, so that a toolkit that sets
// one (Qt does) cannot turn "19.200" into 19.
#ifndef ZARVELON_SOURCEHELPER_POSITIONER_DEGREE_TEXT_H_
#define ZARVELON_SOURCEHELPER_POSITIONER_DEGREE_TEXT_H_

#include <string>
#include <string_view>

namespace zv::pos {

// Thousandths as "%.3f" of value / 1000 would show them: 19200 is "19.200",
// -30000 "-30.000", -5 "-0.005".
std::string ShowThousandths(int value);

// A decimal floating-point number at the start of text (leading blanks, a
// sign, digits with one point, an optional exponent), times 1000, truncated
// toward zero: "19.2" is 19200, "-0.0005" is 0, "1e-3" is 1. Text without a
// leading number is 0; values beyond the int range are clamped. Only the
// first 127 characters count, as the field holds no more.
//
// The truncation is done on the decimal digits, not on a binary double:
// 1.001 read through a double times 1000 gives 1000, and a value shown and
// read back would creep toward zero each time the dialog closes.
int ReadThousandths(std::string_view text);

// "Satellite Position": an unsigned decimal at the start of text, 0 for
// text without digits. False when the number is above 255 (also when it is
// too large for 32 bits).
bool ReadMemoryNumber(std::string_view text, int* number);

}  // namespace zv::pos

#endif  // ZARVELON_SOURCEHELPER_POSITIONER_DEGREE_TEXT_H_
