// Whole imports: SatcoDX folders, CSV files, satellites.xml and the scan
// tables, from their input files to the satellite files.
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/platform.h"
#include "sourcehelper/import/import_run.h"
#include "sourcehelper/import/transponder_mapping.h"
#include "tests/import/import_fixture.h"

namespace zv::imp::test {
namespace {

using Lines = std::vector<std::string>;

// Each test gets its own folder and session, so satellite files and messages left by one can't be
// seen by the next. Within a test several runs share them, which is why the tests with a loop
// clear the messages themselves.
class Import : public ::testing::Test {
 protected:
  ImportSummary Run(ImportKind kind, const std::string& path, const std::string& dcii = "") {
    ImportRequest request;
    request.kind = kind;
    request.path = path;
    request.dcii_path = dcii;
    return RunImport(request, session_, folder_.Satellites());
  }
  // Returns the texts of one kind in the order they were shown, so comparing with an empty list
  // proves that no message of that kind appeared.
  std::vector<std::string> MessageTexts(const char* kind) const {
    std::vector<std::string> texts;
    for (const auto& m : session_.messages) {
      if (m.kind == kind) texts.push_back(m.text);
    }
    return texts;
  }
  TempFolder folder_;
  RecordingSession session_;
};

// The position is given as four digits of the code, the frequency as nine digits of kHz. Code 3300
// is 30.0 degrees west, from 3600 - 300.
SdxFields Sdx(const char* position, const char* frequency, const char* polarisation = "0") {
  SdxFields f;
  f.position = position;
  f.frequency = frequency;
  f.polarisation = polarisation;
  return f;
}

// The empty line in a.sdx ends that file, so the 12500 MHz record behind it appears neither in the
// count nor in the output. What stays is 11778 V and 12000 V from the first file, then 11778 H and
// the west satellite from the second: 4 records on 2 satellites.
TEST_F(Import, SatcoDxFolder) {
  SdxFields mpeg = Sdx("0192", "012000000");
  mpeg.system = "MPEG";
  folder_.Write("sdx/a.sdx", {SdxLine(Sdx("0192", "011778000")), SdxLine(mpeg), "",
                              SdxLine(Sdx("0192", "012500000"))});
  // The same transponder again (the first file's wins), another polarisation,
  // a west satellite; a file of another extension is not read.
  SdxFields again = Sdx("0192", "011778000");
  // A different symbol rate makes it visible which of the two records was kept: 27500 in the
  // output is the first file's.
  again.symbol_rate = "22000";
  SdxFields west = Sdx("3300", "010900000", "1");
  west.satellite = "Hispasat";
  // The extension is matched without regard to case, so b.SDX is read.
  folder_.Write("sdx/b.SDX", {SdxLine(again), SdxLine(Sdx("0192", "011778000", "1")), SdxLine(west)});
  folder_.Write("sdx/c.txt", {SdxLine(Sdx("0100", "011000000"))});

  const ImportSummary summary = Run(ImportKind::kSatcoDx, folder_.Path("sdx"));
  EXPECT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_TRUE(summary.ClosesDialog());
  EXPECT_EQ(summary.files_read, 2);
  EXPECT_EQ(summary.records_kept, 4);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kDuplicate)], 1);
  EXPECT_EQ(summary.written.satellites, 2);
  EXPECT_EQ(folder_.SatelliteFiles(), (Lines{"0192.ini", "3300.ini"}));
  // In each section the keys count up from 1 in the order the records were read, and key 0,
  // written last, holds their number. Frequencies are cut to MHz and FEC 3 is written as 34. The
  // MPEG record gets a section of its own, with its own numbering.
  EXPECT_EQ(folder_.SatelliteLines("0192.ini"),
            (Lines{"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=11778,V,27500,34,",
                   "2=11778,H,27500,34,", "0=2", "[DSS]", "1=12000,V,27500,34,", "0=1"}));
  EXPECT_EQ(folder_.Key("3300.ini", "DVB", "1"), "10900,H,27500,34,");
  EXPECT_EQ(folder_.Key("3300.ini", "SATTYPE", "2"), "Hispasat");
  ASSERT_GE(session_.statuses.size(), 2u);
  EXPECT_EQ(session_.statuses[0], "Processing " + folder_.Path("sdx") +
                                      std::string(1, plat::kPathSeparator) + "a.sdx\n");
  EXPECT_EQ(MessageTexts("warn"), Lines{});
}

