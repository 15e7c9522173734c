#include "sourcehelper/satellite/satellite_file.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::sat {
namespace {

constexpr std::string_view kFecCodes[] = {"12", "23", "34", "56", "78"};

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

int Field(const std::vector<std::string_view>& fields, size_t k) {
  return k < fields.size() ? ReadInt(fields[k]) : 0;
}

// The polarity is one letter; anything after it in the field is ignored.
void SetPolarity(MuxEntry& mux, const std::vector<std::string_view>& fields) {
  if (fields.size() < 2 || fields[1].empty()) return;
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(fields[1][0])));
  CopyText(mux.szPolarity, std::string_view(&letter, 1));
}

// The number a key name stands for, -1 when it is not all digits.
int KeyNumber(std::string_view key) {
  if (key.empty() || key.size() > 9) return -1;
  for (char c : key) {
    if (c < '0' || c > '9') return -1;
  }
  return ReadInt(key);
}

}  // namespace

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
  if (mux.nFrequency > 99999) mux.nFrequency /= 1000;  // kHz
  SetPolarity(mux, fields);
  mux.nSymbolRate = Field(fields, 2);
  if (mux.nSymbolRate > 99999) mux.nSymbolRate /= 1000;  // symbols/s
  const int fec = Field(fields, 3);
  mux.nCodeRate = 5;
  for (int k = 0; k < 5; ++k) {
    if (fec == ReadInt(kFecCodes[k])) mux.nCodeRate = k;
  }
  CopyText(mux.szName, MuxName(line));
  return mux;
}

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

std::string MainLine(int frequency, std::string_view polarity, int symbol_rate,
                     std::string_view fec, std::string_view name) {
  char line[512];
  FormatText(line, sizeof line, "%d,%.*s,%d,%.*s,%.*s", frequency,
             static_cast<int>(polarity.size()), polarity.data(), symbol_rate,
             static_cast<int>(fec.size()), fec.data(), static_cast<int>(name.size()), name.data());
  return line;
}

std::string AdvancedLine(int frequency, std::string_view polarity, int symbol_rate, int code_rate,
                         int modulation, std::string_view name) {
  char line[512];
  FormatText(line, sizeof line, "%d,%.*s,%d,%d,%d,%.*s", frequency,
             static_cast<int>(polarity.size()), polarity.data(), symbol_rate, code_rate, modulation,
             static_cast<int>(name.size()), name.data());
  return line;
}

std::string FormatDvbLine(const MuxEntry& mux) {
  const bool known = mux.nCodeRate >= 0 && mux.nCodeRate < 5;
  return MainLine(mux.nFrequency, mux.szPolarity, mux.nSymbolRate,
                  known ? kFecCodes[mux.nCodeRate] : std::string_view("00"), mux.szName);
}

std::string FormatDssLine(const MuxEntry& mux) {
  return MainLine(mux.nFrequency, mux.szPolarity, mux.nSymbolRate, "00", mux.szName);
}

std::string FormatAdvancedLine(const MuxEntry& mux) {
  return AdvancedLine(mux.nFrequency, mux.szPolarity, mux.nSymbolRate, mux.nCodeRate,
                      mux.nModulation, mux.szName);
}

SatelliteFile SatelliteFile::Load(const std::string& path) {
  return SatelliteFile(profile::ProfileFile::Load(path));
}

std::string SatelliteFile::Value(std::string_view section, std::string_view key,
                                 size_t max_chars) const {
  std::string value = profile_.Get(section, key, max_chars);
  const size_t nul = value.find('\0');
  if (nul != std::string::npos) value.resize(nul);
  return value;
}

int SatelliteFile::WrittenCount(std::string_view section) const {
  return ReadInt(Value(section, kCountKey, 15));
}

int SatelliteFile::NumberedLines(std::string_view section) const {
  int lines = 0;
  for (const std::string& key : profile_.Keys(section)) lines += KeyNumber(key) > 0 ? 1 : 0;
  return lines;
}

int SatelliteFile::MuxCount(std::string_view section, int beyond) const {
  const int count = WrittenCount(section);
  if (count <= 0) return 0;
  return std::min(count, NumberedLines(section) + beyond);
}

void SatelliteFile::SetHeader(int code, std::string_view name, std::string_view lof,
                              std::string_view diseqc, WritingOrder order) {
  const bool lnb = !lof.empty() && !diseqc.empty();
  if (order == WritingOrder::kListImport && lnb) SetLnb(lof, diseqc);
  char text[16];
  FormatText(text, sizeof text, "%04d", code);
  profile_.Set(kIdentitySection, kCodeKey, text);
  profile_.Set(kIdentitySection, kNameKey, name);
  if (order == WritingOrder::kSatelliteTable && lnb) {
    profile_.Set(kLnbSection, kDiseqcKey, diseqc);
    profile_.Set(kLnbSection, kLofKey, lof);
  }
}

void SatelliteFile::SetLnb(std::string_view lof, std::string_view diseqc) {
  profile_.Set(kLnbSection, kLofKey, lof);
  profile_.Set(kLnbSection, kDiseqcKey, diseqc);
}

void SatelliteFile::SetLine(std::string_view section, int key, std::string_view line) {
  profile_.Set(section, std::to_string(key), line);
}

void SatelliteFile::SetCount(std::string_view section, int count) {
  if (count > 0) {
    profile_.Set(section, kCountKey, std::to_string(count));
  } else if (!profile_.Get(section, kCountKey).empty()) {
    profile_.Remove(section, kCountKey);
  }
}

void SatelliteFile::RemoveLinesAbove(std::string_view section, int count) {
  for (const std::string& key : profile_.Keys(section)) {
    if (KeyNumber(key) > count) profile_.Remove(section, key);
  }
}

}  // namespace zv::sat
