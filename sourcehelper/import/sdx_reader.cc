/*
 * Reads fixed-column transponder lines into import records. ReadSdxFile passes each line to
 * ReadSdxRecord, which tests the version first, then drops analogue and zero-rate lines, and only
 * then fills a record for the table. A dropped line does not stop the file, but a line of another
 * version does.
 */
#include "sourcehelper/import/sdx_reader.h"

#include <cctype>
#include <cstring>
#include <string>

#include "base/text.h"
#include "sourcehelper/import/line_reader.h"
#include "sourcehelper/satellite/number_text.h"

namespace zv::imp {
namespace {

// Columns first to last (1-based) of the line; what lies beyond its end
// counts as blanks, which text fields lose and number fields skip.
std::string_view Columns(std::string_view line, size_t first, size_t last) {
  // Without this test substr would throw for a line that ends well before the field. A field cut
  // by the line's end gives what is there: columns 34 to 42 of a 40-character line are 7
  // characters.
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view TextField(std::string_view line, size_t first, size_t last) {
  std::string_view text = Columns(line, first, last);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

int NumberField(std::string_view line, size_t first, size_t last) {
  return sat::ReadInt(Columns(line, first, last));
}

bool IsAnalogue(std::string_view system) {
  static constexpr std::string_view kAnalogue[] = {"ADR_", "BMAC", "D2MC", "MUSE",
                                                    "NTSC", "PAL_", "SECM"};
  // The codes are compared whole and case-sensitively, with the underscore that fills "ADR_" and
  // "PAL_" to four characters.
  for (std::string_view code : kAnalogue) {
    if (system == code) return true;
  }
  return false;
}

int SectionOfLine(std::string_view system, std::string_view channel,
                  std::string_view satellite) {
  // The system code decides before the names do, so a "DIC2" line stays in the advanced section
  // even on a satellite with DIRECTV in its name.
  if (system == "DIC2") return kSectionAdv;
  if (system == "MPEG") return kSectionDss;
  const std::string channel_upper = Upper(channel);
  if (channel_upper == "DIRECTV" || channel_upper == "DIRECTTV") return kSectionDss;
  if (Upper(satellite).find("DIRECTV") != std::string::npos) return kSectionDss;
  return kSectionDvb;
}

}  // namespace

SdxLine ReadSdxRecord(std::string_view line, ImportTable& table) {
  // Tested before anything is counted, so a line of another version leaves the table and its drop
  // counts as they were.
  if (NumberField(line, 9, 10) != 3) return SdxLine::kWrongVersion;
  const std::string_view system = TextField(line, 30, 33);
  // A "_" in column 29 keeps the line even when its system code is in the analogue list.
  if (TextField(line, 29, 29) != "_" && IsAnalogue(system)) {
    table.CountDrop(Drop::kSystem);
    return SdxLine::kRead;
  }
  ImportRecord record;
  // Zeroes the fields that are not set below.
  std::memset(&record, 0, sizeof record);
  record.nSymbolRate = NumberField(line, 70, 74);
  if (record.nSymbolRate == 0) {
    table.CountDrop(Drop::kSymbolRate);
    return SdxLine::kRead;
  }
  record.nOrbitalCode = NumberField(line, 52, 55);
  record.nFrequencyKHz = NumberField(line, 34, 42);
  record.nPolarisation = NumberField(line, 43, 43);
  record.nFEC = NumberField(line, 75, 75);
  const std::string_view satellite = TextField(line, 11, 28);
  SetSatelliteName(record, satellite);
  record.nType = SectionOfLine(system, TextField(line, 44, 51), satellite);
  table.Add(record, DuplicateRule::kTransponder);
  return SdxLine::kRead;
}

SdxLine ReadSdxFile(HANDLE file, ImportTable& table) {
  LineReader reader = LineReader::SatcoDx(file);
  char line[512];
  int length;
  while ((length = reader.Next(line, sizeof line)) > 0) {
    if (ReadSdxRecord(std::string_view(line, length), table) == SdxLine::kWrongVersion) {
      return SdxLine::kWrongVersion;
    }
  }
  return SdxLine::kRead;
}

}  // namespace zv::imp
