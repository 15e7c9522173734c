// The satellite file codec: the two writing orders, what a file already
// holds, counts and lines.
#include "sourcehelper/satellite/satellite_file.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/satellite/host_folder.h"

namespace zv::sat {
namespace {

// Checks the class that holds one satellite file as ini text, both in memory and against a file on
// disk. The setters put keys into the text, Bytes shows the result exactly, and Load and Save move
// it from and to disk. Where a new key lands depends on the order of the calls and, for the
// header, on the WritingOrder, so whole texts are compared. The reading side shows how far a count
// in the file is believed.
struct HeaderCase {
  WritingOrder order;
  const char* lof;
  const char* diseqc;
  const char* bytes;
};

TEST(SatelliteFileOrder, EachWriterAddsTheKeysInItsOwnOrder) {
  // The two orders are mirror images: the table writer puts "SATTYPE" first and DISEQC before LOF,
  // the import does the reverse. In the last two cases one LNB value is empty, so the section is
  // left out altogether.
  const HeaderCase cases[] = {
      {WritingOrder::kSatelliteTable, "10600", "2",
       "[SATTYPE]\r\n1=0192\r\n2=Astra\r\n[ZARVELON]\r\nDISEQC=2\r\nLOF=10600\r\n"},
      {WritingOrder::kListImport, "10600", "2",
       "[ZARVELON]\r\nLOF=10600\r\nDISEQC=2\r\n[SATTYPE]\r\n1=0192\r\n2=Astra\r\n"},
      // The LNB memory is written only whole.
      {WritingOrder::kSatelliteTable, "10600", "", "[SATTYPE]\r\n1=0192\r\n2=Astra\r\n"},
      {WritingOrder::kListImport, "", "2", "[SATTYPE]\r\n1=0192\r\n2=Astra\r\n"},
  };
  for (const HeaderCase& c : cases) {
    // A fresh file for each case, since the order applies only to keys that are not there yet.
    SatelliteFile file;
    file.SetHeader(192, "Astra", c.lof, c.diseqc, c.order);
    EXPECT_EQ(file.Bytes(), c.bytes) << c.lof << "/" << c.diseqc;
  }
}

class SatelliteFileOnDisk : public test::HostFolderTest {
 protected:
  SatelliteFileOnDisk() : HostFolderTest("zv_satfile_") {}
};

TEST_F(SatelliteFileOnDisk, KeysTheFileHoldsKeepTheirPlace) {
  // The file is in the import's order but is written with the table's. Values change in place, and
  // the foreign section "X" is kept.
  WriteLines("0192.ini",
             {"[ZARVELON]", "LOF=9750", "DISEQC=1", "[SATTYPE]", "1=0191", "2=Old", "[X]", "k=v"});
  SatelliteFile file = SatelliteFile::Load(folder() + "0192.ini");
  ASSERT_TRUE(file.Exists());
  file.SetHeader(192, "Astra", "10600", "2", WritingOrder::kSatelliteTable);
  EXPECT_EQ(file.Bytes(),
            "[ZARVELON]\r\nLOF=10600\r\nDISEQC=2\r\n[SATTYPE]\r\n1=0192\r\n2=Astra\r\n[X]\r\nk=v\r\n");
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(ReadBytes("0192.ini"), file.Bytes());
}

TEST_F(SatelliteFileOnDisk, ReadsValuesCountsAndLinesAsTheTableBelievesThem) {
  static const char kBytes[] =
      "[SATTYPE]\r\n1=0192\r\n2=Ast\0ra\r\n[ZARVELON]\r\nLOF=10600\r\n"
      "[DVB]\r\n0=1000\r\n1=a\r\n2=b\r\nx=c\r\n[ADV]\r\n0=z\r\n";
  // The length is passed because the text holds a NUL, at which a plain conversion to a string
  // would stop. The 1 taken off is the literal's own terminator.
  WriteBytes("0192.ini", std::string(kBytes, sizeof kBytes - 1));
  const SatelliteFile file = SatelliteFile::Load(folder() + "0192.ini");
  EXPECT_EQ(file.CodeText(), "0192");
  EXPECT_EQ(file.Name(), "Ast") << "a value ends at a NUL";
  EXPECT_EQ(file.Lof(15), "10600");
  EXPECT_EQ(file.Diseqc(15), "");
  // The number exactly as written, however few lines there are.
  EXPECT_EQ(file.WrittenCount("DVB"), 1000);
  EXPECT_EQ(file.NumberedLines("DVB"), 2) << "\"0\" and \"x\" are no lines";
  EXPECT_EQ(file.MuxCount("DVB", 64), 2 + 64) << "a count beyond the lines is believed so far";
  // "z" is no number and the section has no lines, so nothing is left to believe.
  EXPECT_EQ(file.MuxCount("ADV", 64), 0);
  EXPECT_EQ(file.MuxCount("DSS", 64), 0);
}

TEST(SatelliteFileLines, CountsFollowTheLines) {
  SatelliteFile file;
  for (int k = 1; k <= 3; ++k) file.SetLine("DVB", k, MainLine(11000 + k, "H", 27500, "34", "m"));
  // Set after the lines, which is why "0" stands behind them in the text.
  file.SetCount("DVB", 3);
  file.SetLine("ADV", 1, AdvancedLine(12000, "V", 30000, 9, 8, "s2"));
  file.SetCount("ADV", 1);
  EXPECT_EQ(file.Bytes(),
            "[DVB]\r\n1=11001,H,27500,34,m\r\n2=11002,H,27500,34,m\r\n3=11003,H,27500,34,m\r\n0=3\r\n"
            "[ADV]\r\n1=12000,V,30000,9,8,s2\r\n0=1\r\n");
  file.RemoveLinesAbove("DVB", 1);
  file.SetCount("DVB", 1);
  file.RemoveLinesAbove("ADV", 0);
  file.SetCount("ADV", 0);  // no count is left for an emptied section
  EXPECT_EQ(file.Bytes(), "[DVB]\r\n1=11001,H,27500,34,m\r\n0=1\r\n[ADV]\r\n");
}

}  // namespace
}  // namespace zv::sat
