// The SatcoDX and CSV readers, the record table and the line readers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sourcehelper/core/services.h"
#include "sourcehelper/import/csv_reader.h"
#include "sourcehelper/import/import_table.h"
#include "sourcehelper/import/line_reader.h"
#include "sourcehelper/import/sdx_reader.h"
#include "tests/import/import_fixture.h"
#include "zarvelon/sourcehelper.h"

namespace zv::imp::test {
namespace {

// Zeroing the whole record leaves both names empty and the FEC 0, so tests set only the fields
// that the table's limits and duplicate rules look at.
ImportRecord Record(int code, int khz, int polarisation, int symbol_rate = 27500, int type = 0) {
  ImportRecord r;
  std::memset(&r, 0, sizeof r);
  r.nOrbitalCode = code;
  r.nFrequencyKHz = khz;
  r.nPolarisation = polarisation;
  r.nSymbolRate = symbol_rate;
  r.nType = type;
  return r;
}

TEST(SdxReader, RecordFromItsColumns) {
  ImportTable table;
  SdxFields f;
  // Nine digits of kHz with a leading zero: "011778000" is 11778000 kHz, or 11778 MHz. The
  // position is left at the fixture's default, which the check below shows to be code 192.
  f.frequency = "011778000";
  f.polarisation = "1";
  f.fec = "5";
  f.satellite = "Astra 1KR";
  ASSERT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);
  ASSERT_EQ(table.Count(), 1);
  const ImportRecord& r = table.Records()[0];
  EXPECT_EQ(r.nOrbitalCode, 192);
  EXPECT_EQ(r.nFrequencyKHz, 11778000);
  EXPECT_EQ(r.nPolarisation, 1);
  EXPECT_EQ(r.nSymbolRate, 27500);
  EXPECT_EQ(r.nFEC, 5);
  EXPECT_EQ(r.nType, kSectionDvb);
  EXPECT_STREQ(r.szSatelliteName, "Astra 1KR");
  EXPECT_STREQ(r.szName, "");
}

// The system code picks the section, but a name can override it: DVBS becomes DSS when the channel
// is DIRECTV or DirectTV in full, so DIRECTV2 stays DVB, while for the satellite "DirecTV 10" is
// enough. Analogue codes such as PAL_ are dropped, unless the marker column holds "_", which keeps
// PAL_ and SECM as DVB.
TEST(SdxReader, SystemCodeAndNamesChooseTheSection) {
  struct Case {
    const char* system;
    const char* marker;
    const char* channel;
    const char* satellite;
    int kept;  // -1: dropped, else the section
  } const cases[] = {
      {"DVBS", " ", "Channel", "Astra 1", kSectionDvb},
      {"MPEG", " ", "Channel", "Astra 1", kSectionDss},
      {"DIC2", " ", "Channel", "Astra 1", kSectionAdv},
      {"DVBS", " ", "DIRECTV", "Astra 1", kSectionDss},
      {"DVBS", " ", "DirectTV", "Astra 1", kSectionDss},
      {"DVBS", " ", "DIRECTV2", "Astra 1", kSectionDvb},
      {"DVBS", " ", "Channel", "DirecTV 10", kSectionDss},
      {"PAL_", " ", "Channel", "Astra 1", -1},
      {"PAL_", "_", "Channel", "Astra 1", kSectionDvb},
      {"ADR_", " ", "Channel", "Astra 1", -1},
      {"BMAC", " ", "Channel", "Astra 1", -1},
      {"D2MC", " ", "Channel", "Astra 1", -1},
      {"MUSE", " ", "Channel", "Astra 1", -1},
      {"NTSC", " ", "Channel", "Astra 1", -1},
      {"SECM", " ", "Channel", "Astra 1", -1},
      {"SECM", "_", "Channel", "Astra 1", kSectionDvb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.system) + " " + c.marker + " " + c.channel + " " + c.satellite);
    ImportTable table;
    SdxFields f;
    f.system = c.system;
    f.marker = c.marker;
    f.channel = c.channel;
    f.satellite = c.satellite;
    // kRead speaks only of the line's version. A record dropped for its system gives the same
    // answer, so the table's counters have to tell the two apart.
    ASSERT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);
    if (c.kept < 0) {
      EXPECT_EQ(table.Count(), 0);
      EXPECT_EQ(table.Dropped(Drop::kSystem), 1);
    } else {
      ASSERT_EQ(table.Count(), 1);
      EXPECT_EQ(table.Records()[0].nType, c.kept);
    }
  }
}

