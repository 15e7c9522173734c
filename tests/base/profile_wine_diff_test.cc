// The engine against the system's own GetPrivateProfileStringA and
// WritePrivateProfileStringA: the same sequences of reads and writes on two
// copies of a file must give the same answers and the same bytes.
#include <windows.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/profile.h"
#include "platform/platform.h"
#include "tests/base/profile_folder.h"

namespace zv::profile {
namespace {

struct Op {
  const char* section;
  const char* key;
  const char* value;  // null with size > 0: a read of size bytes
  int size = 256;
  // A known difference (listed in the README): what we give instead, the
  // value read or the whole file after the write. The system still runs the
  // same call so that both files stay in step.
  const char* ours = nullptr;
};

struct Sequence {
  const char* name;
  const char* before;  // null: no file yet
  std::vector<Op> ops;
  // Wine rewrites the whole file from what it parsed: blank lines dropped,
  // every other line trimmed, blanks around '=' removed, anything after a
  // header's ']' dropped. We keep every line
  // we do not write (see the README). Such sequences compare both files
  // after that normalisation.
  bool wine_rewrites_lines = false;
};

Op Read(const char* section, const char* key, int size = 256) {
  return {section, key, nullptr, size};
}
Op Write(const char* section, const char* key, const char* value) {
  return {section, key, value, 0};
}
Op Differs(Op op, const char* ours) {
  op.ours = ours;
  return op;
}

const char kMixed[] =
    "; comment\r\n"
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
    "eq=a=b\r\n"
    "[sattype]\r\n"
    "1=9999\r\n"
    "3=in duplicate section\r\n"
    "[Tabs]\r\n"
    "\tkey\t=\tvalue\t\r\n"
    "last=no final line end";

const char* LongValue() {
  static const std::string value(5000, 'x');
  return value.c_str();
}

std::vector<Sequence> Sequences() {
  return {
      {"reads", kMixed, {Read("SATTYPE", "1"),    Read("sattype", "1"),     Read(" SATTYPE ", "1"),
                         Read("SATTYPE", "2"),    Read("SATTYPE", "3"),     Read("DVB", "0"),
                         Read("dvb", "1"),        Read("DVB", "dq"),        Read("DVB", "SQ"),
                         Read("DVB", "mixed"),    Read("DVB", "lonequote"), Read("DVB", "emptyq"),
                         Read("DVB", "inner"),    Read("DVB", "eq"),        Read("Tabs", "key"),
                         Read("TABS", "last"),    Read("Missing", "1"),     Read("DVB", "missing"),
                         Read("SATTYPE", "2", 8), Read("SATTYPE", "2", 1),  Read("DVB", "1", 6)}},
      {"satellite file as the database writes it",
       nullptr,
       {Write("SATTYPE", "1", "0192"), Write("SATTYPE", "2", "Example Sat"),
        Write("ZARVELON", "DISEQC", "2"), Write("ZARVELON", "LOF", "9750"),
        Write("DVB", "1", "10744,H,22000,56,First mux"), Write("DVB", "2", "11778,V,27500,00,"),
        Write("DVB", "0", "2"), Read("dvb", "2"), Write("SATTYPE", "2", "Renamed"),
        Write("zarvelon", "lof", "10600"), Read("ZARVELON", "LOF")}},
      {"new keys and sections among blank lines and comments",
       "[A]\r\na=1\r\n\r\n[B]\r\nb=1\r\n; note\r\n[C]\r\n",
       {Write("A", "c", "3"), Write("B", "n", "4"), Write("C", "k", "v"), Write("D", "d", "5"),
        Write("a", "A", "replaced")},
       true},
      {"comments and junk kept",
       "junk before\r\n[A]\r\n;c=1\r\n  odd line  \r\na=1\r\n",
       {Write("A", "b", "2"), Differs(Read("A", ";c"), ""), Write("A", "a", "3")},
       true},
      {"untouched lines of other sections",
       "[A]\r\n  a  =  1  \r\n\tt\t=\t\"q\"\r\n[B]\r\n",
       {Write("B", "b", "2"), Read("A", "a"), Read("A", "t")},
       true},
      {"value with line breaks",
       "[A]\r\n",
       {Differs(Write("A", "k", "one\r\n[B]\r\nx=1"), "[A]\r\nk=one\r\n"), Read("A", "k"),
        Differs(Read("B", "x"), "")}},
      {"odd headers and names",
       "[A] trailing\r\n a b = 1\r\n[ B ]\r\nk=\"x\" \r\n[C\r\nc=1\r\n",
       {Read("A", "a b"), Read("B", "k"), Read("C", "c"), Read("A", "c"), Write("A", "n", "2"),
        Write("b", "K", "y")},
       true},
      // Wine drops an empty header when it rewrites the file, and the keys
      // under it move into the section before.
      {"empty section name",
       "[A]\r\na=1\r\n[]\r\ne=2\r\n",
       {Differs(Read("", "e"), "2"), Read("A", "e"),
        Differs(Write("A", "n", "2"), "[A]\r\na=1\r\nn=2\r\n[]\r\ne=2\r\n"),
        Differs(Read("A", "e"), "")}},
      {"empty values",
       "[A]\r\nk=\r\n",
       {Read("A", "k"), Write("A", "k", ""), Write("A", "e", ""), Read("A", "e")}},
      {"quoted values cut to the buffer",
       "[A]\r\nq=\"abcdef\"\r\ns='xy'\r\n",
       {Read("A", "q", 8), Read("A", "q", 6), Read("A", "q", 3), Read("A", "s", 4)}},
      {"key spelled otherwise in the file",
       "[Sat]\r\n  Lof = 9750 \r\n",
       {Write("SAT", "LOF", "10600"), Read("sat", "lof")}},
      {"long value",
       nullptr,
       {Write("A", "k", LongValue()), Read("A", "k", 6000), Read("A", "k", 100)}},
      {"duplicates",
       "[A]\r\nk=1\r\nk=2\r\n[B]\r\n[a]\r\nz=0\r\n",
       {Write("A", "k", "9"), Write("A", "n", "1"), Read("A", "k"), Read("A", "z")}},
      {"missing final line end", "[A]\r\na=1", {Write("A", "b", "2")}},
      {"LF-only lines", "[A]\na=1\n;c\n[B]\nb=2\n", {Write("A", "a", "5")}},
      {"spacing of names and values",
       "[A]\r\n  key  =  old  \r\n",
       {Write(" A ", " key ", " \t new value \t"), Read("A", "key")}},
      // The system writes a quoted value as it is and then reads it back
      // without its quotes; ours reads back what was written.
      {"a quoted value is written inside one more pair",
       "[A]\r\n",
       {Differs(Write("A", "k", "\"q\""), "[A]\r\nk=\"\"q\"\"\r\n"),
        Differs(Read("A", "k"), "\"q\"")}},
      {"delete a key", "[A]\r\nk=1\r\nx=0\r\n", {Write("A", "k", nullptr), Read("A", "k")}},
      {"unchanged value", "[A]\na=1\n", {Write("A", "a", "1")}},
  };
}

using test::ProfileFolder;

std::string_view Trimmed(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// A file as Wine writes it back: no blank lines, every line trimmed, no
// blanks around the '=' of a key line, a header only its trimmed name.
std::string AsWineRewritesIt(const std::string& bytes) {
  std::string lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string_view line = Trimmed(std::string_view(bytes).substr(at, end - at));
    at = end + 1;
    if (line.empty()) continue;
    size_t equals = line.find('=');
    size_t close = line.rfind(']');
    if (line.front() == '[' && close != std::string_view::npos) {
      lines.append("[").append(Trimmed(line.substr(1, close - 1))).append("]");
    } else if (line.front() != '[' && equals != std::string_view::npos) {
      lines.append(Trimmed(line.substr(0, equals)))
          .append("=")
          .append(Trimmed(line.substr(equals + 1)));
    } else {
      lines.append(line);
    }
    lines.append("\r\n");
  }
  return lines;
}

TEST(ProfileWineDiffTest, EngineMatchesTheSystem) {
  ProfileFolder folder;
  std::vector<Sequence> sequences = Sequences();
  for (size_t i = 0; i < sequences.size(); ++i) {
    const Sequence& s = sequences[i];
    SCOPED_TRACE(s.name);
    // Each sequence on fresh names: the system caches what it parsed.
    const std::string ours_name = "ours" + std::to_string(i) + ".ini";
    const std::string theirs_name = "theirs" + std::to_string(i) + ".ini";
    const std::string ours = folder.Path(ours_name), theirs = folder.Path(theirs_name);
    if (s.before != nullptr) {
      folder.Put(s.before, ours_name);
      folder.Put(s.before, theirs_name);
      ASSERT_FALSE(::testing::Test::HasFailure()) << "the files are not there to compare";
    }
    for (const Op& op : s.ops) {
      SCOPED_TRACE(std::string(op.section) + "/" + op.key);
      if (op.value == nullptr && op.size > 0) {
        std::vector<char> a(static_cast<size_t>(op.size) + 1, 'X');
        std::vector<char> b(static_cast<size_t>(op.size) + 1, 'X');
        int na = ReadString(ours.c_str(), op.section, op.key, a.data(), op.size);
        int nb = static_cast<int>(::GetPrivateProfileStringA(
            op.section, op.key, "", b.data(), static_cast<DWORD>(op.size), theirs.c_str()));
        if (op.ours != nullptr) {
          EXPECT_STREQ(a.data(), op.ours);
          EXPECT_EQ(na, static_cast<int>(std::strlen(op.ours)));
          EXPECT_STRNE(b.data(), op.ours) << "the system now agrees: drop the difference";
        } else {
          EXPECT_EQ(na, nb);
          EXPECT_STREQ(a.data(), b.data());
        }
      } else {
        bool wa = WriteString(ours.c_str(), op.section, op.key, op.value);
        bool wb = ::WritePrivateProfileStringA(op.section, op.key, op.value, theirs.c_str()) != 0;
        EXPECT_EQ(wa, wb);
        std::string mine = folder.Bytes(ours);
        if (op.ours != nullptr) {
          EXPECT_EQ(mine, op.ours);
          EXPECT_NE(folder.Bytes(theirs), op.ours) << "the system now agrees: drop the difference";
        } else if (s.wine_rewrites_lines) {
          EXPECT_EQ(AsWineRewritesIt(mine), folder.Bytes(theirs));
          EXPECT_EQ(AsWineRewritesIt(folder.Bytes(theirs)), folder.Bytes(theirs));
        } else {
          EXPECT_EQ(mine, folder.Bytes(theirs));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zv::profile
