/*
 * Exercises file reading, writing, listing, atomic replacement and temporary names against real
 * files in a scratch folder. Most tests put a file there, call the platform function and read the
 * result back, then list the folder to see that nothing else was left. Injected faults make a
 * chosen later call fail, so they are armed after the setup calls that must succeed. The two name
 * tests at the end touch no disk and run tables of names through the pattern matcher and the
 * temporary name parser.
 */
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "platform/temp_names.h"
#include "tests/platform/temp_folder.h"

namespace zv::plat {
namespace {

// Gives each test a scratch folder of its own, and short ways to fill and read files in it by
// relative name.
class FilesTest : public ::testing::Test {
 protected:
  // A fault that was armed but not reached would otherwise strike a call in the next test.
  void TearDown() override { ClearFaults(); }
  // A failed ASSERT returns from Put alone, not from the test that called it, so the test goes on
  // and fails again at its own checks. Empty contents are allowed: the write of 0 bytes must count
  // as a success.
  void Put(const std::string& name, const std::string& contents) {
    HANDLE file = CreateFileForWrite(folder_.Path(name).c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(WriteFile(file, contents.data(), static_cast<int>(contents.size())));
    CloseFile(file);
  }
  std::string Get(const std::string& name) {
    std::string contents;
    // EXPECT and not ASSERT, since ASSERT needs a function that returns void.
    EXPECT_TRUE(ReadWholeFile(folder_.Path(name).c_str(), &contents));
    return contents;
  }
  TempFolder folder_;
};

// Scratch folders of one test, as of two runs of it side by side, are
// different folders, each gone with its owner.
TEST(TempFolderTest, EachIsANewFolderRemovedWithItsOwner) {
  // Holds a copy of the path, as the folder object is destroyed at the end of the block and can't
  // be asked afterwards.
  std::filesystem::path gone;
  {
    TempFolder a, b;
    EXPECT_NE(a.root(), b.root());
    a.WriteLines("x.ini", {"[A]", "k=1"});
    EXPECT_EQ(a.ReadBytes("x.ini"), "[A]\r\nk=1\r\n");
    EXPECT_EQ(a.FileLines("x.ini"), (std::vector<std::string>{"[A]", "k=1"}));
    EXPECT_FALSE(b.Exists("x.ini"));
    EXPECT_EQ(b.ReadBytes("x.ini"), "");
    gone = a.root();
  }
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(FilesTest, WriteThenReadBackByteForByte) {
  std::string bytes;
  // The i >> 8 term makes neighbouring runs of 256 bytes differ: i = 0 gives 0, while i = 256
  // gives 1792 + 1, whose low byte is 1. The values include NUL, CR and LF, so a text mode
  // translation or a stop at NUL would show.
  for (int i = 0; i < 200000; ++i) bytes += static_cast<char>(i * 7 + (i >> 8));
  Put("data.bin", bytes);
  EXPECT_EQ(Get("data.bin"), bytes);

  HANDLE file = OpenFileForRead(folder_.Path("data.bin").c_str());
  ASSERT_NE(file, nullptr);
  std::string again;
  // If each read fills the block, 200 reads take all 200000 bytes, and the loop ends on the 0 that
  // the next one returns.
  char block[1000];
  while (int n = ReadFile(file, block, sizeof block)) again.append(block, static_cast<size_t>(n));
  CloseFile(file);
  EXPECT_EQ(again, bytes);
}

TEST_F(FilesTest, MissingFilesAndFolders) {
  // Starts out filled, so that the check below proves a failed read empties the string and does
  // not just leave it alone.
  std::string contents = "stale";
  EXPECT_EQ(OpenFileForRead(folder_.Path("none.txt").c_str()), nullptr);
  EXPECT_EQ(OpenFileForRead(folder_.Folder().c_str()), nullptr);  // a folder is no file
  EXPECT_FALSE(ReadWholeFile(folder_.Path("none.txt").c_str(), &contents));
  EXPECT_EQ(contents, "");
  EXPECT_FALSE(FileExists(folder_.Path("none.txt").c_str()));
  EXPECT_FALSE(DeleteFile(folder_.Path("none.txt").c_str()));
  // Missing parent folders are not made on the way: neither a plain create nor an atomic replace
  // succeeds below one.
  EXPECT_EQ(CreateFileForWrite(folder_.Path("no/such/folder.txt").c_str()), nullptr);
  EXPECT_FALSE(ReplaceFileAtomically(folder_.Path("no/such/folder.txt").c_str(), "x"));
}

// A file of the given size without writing its bytes (sparse where the
// file system allows).
bool MakeFileOfSize(const std::string& path, uint64_t size) {
#ifdef _WIN32
  HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(size);
  // Moving the pointer past the end writes nothing; SetEndOfFile then makes that position the
  // file's size.
  bool ok = ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
  ::CloseHandle(file);
  return ok;
#else
  // truncate works on an existing file only, so an empty one is created first and then stretched;
  // the added part reads as zeros.
  HANDLE file = CreateFileForWrite(path.c_str());
  if (file == nullptr) return false;
  CloseFile(file);
  return truncate(path.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

TEST_F(FilesTest, ReadWholeTakesRegularFilesUpToTheLimit) {
  // The limit is inclusive: a file of exactly kMaxWholeFileBytes is read, one byte more is
  // refused.
  ASSERT_TRUE(MakeFileOfSize(folder_.Path("limit.bin"), kMaxWholeFileBytes));
  ASSERT_TRUE(MakeFileOfSize(folder_.Path("above.bin"), kMaxWholeFileBytes + 1));
  ASSERT_TRUE(CreateDirectory(folder_.Path("sub").c_str()));
  std::string contents, error = "stale";
  ASSERT_TRUE(ReadWholeFile(folder_.Path("limit.bin").c_str(), &contents, &error));
  EXPECT_EQ(contents.size(), kMaxWholeFileBytes);
  EXPECT_EQ(error, "");
  // clear alone may keep the 64 MiB allocated; shrink_to_fit asks for the memory back before the
  // refusals are tried.
  contents.clear();
  contents.shrink_to_fit();

  struct Case {
    std::string path;
    const char* error;  // empty: no such file
  };
  // A missing file fails with an empty error, while one that exists but can't be taken gets a
  // reason, so a caller can tell the two apart. /dev/zero has no end, so a reader that merely read
  // until the end would not come back.
  std::vector<Case> cases = {
      {folder_.Path("above.bin"), "larger than the 64 MiB a file read whole may hold"},
      {folder_.Path("sub"), "not a regular file"},
      {folder_.Path("none.ini"), ""},
      {folder_.Path("no/such/folder.ini"), ""},
#ifdef _WIN32
      {"NUL", "not a regular file"},
#else
      {"/dev/zero", "not a regular file"},
      {"/dev/null", "not a regular file"},
      {folder_.Path("fifo"), "not a regular file"},  // with no writer: must not wait for one
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(mkfifo(folder_.Path("fifo").c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Both are filled again for each case, so a result left over from the case before can't pass
    // for a fresh one.
    contents = "stale";
    error = "stale";
    EXPECT_FALSE(ReadWholeFile(c.path.c_str(), &contents, &error));
    EXPECT_EQ(contents, "");
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FilesTest, CreateExistsDelete) {
  Put("a.txt", "");
  EXPECT_TRUE(FileExists(folder_.Path("a.txt").c_str()));
  // An empty file reads as a success with no bytes, unlike a missing one, which makes the read
  // return false.
  EXPECT_EQ(Get("a.txt"), "");
  EXPECT_TRUE(DeleteFile(folder_.Path("a.txt").c_str()));
  EXPECT_FALSE(FileExists(folder_.Path("a.txt").c_str()));
  EXPECT_TRUE(CreateDirectory(folder_.Path("sub").c_str()));
  EXPECT_TRUE(CreateDirectory(folder_.Path("sub").c_str()));  // already there is fine
  // FileExists answers for files only, so a folder of that name counts as absent.
  EXPECT_FALSE(FileExists(folder_.Path("sub").c_str()));
  Put("sub/inner.txt", "in");
  EXPECT_EQ(Get("sub/inner.txt"), "in");
}

TEST_F(FilesTest, ReplaceAtomicallyCreatesAndReplaces) {
  const std::string path = folder_.Path("s.ini");
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), "first\r\n"));
  EXPECT_EQ(Get("s.ini"), "first\r\n");
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), "second, longer\r\n"));
  EXPECT_EQ(Get("s.ini"), "second, longer\r\n");
  // Empty contents leave an empty file in place; they do not delete it.
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), ""));
  EXPECT_EQ(Get("s.ini"), "");
  // Only the target may be in the folder after three replaces, so no temporary file has stayed
  // behind.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"s.ini"});
}