// One SdxFields object is changed step by step, so each line inherits the earlier changes. Of the
// six lines, the first has the wrong version and reaches no counter, two are kept, two are
// duplicates and one has no symbol rate.
TEST(SdxReader, VersionSymbolRateAndDuplicates) {
  ImportTable table;
  SdxFields f;
  f.version = "02";
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kWrongVersion);
  f.version = " 3";  // a number field skips its leading blanks
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);
  EXPECT_EQ(table.Count(), 1);

  f.version = "03";
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);  // same code, frequency, polarity
  f.symbol_rate = "22000";
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);  // a symbol rate does not differ
  f.polarisation = "1";
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);  // another polarisation does
  f.symbol_rate = "00000";
  f.frequency = "012000000";
  // The frequency is new, so this line is no duplicate; it is dropped for its zero symbol rate
  // alone.
  EXPECT_EQ(ReadSdxRecord(SdxLine(f), table), SdxLine::kRead);
  EXPECT_EQ(table.Count(), 2);
  EXPECT_EQ(table.Dropped(Drop::kDuplicate), 2);
  EXPECT_EQ(table.Dropped(Drop::kSymbolRate), 1);
  EXPECT_EQ(table.Records()[1].nPolarisation, 1);
  // The rate of 22000 was set for the duplicate before it and stayed in f when the polarisation
  // changed.
  EXPECT_EQ(table.Records()[1].nSymbolRate, 22000);
}

TEST(SdxReader, ShortLinesReadAsBlanks) {
  ImportTable table;
  // Version, name and system only: no symbol rate, so the record is dropped.
  EXPECT_EQ(ReadSdxRecord("SDXLINE103Short", table), SdxLine::kRead);
  // The answer is still kRead: a line that ends early is not an error in itself, its absent
  // columns merely count as blanks.
  EXPECT_EQ(table.Dropped(Drop::kSymbolRate), 1);
  // With no characters at all the version column is blank too, which is not 3.
  EXPECT_EQ(ReadSdxRecord("", table), SdxLine::kWrongVersion);
  // Ends within the symbol rate: the FEC column is a blank, read as 0.
  SdxFields f;
  // The digits 27500 lie within the first 74 characters, so the record has a symbol rate and is
  // kept although the columns after it are gone.
  std::string line = SdxLine(f).substr(0, 74);
  EXPECT_EQ(ReadSdxRecord(line, table), SdxLine::kRead);
  ASSERT_EQ(table.Count(), 1);
  EXPECT_EQ(table.Records()[0].nFEC, 0);
  EXPECT_EQ(table.Records()[0].nSymbolRate, 27500);
}

