/*
 * Checks the INI reader and writer from both sides: ProfileFile, which is loaded, edited in memory
 * and written by Save, and the one-call ReadString and WriteString, which work on a path. Tests
 * put exact bytes into a scratch folder, make the calls and compare the bytes that result, which
 * pins down placement, line ends and quoting. Failures come from faults armed through the platform
 * layer. One test runs its own program again as a child that dies inside a save; the child finds
 * its folder through an environment variable, so the parent sets that first.
 */
#include "base/profile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "platform/platform.h"
#include "tests/host/end_to_end.h"
#include "tests/base/profile_folder.h"

namespace zv::profile {
namespace {

class ProfileTest : public ::testing::Test, public test::ProfileFolder {
 protected:
  // Faults are armed through free functions, not held by the fixture, so one left over from a test
  // that stopped early could otherwise strike the next test's files.
  void TearDown() override { plat::ClearFaults(); }
};

// Every kind of line a hand-edited or foreign file may hold.
const char kAwkward[] =
    "; leading comment\r\n"
    "orphan=outside any section\r\n"
    "[SATTYPE]\r\n"
    "1=0192\r\n"
    "  2 =   Example Sat   \r\n"
    "[ Dvb ]\n"
    "0 = 2\n"
    "1=10744,H,22000,56,First mux\r\n"
    "1=duplicate loses\r\n"
    "dq=\"  quoted  \"\r\n"
    "sq='single'\r\n"
    "mixed=\"mismatch'\r\n"
    "lonequote=\"\r\n"
    "emptyq=\"\"\r\n"
    "inner=a \"b\" c\r\n"
    "empty=\r\n"
    "noequals\r\n"
    "=no name\r\n"
    ";1=commented\r\n"
    "eq=a=b\r\n"
    "[sattype]\r\n"
    "1=9999\r\n"
    "3=in duplicate section\r\n"
    "[Tabs]\r\n"
    "\tkey\t=\tvalue\t\r\n"
    "last=no final line end";

TEST_F(ProfileTest, ReadsAwkwardFile) {
  ProfileFile file = ProfileFile::Load(Put(kAwkward));
  ASSERT_TRUE(file.Exists());
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"SATTYPE", "1", "0192"},
      {"sattype", "1", "0192"},  // the first of two sections wins
      {" SATTYPE ", " 1 ", "0192"},
      {"SATTYPE", "2", "Example Sat"},
      {"SATTYPE", "3", ""},  // only in the repeated section
      {"DVB", "0", "2"},
      {"dvb", "1", "10744,H,22000,56,First mux"},  // the first of two keys wins
      {"DVB", "dq", "  quoted  "},
      {"DVB", "SQ", "single"},
      {"DVB", "mixed", "\"mismatch'"},
      {"DVB", "lonequote", "\""},
      {"DVB", "emptyq", ""},
      {"DVB", "inner", "a \"b\" c"},
      {"DVB", "empty", ""},
      {"DVB", "noequals", ""},
      {"DVB", ";1", ""},
      {"DVB", "eq", "a=b"},
      {"Tabs", "key", "value"},
      {"TABS", "last", "no final line end"},
      {"", "orphan", ""},
      {"Missing", "1", ""},
  };
  // Get answers "" both for an empty value and for a key that is not there, so "empty" and
  // "noequals" look alike in this loop. The Keys check after it tells them apart.
  for (const Case& c : cases) {
    EXPECT_EQ(file.Get(c.section, c.key), c.value) << "[" << c.section << "] " << c.key;
  }
  // Keys come in file order and in the file's spelling. The repeated "1" is listed once, and the
  // comment, the line without '=' and the line without a name are left out.
  EXPECT_EQ(file.Keys("dvb"), (std::vector<std::string>{"0", "1", "dq", "sq", "mixed", "lonequote",
                                                        "emptyq", "inner", "empty", "eq"}));
  EXPECT_TRUE(file.Keys("Missing").empty());
}

