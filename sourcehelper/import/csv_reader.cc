/*
 * Turns lines of DVB and DCII lists into ImportRecords and adds them to an ImportTable. The two
 * file readers share ReadAfterHeading, which passes each line after the heading to a line reader;
 * that one splits it with CsvFields, converts fields by column number and calls table.Add. A DCII
 * line takes its orbital position from a satellite already in the table, so the table must hold
 * the satellites before a DCII list is read.
 */
#include "sourcehelper/import/csv_reader.h"

#include <cstdint>
#include <cstring>

#include "sourcehelper/import/line_reader.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::imp {
namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char FirstLetter(std::string_view field) { return field.empty() ? '\0' : Upper(field[0]); }

// MHz to kHz, 0 when the result would not fit (the record is dropped then).
int KiloHertz(std::string_view field) {
  // Widened before multiplying: 2147483 gives 2147483000 and fits, 2147484 gives 2147484000, which
  // is above INT32_MAX, and returns 0.
  const int64_t khz = static_cast<int64_t>(sat::ReadInt(field)) * 1000;
  return khz > INT32_MAX || khz < INT32_MIN ? 0 : static_cast<int>(khz);
}

// Whole degrees west to the orbital position code; -1 (dropped) when far
// outside, so no arithmetic overflows.
int WestCode(std::string_view field) {
  // 19 gives (360 - 19) * 10 = 3410; 0 gives 3600 and 360 gives 0, the two ends still accepted.
  const int64_t code = (360 - static_cast<int64_t>(sat::ReadInt(field))) * 10;
  return code < 0 || code > 3600 ? -1 : static_cast<int>(code);
}

template <typename ReadLine>
void ReadAfterHeading(HANDLE file, ReadLine read_line) {
  LineReader reader = LineReader::Csv(file);
  char line[1024];
  if (reader.Next(line, sizeof line) == 0) return;  // no heading: nothing follows either
  // The view points into the buffer that the next read overwrites, so read_line must not keep it.
  int length;
  while ((length = reader.Next(line, sizeof line)) > 0) read_line(std::string_view(line, length));
}

}  // namespace

// Empty fields keep their place, so column numbers stay right: "a,,b" gives three fields and an
// empty line gives one empty field.
CsvFields::CsvFields(std::string_view line) {
  size_t begin = 0;
  while (count_ < kMaxFields) {
    size_t comma = line.find(',', begin);
    std::string_view field =
        line.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    // Only the stored view is cut; the next field still begins after the comma that was found.
    fields_[count_++] = field.substr(0, kMaxFieldChars);
    if (comma == std::string_view::npos) break;
    begin = comma + 1;
  }
}

std::string_view CsvFields::operator[](int index) const {
  if (index < 0 || index >= count_ || index >= kMaxFields) return {};
  return fields_[static_cast<size_t>(index)];
}

int CsvPolarisation(std::string_view field) {
  switch (FirstLetter(field)) {
    case 'H':
      return 1;
    case 'L':
      return 2;
    case 'R':
      return 3;
    default:
      return 0;
  }
}

int DciiCodeRate(std::string_view text) {
  // The position in this row is the returned code, so the order is fixed. The rate may stand
  // anywhere in the text, and the earliest entry of the row wins: "3/4 1/2" gives 1.
  static constexpr std::string_view kRates[] = {"5/11", "1/2", "3/5", "2/3",
                                                "3/4",  "4/5", "5/6", "7/8"};
  for (int k = 0; k < 8; ++k) {
    if (text.find(kRates[k]) != std::string_view::npos) return k;
  }
  return 8;
}

int DciiModulation(std::string_view mode, int symbol_rate) {
  switch (FirstLetter(mode)) {
    case 'B':
      return symbol_rate >= 19510 ? 4 : 7;
    case 'I':
      return 5;
    case 'Q':
      return 6;
    default:
      return 0;
  }
}

void ReadDvbCsvLine(std::string_view line, ImportTable& table) {
  const CsvFields fields(line);
  ImportRecord record;
  // Members not set below stay zero.
  std::memset(&record, 0, sizeof record);
  record.nSymbolRate = sat::ReadInt(fields[6]);
  if (record.nSymbolRate == 0) {
    table.CountDrop(Drop::kSymbolRate);
    return;
  }
  record.nPolarisation = CsvPolarisation(fields[4]);
  record.nFEC = DvbFecNumber(fields[8]);
  // The out-of-range results of WestCode and KiloHertz are not tested here; the record goes to
  // table.Add with them.
  record.nOrbitalCode = WestCode(fields[1]);
  record.nFrequencyKHz = KiloHertz(fields[3]);
  record.nType = MakeType(kSectionDvb, 0);
  SetSatelliteName(record, fields[0]);
  SetMuxName(record, fields[5]);
  table.Add(record, DuplicateRule::kSymbolRate);
}

void ReadDciiCsvLine(std::string_view line, ImportTable& table) {
  const CsvFields fields(line);
  const ImportRecord* satellite = table.FindSatellite(fields[0]);
  if (satellite == nullptr) {
    table.CountDrop(Drop::kUnknownSatellite);
    return;
  }
  ImportRecord record;
  std::memset(&record, 0, sizeof record);
  record.nOrbitalCode = satellite->nOrbitalCode;
  record.nFrequencyKHz = KiloHertz(fields[2]);
  record.nPolarisation = CsvPolarisation(fields[4]);
  record.nSymbolRate = sat::ReadInt(fields[8]);
  record.nFEC = DciiCodeRate(fields[9]);
  // Needs nSymbolRate set above: for mode B, 19510 gives 4 and 19509 gives 7.
  record.nType = MakeType(kSectionAdv, DciiModulation(fields[11], record.nSymbolRate));
  SetSatelliteName(record, fields[0]);
  SetMuxName(record, fields[7]);
  table.Add(record, DuplicateRule::kModulation);
}

void ReadDvbCsvFile(HANDLE file, ImportTable& table) {
  ReadAfterHeading(file, [&](std::string_view line) { ReadDvbCsvLine(line, table); });
}

void ReadDciiCsvFile(HANDLE file, ImportTable& table) {
  ReadAfterHeading(file, [&](std::string_view line) { ReadDciiCsvLine(line, table); });
}

}  // namespace zv::imp