// Frequencies must be above 0 and position codes within 0 to 3600, with 3600 itself accepted. The
// accepted record at 3600 is the first in the table and is used again at the end as the duplicate.
TEST(ImportTableTest, LimitsAndOddRecords) {
  ImportTable table;
  EXPECT_FALSE(table.Add(Record(192, 0, 0), DuplicateRule::kTransponder));
  EXPECT_FALSE(table.Add(Record(192, -5, 0), DuplicateRule::kTransponder));
  EXPECT_EQ(table.Dropped(Drop::kFrequency), 2);
  EXPECT_FALSE(table.Add(Record(3601, 11000000, 0), DuplicateRule::kTransponder));
  EXPECT_FALSE(table.Add(Record(-1, 11000000, 0), DuplicateRule::kTransponder));
  EXPECT_EQ(table.Dropped(Drop::kPosition), 2);
  EXPECT_TRUE(table.Add(Record(3600, 11000000, 0), DuplicateRule::kTransponder));

  // Each k gives a new frequency, from 10000001 up to 10019999 for a table of 20000, so no record
  // here repeats another or the one at 11000000. The loop therefore ends exactly when the table is
  // full.
  for (int k = 1; table.Count() < kImportTableSize; ++k) {
    ASSERT_TRUE(table.Add(Record(k % 200, 10000000 + k, 0), DuplicateRule::kTransponder));
  }
  // A new transponder, so the full table is the only reason to refuse it.
  EXPECT_FALSE(table.Add(Record(5, 12000000, 1), DuplicateRule::kTransponder));
  // A duplicate past the end still counts as a duplicate.
  EXPECT_FALSE(table.Add(Record(3600, 11000000, 0), DuplicateRule::kTransponder));
  EXPECT_EQ(table.Count(), kImportTableSize);
  EXPECT_EQ(table.Dropped(Drop::kTableFull), 1);
  EXPECT_EQ(table.Dropped(Drop::kDuplicate), 1);
  // Two frequencies, two positions, one past the end and one duplicate make 6.
  EXPECT_EQ(table.DroppedTotal(), 6);
}

// Satellite names keep 23 characters and mux names 127. The cut makes the stored name differ from
// the one in the input, which matters to the DCII reader, since it finds its satellite by name.
TEST(ImportTableTest, NamesAreCutToTheirFields) {
  ImportTable table;
  ImportRecord r = Record(192, 11000000, 0);
  SetSatelliteName(r, std::string(40, 'S'));
  SetMuxName(r, std::string(300, 'm'));
  ASSERT_TRUE(table.Add(r, DuplicateRule::kTransponder));
  EXPECT_EQ(std::string(table.Records()[0].szSatelliteName), std::string(23, 'S'));
  EXPECT_EQ(std::string(table.Records()[0].szName), std::string(127, 'm'));
  // Found by its whole name or by the cut one.
  EXPECT_NE(table.FindSatellite(std::string(40, 'S')), nullptr);
  EXPECT_NE(table.FindSatellite(std::string(23, 'S')), nullptr);
  // Finding the 40-character name works because it is cut like the stored one, not because a
  // common beginning is enough: 22 characters do not match 23.
  EXPECT_EQ(table.FindSatellite(std::string(22, 'S')), nullptr);
}

TEST(CsvReader, FieldsSplitAtEveryComma) {
  // Empty fields keep their place, so later ones keep their index. An index outside the line gives
  // an empty text instead of failing, which lets the line readers ask for a field that a short
  // line doesn't have.
  CsvFields plain("Sat,\"101\",,12224, v ");
  ASSERT_EQ(plain.Count(), 5);
  EXPECT_EQ(plain[0], "Sat");
  EXPECT_EQ(plain[1], "\"101\"");  // quotes are text
  EXPECT_EQ(plain[2], "");
  EXPECT_EQ(plain[4], " v ");
  EXPECT_EQ(plain[5], "");
  EXPECT_EQ(plain[-1], "");

  std::string many;
  // Forty numbers, each with a comma after it, are more than the object holds. The first 32 stay,
  // so field 31 is "31" and the rest of the line is ignored.
  for (int k = 0; k < 40; ++k) many += std::to_string(k) + ",";
  CsvFields cut(many);
  EXPECT_EQ(cut.Count(), CsvFields::kMaxFields);
  EXPECT_EQ(cut[31], "31");
  EXPECT_EQ(cut[32], "");

  const std::string wide_line = std::string(150, 'x') + ",next";
  CsvFields wide(wide_line);
  // Only the text is cut, to 99 characters. The split still goes on to the next comma, so the
  // surplus does not spill into field 1.
  EXPECT_EQ(wide[0], std::string(99, 'x'));
  EXPECT_EQ(wide[1], "next");
}

