// The helper library's small services through their exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/core/services.h"
#include "tests/core/host_record.h"
#include "tests/core/thread_priority.h"

namespace zv::test {
namespace {

// The byte-wise table method, the table made bit by bit from the generator.
uint32_t CrcBytewise(const uint8_t* data, size_t size) {
  // Built once, at the first call. Entry b is the register after b, placed in the top byte, has
  // been shifted out over eight steps. This reference shares no code with the library, so an error
  // there cannot hide in both.
  static const std::vector<uint32_t> table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t b = 0; b < 256; ++b) {
      uint32_t r = b << 24;
      for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[b] = r;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  // The top byte of the register, combined with the next data byte, picks the entry. Bits go in
  // highest first, and nothing is reflected or inverted at the end.
  for (size_t n = 0; n < size; ++n) crc = (crc << 8) ^ table[(crc >> 24) ^ data[n]];
  return crc;
}

// 0x0376E6E7 is the published check value of CRC-32/MPEG-2 for these nine digits. It must come out
// before SourceHelper_CRC_Init as well as after it, so callers do not depend on that call.
TEST(Crc, CheckValueOfTheDigits) {
  const char* digits = "123456789";
  EXPECT_EQ(SourceHelper_CRC_Calc(reinterpret_cast<const unsigned char*>(digits), 9), 0x0376E6E7u);
  SourceHelper_CRC_Init();
  EXPECT_EQ(SourceHelper_CRC_Calc(reinterpret_cast<const unsigned char*>(digits), 9), 0x0376E6E7u);
}

TEST(Crc, EqualsTheBytewiseTableMethodForEveryLengthAndAlignment) {
  std::mt19937 rng(21);
  std::vector<uint8_t> data(4096 + 64);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  // Sixteen offsets cover each position within a 16-byte block, and the lengths from 0 to 300
  // cover the short heads and tails that a block-wise method must treat apart. The last byte read
  // is at 314, well inside the buffer.
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t size = 0; size <= 300; ++size) {
      ASSERT_EQ(Crc32Mpeg2(data.data() + offset, size), CrcBytewise(data.data() + offset, size))
          << "offset " << offset << " size " << size;
    }
  }
  EXPECT_EQ(SourceHelper_CRC_Calc(data.data(), 4096), CrcBytewise(data.data(), 4096));
  // Continuing over two pieces equals one pass.
  EXPECT_EQ(Crc32Mpeg2(data.data() + 1000, 3000, Crc32Mpeg2(data.data(), 1000)),
            CrcBytewise(data.data(), 4000));
}

TEST(Crc, TablePathEqualsTheBytewiseMethodAcrossTheLaneSplit) {
  // The four-lane path from 1024 bytes, whatever the processor offers.
  std::mt19937 rng(22);
  std::vector<uint8_t> data(8192 + 16);
  for (auto& b : data) b = static_cast<uint8_t>(rng());
  // The sizes lie on both sides of the places where the work may be divided differently: 16, 1024,
  // and 1088, which is 1024 plus 64. 4161 leaves one odd byte after whole blocks of 64. With
  // offset 3 the longest run ends at 8195, inside the 16 spare bytes.
  for (size_t size : {0, 15, 16, 1023, 1024, 1025, 1087, 1088, 2047, 4096, 4161, 8192}) {
    for (size_t offset : {0, 3}) {
      ASSERT_EQ(Crc32Mpeg2Tables(data.data() + offset, size),
                CrcBytewise(data.data() + offset, size))
          << "offset " << offset << " size " << size;
    }
  }
  // The third argument is the register to go on from, so the CRC of the first 3000 bytes carried
  // into the next 5000 must equal one pass over 8000.
  EXPECT_EQ(Crc32Mpeg2Tables(data.data() + 3000, 5000, Crc32Mpeg2Tables(data.data(), 3000)),
            CrcBytewise(data.data(), 8000));
}

// A program association section (PID 0, one programme 1 on PID 0x100).
std::vector<uint8_t> PatSection() {
  // The section length 0x0D is 13: the 9 bytes after the length field here and the 4 CRC bytes
  // added below.
  std::vector<uint8_t> s = {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01, 0xE1, 0x00};
  uint32_t crc = CrcBytewise(s.data(), s.size());
  // The CRC goes in with its highest byte first. In that order a CRC run over the whole section,
  // its own four bytes included, ends at zero.
  for (int j = 0; j < 4; ++j) s.push_back(static_cast<uint8_t>(crc >> (24 - 8 * j)));
  return s;
}