TEST_F(FilesTest, ReplaceAtomicallyKeepsOldFileOnFailure) {
  // The two faults strike at different stages: one while the new contents are being written, the
  // other when the finished file is to take the old one's name.
  const Fault faults[] = {Fault::kFileWrite, Fault::kRename};
  for (Fault fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    const std::string path = folder_.Path("keep.ini");
    ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), "old contents\r\n"));
    // Armed only now, because the replace above would otherwise use it up. A count of 1 means the
    // very next call of that kind.
    InjectFault(fault, 1);
    EXPECT_FALSE(ReplaceFileAtomically(path.c_str(), "new contents\r\n"));
    EXPECT_EQ(Get("keep.ini"), "old contents\r\n");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"keep.ini"});  // no temp file left
    // The fault was used up: the next replace goes through.
    EXPECT_TRUE(ReplaceFileAtomically(path.c_str(), "new contents\r\n"));
    EXPECT_EQ(Get("keep.ini"), "new contents\r\n");
  }
}

// A reader in the middle of a file (a list read line by line) and a save.
// Linux replaces the file under the reader, which goes on reading the old
// one; Windows cannot replace a file that is open, so the save fails and
// leaves the old file whole until the reader has closed it.
TEST_F(FilesTest, ReplaceAtomicallyWhileTheFileIsOpenForReading) {
  const std::string path = folder_.Path("open.ini");
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), "old line one\r\nold line two\r\n"));
  HANDLE reader = OpenFileForRead(path.c_str());
  ASSERT_NE(reader, nullptr);
  char head[8];
  // Takes the 8 bytes of "old line", so whatever the reader gets later has to start at " one".
  ASSERT_EQ(ReadFile(reader, head, sizeof head), 8);