// The two number sets differ: 2/3 is 2 for DVB but 3 for DCII, and 3/5 and 4/5 exist for DCII
// alone. A text without a rate, such as "auto" or an empty one, gives 0 and 8, whereas the unknown
// rate 5/11 gives 0 in both. "FEC 3/4" shows that the rate may stand behind other text.
TEST(CsvReader, TextsOfTheFields) {
  struct Fec {
    const char* text;
    int dvb, dcii;
  } const fecs[] = {{"1/2", 1, 1},  {"2/3", 2, 3}, {"3/4", 3, 4}, {"5/6", 5, 6},
                    {"7/8", 7, 7},  {"5/11", 0, 0}, {"3/5", 0, 2}, {"4/5", 0, 5},
                    {"auto", 0, 8}, {"", 0, 8},     {"FEC 3/4", 3, 4}};
  for (const Fec& f : fecs) {
    SCOPED_TRACE(f.text);
    EXPECT_EQ(DvbFecNumber(f.text), f.dvb);
    EXPECT_EQ(DciiCodeRate(f.text), f.dcii);
  }
  // The first letter decides, in either case. Anything else, even an empty text, falls back to 0,
  // the same value as vertical.
  EXPECT_EQ(CsvPolarisation("v"), 0);
  EXPECT_EQ(CsvPolarisation("Horizontal"), 1);
  EXPECT_EQ(CsvPolarisation("l"), 2);
  EXPECT_EQ(CsvPolarisation("R"), 3);
  EXPECT_EQ(CsvPolarisation("x"), 0);
  EXPECT_EQ(CsvPolarisation(""), 0);
  // For the letter B the symbol rate matters too: 19510 and 29270 give 4, while 19509, one less,
  // gives 7. An unknown or absent letter gives 0.
  struct Mode {
    const char* letter;
    int symbol_rate, modulation;
  } const modes[] = {{"B", 19510, 4}, {"b", 29270, 4}, {"B", 19509, 7}, {"I", 5000, 5},
                     {"q", 5000, 6},  {"X", 19510, 0}, {"", 19510, 0}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(std::string(m.letter) + " " + std::to_string(m.symbol_rate));
    EXPECT_EQ(DciiModulation(m.letter, m.symbol_rate), m.modulation);
  }
}

// The columns used are 0 for the satellite, 1 for whole degrees west, 3 for MHz, 4 for polarity, 5
// for the name, 6 for the symbol rate and 8 for the FEC. 101 degrees west is 1010 tenths, so the
// code is 3600 - 1010 = 2590, and 12224 MHz is stored as 12224000 kHz.
TEST(CsvReader, DvbLines) {
  ImportTable table;
  ReadDvbCsvLine("Sat,101,x,12224,v,Name,20000,x,3/4", table);
  ASSERT_EQ(table.Count(), 1);
  const ImportRecord& r = table.Records()[0];
  EXPECT_EQ(r.nOrbitalCode, 2590);
  EXPECT_EQ(r.nFrequencyKHz, 12224000);
  EXPECT_EQ(r.nPolarisation, 0);
  EXPECT_EQ(r.nSymbolRate, 20000);
  EXPECT_EQ(r.nFEC, 3);
  EXPECT_EQ(r.nType, kSectionDvb);
  EXPECT_STREQ(r.szSatelliteName, "Sat");
  EXPECT_STREQ(r.szName, "Name");

  ReadDvbCsvLine("Sat,101,x,12224,v,Again,20000,x,3/4", table);  // all four the same
  // Here a different symbol rate makes a different record, unlike in the SatcoDX reader, where the
  // same change counts as a duplicate.
  ReadDvbCsvLine("Sat,101,x,12224,v,Other rate,27500,x,3/4", table);
  ReadDvbCsvLine("Sat,101,x,12300,v,No rate,0,x,3/4", table);
  ReadDvbCsvLine("\"Quoted\",101,x,12400,h,\"Mux\",27500", table);
  // This position does not fit an int, and the line is dropped for it rather than stored with a
  // wrapped value.
  ReadDvbCsvLine("Far,99999999999,x,12400,h,Mux,27500", table);
  // The MHz value fits an int, but times 1000 it is 99999999000 kHz, which does not. It counts as
  // a bad frequency.
  ReadDvbCsvLine("Big,101,x,99999999,h,Mux,27500", table);
  ASSERT_EQ(table.Count(), 3);
  EXPECT_STREQ(table.Records()[1].szName, "Other rate");
  EXPECT_STREQ(table.Records()[2].szSatelliteName, "\"Quoted\"");
  EXPECT_STREQ(table.Records()[2].szName, "\"Mux\"");
  EXPECT_EQ(table.Records()[2].nFEC, 0);  // no field 8
  EXPECT_EQ(table.Dropped(Drop::kDuplicate), 1);
  EXPECT_EQ(table.Dropped(Drop::kSymbolRate), 1);
  EXPECT_EQ(table.Dropped(Drop::kPosition), 1);
  EXPECT_EQ(table.Dropped(Drop::kFrequency), 1);
}