TEST(Crc, SectionWithItsCrcPassesAndEverySingleBitFlipFails) {
  std::vector<uint8_t> s = PatSection();
  const int n = static_cast<int>(s.size());
  EXPECT_EQ(SourceHelper_CRC_Check(s.data(), n), 1);
  // The section has 16 bytes, so 128 flips are tried, the CRC bytes among them. Each flip is
  // undone before the next, otherwise two wrong bits would be tested together, and the check after
  // the loop shows that the section is whole again.
  for (int bit = 0; bit < n * 8; ++bit) {
    s[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
    ASSERT_EQ(SourceHelper_CRC_Check(s.data(), n), 0) << "bit " << bit;
    s[bit / 8] ^= static_cast<uint8_t>(0x80 >> (bit % 8));
  }
  EXPECT_EQ(SourceHelper_CRC_Check(s.data(), n), 1);
}

// A null pointer or a negative length is treated as no data: the calculation returns its starting
// value, and the check reports failure instead of passing an empty section.
TEST(Crc, NoDataGivesTheInitialRegister) {
  EXPECT_EQ(SourceHelper_CRC_Calc(nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(SourceHelper_CRC_Calc(reinterpret_cast<const unsigned char*>("x"), -5), 0xFFFFFFFFu);
  EXPECT_EQ(SourceHelper_CRC_Check(nullptr, 0), 0);
}

// A file in the working folder, removed at the end.
class TextFile {
 public:
  // The file is written, closed and opened again for reading, so reading starts at its first byte.
  // Empty contents skip the write and leave an empty file. A gtest ASSERT returns from its
  // function and cannot stand in a constructor, hence the EXPECTs, and a failed open shows up
  // later in the test.
  TextFile(const char* name, const std::string& contents) : name_(name) {
    HANDLE f = plat::CreateFileForWrite(name);
    EXPECT_NE(f, nullptr);
    if (!contents.empty()) {
      EXPECT_TRUE(plat::WriteFile(f, contents.data(), static_cast<int>(contents.size())));
    }
    plat::CloseFile(f);
    handle_ = plat::OpenFileForRead(name);
    EXPECT_NE(handle_, nullptr);
  }
  ~TextFile() {
    // The handle is closed first, as Windows normally refuses to delete a file that is still open.
    plat::CloseFile(handle_);
    plat::DeleteFile(name_.c_str());
  }
  HANDLE handle() const { return handle_; }

 private:
  std::string name_;
  HANDLE handle_ = nullptr;
};

using Reader = int (*)(HANDLE, char*, int);

struct LineCase {
  const char* name;
  Reader reader;
  std::string contents;
  // The size of the whole buffer as the reader is told it, not the longest line. A call returns at
  // most size - 2 characters, so size 3 hands out "xyz" one letter at a time.
  int size;
  std::vector<std::string> lines;  // successive results until the end
};

// Gives the CSV reader the Reader signature, so that its rows can share the table with
// SourceHelper_ReadLine.
int ReadCsv(HANDLE f, char* line, int size) { return core::ReadCsvLine(f, line, size); }

std::vector<LineCase> LineCases() {
  std::string long_line(300, 'a');
  // With a buffer of 256 the first call returns 254 characters, index 0 to 253, and the next
  // returns the other 46. The different letter at the cut would show a character lost or read
  // twice there.
  long_line[253] = 'b';  // the last character of the first part
  return {
      {"crlf", &SourceHelper_ReadLine, "first\r\nsecond\r\n", 256, {"first", "second"}},
      {"last line without end", &SourceHelper_ReadLine, "one\r\ntwo", 256, {"one", "two"}},
      {"long line",
       &SourceHelper_ReadLine,
       long_line + "\r\n",
       256,
       {long_line.substr(0, 254), long_line.substr(254)}},
      {"lf only is skipped", &SourceHelper_ReadLine, "a\nb\rc", 256, {"ab", "c"}},
      {"empty line", &SourceHelper_ReadLine, "a\r\n\r\nb", 256, {"a", "", "b"}},
      {"three bytes", &SourceHelper_ReadLine, "xyz\r\n", 3, {"x", "y", "z"}},
      {"csv lf", &ReadCsv, "a;b\nc;d\n", 256, {"a;b", "c;d"}},
      {"csv crlf", &ReadCsv, "a;b\r\nc;d", 256, {"a;b", "c;d"}},
      {"csv cr alone is skipped", &ReadCsv, "a\rb\n", 256, {"ab"}},
  };
}

// The two readers end a line at different characters. SourceHelper_ReadLine ends it at the
// carriage return and drops line feeds, so "a\nb\rc" gives "ab" and "c". The CSV reader ends it at
// the line feed and drops carriage returns. An empty line returns 0 just as the end of the file
// does, so the result alone cannot tell a caller which of the two it met.
TEST(ReadLine, LinesOfEachFileInTurnThenZeroAtTheEnd) {
  for (const LineCase& c : LineCases()) {
    SCOPED_TRACE(c.name);
    TextFile file("core_services_lines.txt", c.contents);
    std::vector<char> line(c.size, '#');
    for (const std::string& expected : c.lines) {
      int n = c.reader(file.handle(), line.data(), c.size);
      ASSERT_EQ(n, static_cast<int>(expected.size()));
      ASSERT_EQ(std::string(line.data()), expected);
    }
    // The mark shows that the call at the end of the file writes the terminator itself, instead of
    // leaving the last line in the buffer.
    line[0] = '#';
    EXPECT_EQ(c.reader(file.handle(), line.data(), c.size), 0);
    EXPECT_EQ(line[0], '\0');
  }
}

TEST(ReadLine, BadArgumentsReadNothing) {
  TextFile file("core_services_args.txt", "abc\r\n");
  char line[4] = "zz";
  EXPECT_EQ(SourceHelper_ReadLine(file.handle(), nullptr, 10), 0);
  EXPECT_EQ(SourceHelper_ReadLine(file.handle(), line, 0), 0);
  // A buffer of 2 has no room for a character under the size - 2 rule. The call must leave an
  // empty text and must not move the file position.
  EXPECT_EQ(SourceHelper_ReadLine(file.handle(), line, 2), 0);
  EXPECT_EQ(line[0], '\0');
  EXPECT_EQ(SourceHelper_ReadLine(nullptr, line, 4), 0);
  // Nothing was consumed by the calls above.
  EXPECT_EQ(SourceHelper_ReadLine(file.handle(), line, 4), 2);
  // A buffer of 4 takes two characters. That they are the file's first two proves that the refused
  // calls read nothing.
  EXPECT_STREQ(line, "ab");
}

// V and R become 0, H and L become 1, in either case. Only the character straight after the first
// blank is looked at, so in "a b V" it is the b, which stays, and the V is never reached. The
// result points at that character even when it was not converted. For "ends " that is the
// terminator at offset 5, and without a blank the result is null.
TEST(ConvertPolarity, LetterAfterTheFirstBlank) {
  struct Case {
    const char* in;
    const char* out;
    int result;  // offset of the returned pointer, -1 for null
  };
  const Case cases[] = {
      {"11778 V 27500", "11778 0 27500", 6},
      {"11778 h 27500", "11778 1 27500", 6},
      {"12000 L", "12000 1", 6},
      {"12000 l", "12000 1", 6},
      {"12000 H", "12000 1", 6},
      {"12000 v", "12000 0", 6},
      {"12000 R", "12000 0", 6},
      {"12000 r", "12000 0", 6},
      {"11778 X", "11778 X", 6},
      {"11778", "11778", -1},
      {"a b V", "a b V", 2},
      {"ends ", "ends ", 5},
  };
  for (const Case& c : cases) {
    // The letter is replaced in place, so each row needs a writable copy of its literal.
    char text[32];
    std::strcpy(text, c.in);
    char* result = SourceHelper_ConvertPolarity(text);
    EXPECT_STREQ(text, c.out) << c.in;
    EXPECT_EQ(result == nullptr ? -1 : static_cast<int>(result - text), c.result) << c.in;
  }
  EXPECT_EQ(SourceHelper_ConvertPolarity(nullptr), nullptr);
}

// The result is the length of the text that is left, which equals the index of the separator cut
// away: 11 for the first row. With no separator, or one only at index 0, the result is 0 and the
// path stays whole, so "\\host.exe" does not turn into an empty folder.
TEST(ExeDirectory, CutAtTheLastSeparatorAboveZero) {
  struct Case {
    const char* in;
    char separator;
    const char* out;
    int result;
  };
  const Case cases[] = {
      {"C:\\Prog\\Dir\\host.exe", '\\', "C:\\Prog\\Dir", 11},
      {"/opt/zarvelon/host", '/', "/opt/zarvelon", 13},
      {"host.exe", '\\', "host.exe", 0},
      {"\\host.exe", '\\', "\\host.exe", 0},
      {"", '\\', "", 0},
      {"C:\\Dir\\", '\\', "C:\\Dir", 6},
  };
  for (const Case& c : cases) {
    char path[64];
    std::strcpy(path, c.in);
    EXPECT_EQ(core::CutAtLastSeparator(path, c.separator), c.result) << c.in;
    EXPECT_STREQ(path, c.out) << c.in;
  }
}

TEST(ExeDirectory, OfThisExecutable) {
  char full[1024];
  ASSERT_GT(plat::ModuleFileName(nullptr, full, sizeof(full)), 0);
  const char* last = std::strrchr(full, plat::kPathSeparator);
  ASSERT_NE(last, nullptr);
  char path[1024];
  int n = SourceHelper_GetZarvelonEXEDirectory(nullptr, path, sizeof(path));
  // The folder's length is the offset of the last separator, since the separator itself is not
  // part of the folder.
  EXPECT_EQ(n, static_cast<int>(last - full));
  EXPECT_EQ(std::string(path), std::string(full, last - full));

  HostRecord rec;  // hExeModule null: the main executable
  // The record is zeroed, so its data folder is empty and the executable's folder is used.
  EXPECT_EQ(sh::HostDirectory(), std::string(path));
  EXPECT_EQ(SourceHelper_GetZarvelonEXEDirectory(nullptr, nullptr, 10), 0);
}

// The lists and satellite files follow the folder the host put in the record;
// without one (or with a field that has no terminator) they stay beside the
// executable, and GetZarvelonEXEDirectory keeps its own contract either way.
TEST(ExeDirectory, TheHostsDataFolderWinsOverTheExecutablesFolder) {
  // Taken before a record is attached, as the value that the export must go on returning whatever
  // the host's folder is.
  char exe[1024];
  ASSERT_GT(SourceHelper_GetZarvelonEXEDirectory(nullptr, exe, sizeof(exe)), 0);
  struct Case {
    std::string field;
    std::string folder;
  };
  const std::string sep(1, plat::kPathSeparator);
  const Case cases[] = {
      {"", exe},
      {sep + "data" + sep + "zarvelon" + sep, sep + "data" + sep + "zarvelon"},
      {sep + "data" + sep + "zarvelon", sep + "data" + sep + "zarvelon"},
      {std::string(259, 'd'), std::string(259, 'd')},
  };
  for (const Case& c : cases) {
    // A new record for each row, so no folder is left over from the row before. Its destructor
    // detaches the host again.
    HostRecord rec;
    CopyText(rec.source().szDataFolder, c.field);
    EXPECT_EQ(sh::HostDirectory(), c.folder) << c.field;
    char path[1024];
    SourceHelper_GetZarvelonEXEDirectory(nullptr, path, sizeof(path));
    EXPECT_STREQ(path, exe);
  }
  HostRecord full;
  // Fills the field to its last byte, leaving no terminator. The 259-character row above still has
  // one and counts, so the two mark the limit between a usable and an ignored folder.
  std::memset(full.source().szDataFolder, 'd', sizeof(full.source().szDataFolder));
  EXPECT_EQ(sh::HostDirectory(), std::string(exe));
}

TEST(SmallExports, VersionProfileNameAndContinuity) {
  int major = 0, minor = 0, build = 0;
  EXPECT_EQ(SourceHelper_GetZarvelonVersion(&major, &minor, &build), 1);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 7);
  EXPECT_EQ(build, 45);
  EXPECT_EQ(SourceHelper_GetProfileName(), 0);
  // There is no result to compare; the call only has to return.
  SourceHelper_CheckContinuity();
}

// The smallest and the largest int stand together because a comparison by subtraction would
// overflow on them and could sort them wrongly. Sorted, the keys are the minimum, -3, 0, 5 and the
// maximum, which spells "dbeac".
TEST(CompareFirstInt, SortsRecordsAscendingByTheirFirstInteger) {
  struct Rec {
    int32_t key;
    char tag;
  };
  std::vector<Rec> recs = {
      {5, 'a'}, {-3, 'b'}, {2147483647, 'c'}, {-2147483647 - 1, 'd'}, {0, 'e'}};
  std::qsort(recs.data(), recs.size(), sizeof(Rec), &core::CompareFirstInt);
  std::string order;
  for (const Rec& r : recs) order += r.tag;
  EXPECT_EQ(order, "dbeac");
  Rec x{7, 'x'}, y{7, 'y'};
  EXPECT_EQ(core::CompareFirstInt(&x, &y), 0);
  // The records are sorted by now, so index 0 holds the minimum and index 1 holds -3. The results
  // must be exactly -1 and 1, not just of the right sign.
  EXPECT_EQ(core::CompareFirstInt(&recs[0], &recs[1]), -1);
  EXPECT_EQ(core::CompareFirstInt(&recs[1], &recs[0]), 1);
}

TEST(LibraryState, InitFirstTimeFlagAndTuneMode) {
  HostRecord rec;
  EXPECT_EQ(sh::Host(), &rec.host());
  // Attaching the same host a second time is allowed and returns that host.
  EXPECT_EQ(SourceHelper_Init(&rec.host()), &rec.host());
  EXPECT_NE(sh::OwnModule(), nullptr);

  SourceHelper_ResetFirstTimeFlag();
  EXPECT_TRUE(sh::FirstTimeFlag());
  // TakeFirstTimeFlag returns the flag and clears it in one call, so only the first caller after a
  // reset sees true. FirstTimeFlag just looks.
  EXPECT_TRUE(sh::TakeFirstTimeFlag());
  EXPECT_FALSE(sh::FirstTimeFlag());
  EXPECT_FALSE(sh::TakeFirstTimeFlag());

  EXPECT_STREQ(sh::TuneMode(), "DVB");
  sh::SetTuneMode("DSS");
  EXPECT_STREQ(sh::TuneMode(), "DSS");
  // A name that is not known selects "DVB" and does not keep the "DSS" set before. This also
  // leaves the mode as the test found it.
  sh::SetTuneMode("other");
  EXPECT_STREQ(sh::TuneMode(), "DVB");
}

TEST(LibraryState, ResetEmptiesUsedSatelliteSlotsAndLeavesFreeOnes) {
  HostRecord rec;
  HostContext& h = rec.host();
  // A slot is free at -1, and the zeroed record would make each one a used slot at position 0. All
  // are freed first so that only the slots set below count as used.
  for (SatelliteEntry& e : h.aSatellites) e.nPosition = -1;
  h.nSatellites = 2;
  // Used slots with and without muxes; a free slot with stray contents.
  h.aSatellites[0].nPosition = 192;
  h.aSatellites[0].nMuxes = 3;
  h.aSatellites[0].pMuxes = static_cast<MuxEntry*>(std::calloc(3, sizeof(MuxEntry)));
  CopyText(h.aSatellites[0].szName, "Astra");
  h.aSatellites[7].nPosition = 0;  // position 0 is a used slot
  h.aSatellites[7].fWest = 1;
  h.aSatellites[9].nLOF = 9750;  // free (-1), stays as it is
  // Clears the flag, so finding it set after the reset is the work of the reset and not a
  // leftover.
  sh::TakeFirstTimeFlag();

  SourceHelper_ResetFirstTimeFlag();
  EXPECT_TRUE(sh::FirstTimeFlag());
  EXPECT_EQ(h.nSatellites, 2);
  // An emptied slot is zero throughout, with its position at -1. The name, the mux count and the
  // mux pointer must all be gone, while nSatellites above keeps its 2.
  SatelliteEntry cleared{};
  cleared.nPosition = -1;
  for (int n : {0, 7}) {
    EXPECT_EQ(std::memcmp(&h.aSatellites[n], &cleared, sizeof(cleared)), 0) << "slot " << n;
  }
  EXPECT_EQ(h.aSatellites[9].nPosition, -1);
  EXPECT_EQ(h.aSatellites[9].nLOF, 9750);
}

TEST(Priorities, NeedAHostAndLeaveOutOfTableSelectorsAlone) {
  // Detaches the host, so both calls must fail before they look at a thread.
  SourceHelper_Init(nullptr);
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(0), 0);
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(1), 0);
  HostRecord rec;
  // No threads at all: a selector outside the table touches nothing, so
  // nothing can fail; one inside fails on the missing thread.
  rec.source().nStreamThreadPriority = 4;
  rec.host().nWorkerThreadPriority = 3;
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(0), 1);
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(5), 1);
  rec.source().nStreamThreadPriority = 0;
  rec.host().nWorkerThreadPriority = 0;
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(0), 0);
  EXPECT_EQ(SourceHelper_SetWorkerThreadPriorities(1), 0);
}

