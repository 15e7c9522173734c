/*
 * Converts mux lines of the profile sections to MuxEntry records and back. Both parsers split the
 * line at its commas, read the numbers by position and take the name through MuxName. The
 * formatters write the same field order, so a line they produce can be parsed again by the parser
 * for its layout.
 */
#include "sourcehelper/satellite/mux_line.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::sat {
namespace {

// The position is nCodeRate 0 to 4; 5 stands for any other code.
constexpr std::string_view kFecCodes[] = {"12", "23", "34", "56", "78"};

// The pieces are views into line, which must outlive them. Empty fields are kept, so an empty line
// gives one empty field.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, comma - start));
    start = comma + 1;
  }
}

// A field missing from a short line reads as 0.
int Field(const std::vector<std::string_view>& fields, size_t k) {
  return k < fields.size() ? ReadInt(fields[k]) : 0;
}

// The polarity is one letter; anything after it in the field is ignored.
void SetPolarity(MuxEntry& mux, const std::vector<std::string_view>& fields) {
  if (fields.size() < 2 || fields[1].empty()) return;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
  CopyText(mux.szPolarity, std::string_view(&letter, 1));
}

std::string Format(const char* format, const MuxEntry& mux, const char* middle) {
  char line[512];
  FormatText(line, sizeof line, format, mux.nFrequency, mux.szPolarity, mux.nSymbolRate, middle,
             mux.szName);
  return line;
}

}  // namespace

// Callers must check for null before using the result as a section name.
const char* SectionOfKind(int kind) {
  switch (kind) {
    case kKindAdvanced:
      return "ADV";
    case kKindDvb:
      return "DVB";
    case kKindDss:
      return "DSS";
    default:
      return nullptr;
  }
}

std::string_view MuxName(std::string_view line) {
  size_t commas = 0;
  for (char c : line) commas += c == ',';
  // A line without a name may end in its FEC: "12188,H,27500,34" has three commas, but "34" is a
  // code, so the name is empty.
  if (commas < 3) return {};
  std::string_view name = line.substr(line.rfind(',') + 1);
  if (name == "00") return {};
  for (std::string_view code : kFecCodes) {
    if (name == code) return {};
  }
  return name;
}

MuxEntry ParseMainLine(std::string_view line) {
  MuxEntry mux{};
  std::vector<std::string_view> fields = SplitFields(line);
  mux.nFrequency = Field(fields, 0);
  // 12188000 becomes 12188, while values up to 99999 are taken as already in MHz; the division
  // drops any remainder.
  if (mux.nFrequency > 99999) mux.nFrequency /= 1000;  // kHz
  SetPolarity(mux, fields);
  mux.nSymbolRate = Field(fields, 2);
  if (mux.nSymbolRate > 99999) mux.nSymbolRate /= 1000;  // symbols/s
  const int fec = Field(fields, 3);
  // Stays 5 when the FEC is missing or unknown; "34" gives 2.
  mux.nCodeRate = 5;
  for (int k = 0; k < 5; ++k) {
    if (fec == ReadInt(kFecCodes[k])) mux.nCodeRate = k;
  }
  CopyText(mux.szName, MuxName(line));
  return mux;
}

// The code rate and modulation are plain indexes here, so a 3 is stored as 3 without a lookup in
// kFecCodes.
MuxEntry ParseAdvancedLine(std::string_view line) {
  MuxEntry mux{};
  std::vector<std::string_view> fields = SplitFields(line);
  mux.nFrequency = Field(fields, 0);
  SetPolarity(mux, fields);
  mux.nSymbolRate = Field(fields, 2);
  mux.nCodeRate = Field(fields, 3);
  mux.nModulation = Field(fields, 4);
  mux.fAdvancedOnly = 1;
  mux.nKind = kKindAdvanced;
  CopyText(mux.szName, MuxName(line));
  return mux;
}

std::string FormatDvbLine(const MuxEntry& mux) {
  // The range check guards the table index; 5 is written as "00", which ParseMainLine reads back
  // as 5.
  const bool known = mux.nCodeRate >= 0 && mux.nCodeRate < 5;
  std::string fec(known ? kFecCodes[mux.nCodeRate] : std::string_view("00"));
  return Format("%d,%s,%d,%s,%s", mux, fec.c_str());
}

// The code rate is not written, so reading the line back gives nCodeRate 5.
std::string FormatDssLine(const MuxEntry& mux) { return Format("%d,%s,%d,%s,%s", mux, "00"); }

std::string FormatAdvancedLine(const MuxEntry& mux) {
  char line[512];
  FormatText(line, sizeof line, "%d,%s,%d,%d,%d,%s", mux.nFrequency, mux.szPolarity,
             mux.nSymbolRate, mux.nCodeRate, mux.nModulation, mux.szName);
  return line;
}

}  // namespace zv::sat