// A DCII line has no position of its own and takes the one of a record with the same satellite
// name, so the DVB line must be read first. Its columns are 0 for the satellite, 2 for MHz, 4 for
// polarity, 7 for the name, 8 for the symbol rate, 9 for the code rate and 11 for the modulation
// letter.
TEST(CsvReader, DciiLines) {
  struct Case {
    const char* line;
    bool added;
    int modulation;  // bits 8 to 15 of nType
  } const cases[] = {
      {"Sat,,12224,,h,,,Name2,19510,2/3,,B", true, 4},
      {"Sat,,12224,,h,,,Name2,19510,2/3,,I", true, 5},
      {"Sat,,12224,,h,,,Name2,19510,2/3,,X", true, 0},   // other polarisation than the DVB line
      {"Sat,,12224,,v,,,Name2,19510,2/3,,", false, 0},   // repeats the DVB line
      {"Sat,,12224,,v,,,Name2,19510,2/3,,B", true, 4},   // a modulation the DVB line lacks
      {"Other,,12224,,h,,,Name2,19510,2/3,,B", false, 0},
      {"sat,,12224,,h,,,Name2,19510,2/3,,B", false, 0},  // the name's case counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // A fresh table for each case, so that the lines can't become duplicates of one another.
    ImportTable table;
    ReadDvbCsvLine("Sat,101,x,12224,v,Name,20000,x,3/4", table);
    ReadDciiCsvLine(c.line, table);
    ASSERT_EQ(table.Count(), c.added ? 2 : 1);
    if (!c.added) continue;
    const ImportRecord& r = table.Records()[1];
    EXPECT_EQ(r.nOrbitalCode, 2590);
    EXPECT_EQ(r.nFrequencyKHz, 12224000);
    EXPECT_EQ(r.nSymbolRate, 19510);
    // 2/3 in the DCII numbering; the DVB numbering would give 2.
    EXPECT_EQ(r.nFEC, 3);
    EXPECT_EQ(SectionOf(r.nType), kSectionAdv);
    EXPECT_EQ(ModulationOf(r.nType), c.modulation);
    EXPECT_STREQ(r.szName, "Name2");
  }
  // A line without a modulation counts as a repeat of any record on the same transponder, whatever
  // that record's modulation is; two known modulations must be equal. So the DVB line, A and D
  // stay, B and C are duplicates, and E names a satellite the table doesn't have.
  ImportTable table;
  ReadDvbCsvLine("Sat,101,x,12224,v,Name,20000,x,3/4", table);
  ReadDciiCsvLine("Sat,,12224,,h,,,A,19510,2/3,,B", table);
  ReadDciiCsvLine("Sat,,12224,,h,,,B,19510,2/3,,B", table);  // same modulation: dropped
  ReadDciiCsvLine("Sat,,12224,,h,,,C,19510,2/3,,", table);   // no modulation: dropped
  ReadDciiCsvLine("Sat,,12224,,h,,,D,19510,2/3,,Q", table);  // another one: added
  ReadDciiCsvLine("Nowhere,,12224,,h,,,E,19510,2/3,,Q", table);
  EXPECT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Dropped(Drop::kDuplicate), 2);
  EXPECT_EQ(table.Dropped(Drop::kUnknownSatellite), 1);
}

