/*
 * Runs one import from input to satellite files. RunImport makes a fresh table and lets the reader
 * for the requested kind fill it; the records go to WriteImportedSatellites only if that reader
 * ends with kWritten. From a reader, kWritten therefore means only that the input was taken in and
 * writing may begin. The readers report progress and messages through the session and count files
 * in the summary, whose drop counts RunImport copies from the table afterwards. SummaryLines turns
 * the finished summary into text.
 */
#include "sourcehelper/import/import_run.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "base/dvb_text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "sourcehelper/import/csv_reader.h"
#include "sourcehelper/import/satellites_xml.h"
#include "sourcehelper/import/scan_tables.h"
#include "sourcehelper/import/sdx_reader.h"
#include "sourcehelper/import/transponder_mapping.h"

namespace zv::imp {
namespace {

// Adds a separator only when the folder does not end in one, so "in/" and "in" both lead to the
// same file. A '/' is accepted besides the platform's own separator.
std::string Join(const std::string& folder, const std::string& name) {
  if (!folder.empty() && (folder.back() == plat::kPathSeparator || folder.back() == '/')) {
    return folder + name;
  }
  return folder + plat::kPathSeparator + name;
}

// Owns one read handle for the length of a scope, so each early return in the readers closes what
// was opened. A null handle means the open failed, and callers must test for it before reading.
struct OpenFile {
  HANDLE handle = nullptr;
  explicit OpenFile(const std::string& path) : handle(plat::OpenFileForRead(path.c_str())) {}
  ~OpenFile() {
    if (handle != nullptr) plat::CloseFile(handle);
  }
  // A copy would hold the same handle and close it a second time.
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
};

void Processing(ImportSession& session, const std::string& path) {
  char status[320];
  FormatText(status, sizeof status, "Processing %s\n", path.c_str());
  session.Status(status);
}

// Returns kStopped so that a reader can show its message and leave in one statement; RunImport
// then returns before the writer is reached.
ImportEnd Stop(ImportSession& session, std::string_view message) {
  session.Fail(message);
  return ImportEnd::kStopped;
}

// The message, and why a file that is there was refused ("Unable to open DVB
// file specified: not a regular file").
ImportEnd Stop(ImportSession& session, std::string_view message, const std::string& why) {
  // No reason is known when, for instance, the path was empty and nothing was tried; the message
  // then stands without a trailing colon.
  if (why.empty()) return Stop(session, message);
  return Stop(session, std::string(message) + ": " + why);
}

// A CSV file goes through the bounded regular-file read before it is opened:
// a FIFO would block the open for good, a device would be read for ever.
bool Readable(const std::string& path, std::string* why) {
  // The contents are thrown away: only the verdict of the read counts here, and the CSV readers
  // work from a handle opened afterwards.
  std::string contents;
  return !path.empty() && plat::ReadWholeFile(path.c_str(), &contents, why);
}

ImportEnd ReadSatcoDx(const ImportRequest& request, ImportSession& session, ImportTable& table,
                      ImportSummary& summary) {
  const std::vector<std::string> names = SortedListing(request.path, "*.sdx");
  if (names.empty()) return ImportEnd::kNothingFound;
  session.Progress(0, static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string path = Join(request.path, names[k]);
    OpenFile file(path);
    // A listed file that cannot be opened is passed over without a message and is not counted as
    // read, but the progress below still moves on. With three files the calls are 0, 1, 2 and 3 of
    // 3.
    if (file.handle != nullptr) {
      Processing(session, path);
      ++summary.files_read;
      // One record of another version ends the whole import, not just this file. Records already
      // taken from earlier files stay in the table but are never written, because kStopped keeps
      // RunImport from the writer.
      if (ReadSdxFile(file.handle, table) == SdxLine::kWrongVersion) {
        char text[400];
        FormatText(text, sizeof text, kWrongVersionMessage, path.c_str());
        session.Warn(text);
        return ImportEnd::kStopped;
      }
    }
    session.Progress(static_cast<int>(k + 1), static_cast<int>(names.size()));
  }
  return ImportEnd::kWritten;
}

ImportEnd ReadCsv(const ImportRequest& request, ImportSession& session, ImportTable& table,
                  ImportSummary& summary) {
  std::string why;
  if (!Readable(request.path, &why)) return Stop(session, kNoDvbFileMessage, why);
  OpenFile dvb(request.path);
  if (dvb.handle == nullptr) return Stop(session, kNoDvbFileMessage);
  const bool with_dcii = !request.dcii_path.empty();
  if (with_dcii && !Readable(request.dcii_path, &why)) {
    return Stop(session, kNoDciiFileMessage, why);
  }
  // Without a DCII path this object is built from an empty string and its handle is neither tested
  // nor read; every use below depends on with_dcii. Both inputs are opened before the first line
  // is read, so a missing DCII file stops the import before the table is touched.
  OpenFile dcii(with_dcii ? request.dcii_path : std::string());
  if (with_dcii && dcii.handle == nullptr) return Stop(session, kNoDciiFileMessage);
  const int files = with_dcii ? 2 : 1;
  session.Progress(0, files);
  session.Status("Reading DVB CSV file");
  // The DVB file has to come first: a DCII line naming a satellite that the DVB file does not have
  // is dropped, so the table must already hold the DVB records.
  ReadDvbCsvFile(dvb.handle, table);
  ++summary.files_read;
  session.Progress(1, files);
  if (with_dcii) {
    session.Status("Reading DCII CSV file");
    ReadDciiCsvFile(dcii.handle, table);
    ++summary.files_read;
    session.Progress(2, files);
  }
  return ImportEnd::kWritten;
}

// Fails either with the reader's own reason or, for a file over kMaxDocumentBytes, with the
// too-large text, so callers can show why in both cases. A file of exactly the limit passes.
bool ReadDocument(const std::string& path, std::string* text, std::string* why) {
  if (!plat::ReadWholeFile(path.c_str(), text, why)) return false;
  if (text->size() <= kMaxDocumentBytes) return true;
  *why = plat::WholeFileTooLarge();
  return false;
}

ImportEnd ReadXml(const ImportRequest& request, ImportSession& session, ImportTable& table,
                  ImportSummary& summary) {
  std::string document;
  std::string why;
  if (request.path.empty() || !ReadDocument(request.path, &document, &why)) {
    return Stop(session, kNoXmlFileMessage, why);
  }
  session.Progress(0, 1);
  Processing(session, request.path);
  std::string error;
  // Transponders met before the fault are already in the table, and stopping here is what keeps a
  // half-read list from replacing satellite files. The file is then not counted as read.
  if (!ReadSatellitesXml(document, table, &error)) {
    char text[600];
    FormatText(text, sizeof text, "Unable to read %s: %s", request.path.c_str(), error.c_str());
    return Stop(session, text);
  }
  ++summary.files_read;
  session.Progress(1, 1);
  return ImportEnd::kWritten;
}

ImportEnd ReadScanTables(const ImportRequest& request, ImportSession& session, ImportTable& table,
                         ImportSummary& summary) {
  std::vector<std::string> names;
  // The pattern matches every file, so the name decides: only one that yields a position code of 0
  // or more is a scan table. Other files in the folder are left out of the progress total too.
  for (std::string& name : SortedListing(request.path, "*")) {
    if (PositionCodeOfName(name) >= 0) names.push_back(std::move(name));
  }
  // Unlike an empty SatcoDX folder, which ends quietly with kNothingFound, this case tells the
  // user what kind of file name is expected.
  if (names.empty()) {
    char text[400];
    FormatText(text, sizeof text,
               "No scan file whose name ends in an orbital position (such as Astra-19.2E) was "
               "found in %s",
               request.path.c_str());
    return Stop(session, text);
  }
  session.Progress(0, static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string path = Join(request.path, names[k]);
    std::string text;
    std::string why;  // a scan file that cannot be read is passed over
    if (ReadDocument(path, &text, &why)) {
      Processing(session, path);
      ++summary.files_read;
      // The position comes from the file name, which the filter above has already accepted, so the
      // code passed here is not negative.
      ReadScanTable(text, PositionCodeOfName(names[k]), ts::Utf8ToLatin1(names[k]), table);
    }
    session.Progress(static_cast<int>(k + 1), static_cast<int>(names.size()));
  }
  return ImportEnd::kWritten;
}

}  // namespace

ImportSummary RunImport(const ImportRequest& request, ImportSession& session,
                        const std::string& folder) {
  ImportSummary summary;
  ImportTable table;
  // There is no default case: a kind outside the four leaves summary.end at its initial
  // kNothingFound, and nothing is written.
  switch (request.kind) {
    case ImportKind::kSatcoDx:
      summary.end = ReadSatcoDx(request, session, table, summary);
      break;
    case ImportKind::kCsv:
      summary.end = ReadCsv(request, session, table, summary);
      break;
    case ImportKind::kSatellitesXml:
      summary.end = ReadXml(request, session, table, summary);
      break;
    case ImportKind::kScanTables:
      summary.end = ReadScanTables(request, session, table, summary);
      break;
  }
  // Copied before the early return below, so that a stopped import still reports what it had
  // dropped.
  for (int k = 0; k < static_cast<int>(Drop::kCount); ++k) {
    summary.dropped[k] = table.Dropped(static_cast<Drop>(k));
  }
  if (summary.end != ImportEnd::kWritten) return summary;

  summary.records_kept = table.Count();
  // If 20150 records pass the other checks, 20000 are kept and the user is told of 150. The import
  // goes on with those kept.
  if (const int lost = table.Dropped(Drop::kTableFull); lost > 0) {
    char text[200];
    FormatText(text, sizeof text,
               "%d records did not fit the import table of %d records and were not imported",
               lost, kImportTableSize);
    session.Status(text);
    session.Warn(text);
  }
  // The writer sorts the table's own vector in place, so the order in which records were read is
  // gone after this call.
  summary.written = WriteImportedSatellites(session, table.Records(), folder);
  if (!summary.written.confirmed) {
    summary.end = ImportEnd::kDeclined;
    return summary;
  }
  // Failed files do not change the end: it stays kWritten, since other satellites may have been
  // replaced. The message names only the first; SummaryLines lists them all.
  if (!summary.written.failed_files.empty()) {
    char text[600];
    FormatText(text, sizeof text,
               "%d satellite files could not be written and were left as they were, the first "
               "being %s",
               static_cast<int>(summary.written.failed_files.size()),
               summary.written.failed_files.front().c_str());
    session.Fail(text);
  }
  return summary;
}

std::vector<std::string> SortedListing(const std::string& folder, const char* pattern) {
  std::vector<std::string> names = plat::ListFolder(folder.c_str(), pattern);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      // The cast matters because tolower is undefined for negative values other than EOF, which a
      // plain char holding a non-ASCII byte can be.
      return std::tolower(static_cast<unsigned char>(x)) <
             std::tolower(static_cast<unsigned char>(y));
    });
  });
  return names;
}

