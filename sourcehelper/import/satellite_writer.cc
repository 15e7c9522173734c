/*
 * Turns the gathered records into one file per orbital position. WriteImportedSatellites asks for
 * consent, sorts the records so that each satellite forms one unbroken run, then has
 * SatelliteFileBytes build each run's file in memory and swaps it in. RecordLine chooses the
 * section and text of each line. A file that fails is noted in the report and the loop goes on
 * with the next satellite.
 */
#include "sourcehelper/import/satellite_writer.h"

#include <algorithm>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/modulations.h"
#include "sourcehelper/satellite/satellite_file.h"

namespace zv::imp {
namespace {

// The index is the record's nPolarisation code; a value outside 0 to 3 gives an empty text instead
// of reading past the array.
const char* PolarityLetter(int polarisation) {
  static constexpr const char* kLetters[] = {"V", "H", "L", "R"};
  return polarisation >= 0 && polarisation < 4 ? kLetters[polarisation] : "";
}

// The record stores a rate by its numerator, so 3 stands for 3/4 and becomes "34". Numbers without
// a case, such as 4, give an empty text, which differs from the "00" of automatic.
const char* FecCode(int fec) {
  switch (fec) {
    case 0:
      return "00";
    case 1:
      return "12";
    case 2:
      return "23";
    case 3:
      return "34";
    case 5:
      return "56";
    case 7:
      return "78";
    default:
      return "";
  }
}

// An advanced record without a modulation is a DigiCipher II one: OQPSK
// below 19510 ksymbols/s, QPSK at it, I/Q above; the code rate automatic.
void AdvancedDefaults(const ImportRecord& record, int* code_rate, int* modulation) {
  // The modulation sits in bits 8 to 15: an nType of 513 is section 1 with modulation 2, and a
  // plain 1 has none and takes the defaults below.
  const int given = ModulationOf(record.nType);
  if (given != 0) {
    *code_rate = record.nFEC;
    *modulation = given;
    return;
  }
  *code_rate = 8;  // "Auto" of the DigiCipher II code rates
  *modulation = record.nSymbolRate < 19510    ? sat::kModulationDciiOqpsk
                : record.nSymbolRate == 19510 ? sat::kModulationDciiCombinedQpsk
                                              : sat::kModulationDciiSplitIQpsk;
}

}  // namespace

int RecordLine(const ImportRecord& r, std::string* line) {
  // Whole megahertz only, with the rest cut off: 12187500 kHz becomes 12187.
  const int mhz = r.nFrequencyKHz / 1000;
  const char* polarity = PolarityLetter(r.nPolarisation);
  switch (SectionOf(r.nType)) {
    case kSectionDvb:
    case kSectionDss:
      *line = sat::MainLine(mhz, polarity, r.nSymbolRate, FecCode(r.nFEC), r.szName);
      // DVB and DSS lines have the same form; only the returned kind keeps them in separate
      // sections.
      return SectionOf(r.nType) == kSectionDss ? sat::kKindDss : sat::kKindDvb;
    case kSectionAdv: {
      int code_rate, modulation;
      AdvancedDefaults(r, &code_rate, &modulation);
      *line = sat::AdvancedLine(mhz, polarity, r.nSymbolRate, code_rate, modulation, r.szName);
      return sat::kKindAdvanced;
    }
    default:
      return -1;
  }
}

std::string SatelliteFileBytes(const ImportRecord* records, size_t count, const std::string& lof,
                               const std::string& diseqc) {
  sat::SatelliteFile file;
  if (count == 0) return file.Bytes();
  // The first record speaks for the whole file, so all records passed in must share one orbital
  // position code.
  file.SetHeader(records[0].nOrbitalCode, records[0].szSatelliteName, lof, diseqc,
                 sat::WritingOrder::kListImport);
  int written[sat::kMuxKinds] = {0, 0, 0};
  for (size_t k = 0; k < count; ++k) {
    std::string line;
    const int kind = RecordLine(records[k], &line);
    if (kind < 0) continue;  // a section of no kind we write
    // Each kind has its own counter, raised before use, so the lines of every section are numbered
    // from 1 without gaps even when records of different kinds alternate.
    file.SetLine(sat::SectionOfKind(kind), ++written[kind], line);
  }
  // The counts are known only after the last line, and a section without lines gets a count of 0.
  for (int kind : {sat::kKindDvb, sat::kKindAdvanced, sat::kKindDss}) {
    file.SetCount(sat::SectionOfKind(kind), written[kind]);
  }
  return file.Bytes();
}

WriteReport WriteImportedSatellites(ImportSession& session, std::vector<ImportRecord>& records,
                                    const std::string& folder) {
  WriteReport report;
  if (!session.Confirm(kOverwriteQuestion)) return report;
  report.confirmed = true;

  session.Status("Sorting - phase 1");
  // Phase 2 finds satellites as runs of equal codes, so this sort must come first. Both sorts are
  // stable: records with equal code and frequency, such as the two polarisations of one frequency,
  // stay in table order.
  std::stable_sort(
      records.begin(), records.end(),
      [](const ImportRecord& a, const ImportRecord& b) { return a.nOrbitalCode < b.nOrbitalCode; });
  session.Status("Sorting - phase 2");
  auto run = records.begin();
  int satellites = 0;
  // Sorts each run by frequency and counts it. Codes 130, 130, 192 make two runs, so satellites
  // ends at 2, the progress total used below.
  while (run != records.end()) {
    auto run_end = std::find_if(run, records.end(), [&](const ImportRecord& r) {
      return r.nOrbitalCode != run->nOrbitalCode;
    });
    std::stable_sort(run, run_end, [](const ImportRecord& a, const ImportRecord& b) {
      return a.nFrequencyKHz < b.nFrequencyKHz;
    });
    ++satellites;
    run = run_end;
  }
  // Consent was given but there is nothing to write: confirmed stays true with 0 satellites, and
  // the folder is not created.
  if (records.empty()) return report;

  std::string directory = folder;
  while (!directory.empty() && directory.back() == plat::kPathSeparator) directory.pop_back();
  plat::CreateDirectory(directory.c_str());

  // Each file is made whole in memory and replaces the old one in one step:
  // the old file is never deleted first, so an interrupted import leaves it
  // as it was.
  int done = 0;
  session.Progress(0, satellites);
  for (auto first = records.begin(); first != records.end();) {
    auto last = std::find_if(first, records.end(), [&](const ImportRecord& r) {
      return r.nOrbitalCode != first->nOrbitalCode;
    });
    char name[32];
    FormatText(name, sizeof name, "%04d.ini", first->nOrbitalCode);
    const std::string path = folder + name;
    char status[320];
    FormatText(status, sizeof status, "Writing %s\n", path.c_str());
    session.Status(status);
    // The old file is loaded before it is replaced because its LOF and DISEQC texts are carried
    // into the new one.
    const sat::SatelliteFile old = sat::SatelliteFile::Load(path);
    if (!old.Exists() && plat::FileExists(path.c_str())) {
      report.failed_files.push_back(path);  // there but unreadable: its values would be lost
    } else {
      const std::string bytes = SatelliteFileBytes(&*first, static_cast<size_t>(last - first),
                                                   old.Lof(15), old.Diseqc(15));
      if (plat::ReplaceFileAtomically(path.c_str(), bytes)) {
        ++report.satellites;
      } else {
        report.failed_files.push_back(path);
      }
    }
    // Failed files count as done too, so the progress reaches its total.
    session.Progress(++done, satellites);
    first = last;
  }
  return report;
}

}  // namespace zv::imp