#ifdef _WIN32
  EXPECT_FALSE(ReplaceFileAtomically(path.c_str(), "new\r\n"));
  EXPECT_EQ(Get("open.ini"), "old line one\r\nold line two\r\n");
#else
  EXPECT_TRUE(ReplaceFileAtomically(path.c_str(), "new\r\n"));
  // Opening by name finds the new file, while the handle opened earlier still belongs to the old
  // one.
  EXPECT_EQ(Get("open.ini"), "new\r\n");
#endif
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"open.ini"});  // no temporary file left
  char rest[64];
  int n = ReadFile(reader, rest, sizeof rest);
  // A failed read could give a negative count, which would turn into a huge size in the cast, so
  // it is taken as 0.
  EXPECT_EQ(std::string(rest, static_cast<size_t>(n > 0 ? n : 0)), " one\r\nold line two\r\n");
  CloseFile(reader);
  ASSERT_TRUE(ReplaceFileAtomically(path.c_str(), "new\r\n"));
  EXPECT_EQ(Get("open.ini"), "new\r\n");
}

TEST_F(FilesTest, ReplaceAtomicallyRefusesAFolder) {
  ASSERT_TRUE(CreateDirectory(folder_.Path("sub").c_str()));
  EXPECT_FALSE(ReplaceFileAtomically(folder_.Path("sub").c_str(), "x"));
  EXPECT_TRUE(CreateDirectory(folder_.Path("sub").c_str()));
  // The refused call must not leave a temporary file beside the folder either.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"sub"});
}

TEST_F(FilesTest, InjectedReadAndWriteFaults) {
  Put("f.txt", "abc");
  InjectFault(Fault::kFileRead, 1);
  std::string contents;
  EXPECT_FALSE(ReadWholeFile(folder_.Path("f.txt").c_str(), &contents));
  // The failed read used up the fault and left the file as it was, so the same read now succeeds.
  EXPECT_EQ(Get("f.txt"), "abc");

  HANDLE file = CreateFileForWrite(folder_.Path("g.txt").c_str());
  ASSERT_NE(file, nullptr);
  // The count starts from here: the first write passes, the second fails and the third passes
  // again. The failed one adds nothing to the file, which gives 1256 and not 123456.
  InjectFault(Fault::kFileWrite, 2);
  EXPECT_TRUE(WriteFile(file, "12", 2));
  EXPECT_FALSE(WriteFile(file, "34", 2));
  EXPECT_TRUE(WriteFile(file, "56", 2));
  CloseFile(file);
  EXPECT_EQ(Get("g.txt"), "1256");
}