// The counts come first for every end; what follows depends on summary.end. A stopped or declined
// import gets no line about writing, as the writer replaced nothing.
std::vector<std::string> SummaryLines(const ImportSummary& summary, const std::string& input,
                                      const std::string& folder) {
  std::vector<std::string> lines;
  char line[600];
  int dropped = 0;
  for (int n : summary.dropped) dropped += n;
  FormatText(line, sizeof line, "%d files read, %d records kept, %d dropped", summary.files_read,
             summary.records_kept, dropped);
  lines.emplace_back(line);
  for (int k = 0; k < static_cast<int>(Drop::kCount); ++k) {
    // Reasons with a count of zero are left out, so the lines shown add up to the total in the
    // first line.
    if (summary.dropped[k] == 0) continue;
    FormatText(line, sizeof line, "  dropped, %s: %d", DropName(static_cast<Drop>(k)),
               summary.dropped[k]);
    lines.emplace_back(line);
  }
  if (summary.end == ImportEnd::kNothingFound) {
    FormatText(line, sizeof line, "no input file found in %s; nothing written", input.c_str());
    lines.emplace_back(line);
    return lines;
  }
  if (summary.end != ImportEnd::kWritten) return lines;
  FormatText(line, sizeof line, "%d satellites written to %s", summary.written.satellites,
             folder.c_str());
  lines.emplace_back(line);
  for (const std::string& failed : summary.written.failed_files) {
    FormatText(line, sizeof line, "  not written, left as it was: %s", failed.c_str());
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace zv::imp