// The readers of the import files follow SourceHelper_ReadLine and the CSV
// line reader byte for byte.
TEST(LineReaderTest, SameLinesAsTheLibraryReaders) {
  TempFolder folder;
  const std::string cases[] = {
      "one\r\ntwo\r\n",
      "no end",
      "lf\nonly\nlines\n",
      "\r\nempty first",
      "mixed\r\r\n\nends",
      std::string(300, 'a') + "\r\n" + std::string(46, 'b'),
      std::string(2100, 'c') + "\n" + "tail",
      "",
  };
  // The size of 3 splits nearly every line, also between "\r" and "\n". The text of 2100
  // characters is longer than the largest buffer and so is split at every size.
  const int sizes[] = {256, 512, 1024, 3};
  int n = 0;
  for (const std::string& text : cases) {
    const std::string path = folder.Path("lines" + std::to_string(n++));
    folder.WriteRaw("lines" + std::to_string(n - 1), text);
    for (int size : sizes) {
      for (bool csv : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "case " << n - 1 << " size " << size << " csv " << csv);
        // Two handles on one file, so that each reader moves through it at its own position.
        HANDLE a = plat::OpenFileForRead(path.c_str());
        HANDLE b = plat::OpenFileForRead(path.c_str());
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        LineReader reader = csv ? LineReader::Csv(b) : LineReader::SatcoDx(b);
        std::vector<char> want(size), got(size);
        // Past the end both keep answering 0.
        for (int line = 0; line < 2300; ++line) {
          // The longest text has 2100 + 1 + 4 = 2105 characters, so 2300 calls run past its end
          // even when a call takes a single character.
          const int w = csv ? core::ReadCsvLine(a, want.data(), size)
                            : SourceHelper_ReadLine(a, want.data(), size);
          const int g = reader.Next(got.data(), size);
          ASSERT_EQ(g, w) << "line " << line;
          ASSERT_STREQ(got.data(), want.data()) << "line " << line;
        }
        plat::CloseFile(a);
        plat::CloseFile(b);
      }
    }
  }
}

TEST(CsvReader, FilesSkipTheirHeadingAndEndAtAnEmptyLine) {
  TempFolder folder;
  const std::string wide_name(150, 'n');
  // Line by line: the heading is skipped, two records are kept, the 1100 z's push the second one
  // past the line buffer, and the empty line ends the reading. The valid record behind it would
  // otherwise be a third one in the table.
  folder.Write("dvb.csv",
               {"Satellite,West,Band,Frequency,Polarity,Name,Rate,x,FEC",
                "Sat,101,x,12224,v,Name,20000,x,3/4",
                "Sat,101,x,12300,h," + wide_name + ",20000,x,3/4," + std::string(1100, 'z'),
                "", "Sat,101,x,12400,h,After the empty line,20000,x,3/4"},
               "\n");
  HANDLE file = plat::OpenFileForRead(folder.Path("dvb.csv").c_str());
  ASSERT_NE(file, nullptr);
  ImportTable table;
  ReadDvbCsvFile(file, table);
  plat::CloseFile(file);
  // The long line is cut at 1022 characters, its name field at 99; the rest
  // of the line, read as a line of its own, has no symbol rate.
  ASSERT_EQ(table.Count(), 2);
  EXPECT_EQ(std::string(table.Records()[1].szName), std::string(99, 'n'));
  EXPECT_EQ(table.Dropped(Drop::kSymbolRate), 1);
}

}  // namespace
}  // namespace zv::imp::test