TEST_F(ProfileTest, UntouchedFileSerializesToItsOwnLinesWithCrLf) {
  // The odd blanks, the junk line and the quotes are there on purpose: a writer that rebuilt lines
  // from parsed names and values would lose them.
  const std::string crlf = "; c\r\n\r\n[A]\r\n  a  =  1  \r\njunk line\t\r\n\r\n[B]\r\nb=\"x\"\r\n";
  EXPECT_EQ(ProfileFile::Load(Put(crlf)).Serialize(), crlf);
  // LF-only and a missing final line end come back as CR LF lines.
  EXPECT_EQ(ProfileFile::Load(Put("[A]\na=1\n\n;x")).Serialize(), "[A]\r\na=1\r\n\r\n;x\r\n");
  // A byte order mark stays in front and does not hide the first section.
  ProfileFile bom = ProfileFile::Load(Put("\xEF\xBB\xBF[A]\r\na=1\r\n"));
  EXPECT_EQ(bom.Get("A", "a"), "1");
  EXPECT_EQ(bom.Serialize(), "\xEF\xBB\xBF[A]\r\na=1\r\n");
}

// The size counts the terminating null: 7 bytes hold all of "abcdef", 6 bytes hold "abcde" and 1
// byte holds just the null. Quotes come off before the cut, so q also fits whole into 7 bytes
// although its raw text is 8 characters long.
TEST_F(ProfileTest, ReadStringCutsToBufferSize) {
  std::string path = Put("[S]\r\nv=abcdef\r\nq=\"abcdef\"\r\n");
  struct Case {
    const char* key;
    int size;
    const char* expected;
  } cases[] = {
      {"v", 64, "abcdef"}, {"v", 7, "abcdef"}, {"v", 6, "abcde"},  {"v", 2, "a"},   {"v", 1, ""},
      {"q", 7, "abcdef"},  {"q", 6, "abcde"},  {"q", 8, "abcdef"}, {"none", 8, ""},
  };
  for (const Case& c : cases) {
    char out[72];
    // The filler makes a stray write visible. The largest size tried is 64, so out[c.size] still
    // lies inside the 72 bytes.
    std::memset(out, 'X', sizeof out);
    int n = ReadString(path.c_str(), "s", c.key, out, c.size);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.key << " " << c.size;
    EXPECT_STREQ(out, c.expected) << c.key << " " << c.size;
    EXPECT_EQ(out[c.size], 'X') << "wrote past the buffer";
  }
  char untouched = 'X';
  // With size 0 there is no room even for the null, so the buffer must stay untouched.
  EXPECT_EQ(ReadString(path.c_str(), "s", "v", &untouched, 0), 0);
  EXPECT_EQ(untouched, 'X');
  char out[8];
  // A missing file reads like a missing key: length 0 and a terminated empty string.
  EXPECT_EQ(ReadString(Path("missing.ini").c_str(), "s", "v", out, 8), 0);
  EXPECT_STREQ(out, "");
}