// One record of another version stops the whole import, even though the first file and the record
// just before it were valid. The stop comes before any question or writing, so the satellite file
// that already exists has to stay the same byte for byte.
TEST_F(Import, SatcoDxWrongVersionChangesNoFile) {
  folder_.Write("Satellites/0192.ini", {"[SATTYPE]", "1=0192", "2=Before"});
  const std::string before = folder_.SatelliteBytes("0192.ini");
  SdxFields old = Sdx("0192", "012000000");
  old.version = "02";
  folder_.Write("sdx/a.sdx", {SdxLine(Sdx("0192", "011778000"))});
  folder_.Write("sdx/b.sdx", {SdxLine(Sdx("0130", "011000000")), SdxLine(old)});

  const ImportSummary summary = Run(ImportKind::kSatcoDx, folder_.Path("sdx"));
  EXPECT_EQ(summary.end, ImportEnd::kStopped);
  EXPECT_FALSE(summary.ClosesDialog());
  EXPECT_FALSE(summary.Wrote());
  const std::string path = folder_.Path("sdx") + std::string(1, plat::kPathSeparator) + "b.sdx";
  EXPECT_EQ(MessageTexts("warn"),
            Lines{"Unable to process file " + path +
                  " since it contains a non-version 3 SDX record"});
  EXPECT_EQ(MessageTexts("confirm"), Lines{});
  EXPECT_EQ(folder_.SatelliteFiles(), Lines{"0192.ini"});
  EXPECT_EQ(folder_.SatelliteBytes("0192.ini"), before);
}

TEST_F(Import, SatcoDxWithoutFilesWritesNothingAndSaysNothing) {
  folder_.Write("sdx/readme.txt", {"no sdx here"});
  // A folder without matching files, a folder that doesn't exist and an empty path all end alike:
  // nothing found, no message from the import itself, and the dialog may close.
  for (const std::string& path : {folder_.Path("sdx"), folder_.Path("absent"), std::string()}) {
    SCOPED_TRACE(path);
    const ImportSummary summary = Run(ImportKind::kSatcoDx, path);
    EXPECT_EQ(summary.end, ImportEnd::kNothingFound);
    EXPECT_TRUE(summary.ClosesDialog());
  }
  EXPECT_TRUE(session_.messages.empty());
  EXPECT_TRUE(folder_.SatelliteFiles().empty());
}

TEST_F(Import, SatcoDxPastTheTableIsDroppedAndSaidSo) {
  // 20001 distinct records over 200 satellites.
  Lines lines;
  // Satellite k % 200 gets every 200th record and each frequency occurs once, so nothing is
  // dropped as a duplicate. The first 20000 records spread as 100 to each of the 200 satellites,
  // and only the last one finds the table full.
  for (int k = 0; k < kImportTableSize + 1; ++k) {
    char position[8], frequency[16];
    // The padding matters, since the format has fixed columns: k = 5 has to give "0005" and
    // "010000005".
    std::snprintf(position, sizeof position, "%04d", k % 200);
    std::snprintf(frequency, sizeof frequency, "%09d", 10000000 + k);
    lines.push_back(SdxLine(Sdx(position, frequency)));
  }
  folder_.Write("sdx/big.sdx", lines);
  const ImportSummary summary = Run(ImportKind::kSatcoDx, folder_.Path("sdx"));
  EXPECT_EQ(summary.records_kept, kImportTableSize);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kTableFull)], 1);
  EXPECT_EQ(summary.written.satellites, 200);
  const std::string said =
      "1 records did not fit the import table of 20000 records and were not imported";
  EXPECT_EQ(MessageTexts("warn"), Lines{said});
  // The same text also goes to the status line, at whatever point among the other statuses.
  EXPECT_NE(std::find(session_.statuses.begin(), session_.statuses.end(), said),
            session_.statuses.end());
  // The last record read (k = 20000, satellite 0) is the one left out.
  EXPECT_EQ(folder_.Key("0000.ini", "DVB", "0"), "100");
  EXPECT_EQ(folder_.Key("0199.ini", "DVB", "0"), "100");
}