TEST_F(FilesTest, ListFolderMatchesPatternsWithoutCase) {
  // x.ini1 must not match *.ini, although a Windows wildcard search can find such a name through
  // its short 8.3 form. The two spellings of the extension show that case is ignored in the file
  // name as well as in the pattern.
  for (const char* name : {"0192.ini", "3300.INI", "notes.txt", "a.ini.bak", "x.ini1"}) {
    Put(name, "x");
  }
  ASSERT_TRUE(CreateDirectory(folder_.Path("dir.ini").c_str()));  // folders are never listed
  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  } cases[] = {
      {"*.ini", {"0192.ini", "3300.INI"}},
      {"*.INI", {"0192.ini", "3300.INI"}},
      {"????.ini", {"0192.ini", "3300.INI"}},
      {"*.*", {"0192.ini", "3300.INI", "a.ini.bak", "notes.txt", "x.ini1"}},
      {"*", {"0192.ini", "3300.INI", "a.ini.bak", "notes.txt", "x.ini1"}},
      {"notes.txt", {"notes.txt"}},
      {"*.lst", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::vector<std::string> got = ListFolder(folder_.Folder().c_str(), c.pattern);
    // File systems promise no order for a listing, so it is sorted to line up with the expected
    // names.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.names);
  }
  // A missing folder gives an empty list, the same as a folder without a match.
  EXPECT_TRUE(ListFolder(folder_.Path("missing").c_str(), "*").empty());
}

TEST(NamePatternTest, Table) {
  // A ? takes exactly one character and a * any run, even an empty one, and the pattern has to
  // cover the whole name. The *.* pattern also takes names without a dot. For mississippi and
  // *sip* the star has to try again: "sis" at index 3 fails on its third letter, "sip" at index 6
  // fits. The last row has many stars and no match, which would take a matcher that retries every
  // star in turn very long.
  struct Case {
    const char* name;
    const char* pattern;
    bool match;
  } cases[] = {
      {"abc", "abc", true},
      {"ABC", "abc", true},
      {"abc", "ab", false},
      {"ab", "abc", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"abc", "*", true},
      {"", "*", true},
      {"", "?", false},
      {"abc", "a*", true},
      {"abc", "*c", true},
      {"abc", "*b*", true},
      {"abc", "*d*", false},
      {"aXbXc", "a*b*c", true},
      {"aXbX", "a*b*c", false},
      {"mississippi", "*sip*", true},
      {"noext", "*.*", true},
      {"x.ini1", "*.ini", false},
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesNamePattern(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
  }
}

TEST(TemporaryFileNames, OnlyASavesOwnNamesAreItsTemporaryFiles) {
  // The name is the target's path, then .tmp, the owner number, a dash and a second number, so the
  // temporary file lies in the same folder as its target.
  EXPECT_EQ(TemporaryFileName("a/0192.ini", 4242, 7), "a/0192.ini.tmp4242-7");
  struct Case {
    const char* name;
    bool ignore_case;
    bool is_temporary;
    unsigned long owner;
  };
  // Both numbers must be there, with nothing after them, and the part before .tmp must be exactly
  // the target's name. The owner may be at most 4294967295, which is 2^32 - 1; one more is refused
  // even where unsigned long has 64 bits and could hold it.
  const Case cases[] = {
      {"0192.ini.tmp4242-7", false, true, 4242},
      {"0192.ini.tmp0-0", false, true, 0},
      {"0192.ini.tmp4294967295-1", false, true, 4294967295ul},
      {"0192.INI.TMP12-3", true, true, 12},
      {"0192.INI.TMP12-3", false, false, 0},
      {"0192.ini", false, false, 0},
      {"0192.ini.tmp", false, false, 0},
      {"0192.ini.tmp12", false, false, 0},
      {"0192.ini.tmp12-", false, false, 0},
      {"0192.ini.tmp-3", false, false, 0},
      {"0192.ini.tmp12-3x", false, false, 0},
      {"0192.ini.tmp4294967296-1", false, false, 0},
      {"0192.ini.tmpx", false, false, 0},
      {"x0192.ini.tmp12-3", false, false, 0},
      {"0192.ini2.tmp12-3", false, false, 0},
  };
  for (const Case& c : cases) {
    // A value that no row expects, so the last check can show that a refused name leaves the
    // output untouched.
    unsigned long owner = 99;
    EXPECT_EQ(TemporaryFileOwner(c.name, "0192.ini", c.ignore_case, &owner), c.is_temporary)
        << c.name;
    EXPECT_EQ(owner, c.is_temporary ? c.owner : 99ul) << c.name;
  }
}

}  // namespace
}  // namespace zv::plat
