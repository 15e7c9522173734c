// The list-file module: line rules, fields, texts in fields, whole-file
// reading of what is not a regular file.
#include "base/list_file.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/platform.h"
#include "tests/platform/temp_folder.h"

namespace zv::lists {
namespace {

using Strings = std::vector<std::string>;

// Copies each line into a string of its own, so the result does not depend on the reader or the
// text afterwards.
Strings AllLines(std::string_view text, size_t room) {
  LineReader reader(text, "test.lst", room);
  Strings lines;
  std::string_view line;
  while (reader.Next(&line)) lines.emplace_back(line);
  return lines;
}

TEST(LineReaderTest, CrLfCrAndLfEndLinesAndEmptyLinesArePassedOver) {
  struct Case {
    std::string text;
    Strings lines;
  };
  // The fourth case mixes the line ends: "a\r\r\n\n\rb" has several ends in a row, and the empty
  // lines between them yield nothing, leaving only a and b.
  const Case cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\nc", {"a", "b", "c"}},
      {"a\rb\r", {"a", "b"}},
      {"\r\n\na\r\r\n\n\rb\n\r\n", {"a", "b"}},
      {" \t\n", {" \t"}},  // blanks are a line: what it means is the list's to say
      {"", {}},
      {"\n\n\r\n", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AllLines(c.text, 254), c.lines) << c.text;
}

TEST(LineReaderTest, ALineOverTheRoomIsSkippedWhole) {
  const std::string fits(254, 'f');
  const std::string over = std::string(254, 'x') + "tail";
  // The line of 258 characters is dropped up to its line end, so neither its first 254 characters
  // nor "tail" turns up as a line. With room for 258 the same line is returned, so the limit is
  // inclusive.
  EXPECT_EQ(AllLines(fits + "\n" + over + "\r\nnext", 254), (Strings{fits, "next"}));
  EXPECT_EQ(AllLines(over, 254), Strings{});
  EXPECT_EQ(AllLines(over, 258), Strings{over});
}

TEST(LineReaderTest, FromLastLineKeepsTheLastLineGivenAndTheRestWithCrLf) {
  const std::string text = "1\n2\r\n\n" + std::string(300, 'x') + "\r3\n\n";
  LineReader reader(text, "test.lst", 254);
  std::string_view line;
  ASSERT_TRUE(reader.Next(&line));
  ASSERT_TRUE(reader.Next(&line));
  ASSERT_EQ(line, "2");
  int count = 0;
  // Lines not read are kept as they are, over-long ones too.
  EXPECT_EQ(reader.FromLastLine(&count), "2\r\n" + std::string(300, 'x') + "\r\n3\r\n");
  // The three are "2", the long line and "3"; empty lines are neither kept nor counted.
  EXPECT_EQ(count, 3);
  while (reader.Next(&line)) {
  }
  // Once Next has returned false there is no last line to keep, so "3" is not given again.
  EXPECT_EQ(reader.FromLastLine(&count), "");
  EXPECT_EQ(count, 0);
}

TEST(ListFieldsTest, EveryTabCutsAndTextsInFieldsCannotAddFieldsOrLines) {
  EXPECT_EQ(SplitFields("a\t\tb\t"), (std::vector<std::string_view>{"a", "", "b", ""}));
  // An empty line still has one field, an empty one, so the result has one more field than the
  // line has tabs.
  EXPECT_EQ(SplitFields(""), (std::vector<std::string_view>{""}));
  const std::vector<std::string_view> fields = SplitFields("x\ty");
  EXPECT_EQ(FieldAt(fields, 1), "y");
  // An index past the last field reads as empty, so a short line needs no check of its length
  // first.
  EXPECT_EQ(FieldAt(fields, 2), "");
  std::string line = "1\t";
  AppendText(&line, "pasted\r\n2\tplanted\rx");
  // Each tab, CR or LF becomes one blank, which is why the CR LF pair leaves two.
  EXPECT_EQ(line, "1\tpasted  2 planted x");
}

// The fixture is built anew for each test, so files of one test are not seen by another.
class ListFileTest : public testing::Test {
 protected:
  plat::TempFolder folder_;
};

TEST_F(ListFileTest, ReadsRegularFilesAndTellsMissingFromRefused) {
  std::string contents, error;
  const std::string path = folder_.Path("a.lst");
  // Written through the platform layer, so that this test of reading does not depend on
  // WriteListFile.
  ASSERT_TRUE(plat::ReplaceFileAtomically(path.c_str(), "1\t2\r\n"));
  EXPECT_EQ(ReadListFile(path, &contents, &error), ReadResult::kRead);
  EXPECT_EQ(contents, "1\t2\r\n");
  EXPECT_EQ(ReadListFile(folder_.Path("none.lst"), &contents, &error), ReadResult::kMissing);
  // A missing file is told by the result alone, with no error text, and the contents of the
  // earlier read are cleared.
  EXPECT_EQ(error, "");
  EXPECT_EQ(contents, "");
  EXPECT_EQ(ReadListFile(folder_.Path(""), &contents, &error), ReadResult::kRefused);
  EXPECT_EQ(error, "not a regular file");
#ifndef _WIN32
  // Neither waits: a FIFO without a writer, a device without an end.
  const std::string fifo = folder_.Path("fifo.lst");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& special : {fifo, std::string("/dev/zero")}) {
    EXPECT_EQ(ReadListFile(special, &contents, &error), ReadResult::kRefused) << special;
    EXPECT_EQ(error, "not a regular file") << special;
    EXPECT_EQ(contents, "") << special;
  }
#endif
}

TEST_F(ListFileTest, WritingReplacesTheFileWhole) {
  const std::string path = folder_.Path("b.lst");
  ASSERT_TRUE(WriteListFile(path, "old\r\n"));
  ASSERT_TRUE(WriteListFile(path, "new\r\n"));
  std::string contents;
  ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), &contents));
  EXPECT_EQ(contents, "new\r\n");
  // A parent folder that does not exist makes the write fail; it is not created.
  EXPECT_FALSE(WriteListFile(folder_.Path("no such folder") + "/c.lst", "x"));
}

}  // namespace
}  // namespace zv::lists