TEST_F(Import, CsvDvbAndDcii) {
  folder_.Write("dvb.csv", {"Name,West,Band,MHz,Pol,Mux,Rate,x,FEC",
                            "Sat,101,x,12224,v,Name,20000,x,3/4"},
                "\r\n");
  // The two files use different line ends on purpose, as both have to be accepted. The first line
  // is skipped whatever it says, and the last one names a satellite that the DVB file lacks.
  folder_.Write("dcii.csv", {"Heading", "Sat,,12224,,h,,,Name2,19510,2/3,,B",
                             "Sat,,12300,,h,,,Plain,19510,2/3,,X",
                             "Unknown,,12224,,h,,,Lost,19510,2/3,,B"},
                "\n");
  const ImportSummary summary =
      Run(ImportKind::kCsv, folder_.Path("dvb.csv"), folder_.Path("dcii.csv"));
  EXPECT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_EQ(summary.files_read, 2);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kUnknownSatellite)], 1);
  // Both DCII records land in the DVB satellite's file, at code 3600 - 1010 = 2590. They have the
  // same code rate of 2/3, but only Name2 is written with 3,4; the line with the unknown letter X
  // gets 8,4 instead.
  EXPECT_EQ(folder_.SatelliteLines("2590.ini"),
            (Lines{"[SATTYPE]", "1=2590", "2=Sat", "[DVB]", "1=12224,V,20000,34,Name", "0=1",
                   "[ADV]", "1=12224,H,19510,3,4,Name2", "2=12300,H,19510,8,4,Plain", "0=2"}));
  // Only the first two are compared, and they show that the DVB file is read before the DCII file
  // that depends on it.
  EXPECT_EQ((Lines{session_.statuses.begin(), session_.statuses.begin() + 2}),
            (Lines{"Reading DVB CSV file", "Reading DCII CSV file"}));
}

TEST_F(Import, CsvFilesThatCannotBeOpened) {
  folder_.Write("dvb.csv", {"Heading", "Sat,101,x,12224,v,Name,20000,x,3/4"});
  struct Case {
    std::string dvb, dcii, message;
  };
  // An empty path or an absent file gives the bare message. A path that exists but is no regular
  // file, like the folder itself, gets the reason added. In the DCII cases the DVB file is fine,
  // and still nothing is asked or written.
  std::vector<Case> cases = {
      {"", "", "Unable to open DVB file specified"},
      {folder_.Path("absent.csv"), "", "Unable to open DVB file specified"},
      {folder_.Path("dvb.csv"), folder_.Path("absent.csv"), "Unable to open DCII file specified"},
      // A file that is there but refused says why.
      {folder_.Path(""), "", "Unable to open DVB file specified: not a regular file"},
      {folder_.Path("dvb.csv"), folder_.Path(""),
       "Unable to open DCII file specified: not a regular file"},
  };
#ifndef _WIN32
  // Neither hangs: a FIFO with no writer, a device without an end.
  const std::string fifo = folder_.Path("fifo.csv");
  // Opening a FIFO for reading normally waits until somebody opens it for writing, and nobody does
  // here, so the import has to turn it away before that.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "", "Unable to open DVB file specified: not a regular file"});
  cases.push_back({"/dev/zero", "", "Unable to open DVB file specified: not a regular file"});
  cases.push_back({folder_.Path("dvb.csv"), fifo,
                   "Unable to open DCII file specified: not a regular file"});
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dvb + " " + c.dcii);
    // The session is shared by the cases, and the comparison below expects exactly one failure
    // message.
    session_.messages.clear();
    const ImportSummary summary = Run(ImportKind::kCsv, c.dvb, c.dcii);
    EXPECT_EQ(summary.end, ImportEnd::kStopped);
    EXPECT_EQ(MessageTexts("fail"), Lines{c.message});
    EXPECT_EQ(MessageTexts("confirm"), Lines{});
  }
  EXPECT_TRUE(folder_.SatelliteFiles().empty());
}