// Each selector gives the thread it names the priority of its table row;
// selectors outside the row leave the thread as it was created.
TEST(Priorities, SelectorsGiveTheirThreadThePriorityOfTheTable) {
  struct Case {
    int which;     // 0 the stream thread, other values the host's worker thread
    int selector;  // nStreamThreadPriority or nWorkerThreadPriority
    int expected;  // Win32 priority value, or kLeftAlone
  };
  const Case cases[] = {
      {0, 0, plat::kPriorityNormal},
      {0, 1, plat::kPriorityHighest},
      {0, 2, plat::kPriorityIdle},
      {0, 3, plat::kPriorityTimeCritical},
      {0, 4, kLeftAlone},
      {0, -1, kLeftAlone},
      {1, 0, plat::kPriorityNormal},
      {1, 1, plat::kPriorityHighest},
      {1, 2, plat::kPriorityIdle},
      {1, 3, kLeftAlone},
      {5, 2, plat::kPriorityIdle},
      {-1, 1, plat::kPriorityHighest},
  };
  // Raising a priority can need a right that the test process does not have. What it may do, and
  // what priority a new thread starts with, are found out first, since the checks below depend on
  // both.
  const bool can_raise = CanRaiseThreadPriority();
  const int created = PriorityOfANewThread();
  ASSERT_NE(created, kUnmappedPriority);
  HostRecord rec;
  for (const Case& c : cases) {
    SCOPED_TRACE("which " + std::to_string(c.which) + " selector " + std::to_string(c.selector));
    PriorityProbe probe;
    // The thread is created suspended, so its priority is set before it runs and the probe cannot
    // record a value from too early.
    HANDLE thread = plat::CreateSuspendedThread(&PriorityProbe::Run, &probe);
    ASSERT_NE(thread, nullptr);
    // The other thread's field holds a valid selector that must not be used.
    if (c.which == 0) {
      rec.source().hThread = thread;
      rec.source().nStreamThreadPriority = c.selector;
      rec.host().hWorkerThread = nullptr;
      // Selector 2 is valid for both tables, and the thread beside it is null. A call that took
      // the wrong pair would fail on that thread and return 0 instead of changing the right one.
      rec.host().nWorkerThreadPriority = 2;
    } else {
      rec.host().hWorkerThread = thread;
      rec.host().nWorkerThreadPriority = c.selector;
      rec.source().hThread = nullptr;
      rec.source().nStreamThreadPriority = 2;
    }
    int result = SourceHelper_SetWorkerThreadPriorities(c.which);
    // The probe's priority may be read only after this wait, as the thread fills it in while
    // running. The handle is released after that, once for each row.
    probe.ResumeAndWait(thread);
    plat::ReleaseThreadHandle(thread);
    // A selector outside the table counts as success, with nothing to do, so the result is 1 and
    // the thread keeps the priority it was created with.
    if (c.expected == kLeftAlone) {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(probe.priority, created);
    } else if (result != 0) {
      EXPECT_EQ(probe.priority, c.expected);
    } else {
      // Only raising may be refused, and then nothing changed.
      EXPECT_FALSE(can_raise);
      EXPECT_NE(c.expected, plat::kPriorityIdle);
      EXPECT_EQ(probe.priority, created);
    }
  }
}

}  // namespace
}  // namespace zv::test
