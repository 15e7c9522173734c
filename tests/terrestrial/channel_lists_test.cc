// The channel list files on small fixtures.
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "base/text.h"
#include "sourcehelper/terrestrial/library_lists.h"
#include "tests/terrestrial/list_fixture.h"

namespace zv::terr::test {
namespace {

using DVBTListTest = ListTest;
using ATSCListTest = ListTest;
using DVBCListTest = ListTest;

// Leading blanks and a sign are accepted and reading stops at the first character that is no
// digit, so "12abc" gives 12 and "\t 3 4" gives 3. Text without a digit gives no number.
TEST(DecimalFieldTest, ReadsLikeAPercentD) {
  struct Case {
    const char* text;
    bool number;
    int value;
  };
  // The lowest int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int,
  // even with a minus before it.
  const Case cases[] = {{"474000", true, 474000}, {"  42", true, 42},     {"-7", true, -7},
                        {"+9", true, 9},          {"12abc", true, 12},    {"\t 3 4", true, 3},
                        {"", false, 0},           {"abc", false, 0},      {"-", false, 0},
                        {" ", false, 0},          {"2147483647", true, 2147483647},
                        {"-2147483648", true, -2147483647 - 1},
                        {"2147483648", false, 0}, {"99999999999999999999", false, 0}};
  for (const Case& c : cases) {
    int value = -12345;
    // The channel lists read their numbers so: beyond the int range is no number.
    EXPECT_EQ(ReadDecimal(c.text, Overflow::kNoNumber, &value), c.number) << '"' << c.text << '"';
    // The value is compared just where a number was read; what a failed read leaves in it is not
    // part of the contract checked here.
    if (c.number) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(DVBTListTest, OlderFormIsConvertedAndWrittenBack) {
  // Values below 10000 are multiplied by 100: 4740 becomes 474000. Sorting comes after the
  // conversion, so the first line ends up as entry 1, behind 10000.
  WriteLines("DVBT.lst", {"4740\t2\t0\tMux A", "10000\t1\t1\tLow"});
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(host().nDVBTMuxCount, 2);
  // 10000 is taken as kHz: only values below it are of the older form.
  EXPECT_EQ(host().aDVBTMuxes[0].nFrequency, 10000);
  const DVBTMux& a = host().aDVBTMuxes[1];
  EXPECT_EQ(a.nFrequency, 474000);
  EXPECT_EQ(a.nBandwidth, 2);
  EXPECT_EQ(a.fSpectrumInversion, 0);
  EXPECT_STREQ(a.szDescription, "Mux A");
  // No save is called here: the load itself writes the file back once it has converted a line, so
  // the next load finds the current form alone.
  EXPECT_EQ(ReadBytes("DVBT.lst"), "10000\t1\t1\tLow\r\n474000\t2\t0\tMux A\r\n");
}

TEST_F(DVBTListTest, CurrentFormIsNotRewritten) {
  // Out of order: a rewrite would show.
  const std::string bytes = "506000\t2\t1\tB\r\n474000\t1\t0\tA\r\n";
  WriteBytes("DVBT.lst", bytes);
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(host().nDVBTMuxCount, 2);
  // The entries are sorted in memory while the file keeps its own order; sorting by itself is no
  // reason to write.
  EXPECT_EQ(host().aDVBTMuxes[0].nFrequency, 474000);
  EXPECT_EQ(host().aDVBTMuxes[0].nBandwidth, 1);
  EXPECT_EQ(host().aDVBTMuxes[1].fSpectrumInversion, 1);
  EXPECT_EQ(ReadBytes("DVBT.lst"), bytes);
}

TEST_F(DVBTListTest, FirstOfTwoEqualFrequenciesWinsAndAnEmptyLineIsPassedOver) {
  // Duplicates are compared after conversion, so 4740 counts as a second 474000 and is dropped
  // with the other. The first line in the file wins, before sorting. The empty line does not end
  // the reading, and 522000 is still found.
  WriteLines("DVBT.lst", {"474000\t2\t0\tfirst", "474000\t1\t1\tsecond",
                          "4740\t0\t1\tolder form of the same", "", "522000\t2\t0\tafter it"});
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(host().nDVBTMuxCount, 2);
  EXPECT_STREQ(host().aDVBTMuxes[0].szDescription, "first");
  EXPECT_EQ(host().aDVBTMuxes[0].nBandwidth, 2);
  EXPECT_STREQ(host().aDVBTMuxes[1].szDescription, "after it");
}

TEST_F(DVBTListTest, ShortAndBadLinesLoadSafely) {
  const std::string long_text(80, 'x');
  // The first five lines give no mux. 99 is refused because its converted value, 9900, is still
  // below 10000 and would be multiplied again at the next load. The last three have a usable
  // frequency and get defaults for whatever is absent or not a number: bandwidth 2, inversion 0,
  // empty description.
  WriteLines("DVBT.lst", {
                             "no frequency\t2\t0\tskipped",
                             "\t2\t0\tskipped too",
                             "0\t2\t0\tno frequency",
                             "-5\t2\t0\tnor this",
                             "99\t2\t0\t9900 kHz would be converted again",
                             "474000",                       // only the frequency
                             "482000\tbad\tbad\t" + long_text,  // numbers that are not
                             "490000\t1",                    // no inversion, no description
                         });
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(host().nDVBTMuxCount, 3);
  const DVBTMux* m = host().aDVBTMuxes;
  EXPECT_EQ(m[0].nFrequency, 474000);
  EXPECT_EQ(m[0].nBandwidth, 2);
  EXPECT_EQ(m[0].fSpectrumInversion, 0);
  EXPECT_STREQ(m[0].szDescription, "");
  EXPECT_EQ(m[1].nBandwidth, 2);
  EXPECT_EQ(std::string(m[1].szDescription), long_text.substr(0, 47));
  EXPECT_EQ(m[2].nBandwidth, 1);
  EXPECT_EQ(m[2].fSpectrumInversion, 0);
}

TEST_F(DVBTListTest, LoaderStopsAtTheRoomWithOneDebugLine) {
  std::vector<std::string> lines;
  for (int k = 0; k < 70; ++k) lines.push_back(std::to_string(858000 - 8000 * k) + "\t2\t0\tm");
  WriteLines("DVBT.lst", lines);
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(host().nDVBTMuxCount, ZV_DVBT_MUXES);
  // The first 64 lines are kept, sorted: the last line kept is the lowest.
  EXPECT_EQ(host().aDVBTMuxes[0].nFrequency, 858000 - 8000 * 63);
  EXPECT_EQ(host().aDVBTMuxes[63].nFrequency, 858000);
  int full = 0;
  for (const std::string& line : DebugLines()) {
    if (line.find("more muxes than the list has room for") != std::string::npos) ++full;
  }
  // Six lines are over the limit but they share one message.
  EXPECT_EQ(full, 1);
}

TEST_F(DVBTListTest, MissingFileGivesAnEmptyListAndNoFile) {
  // A leftover count from before; the load must reset it even though there is no file to read.
  host().nDVBTMuxCount = 5;
  LoadDVBTMuxes(host(), folder());
  EXPECT_EQ(host().nDVBTMuxCount, 0);
  // A missing file counts as loaded. That is what lets a later save create it, while the save of
  // the still empty list returns false and creates nothing.
  EXPECT_TRUE(DVBTListLoaded(folder()));
  EXPECT_FALSE(SaveDVBTMuxes(host(), folder()));
  EXPECT_FALSE(Exists("DVBT.lst"));
  // Found later by a scan: now written, in the current form.
  ASSERT_EQ(AppendDVBTMux(host(), 474166, 1, 2, ""), Append::kAdded);
  EXPECT_TRUE(SaveDVBTMuxes(host(), folder()));
  // AppendDVBTMux takes inversion before bandwidth, but the file has bandwidth first: the
  // arguments 1, 2 are written as 2, 1.
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474166\t2\t1\t\r\n");
}

TEST_F(DVBTListTest, EmptiedListKeepsTheFile) {
  const std::string bytes = "474000\t2\t0\tA\r\n";
  WriteBytes("DVBT.lst", bytes);
  LoadDVBTMuxes(host(), folder());
  // Setting the count to 0 empties the list while it is still bound to the file. The save then
  // reports false and leaves the file alone, so the last saved muxes outlive an emptied list.
  host().nDVBTMuxCount = 0;
  EXPECT_FALSE(SaveDVBTMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("DVBT.lst"), bytes);
}

TEST_F(DVBTListTest, FailedSaveLeavesTheOldFile) {
  const std::string bytes = "474000\t2\t0\tA\r\n";
  WriteBytes("DVBT.lst", bytes);
  LoadDVBTMuxes(host(), folder());
  ASSERT_EQ(AppendDVBTMux(host(), 482000, 0, 2, "B"), Append::kAdded);
  // Each round makes one save fail, at the write or at the rename. The old bytes must survive
  // both, and the new entry stays in memory, so the save after the loop succeeds with both muxes.
  for (plat::Fault fault : {plat::Fault::kFileWrite, plat::Fault::kRename}) {
    plat::InjectFault(fault, 1);
    EXPECT_FALSE(SaveDVBTMuxes(host(), folder()));
    EXPECT_EQ(ReadBytes("DVBT.lst"), bytes);
  }
  EXPECT_TRUE(Logged("SourceHelper: cannot write " + Path("DVBT.lst") + "\n"));
  EXPECT_TRUE(SaveDVBTMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\tA\r\n482000\t2\t0\tB\r\n");
}

TEST_F(DVBTListTest, AppendRefusesDuplicatesAndAFullList) {
  for (int k = 0; k < ZV_DVBT_MUXES; ++k) {
    ASSERT_EQ(AppendDVBTMux(host(), 100000 + k, 0, 2, ""), Append::kAdded);
  }
  // The list is full at this point, yet a known frequency is reported as a duplicate: that check
  // comes before the one for room. 999000 is new and so meets the full list.
  EXPECT_EQ(AppendDVBTMux(host(), 100000, 0, 2, ""), Append::kDuplicate);
  EXPECT_EQ(AppendDVBTMux(host(), 999000, 0, 2, ""), Append::kFull);
  EXPECT_EQ(host().nDVBTMuxCount, ZV_DVBT_MUXES);
}

TEST_F(DVBTListTest, NotSavedOverAFileItWasNotLoadedFrom) {
  const std::string bytes = "474000\t2\t0\tkept\r\n";
  WriteBytes("DVBT.lst", bytes);
  // A list the host filled itself, never loaded by the helper.
  ASSERT_EQ(AppendDVBTMux(host(), 522000, 0, 2, "other"), Append::kAdded);
  EXPECT_FALSE(DVBTListLoaded(folder()));
  // The list is not empty, so the refusal comes from the missing load. Without this rule one mux
  // appended by the host would replace all that the file held.
  EXPECT_FALSE(SaveDVBTMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("DVBT.lst"), bytes);
  LoadDVBTMuxes(host(), folder());
  // The reset also drops the tie between the list and its file. A save needs a fresh load after
  // it, even though the entries are still in memory.
  SourceHelper_ResetFirstTimeFlag();
  EXPECT_FALSE(DVBTListLoaded(folder()));
  EXPECT_FALSE(SaveDVBTMuxes(host(), folder()));
}

TEST_F(ATSCListTest, SortedOnLoadAndWrittenInTheFormat) {
  // "500 five again" loses to the earlier 500, and the line without a number is skipped. Loading
  // leaves the file as it is; the explicit save below writes the three sorted entries, and the
  // dropped lines disappear from the file.
  WriteLines("ATSC.lst", {"600\tsix", "500\tfive", "700\tseven", "500\tfive again", "x\tskipped"});
  // fQAM selects the file for both load and save, so it has to be set before either.
  host().fQAM = 0;
  LoadATSCMuxes(host(), folder());
  ASSERT_EQ(host().nATSCMuxCount, 3);
  EXPECT_EQ(host().aATSCMuxes[0].nFrequency, 500);
  EXPECT_STREQ(host().aATSCMuxes[0].szDescription, "five");
  EXPECT_EQ(host().aATSCMuxes[1].nFrequency, 600);
  EXPECT_EQ(host().aATSCMuxes[2].nFrequency, 700);
  EXPECT_TRUE(SaveATSCMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("ATSC.lst"), "500\tfive\r\n600\tsix\r\n700\tseven\r\n");
}

TEST_F(ATSCListTest, OneListBoundToTheFileOfFqam) {
  WriteLines("ATSC.lst", {"473\tbroadcast"});
  WriteLines("QAM.lst", {"75\tcable"});
  const std::string atsc = ReadBytes("ATSC.lst"), qam = ReadBytes("QAM.lst");
  host().fQAM = 0;
  LoadATSCMuxes(host(), folder());
  EXPECT_TRUE(ATSCListLoaded(host(), folder()));
  // The ATSC list in memory never goes to the QAM file.
  host().fQAM = 1;
  EXPECT_FALSE(ATSCListLoaded(host(), folder()));
  // The appended mux makes sure the list is not empty, so the refused save is due to the wrong
  // file and not to the rule for empty lists.
  ASSERT_EQ(AppendATSCMux(host(), 99, "added"), Append::kAdded);
  EXPECT_FALSE(SaveATSCMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("QAM.lst"), qam);
  // Loading replaces the list instead of adding to it: the broadcast entry and the appended 99 are
  // gone, and the count is 1.
  LoadATSCMuxes(host(), folder());
  ASSERT_EQ(host().nATSCMuxCount, 1);
  EXPECT_STREQ(host().aATSCMuxes[0].szDescription, "cable");
  // Now the QAM list is the one bound; the ATSC file is safe from it.
  host().fQAM = 0;
  EXPECT_FALSE(SaveATSCMuxes(host(), folder()));
  EXPECT_EQ(ReadBytes("ATSC.lst"), atsc);
}

TEST_F(ATSCListTest, LongDescriptionsAreCutAndTheRoomHolds) {
  std::vector<std::string> lines;
  // 66 lines are two more than the list takes, and 60 characters are more than the 47 a
  // description keeps.
  for (int k = 0; k < 66; ++k) lines.push_back(std::to_string(100 + k) + "\t" + std::string(60, 'd'));
  WriteLines("QAM.lst", lines);
  host().fQAM = 1;
  LoadATSCMuxes(host(), folder());
  ASSERT_EQ(host().nATSCMuxCount, ZV_ATSC_MUXES);
  EXPECT_EQ(std::string(host().aATSCMuxes[0].szDescription), std::string(47, 'd'));
  // 999 is outside the 100 to 165 written above, so the answer cannot be a duplicate.
  EXPECT_EQ(AppendATSCMux(host(), 999, ""), Append::kFull);
}

// Fields 1 to 4 not used; 5 frequency, 6 QAM mode, 7 symbol rate (per second),
// 8 inversion code, 9 bandwidth; 10 not used.
std::string DvbcLine(const std::string& five_to_nine) {
  // The TAB after the inserted text ends field 9. A field counts when a TAB follows it, so without
  // this one the bandwidth would be ignored.
  return "a\tb\tc\td\t" + five_to_nine + "\tx\t";
}

TEST_F(DVBCListTest, FieldsFiveToNine) {
  // The symbol rate is divided by 1000 and cut, not rounded: 6875999 gives 6875. The inversion
  // code is the opposite of the stored flag: code 0 gives fSpectrumInversion 1 and code 1 gives 0.
  // The third line repeats 474000 and is dropped, so its other values must not show up in the
  // first one's entry.
  WriteLines("DigitalTV-c.lst", {DvbcLine("474000\t2\t6900000\t0\t2"),
                                 DvbcLine("346000\t4\t6875999\t1\t2"),
                                 DvbcLine("474000\t0\t1\t1\t0")});
  LoadDVBCMuxes(host(), folder());
  ASSERT_EQ(host().nDVBCMuxCount, 2);
  const DVBCMux& a = host().aDVBCMuxes[1];
  EXPECT_EQ(a.nFrequency, 474000);
  EXPECT_EQ(a.nQAMMode, 2);
  EXPECT_EQ(a.nSymbolRate, 6900);
  EXPECT_EQ(a.fSpectrumInversion, 1);
  EXPECT_EQ(a.nBandwidth, 2);
  const DVBCMux& b = host().aDVBCMuxes[0];
  EXPECT_EQ(b.nFrequency, 346000);
  EXPECT_EQ(b.nSymbolRate, 6875);
  EXPECT_EQ(b.fSpectrumInversion, 0);
}

TEST_F(DVBCListTest, OnlyFieldsFollowedByATabCount) {
  // The first line gives no mux, because its frequency ends the line without a TAB. This is
  // stricter than DVBT.lst, where a frequency alone on its line is enough.
  WriteLines("DigitalTV-c.lst", {
                                    "a\tb\tc\td\t474000",          // frequency not followed by a TAB
                                    "a\tb\tc\td\t482000\t2\t6900000\t0\t2",  // bandwidth is not
                                    "a\tb\tc\td\t490000\t",        // only the frequency counts
                                });
  LoadDVBCMuxes(host(), folder());
  ASSERT_EQ(host().nDVBCMuxCount, 2);
  const DVBCMux& a = host().aDVBCMuxes[0];
  EXPECT_EQ(a.nFrequency, 482000);
  EXPECT_EQ(a.nQAMMode, 2);
  EXPECT_EQ(a.nSymbolRate, 6900);
  EXPECT_EQ(a.fSpectrumInversion, 1);
  EXPECT_EQ(a.nBandwidth, 2);  // missing: 8 MHz
  const DVBCMux& b = host().aDVBCMuxes[1];
  EXPECT_EQ(b.nFrequency, 490000);
  EXPECT_EQ(b.nQAMMode, -1);  // missing: no mode
  EXPECT_EQ(b.nSymbolRate, 0);
  // A missing inversion code is not the same as code 0: missing leaves the flag at 0, while code 0
  // sets it to 1, as in the entry before.
  EXPECT_EQ(b.fSpectrumInversion, 0);
}

TEST_F(DVBCListTest, RoomOf128) {
  std::vector<std::string> lines;
  // The frequencies rise with the line number, so entry 127 is the last line kept, 100127, and the
  // two lines after it are left out.
  for (int k = 0; k < 130; ++k) lines.push_back(DvbcLine(std::to_string(100000 + k) + "\t2\t6900000\t0\t2"));
  WriteLines("DigitalTV-c.lst", lines);
  LoadDVBCMuxes(host(), folder());
  EXPECT_EQ(host().nDVBCMuxCount, ZV_DVBC_MUXES);
  EXPECT_EQ(host().aDVBCMuxes[127].nFrequency, 100127);
}

// Files as editors on Linux write them (LF only, blank lines) or old Mac
// editors (CR only): every mux is read, and a save writes CR LF lines.
TEST_F(DVBTListTest, LfCrAndCrLfFilesLoadWholeAndAreWrittenWithCrLf) {
  const std::string lines[] = {"474000\t2\t0\tA", "482000\t2\t1\tB", "490000\t1\t0\tC",
                               "498000\t2\t0\tD", "506000\t0\t1\tE"};
  const std::string written = lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" +
                              lines[3] + "\r\n" + lines[4] + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
  };
  // CR LF has to count as one line end and an empty line as no mux. The CR case has no line end
  // after its last mux, which must still be read. The last case mixes all three kinds of line end
  // with empty lines between them.
  const Case cases[] = {
      {"LF", lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" + lines[4] + "\n"},
      {"CR", lines[0] + "\r" + lines[1] + "\r" + lines[2] + "\r" + lines[3] + "\r" + lines[4]},
      {"blank lines", "\n" + lines[0] + "\n\n" + lines[1] + "\r\n\r\n" + lines[2] + "\n" +
                          lines[3] + "\r\r" + lines[4] + "\n\n"},
  };
  for (const Case& c : cases) {
    WriteBytes("DVBT.lst", c.bytes);
    // A fresh record for each case, filled by the load and handed to the save, which needs it to
    // know what it was loaded from.
    ListFile file;
    terr::LoadDVBTMuxes(host(), folder(), file);
    ASSERT_EQ(host().nDVBTMuxCount, 5) << c.what;
    EXPECT_STREQ(host().aDVBTMuxes[4].szDescription, "E") << c.what;
    EXPECT_EQ(host().aDVBTMuxes[1].fSpectrumInversion, 1) << c.what;
    // Empty lines are not counted as unread, or a save would carry them along behind the entries.
    EXPECT_EQ(file.unread_lines, 0) << c.what;
    ASSERT_TRUE(terr::SaveDVBTMuxes(host(), folder(), file)) << c.what;
    EXPECT_EQ(ReadBytes("DVBT.lst"), written) << c.what;
  }
}

TEST_F(DVBTListTest, ALineOverTheRoomIsSkippedWholeWithADebugLine) {
  // The head is 11 characters long, so 243 more make exactly 254. In the long line the ghost mux
  // begins at character 255: a reader that cut the line there and went on with the rest would take
  // 490000 for a mux.
  const std::string head = "482000\t2\t0\t";
  // 254 characters fit; a tail past them is not read as a mux of its own.
  const std::string fits = "474000\t2\t0\t" + std::string(254 - head.size(), 'f');
  const std::string ghost = "490000\t2\t0\tghost";
  const std::string too_long = head + std::string(254 - head.size(), 'x') + ghost;
  WriteLines("DVBT.lst", {fits, too_long, "498000\t2\t0\tafter"});
  ListFile file;
  terr::LoadDVBTMuxes(host(), folder(), file);
  ASSERT_EQ(host().nDVBTMuxCount, 2);
  EXPECT_EQ(host().aDVBTMuxes[0].nFrequency, 474000);
  EXPECT_EQ(std::string(host().aDVBTMuxes[0].szDescription), std::string(47, 'f'));
  EXPECT_EQ(host().aDVBTMuxes[1].nFrequency, 498000);
  // Neither part of the long line may become an entry: not the head with its cut description, and
  // not the tail.
  EXPECT_EQ(FindDVBTMux(host(), 482000), -1);
  EXPECT_EQ(FindDVBTMux(host(), 490000), -1);
  EXPECT_TRUE(Logged("SourceHelper: " + folder() + plat::kPathSeparator +
                     "DVBT.lst line 2 skipped: longer than 254 characters\n"));
}

// A list with more lines than its room keeps the lines it did not read:
// after its own entries, as they were, at every save.
TEST_F(DVBTListTest, LinesBeyondTheRoomAreKeptAtEverySave) {
  struct Case {
    const char* what;
    bool older_form;  // the first line in the older form: the load saves at once
  };
  // In the older form the first line is 1000, which the load converts to 100000. That load writes
  // the file at once, at a point where 36 lines are still unread, so it has to carry them over
  // just as an explicit save does.
  for (const Case c : {Case{"current form", false}, Case{"older form", true}}) {
    std::vector<std::string> lines;
    for (int k = 0; k < 100; ++k) {
      const int khz = 100000 + 8000 * k;
      lines.push_back((k == 0 && c.older_form ? std::to_string(khz / 100) : std::to_string(khz)) +
                      "\t2\t0\tmux " + std::to_string(k));
    }
    WriteLines("DVBT.lst", lines);
    ListFile file;
    terr::LoadDVBTMuxes(host(), folder(), file);
    ASSERT_EQ(host().nDVBTMuxCount, ZV_DVBT_MUXES) << c.what;
    // 100 lines less the 64 that fit leaves 36.
    EXPECT_EQ(file.unread_lines, 36) << c.what;
    EXPECT_EQ(ListFileNote(file, ZV_DVBT_MUXES),
              "DVBT.lst holds more than 64 muxes: 36 lines are kept in it unread")
        << c.what;
    if (!c.older_form) {
      ASSERT_TRUE(terr::SaveDVBTMuxes(host(), folder(), file)) << c.what;
    }
    std::string expected;
    // The frequencies rise with the line number, so the 64 sorted entries followed by the 36
    // unread lines come out in the original order, and the file should read as it did, with the
    // first line converted.
    for (int k = 0; k < 100; ++k) {
      expected += std::to_string(100000 + 8000 * k) + "\t2\t0\tmux " + std::to_string(k) + "\r\n";
    }
    EXPECT_EQ(ReadBytes("DVBT.lst"), expected) << c.what;
  }
}

TEST_F(ATSCListTest, LinesBeyondTheRoomAreKeptAndTheListReadsTheSameAgain) {
  std::string bytes;
  // The frequencies fall from 800 to 731. The first 64 lines, 800 to 737, become entries, and 736
  // to 731 stay unread.
  for (int k = 0; k < 70; ++k) bytes += std::to_string(800 - k) + "\tch " + std::to_string(k) + "\n";
  WriteBytes("ATSC.lst", bytes);
  host().fQAM = 0;
  ListFile file;
  terr::LoadATSCMuxes(host(), folder(), file);
  ASSERT_EQ(host().nATSCMuxCount, ZV_ATSC_MUXES);
  ASSERT_TRUE(terr::SaveATSCMuxes(host(), folder(), file));
  const std::string saved = ReadBytes("ATSC.lst");
  // Sorted entries first, then the six lines it had no room for, as they were.
  EXPECT_EQ(saved.substr(0, 11), "737\tch 63\r\n");
  // The unread lines keep their falling order behind the sorted entries. Each of the last two is
  // 11 characters long with its CR LF, hence the 22.
  EXPECT_EQ(saved.substr(saved.size() - 22), "732\tch 68\r\n731\tch 69\r\n");
  ListFile again;
  terr::LoadATSCMuxes(host(), folder(), again);
  // The same 64 lines come first in the saved file, so a second load splits it at the same place.
  // If the unread lines had been sorted in with the others, muxes would move in and out of the
  // list at every save. The texts compare equal although the first file ended its lines with LF
  // and the saved one with CR LF.
  EXPECT_EQ(again.unread, file.unread);
  EXPECT_EQ(again.unread_lines, 6);
}

// A pasted description with a TAB or a line break plants no second mux.
TEST_F(DVBTListTest, TabsAndLineBreaksInDescriptionsAreWrittenAsBlanks) {
  // The empty file gives the load something to tie the list to; the save below would be refused
  // without a load.
  WriteBytes("DVBT.lst", "");
  ListFile file;
  terr::LoadDVBTMuxes(host(), folder(), file);
  ASSERT_EQ(AppendDVBTMux(host(), 474000, 0, 2, "one\r\n522000\t2\t0\tplanted"), Append::kAdded);
  ASSERT_TRUE(terr::SaveDVBTMuxes(host(), folder(), file));
  // Each CR, LF and TAB becomes one blank, so CR LF leaves two blanks after "one". Written as they
  // were, they would have started a new line with a valid mux at 522000.
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\tone  522000 2 0 planted\r\n");
  terr::LoadDVBTMuxes(host(), folder(), file);
  EXPECT_EQ(host().nDVBTMuxCount, 1);

  host().fQAM = 1;
  // The same record is used again for another list. QAM.lst does not exist yet, which is no
  // obstacle to loading and then saving.
  terr::LoadATSCMuxes(host(), folder(), file);
  ASSERT_EQ(AppendATSCMux(host(), 75, "a\tb\rc"), Append::kAdded);
  ASSERT_TRUE(terr::SaveATSCMuxes(host(), folder(), file));
  EXPECT_EQ(ReadBytes("QAM.lst"), "75\ta b c\r\n");
}

#ifndef _WIN32
// A FIFO or a device where a list file belongs: refused at once with its
// reason, never waited on, and never replaced by a save.
TEST_F(DVBTListTest, AFifoOrADeviceIsRefusedAndNeverWrittenOver) {
  const std::string fifo = folder() + "/DVBT.lst";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ListFile file;
  terr::LoadDVBTMuxes(host(), folder(), file);
  EXPECT_EQ(host().nDVBTMuxCount, 0);
  EXPECT_EQ(file.refused, "not a regular file");
  EXPECT_EQ(ListFileNote(file, ZV_DVBT_MUXES), "DVBT.lst not read: not a regular file");
  // With an entry in the list the save cannot be refused for being empty, so the false below is
  // due to the refused file.
  ASSERT_EQ(AppendDVBTMux(host(), 474000, 0, 2, ""), Append::kAdded);
  EXPECT_FALSE(terr::SaveDVBTMuxes(host(), folder(), file));
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  const std::string zero = folder() + "/ATSC.lst";
  const std::string dvbc = folder() + "/DigitalTV-c.lst";
  // /dev/zero delivers zero bytes without end and without a line break, so a reader waiting for
  // the end of the file or of a line would not return. The links also show that the check looks at
  // what a link leads to.
  ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", dvbc.c_str()), 0);
  host().fQAM = 0;
  terr::LoadATSCMuxes(host(), folder(), file);
  EXPECT_EQ(host().nATSCMuxCount, 0);
  EXPECT_EQ(file.refused, "not a regular file");
  // The record still holds the reason from the ATSC load, and this load goes through its own check
  // for the DVB-C file.
  terr::LoadDVBCMuxes(host(), folder(), file);
  EXPECT_EQ(host().nDVBCMuxCount, 0);
  EXPECT_EQ(file.refused, "not a regular file");
}
#endif

}  // namespace
}  // namespace zv::terr::test