// Unlike a SatcoDX folder without files, a CSV file that holds only its heading counts as read.
// The import goes on to its question and ends as written, with no records and no satellite file.
TEST_F(Import, CsvWithOnlyItsHeadingAsksAndWritesNothing) {
  folder_.Write("dvb.csv", {"Name,West,Band,MHz,Pol,Mux,Rate,x,FEC"});
  const ImportSummary summary = Run(ImportKind::kCsv, folder_.Path("dvb.csv"));
  EXPECT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_EQ(summary.records_kept, 0);
  EXPECT_EQ(MessageTexts("confirm").size(), 1u);
  EXPECT_TRUE(folder_.SatelliteFiles().empty());
}

TEST_F(Import, SatellitesXml) {
  // Six transponders stand under the first satellite. 11362 goes to ADV for its system 1 and 12000
  // for its modulation 2, although its system is 0; 10714 is plain DVB. System 7 and the symbol
  // rate of 0 are dropped. With 12100 that makes 4, and the Hispasat one makes 5. The transponder
  // outside of any sat element belongs to no satellite and is ignored.
  folder_.WriteRaw("satellites.xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<!-- a comment -->\n"
                   "<satellites>\n"
                   "  <sat name=\"19.2E Astra 1KR/1L/1M/1N\" flags=\"1\" position=\"192\">\n"
                   "    <transponder frequency=\"11362000\" symbol_rate=\"22000000\" "
                   "polarization=\"0\" fec_inner=\"2\" system=\"1\" modulation=\"2\"/>\n"
                   "    <transponder frequency=\"10714000\" symbol_rate=\"22000000\" "
                   "polarization=\"0\" fec_inner=\"4\" system=\"0\" modulation=\"1\"/>\n"
                   "    <transponder frequency=\"12000000\" symbol_rate=\"27500000\" "
                   "polarization=\"3\" fec_inner=\"3\" system=\"0\" modulation=\"2\"/>\n"
                   "    <transponder frequency=\"12100000\" symbol_rate=\"27500000\" "
                   "polarization=\"1\" fec_inner=\"9\" system=\"1\" modulation=\"4\"/>\n"
                   "    <transponder frequency=\"12200000\" symbol_rate=\"27500000\" "
                   "polarization=\"1\" fec_inner=\"3\" system=\"7\" modulation=\"1\"/>\n"
                   "    <transponder frequency=\"12300000\" symbol_rate=\"0\" "
                   "polarization=\"1\" fec_inner=\"3\" system=\"0\" modulation=\"1\"/>\n"
                   "  </sat>\n"
                   "  <sat name=\"30.0W Hispasat &amp; M\xC3\xBCnchen\" position=\"-300\">\n"
                   "    <transponder frequency=\"10730000\" symbol_rate=\"27500000\" "
                   "polarization=\"1\" fec_inner=\"0\"></transponder>\n"
                   "  </sat>\n"
                   "  <transponder frequency=\"11000000\" symbol_rate=\"27500000\"/>\n"
                   "</satellites>\n");
  const ImportSummary summary = Run(ImportKind::kSatellitesXml, folder_.Path("satellites.xml"));
  EXPECT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_EQ(summary.records_kept, 5);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kSystem)], 1);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kSymbolRate)], 1);
  // Polarisation 0 is H and 1 is V here, the reverse of SatcoDX. Symbol rates come in symbols per
  // second and are written divided by 1000. The name has 24 characters and is cut to 23, so its
  // last letter is gone.
  EXPECT_EQ(folder_.SatelliteLines("0192.ini"),
            (Lines{"[SATTYPE]", "1=0192", "2=19.2E Astra 1KR/1L/1M/1", "[DVB]",
                   "1=10714,H,22000,56,", "0=1", "[ADV]", "1=11362,H,22000,1,8,",
                   "2=12000,R,27500,1,2,", "3=12100,V,27500,8,8,", "0=3"}));
  // Position -300 becomes 3600 - 300 = 3300. The entity is decoded and the two UTF-8 bytes of the
  // umlaut become the single byte FC. The cut to 23 characters comes after that; counted in UTF-8
  // bytes, the name would end one letter earlier.
  EXPECT_EQ(folder_.Key("3300.ini", "SATTYPE", "2"), "30.0W Hispasat & M\xFCnche");
  // fec_inner 0 is written as 00, and a transponder without system and modulation attributes goes
  // to the DVB section.
  EXPECT_EQ(folder_.Key("3300.ini", "DVB", "1"), "10730,V,27500,00,");
}

