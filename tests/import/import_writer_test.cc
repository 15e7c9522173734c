// WriteImportedSatellites: the files it writes, what it keeps, and that a
// failed write leaves the old file.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sourcehelper/import/satellite_writer.h"
#include "tests/import/import_fixture.h"

namespace zv::imp::test {
namespace {

using Lines = std::vector<std::string>;

// Made-up records go through the writer, and the resulting satellite files are compared line by
// line or byte by byte. Record builds one record, with the frequency in kHz and the other values
// as the codes the writer turns into text; the Writer fixture passes such records on together with
// a recording session and a temporary folder. Tests that need an earlier file put it into that
// folder first, because the writer reads the old file for the settings it keeps.
ImportRecord Record(int code, int khz, int polarisation, int symbol_rate, int fec, int type,
                    const char* satellite = "Sat", const char* name = "") {
  ImportRecord r;
  // Fields that are not set below are thus zero instead of undefined.
  std::memset(&r, 0, sizeof r);
  r.nOrbitalCode = code;
  r.nFrequencyKHz = khz;
  r.nPolarisation = polarisation;
  r.nSymbolRate = symbol_rate;
  r.nFEC = fec;
  r.nType = type;
  SetSatelliteName(r, satellite);
  SetMuxName(r, name);
  return r;
}

class Writer : public ::testing::Test {
 protected:
  // Taken by value, so that a test can pass a list in braces.
  WriteReport Write(std::vector<ImportRecord> records) {
    return WriteImportedSatellites(session_, records, folder_.Satellites());
  }
  TempFolder folder_;
  RecordingSession session_;
};

// Frequencies are cut to whole MHz, not rounded: 11778999 gives 11778. In [ADV] without a special
// type the last number follows the rate: 4 for 19510, 5 for 29270 and 7 for 5000. A record whose
// section is unknown still counts its satellite and produces a file with the name alone.
TEST_F(Writer, OneRecordPerSectionFormat) {
  struct Case {
    ImportRecord record;
    Lines section;  // the lines after [SATTYPE] 1= 2=
  } const cases[] = {
      {Record(192, 11778000, 0, 27500, 3, kSectionDvb),
       {"[DVB]", "1=11778,V,27500,34,", "0=1"}},
      {Record(192, 11778999, 1, 27500, 0, kSectionDss, "Sat", "Mux"),
       {"[DSS]", "1=11778,H,27500,00,Mux", "0=1"}},
      {Record(192, 11778000, 0, 19510, 0, kSectionAdv), {"[ADV]", "1=11778,V,19510,8,4,", "0=1"}},
      {Record(192, 11778000, 0, 29270, 0, kSectionAdv), {"[ADV]", "1=11778,V,29270,8,5,", "0=1"}},
      {Record(192, 11778000, 0, 5000, 0, kSectionAdv), {"[ADV]", "1=11778,V,5000,8,7,", "0=1"}},
      {Record(192, 11778000, 3, 22000, 1, MakeType(kSectionAdv, 8), "Sat", "S2"),
       {"[ADV]", "1=11778,R,22000,1,8,S2", "0=1"}},
      // Texts of no known value are written empty.
      {Record(192, 11778000, 7, 27500, 4, kSectionDvb), {"[DVB]", "1=11778,,27500,,", "0=1"}},
      // A section of no kind: the satellite's name only.
      {Record(192, 11778000, 0, 27500, 3, 5), {}},
  };
  // Every case writes the same 0192.ini, so the comparison of the whole file also shows that
  // nothing of the case before is left in it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section.empty() ? "none" : c.section[1]);
    WriteReport report = Write({c.record});
    EXPECT_TRUE(report.confirmed);
    EXPECT_EQ(report.satellites, 1);
    Lines want = {"[SATTYPE]", "1=0192", "2=Sat"};
    want.insert(want.end(), c.section.begin(), c.section.end());
    EXPECT_EQ(folder_.SatelliteLines("0192.ini"), want);
  }
}

// The records are given out of order on purpose. Sorted by frequency, the [ADV] record at 11000
// and the [DSS] one at 11500 fall between the [DVB] ones, yet each section is numbered from 1
// without gaps and ends with its own count under the key 0.
TEST_F(Writer, SortsByPositionThenFrequencyAndNumbersEachSection) {
  WriteReport report = Write({
      Record(3300, 12500000, 0, 27500, 3, kSectionDvb, "West"),
      Record(192, 12000000, 1, 27500, 2, kSectionDvb, "Astra", "b"),
      Record(192, 10700000, 0, 22000, 5, kSectionDvb, "Astra", "a"),
      Record(192, 11000000, 0, 19510, 0, kSectionAdv, "Astra"),
      Record(192, 11500000, 1, 20000, 7, kSectionDss, "Astra", "d"),
      Record(192, 11200000, 0, 30000, 0, kSectionDvb, "Astra", "c"),
  });
  EXPECT_EQ(report.satellites, 2);
  EXPECT_EQ(folder_.SatelliteLines("0192.ini"),
            (Lines{"[SATTYPE]", "1=0192", "2=Astra", "[DVB]", "1=10700,V,22000,56,a",
                   "2=11200,V,30000,00,c", "3=12000,H,27500,23,b", "0=3", "[ADV]",
                   "1=11000,V,19510,8,4,", "0=1", "[DSS]", "1=11500,H,20000,78,d", "0=1"}))
      << "keys per section in the order of writing";
  EXPECT_EQ(folder_.Key("0192.ini", "DVB", "2"), "11200,V,30000,00,c");
  EXPECT_EQ(folder_.Key("0192.ini", "DVB", "0"), "3");
  EXPECT_EQ(folder_.SatelliteLines("3300.ini"),
            (Lines{"[SATTYPE]", "1=3300", "2=West", "[DVB]", "1=12500,V,27500,34,", "0=1"}));
  const std::vector<std::string> want_statuses = {
      "Sorting - phase 1", "Sorting - phase 2", "Writing " + folder_.SatellitePath("0192.ini") + "\n",
      "Writing " + folder_.SatellitePath("3300.ini") + "\n"};
  EXPECT_EQ(session_.statuses, want_statuses);
  // The question is asked once for the whole import, not once per satellite.
  ASSERT_EQ(session_.messages.size(), 1u);
  EXPECT_EQ(session_.messages[0].kind, "confirm");
  EXPECT_EQ(session_.messages[0].text,
            "Warning: This will overwrite all existing data for the satellites being "
            "imported.\n\nAre you sure you want to do this?");
}

// The two settings survive together or not at all, and an empty value counts as not set. They are
// kept as text without a check of their meaning, so "zero" stays, but a value is cut to 15
// characters.
TEST_F(Writer, KeepsLofAndDiseqcOnlyWhenBothAreSet) {
  struct Case {
    Lines old_zarvelon;
    Lines want_zarvelon;
  } const cases[] = {
      {{"DISEQC=2", "LOF=9750"}, {"[ZARVELON]", "LOF=9750", "DISEQC=2"}},
      {{"LOF=9750"}, {}},
      {{"DISEQC=2"}, {}},
      {{"LOF=", "DISEQC=2"}, {}},
      {{"LOF=zero", "DISEQC=7"}, {"[ZARVELON]", "LOF=zero", "DISEQC=7"}},
      {{"LOF=" + std::string(30, '9'), "DISEQC=1"},
       {"[ZARVELON]", "LOF=" + std::string(15, '9'), "DISEQC=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.old_zarvelon[0]);
    // Three old transponders against one new record: keys 2 and 3 must be gone afterwards, as the
    // file is replaced and not merged.
    Lines old = {"[SATTYPE]", "1=0192", "2=Old name", "[DVB]", "0=3", "1=10000,H,1000,12,x",
                 "2=10001,H,1000,12,y", "3=10002,H,1000,12,z", "[ZARVELON]"};
    old.insert(old.end(), c.old_zarvelon.begin(), c.old_zarvelon.end());
    folder_.Write("Satellites/0192.ini", old);
    Write({Record(192, 11778000, 0, 27500, 3, kSectionDvb, "New name")});
    // [ZARVELON] is expected first, with LOF before DISEQC, wherever they stood in the old file.
    Lines want = c.want_zarvelon;
    for (const char* line : {"[SATTYPE]", "1=0192", "2=New name", "[DVB]", "1=11778,V,27500,34,",
                             "0=1"}) {
      want.push_back(line);
    }
    EXPECT_EQ(folder_.SatelliteLines("0192.ini"), want);
  }
}

TEST_F(Writer, DeclinedOrEmptyChangesNothing) {
  folder_.Write("Satellites/0192.ini", {"[SATTYPE]", "1=0192", "2=Kept"});
  const std::string before = folder_.SatelliteBytes("0192.ini");
  // Used up by the first question. With no answer left the session agrees, which is why the second
  // write below is confirmed.
  session_.answers = {false};
  WriteReport report = Write({Record(192, 11778000, 0, 27500, 3, kSectionDvb)});
  EXPECT_FALSE(report.confirmed);
  EXPECT_EQ(report.satellites, 0);
  EXPECT_EQ(folder_.SatelliteBytes("0192.ini"), before);
  // No status at all, not even for sorting, because the question comes before any work.
  EXPECT_TRUE(session_.statuses.empty());

  report = Write({});
  EXPECT_TRUE(report.confirmed);  // the question is asked all the same
  EXPECT_EQ(report.satellites, 0);
  EXPECT_EQ(session_.messages.size(), 2u);
  EXPECT_EQ(folder_.SatelliteFiles(), std::vector<std::string>{"0192.ini"});
}

TEST_F(Writer, SatellitesNotImportedAreLeftAlone) {
  folder_.Write("Satellites/0130.ini", {"[SATTYPE]", "1=0130", "2=Hot Bird", "[DVB]", "0=1",
                                        "1=11034,V,27500,34,Mux"});
  const std::string before = folder_.SatelliteBytes("0130.ini");
  Write({Record(192, 11778000, 0, 27500, 3, kSectionDvb)});
  EXPECT_EQ(folder_.SatelliteBytes("0130.ini"), before);
  EXPECT_EQ(folder_.SatelliteFiles(), (std::vector<std::string>{"0130.ini", "0192.ini"}));
}

// The writer makes just the last folder of the path here; its parent is created by the test.
TEST_F(Writer, CreatesAMissingSatellitesFolder) {
  // Ends with a separator, since file names are appended to it directly.
  const std::string folder = folder_.Path("Fresh/Satellites/");
  std::vector<ImportRecord> records = {Record(192, 11778000, 0, 27500, 3, kSectionDvb)};
  std::string native = folder;
  for (char& c : native) {
    if (c == '/') c = plat::kPathSeparator;
  }
  plat::CreateDirectory(folder_.Path("Fresh").c_str());
  WriteReport report = WriteImportedSatellites(session_, records, native);
  EXPECT_EQ(report.satellites, 1);
  EXPECT_TRUE(plat::FileExists((native + "0192.ini").c_str()));
}

// A failure costs only its own satellite: the file is listed as failed and keeps its old bytes,
// and the writer goes on with the next, giving two of three written. Both steps are tried, the
// writing of the new contents and the rename that puts them in place.
TEST_F(Writer, AFailedWriteLeavesThatFileAsItWas) {
  const plat::Fault faults[] = {plat::Fault::kFileWrite, plat::Fault::kRename};
  for (plat::Fault fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    // Written anew for each fault, as the round before has already replaced 0100.ini and 0300.ini.
    for (const char* name : {"0100.ini", "0192.ini", "0300.ini"}) {
      folder_.Write(std::string("Satellites/") + name, {"[SATTYPE]", "1=old", "2=Old"});
    }
    const std::string old = folder_.SatelliteBytes("0192.ini");
    // Set after the old files are in place. Satellites are written in order of position, so the
    // second one is 0192.
    plat::InjectFault(fault, 2);  // the second file's write or rename
    WriteReport report = Write({Record(100, 11000000, 0, 27500, 3, kSectionDvb, "A"),
                                Record(192, 11000000, 0, 27500, 3, kSectionDvb, "B"),
                                Record(300, 11000000, 0, 27500, 3, kSectionDvb, "C")});
    plat::ClearFaults();
    EXPECT_EQ(report.satellites, 2);
    EXPECT_EQ(report.failed_files, std::vector<std::string>{folder_.SatellitePath("0192.ini")});
    EXPECT_EQ(folder_.SatelliteBytes("0192.ini"), old);
    EXPECT_EQ(folder_.Key("0100.ini", "SATTYPE", "2"), "A");
    EXPECT_EQ(folder_.Key("0300.ini", "SATTYPE", "2"), "C");
    EXPECT_EQ(folder_.SatelliteFiles(),
              (std::vector<std::string>{"0100.ini", "0192.ini", "0300.ini"}))
        << "no temporary file left";
  }
}

// Pins down what a comparison by lines cannot show: CR LF after every line, including the last,
// and no empty lines between sections. The LOF and DISEQC values are passed in here instead of
// being read from an old file.
TEST(WriterBytes, OneFileAsTheWriterMakesIt) {
  ImportRecord records[] = {Record(3255, 3900000, 2, 2000, 7, kSectionDvb, "Intelsat", "One")};
  EXPECT_EQ(SatelliteFileBytes(records, 1, "5150", "3"),
            "[ZARVELON]\r\nLOF=5150\r\nDISEQC=3\r\n[SATTYPE]\r\n1=3255\r\n2=Intelsat\r\n"
            "[DVB]\r\n1=3900,L,2000,78,One\r\n0=1\r\n");
}

}  // namespace
}  // namespace zv::imp::test