// A new key goes after the last line of its section that is not blank, so the blank lines before
// the next header stay where they are, while a closing comment ends up above the key. A replaced
// line is written anew as name=value with the file's own spelling of the name: " Key = old" set
// through "KEY" becomes "Key=new".
TEST_F(ProfileTest, WritesPlaceKeysAndSections) {
  struct Case {
    const char* name;
    const char* before;  // null: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* after;
  } cases[] = {
      {"new file", nullptr, "SATTYPE", "1", "0192", "[SATTYPE]\r\n1=0192\r\n"},
      {"replace in place, spelling kept", "[A]\r\n Key = old\r\nb=2\r\n", "a", "KEY", "new",
       "[A]\r\nKey=new\r\nb=2\r\n"},
      {"new key before trailing blank lines", "[A]\r\na=1\r\n\r\n\r\n[B]\r\nb=1\r\n", "A", "c", "3",
       "[A]\r\na=1\r\nc=3\r\n\r\n\r\n[B]\r\nb=1\r\n"},
      {"new key after a closing comment", "[A]\r\na=1\r\n; note\r\n[B]\r\n", "A", "c", "3",
       "[A]\r\na=1\r\n; note\r\nc=3\r\n[B]\r\n"},
      {"new key under a bare header", "[A]\r\n[B]\r\n", "a", "k", "v", "[A]\r\nk=v\r\n[B]\r\n"},
      {"new key in the last section", "[A]\r\na=1\r\n", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
      {"new section at the end", "[A]\r\na=1\r\n", "B", "b", "2", "[A]\r\na=1\r\n[B]\r\nb=2\r\n"},
      {"missing final line end", "[A]\r\na=1", "A", "b", "2", "[A]\r\na=1\r\nb=2\r\n"},
      {"LF-only file", "[A]\na=1\n; c\n", "A", "a", "5", "[A]\r\na=5\r\n; c\r\n"},
      {"first duplicate key", "[A]\r\nk=1\r\nk=2\r\n", "A", "k", "9", "[A]\r\nk=9\r\nk=2\r\n"},
      {"first duplicate section", "[A]\r\na=1\r\n[B]\r\n[a]\r\nz=0\r\n", "A", "n", "1",
       "[A]\r\na=1\r\nn=1\r\n[B]\r\n[a]\r\nz=0\r\n"},
      {"names trimmed, value's leading blanks", "[A]\r\n", " A ", " k ", " \t v w \t",
       "[A]\r\nk=v w \t\r\n"},
      {"value cut at a line break", "[A]\r\n", "A", "k", "one\r\n[B]\r\nx=1", "[A]\r\nk=one\r\n"},
      {"other lines byte for byte", "  weird \t\r\n[A]\r\n  a  =  1  \r\n;;\r\n", "A", "b", "2",
       "  weird \t\r\n[A]\r\n  a  =  1  \r\n;;\r\nb=2\r\n"},
      {"key line without = is no key", "[A]\r\nk\r\n", "A", "k", "v", "[A]\r\nk\r\nk=v\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Path("w.ini");
    // The cases share one path, so the file of the case before has to go; otherwise a case with a
    // null "before" would not start without a file.
    plat::DeleteFile(path.c_str());
    if (c.before != nullptr) Put(c.before, "w.ini");
    ASSERT_TRUE(WriteString(path.c_str(), c.section, c.key, c.value));
    EXPECT_EQ(Bytes(path), c.after);
  }
}

// A file made in memory, never loaded, serializes every header it got.
TEST_F(ProfileTest, FileMadeInMemory) {
  ProfileFile file;
  EXPECT_EQ(file.Serialize(), "");
  ASSERT_TRUE(file.Set("SATTYPE", "1", "0192"));
  ASSERT_TRUE(file.Set("DVB", "1", "11778,V,27500,34,"));
  // "sattype" matches the section made first, so the key lands under 1=0192 and ahead of [DVB],
  // and the header keeps its first spelling.
  ASSERT_TRUE(file.Set("sattype", "2", "Astra"));
  EXPECT_EQ(file.Serialize(), "[SATTYPE]\r\n1=0192\r\n2=Astra\r\n[DVB]\r\n1=11778,V,27500,34,\r\n");
  EXPECT_EQ(file.Get("SATTYPE", "2"), "Astra");
  EXPECT_FALSE(file.Save());  // no path to save to
}

// Each of these names would change meaning once written: ']' closes a header early, '=' splits the
// name, a leading '[' or ';' turns the key line into a header or a comment, and a line break
// starts a new line. Line breaks are not trimmed like blanks, so "A\r\n" is refused although " A "
// is accepted elsewhere.
TEST_F(ProfileTest, RefusesNamesThatCannotBeReadBack) {
  const std::string before = "[A]\r\na=1\r\n";
  struct Case {
    const char* section;
    const char* key;
  } cases[] = {{"", "k"},    {"A", ""},      {"  ", "k"},  {"A", " "},  {"A]", "k"},
               {"A", "k=v"}, {"A\r\n", "k"}, {"A", "k\n"}, {"A", "[k"}, {"A", ";k"}};
  for (const Case& c : cases) {
    ProfileFile file = ProfileFile::Load(Put(before));
    EXPECT_FALSE(file.Set(c.section, c.key, "v")) << c.section << "/" << c.key;
    // A refused Set must not mark the file as changed, or a later save could rewrite it for
    // nothing.
    EXPECT_FALSE(file.Changed());
    EXPECT_EQ(file.Serialize(), before);
  }
  std::string path = Put(before);
  EXPECT_FALSE(WriteString(path.c_str(), "A", "k=v", "1"));
  // A null section is refused, unlike a null value, which asks for the key to be removed.
  EXPECT_FALSE(WriteString(path.c_str(), nullptr, "k", "1"));
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(ProfileTest, SetGetRemoveInMemoryThenSaveOnce) {
  std::string path = Path("m.ini");
  ProfileFile file = ProfileFile::Load(path);
  // A missing file still gives a usable object: it starts empty, and Save below creates the file
  // at the path given to Load.
  EXPECT_FALSE(file.Exists());
  for (int k = 1; k <= 300; ++k) {
    ASSERT_TRUE(file.Set("DVB", std::to_string(k), "10744,H,22000,56,Mux " + std::to_string(k)));
  }
  ASSERT_TRUE(file.Set("DVB", "0", "300"));
  EXPECT_EQ(file.Get("dvb", "150"), "10744,H,22000,56,Mux 150");
  // The new value must be seen by Get at once, before any save.
  file.Set("DVB", "150", "changed");
  EXPECT_EQ(file.Get("DVB", "150"), "changed");
  ASSERT_TRUE(file.Save());
  EXPECT_FALSE(file.Changed());

  ProfileFile again = ProfileFile::Load(path);
  EXPECT_EQ(again.Serialize(), file.Serialize());
  EXPECT_EQ(again.Get("DVB", "0"), "300");
  // 300 numbered keys and the "0" set after them make 301.
  EXPECT_EQ(again.Keys("DVB").size(), 301u);
  again.Remove("dvb", "150");
  // Removing a key or a section that is not there does nothing.
  again.Remove("dvb", "no such key");
  again.Remove("no such section", "1");
  EXPECT_EQ(again.Get("DVB", "150"), "");
  // The neighbour of the removed key must still be found under its own name, not one line off.
  EXPECT_EQ(again.Get("DVB", "151"), "10744,H,22000,56,Mux 151");
}

// A null value removes the key. Both k and K go, since names ignore case; if one stayed, the old
// value would come back on the next read. The second [A] is left alone, as lookups do not reach
// it.
TEST_F(ProfileTest, RemoveTakesEveryDuplicateOfTheFirstSection) {
  std::string path = Put("[A]\r\nk=1\r\nx=0\r\nK=2\r\n[A]\r\nk=3\r\n");
  ASSERT_TRUE(WriteString(path.c_str(), "a", "k", nullptr));
  EXPECT_EQ(Bytes(path), "[A]\r\nx=0\r\n[A]\r\nk=3\r\n");
}

TEST_F(ProfileTest, LongValuesRoundTrip) {
  std::string path = Path("long.ini");
  std::string value(70000, 'v');
  // Marked ends make a lost first or last character show up; a run of equal letters would hide a
  // shift.
  value[0] = 'a';
  value.back() = 'z';
  ASSERT_TRUE(WriteString(path.c_str(), "S", "k", value.c_str()));
  ProfileFile file = ProfileFile::Load(path);
  // The third argument raises the limit on the length returned. Without it Get stops at 65535
  // characters, as the next check shows.
  EXPECT_EQ(file.Get("S", "k", value.size()), value);
  EXPECT_EQ(file.Get("S", "k"), value.substr(0, 65535));
  std::vector<char> out(value.size() + 1);
  EXPECT_EQ(ReadString(path.c_str(), "S", "k", out.data(), static_cast<int>(out.size())),
            static_cast<int>(value.size()));
  EXPECT_EQ(std::string(out.data()), value);
}

TEST_F(ProfileTest, FailedWritesKeepTheOldFile) {
  const std::string before = "[A]\r\na=1\r\n";
  // One fault stops the writing of the new content, the other the rename that puts it in place.
  // Either way the old bytes stay, and Names() shows that no temporary file is left beside them.
  for (plat::Fault fault : {plat::Fault::kFileWrite, plat::Fault::kRename}) {
    std::string path = Put(before);
    plat::InjectFault(fault, 1);
    EXPECT_FALSE(WriteString(path.c_str(), "A", "a", "2"));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_EQ(Names(), std::vector<std::string>{"t.ini"});
  }
  // A file that is there but cannot be read is never replaced.
  std::string path = Put(before);
  plat::InjectFault(plat::Fault::kFileRead, 1);
  ProfileFile file = ProfileFile::Load(path);
  // Exists() is false here just as for a missing file, but the two differ on Save: a missing file
  // may be created, while a failed read bars the save. Otherwise the file would be replaced by the
  // one key set below, and a=1 would be lost.
  EXPECT_FALSE(file.Exists());
  EXPECT_TRUE(file.Set("A", "b", "2"));
  EXPECT_FALSE(file.Save());
  EXPECT_EQ(Bytes(path), before);
}

TEST_F(ProfileTest, UnchangedValueDoesNotRewriteTheFile) {
  std::string path = Put("[A]\na=1\n");  // would come back as CR LF if rewritten
  // The armed fault serves as a detector: if either of the next two calls wrote the file, it would
  // fail and return false.
  plat::InjectFault(plat::Fault::kFileWrite, 1);
  EXPECT_TRUE(WriteString(path.c_str(), "a", "a", "1"));
  EXPECT_TRUE(WriteString(path.c_str(), "a", "gone", nullptr));
  EXPECT_EQ(Bytes(path), "[A]\na=1\n");
  EXPECT_FALSE(WriteString(path.c_str(), "a", "a", "2"));  // the armed fault was never used
}

TEST_F(ProfileTest, EveryValueWrittenReadsBackAsWritten) {
  // The reader takes one pair of enclosing quotes off; a value with such a
  // pair of its own is written inside one more.
  struct Case {
    const char* value;
    const char* line;  // as it stands in the file
  };
  // In the fourth case the value ends in two blanks after its closing quote. Written bare, it
  // would be trimmed to "a" and then stripped to a; the added outer pair guards both the blanks
  // and the inner quotes. A lone quote or a mismatched pair is not taken off by the reader, so
  // those values are written as they are.
  const Case cases[] = {
      {"\"\"", "k=\"\"\"\""},
      {"\"Astra\"", "k=\"\"Astra\"\""},
      {"'x'", "k=''x''"},
      {"\"a\"  ", "k=\"\"a\"  \""},
      {"\"mixed'", "k=\"mixed'"},
      {"\"", "k=\""},
      {"a \"b\" c", "k=a \"b\" c"},
      {"plain", "k=plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::string path = Path("q.ini");
    ASSERT_TRUE(WriteString(path.c_str(), "A", "k", c.value));
    EXPECT_EQ(Bytes(path), std::string("[A]\r\n") + c.line + "\r\n");
    char out[64];
    ReadString(path.c_str(), "A", "k", out, sizeof out);
    EXPECT_STREQ(out, c.value);
    // Written again unchanged: the file stays as it is.
    ProfileFile file = ProfileFile::Load(path);
    // Get returns the value without the added outer pair, so Set must allow for that pair when it
    // decides that nothing has changed.
    ASSERT_TRUE(file.Set("A", "k", file.Get("A", "k")));
    EXPECT_FALSE(file.Changed());
  }
}

TEST_F(ProfileTest, ASatelliteNameOfTwoQuotesSurvivesASave) {
  // Loaded, saved as the satellite saver does, loaded again: the name stays.
  std::string path = Put("[SATTYPE]\n1=0\n2=\"\"\"\"");
  // If a save dropped one pair, the line would become 2="" and the next round would read an empty
  // name, so it takes a second load to show the loss.
  for (int round = 0; round < 2; ++round) {
    ProfileFile file = ProfileFile::Load(path);
    ASSERT_EQ(file.Get("SATTYPE", "2"), "\"\"") << round;
    file.Set("SATTYPE", "1", file.Get("SATTYPE", "1"));
    file.Set("SATTYPE", "2", file.Get("SATTYPE", "2"));
    ASSERT_TRUE(file.Save());
  }
}

TEST_F(ProfileTest, LargeSectionsKeepTheirOrderThroughSetsAndRemoves) {
  // The indexes must place keys exactly where a line-by-line search would.
  std::string path = Put("[A]\r\n0=3\r\n; note\r\n\r\n[B]\r\nb=1\r\n");
  ProfileFile file = ProfileFile::Load(path);
  constexpr int kKeys = 20000;
  for (int k = 1; k <= kKeys; ++k) ASSERT_TRUE(file.Set("A", std::to_string(k), "v"));
  // Removing from the back leaves keys 1 to 10, so "new" must land right after 10 and not where
  // key 20000 once stood.
  for (int k = kKeys; k > 10; --k) file.Remove("A", std::to_string(k));
  ASSERT_TRUE(file.Set("A", "new", "after the removed ones"));
  file.Remove("A", "0");
  // [B] lies behind all the lines added and removed in [A], so this shows that the places of later
  // sections are kept right too.
  ASSERT_TRUE(file.Set("B", "c", "2"));
  std::string want = "[A]\r\n; note\r\n";
  for (int k = 1; k <= 10; ++k) want += std::to_string(k) + "=v\r\n";
  want += "new=after the removed ones\r\n\r\n[B]\r\nb=1\r\nc=2\r\n";
  EXPECT_EQ(file.Serialize(), want);
  std::vector<std::string> keys = file.Keys("a");
  ASSERT_EQ(keys.size(), 11u);
  EXPECT_EQ(keys.front(), "1");
  EXPECT_EQ(keys.back(), "new");
  // Removing the last line of a section moves the place of a new key back.
  file.Remove("A", "new");
  for (int k = 1; k <= 10; ++k) file.Remove("A", std::to_string(k));
  // Only the header and the note are left in [A], so the new key goes below the note and above the
  // blank line.
  ASSERT_TRUE(file.Set("A", "z", "1"));
  EXPECT_EQ(file.Serialize(), "[A]\r\n; note\r\nz=1\r\n\r\n[B]\r\nb=1\r\nc=2\r\n");
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(ProfileFile::Load(path).Serialize(), file.Serialize());
}

TEST_F(ProfileTest, AFileLargerThanTheLimitIsRefusedAndKept) {
  // The opening lines take 10 bytes, so the file is 10 bytes over the limit. The filler of
  // semicolons is a single long comment line.
  std::string big = "[A]\r\nk=1\r\n" + std::string(kMaxProfileFileBytes, ';');
  std::string path = Put(big, "big.ini");
  ProfileFile file = ProfileFile::Load(path);
  EXPECT_FALSE(file.Exists());
  EXPECT_EQ(file.Error(), "the file is larger than 16 MiB");
  // Although k=1 stands at the very start, nothing of a refused file is kept.
  EXPECT_EQ(file.Get("A", "k"), "");
  EXPECT_TRUE(file.Set("A", "k", "2"));
  EXPECT_FALSE(file.Save()) << "never replaced by what little was read";
  EXPECT_EQ(Bytes(path).size(), big.size());
  // At the limit it is read.
  std::string at_limit = "[A]\r\nk=1\r\n";
  // The filler is shortened by the 10 bytes already there, which brings the file to exactly the
  // limit.
  at_limit += std::string(kMaxProfileFileBytes - at_limit.size(), ';');
  EXPECT_EQ(ProfileFile::Load(Put(at_limit, "limit.ini")).Get("A", "k"), "1");
  // A missing file is no error: the text stays empty, so callers can tell it from a file that was
  // refused.
  EXPECT_EQ(ProfileFile::Load(Path("missing.ini")).Error(), "");
}

unsigned long OwnProcessId() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  // getpid returns a signed type; the cast gives both platforms the same return type.
  return static_cast<unsigned long>(getpid());
#endif
}

// The parent's scratch folder, handed to the child in the environment.
constexpr char kKilledSaveVariable[] = "ZV_PROFILE_KILLED_SAVE_FOLDER";

std::string KilledSaveFolder() {
  const char* folder = std::getenv(kKilledSaveVariable);
  // A std::string must not be built from a null pointer, so an unset variable becomes an empty
  // name, which the child test checks for.
  return folder != nullptr ? folder : "";
}

// Parent and child both build the path here, so they agree on the file. It reads the environment
// on each call and is of use only once the variable is set.
std::string KilledSaveTarget() { return KilledSaveFolder() + plat::kPathSeparator + "0192.ini"; }

// Run by the test below in a child process, which dies inside the save.
TEST(ProfileChild, DISABLED_SaveKilledBeforeItsRename) {
  // The DISABLED_ prefix keeps this test out of ordinary runs, where no folder is set; the parent
  // asks for it by name and with the flag for disabled tests.
  ASSERT_FALSE(KilledSaveFolder().empty()) << "run by the test below only";
  ProfileFile file = ProfileFile::Load(KilledSaveTarget());
  ASSERT_TRUE(file.Exists());
  // The save needs a real change to write, or it might never get as far as the rename where the
  // fault waits.
  file.Set("SATTYPE", "2", "Killed");
  plat::InjectFault(plat::Fault::kDieBeforeRename, 1);
  file.Save();
  ADD_FAILURE() << "the save came back";
}

// Runs in three steps: a child dies with its new file written but not yet renamed, the folder is
// checked for the old file and the leftover, and then an ordinary save must clear away that
// leftover and nothing else.
TEST_F(ProfileTest, ASaveKilledBeforeItsRenameLeavesATemporaryFileTheNextSaveRemoves) {
  const std::string folder = Path("killed");
  std::filesystem::create_directories(folder);
#ifdef _WIN32
  ASSERT_EQ(_putenv_s(kKilledSaveVariable, folder.c_str()), 0);
#else
  ASSERT_EQ(setenv(kKilledSaveVariable, folder.c_str(), 1), 0);
#endif
  // This must come after the variable is set, since the path is read back from the environment.
  const std::string target = KilledSaveTarget();
  ASSERT_TRUE(plat::ReplaceFileAtomically(target.c_str(), "[SATTYPE]\r\n1=0192\r\n2=Before\r\n"));

  char self[1024];
  int n = plat::ModuleFileName(nullptr, self, sizeof self);
  ASSERT_GT(n, 0);
  // The quotes keep a program path with blanks in it together as one argument.
  std::string command = "\"" + std::string(self, static_cast<size_t>(n)) +
                        "\" --gtest_filter=ProfileChild.DISABLED_SaveKilledBeforeItsRename"
                        " --gtest_also_run_disabled_tests";
  int code = e2e::RunCommand(command, Path("child.out"), Path("child.err"));
  // The special exit code proves that the child died at the planned point; a test that merely
  // passed or failed would end with another code.
  ASSERT_EQ(code, plat::kDiedBeforeRenameExitCode) << e2e::Slurp(Path("child.out"));

  auto names = [&folder] {
    std::vector<std::string> all;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      all.push_back(entry.path().filename().string());
    }
    // A directory iterator gives its entries in no set order, so they are sorted before they are
    // compared.
    std::sort(all.begin(), all.end());
    return all;
  };
  std::vector<std::string> left = names();
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], "0192.ini");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // rest of the name varies from run to run.
  EXPECT_EQ(left[1].rfind("0192.ini.tmp", 0), 0u) << left[1];
  // The loaders never read it: the satellite folder is listed by "*.ini".
  EXPECT_EQ(plat::ListFolder(folder.c_str(), "*.ini"), std::vector<std::string>{"0192.ini"});
  EXPECT_EQ(ProfileFile::Load(target).Get("SATTYPE", "2"), "Before");

  // Beside it, what the next save must leave: a temporary file of a live
  // writer (this process), and names that only look alike.
  const std::string live = "0192.ini.tmp" + std::to_string(OwnProcessId()) + "-999";
  // The first name carries the number of a process still running, the second has no process
  // number, and the third belongs to another target, 1192.ini.
  for (const std::string& other : {live, std::string("0192.ini.tmpx"), std::string("1192.ini.tmp1-0")}) {
    ASSERT_TRUE(plat::ReplaceFileAtomically((folder + plat::kPathSeparator + other).c_str(), "x"));
  }
  ProfileFile file = ProfileFile::Load(target);
  file.Set("SATTYPE", "2", "After");
  ASSERT_TRUE(file.Save());
  EXPECT_EQ(ProfileFile::Load(target).Get("SATTYPE", "2"), "After");
  std::vector<std::string> want = {"0192.ini", live, "0192.ini.tmpx", "1192.ini.tmp1-0"};
  std::sort(want.begin(), want.end());
  // Of all the files only the dead child's leftover is gone.
  EXPECT_EQ(names(), want);
}

}  // namespace
}  // namespace zv::profile