TEST_F(Import, SatellitesXmlThatCannotBeRead) {
  // The text breaks off inside a tag, after a satellite has already been opened; the import stops
  // instead of using what it has read so far.
  folder_.WriteRaw("broken.xml", "<satellites><sat name=\"A\" position=\"192\">\n<transponder ");
  // Well-formed XML with a valid transponder, but with a document type that declares entities
  // nested in each other. It is refused like a broken file.
  folder_.WriteRaw("dtd.xml",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\">"
                   "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n"
                   "<satellites><sat name=\"&lol2;\" position=\"192\"><transponder "
                   "frequency=\"11362000\" symbol_rate=\"22000000\"/></sat></satellites>\n");
  folder_.WriteRaw("empty.xml", "");
  for (const char* name : {"broken.xml", "dtd.xml", "empty.xml"}) {
    SCOPED_TRACE(name);
    session_.messages.clear();
    const ImportSummary summary = Run(ImportKind::kSatellitesXml, folder_.Path(name));
    EXPECT_EQ(summary.end, ImportEnd::kStopped);
    const Lines failed = MessageTexts("fail");
    ASSERT_EQ(failed.size(), 1u);
    // rfind from position 0 tests for the beginning only. The text after the colon is the reason,
    // which the test leaves open.
    EXPECT_EQ(failed[0].rfind("Unable to read " + folder_.Path(name) + ": ", 0), 0u) << failed[0];
  }
  session_.messages.clear();
  // An absent file gives the bare message, without a colon and a reason.
  EXPECT_EQ(Run(ImportKind::kSatellitesXml, folder_.Path("absent.xml")).end, ImportEnd::kStopped);
  EXPECT_EQ(MessageTexts("fail"), Lines{"Unable to open satellites.xml file specified"});
  // Refused rather than missing: the reason follows.
  std::vector<std::string> refused = {folder_.Path("")};
#ifndef _WIN32
  const std::string fifo = folder_.Path("fifo.xml");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  refused.push_back(fifo);
  refused.push_back("/dev/zero");
#endif
  for (const std::string& path : refused) {
    session_.messages.clear();
    EXPECT_EQ(Run(ImportKind::kSatellitesXml, path).end, ImportEnd::kStopped) << path;
    EXPECT_EQ(MessageTexts("fail"),
              Lines{"Unable to open satellites.xml file specified: not a regular file"})
        << path;
  }
  EXPECT_TRUE(folder_.SatelliteFiles().empty());
}

// The position has to stand at the very end, with its letter in either case: "Eutelsat5_5.0W"
// gives 3600 - 50 = 3550 and "Thor-1W", without tenths, 3600 - 10 = 3590. 180.0 is the largest
// value accepted, and 0.0W is 0 rather than 3600. Anything else gives -1.
TEST(ScanTableNames, OrbitalPositionFromTheName) {
  struct Case {
    const char* name;
    int code;
  } const cases[] = {{"Astra-19.2E", 192},    {"Intelsat-34.5W", 3255}, {"Eutelsat5_5.0W", 3550},
                     {"ABS-2A-75.0E", 750},   {"Thor-1W", 3590},        {"Amazonas-61.0w", 2990},
                     {"Sat-180.0E", 1800},    {"Sat-180.1E", -1},       {"README", -1},
                     {"Astra-19.2", -1},      {"E", -1},                {"", -1},
                     {"Galaxy-0.0W", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PositionCodeOfName(c.name), c.code);
  }
}

TEST_F(Import, ScanTablesFolder) {
  // Any text in brackets starts a new transponder, not just [CHANNEL]. Comment lines are skipped,
  // and an empty line does not end the file here, unlike in the SatcoDX and CSV formats. The DVBS2
  // block goes to ADV, the DVBS one to DVB, and the ISDBS one is dropped for its system.
  folder_.Write("dvb-s/Astra-19.2E",
                {"# Astra 19.2E SDT info service transponder", "# freq pol sr fec", "[CHANNEL]",
                 "\tDELIVERY_SYSTEM = DVBS2", "\tFREQUENCY = 11362000",
                 "\tPOLARIZATION = HORIZONTAL", "\tSYMBOL_RATE = 22000000", "\tINNER_FEC = 2/3",
                 "\tMODULATION = PSK/8", "\tINVERSION = AUTO", "", "[Another name]",
                 "\tDELIVERY_SYSTEM = DVBS", "\tFREQUENCY = 10744000",
                 "\tPOLARIZATION = VERTICAL", "\tSYMBOL_RATE = 22000000", "\tINNER_FEC = 5/6",
                 "[CHANNEL]", "\tDELIVERY_SYSTEM = ISDBS", "\tFREQUENCY = 11000000",
                 "\tSYMBOL_RATE = 22000000"},
                "\n");
  // The second file has no tabs and no blanks around the equals sign, which must read the same.
  folder_.Write("dvb-s/Intelsat-34.5W",
                {"[CHANNEL]", "DELIVERY_SYSTEM=DVBS", "FREQUENCY=3900000", "POLARIZATION=LEFT",
                 "SYMBOL_RATE=2000000", "INNER_FEC=7/8"});
  // Its name has no orbital position, so the file is skipped unread and is missing from
  // files_read.
  folder_.Write("dvb-s/README", {"[CHANNEL]", "FREQUENCY=1"});
  const ImportSummary summary = Run(ImportKind::kScanTables, folder_.Path("dvb-s"));
  EXPECT_EQ(summary.end, ImportEnd::kWritten);
  EXPECT_EQ(summary.files_read, 2);
  EXPECT_EQ(summary.records_kept, 3);
  EXPECT_EQ(summary.dropped[static_cast<int>(Drop::kSystem)], 1);
  EXPECT_EQ(folder_.SatelliteLines("0192.ini"),
            (Lines{"[SATTYPE]", "1=0192", "2=Astra-19.2E", "[DVB]", "1=10744,V,22000,56,", "0=1",
                   "[ADV]", "1=11362,H,22000,1,8,", "0=1"}));
  // The file name supplies both the code, 3600 - 345 = 3255, and the satellite's name. 3900000 kHz
  // is written as 3900, 2000000 symbols per second as 2000 and 7/8 as 78.
  EXPECT_EQ(folder_.SatelliteLines("3255.ini"),
            (Lines{"[SATTYPE]", "1=3255", "2=Intelsat-34.5W", "[DVB]", "1=3900,L,2000,78,",
                   "0=1"}));

  session_.messages.clear();
  // An absent folder is a failure with a message here, whereas the SatcoDX import merely finds
  // nothing.
  EXPECT_EQ(Run(ImportKind::kScanTables, folder_.Path("absent")).end, ImportEnd::kStopped);
  ASSERT_EQ(MessageTexts("fail").size(), 1u);
}

}  // namespace
}  // namespace zv::imp::test
