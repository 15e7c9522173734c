// The recently used stream lists on small files: loading every mode, the
// edge lines, the 1000-entry limit and the rewrite on OK.
#include "sourcehelper/network/stream_list.h"

#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/network/interface_list.h"
#include "tests/core/host_record.h"
#include "tests/platform/temp_folder.h"

namespace zv::net {
namespace {

using Strings = std::vector<std::string>;

class StreamListTest : public testing::Test {
 protected:
  std::string Write(const std::string& contents) {
    std::string path = folder_.Path("list.lst");
    EXPECT_TRUE(plat::ReplaceFileAtomically(path.c_str(), contents));
    return path;
  }
  std::string Read(const std::string& path) {
    std::string contents;
    EXPECT_TRUE(plat::ReadWholeFile(path.c_str(), &contents));
    return contents;
  }
  int Load(const std::string& path, int mode, bool* full = nullptr) {
    bool ignored = false;
    return LoadStreamList(path, mode, entries_.data(), full != nullptr ? full : &ignored);
  }

  test::HostRecord record_;  // attaches the helper, for its line reader
  plat::TempFolder folder_;
  std::vector<RecentStream> entries_ = std::vector<RecentStream>(kMaxRecentStreams);
};

RecentStream Stream(const char* address, int port, const char* interface_text,
                    const char* description) {
  RecentStream s{};
  std::strcpy(s.szAddress, address);
  s.nPort = port;
  std::strcpy(s.szInterface, interface_text);
  std::strcpy(s.szDescription, description);
  return s;
}

TEST(StreamListNameTest, OneFilePerMode) {
  EXPECT_STREQ(StreamListFileName(kModeMulticast), "UDPMulticast.lst");
  EXPECT_STREQ(StreamListFileName(kModeUnicast), "UDPUnicast.lst");
  EXPECT_STREQ(StreamListFileName(kModeTcp), "TCP.lst");
}

TEST(StreamLineTest, EachModeParsesItsFieldsAndLeavesTheRestEmpty) {
  struct Case {
    int mode;
    const char* line;
    RecentStream want;
  };
  const std::string long_text(200, 'a');
  const Case cases[] = {
      {kModeMulticast, "239.1.1.1\t1234\t10.0.0.2\tNews", Stream("239.1.1.1", 1234, "10.0.0.2", "News")},
      {kModeMulticast, "239.1.1.1\t1234\t\tNo interface", Stream("239.1.1.1", 1234, "", "No interface")},
      {kModeUnicast, "5000\tCamera", Stream("", 5000, "", "Camera")},
      {kModeTcp, "relay.example\t8000\tRelay", Stream("relay.example", 8000, "", "Relay")},
      // Fewer fields: what is missing stays empty.
      {kModeMulticast, "239.1.1.1", Stream("239.1.1.1", 0, "", "")},
      {kModeTcp, "host\t77", Stream("host", 77, "", "")},
      {kModeUnicast, "", Stream("", 0, "", "")},
      // A port as "%d" reads it: blanks, a sign, digits up to the first other character.
      {kModeUnicast, "  -12x\tSigned", Stream("", -12, "", "Signed")},
      {kModeUnicast, "port\tNot a number", Stream("", 0, "", "Not a number")},
      {kModeUnicast, "99999999999\tHuge", Stream("", 2147483647, "", "Huge")},
      // More fields than the mode has: the extra ones are not read.
      {kModeUnicast, "5000\tA\tB\tC", Stream("", 5000, "", "A")},
  };
  for (const Case& c : cases) {
    RecentStream got;
    std::memset(&got, 0x55, sizeof got);
    ParseStreamLine(c.line, c.mode, &got);
    EXPECT_STREQ(got.szAddress, c.want.szAddress) << c.line;
    EXPECT_EQ(got.nPort, c.want.nPort) << c.line;
    EXPECT_STREQ(got.szInterface, c.want.szInterface) << c.line;
    EXPECT_STREQ(got.szDescription, c.want.szDescription) << c.line;
  }
}

TEST(StreamLineTest, OverLongFieldsAreCutToTheirEntryAndTerminated) {
  const std::string address(300, 'A'), interface_text(150, 'I');
  RecentStream got;
  std::memset(&got, 0x55, sizeof got);
  std::string line = address + "\t1\t" + interface_text + "\tD";
  ParseStreamLine(line.c_str(), kModeMulticast, &got);
  // The address keeps what szAddress holds; the interface its 127.
  EXPECT_EQ(std::string(got.szAddress), std::string(259, 'A'));
  EXPECT_EQ(std::string(got.szInterface), std::string(127, 'I'));
  EXPECT_EQ(got.nPort, 1);
  EXPECT_STREQ(got.szDescription, "D");
}

TEST(StreamLineTest, WritesEachModesFormatAndKeepsTextsOnTheirLine) {
  RecentStream s = Stream("239.1.1.1", 1234, "", "News");
  EXPECT_EQ(StreamLine(kModeMulticast, s), "239.1.1.1\t1234\t\tNews\r\n");
  EXPECT_EQ(StreamLine(kModeUnicast, s), "1234\tNews\r\n");
  EXPECT_EQ(StreamLine(kModeTcp, s), "239.1.1.1\t1234\tNews\r\n");
  // A TAB or a line break in a text would add a field or a line.
  RecentStream odd = Stream("a\tb", 1, "", "one\r\n[two]\tthree");
  EXPECT_EQ(StreamLine(kModeTcp, odd), "a b\t1\tone  [two] three\r\n");
}

TEST(SameStreamTest, EachModeComparesItsOwnFieldsExactly) {
  struct Case {
    int mode;
    RecentStream a, b;
    bool same;
  };
  const Case cases[] = {
      {kModeUnicast, Stream("x", 5000, "i", "A"), Stream("y", 5000, "j", "B"), true},
      {kModeUnicast, Stream("", 5000, "", ""), Stream("", 5001, "", ""), false},
      {kModeTcp, Stream("host", 1, "i", "A"), Stream("host", 1, "j", "B"), true},
      {kModeTcp, Stream("host", 1, "", ""), Stream("Host", 1, "", ""), false},
      {kModeMulticast, Stream("239.1.1.1", 1, "10.0.0.1", "A"), Stream("239.1.1.1", 1, "10.0.0.1", "B"), true},
      {kModeMulticast, Stream("239.1.1.1", 1, "10.0.0.1", ""), Stream("239.1.1.1", 1, "", ""), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameStream(c.mode, c.a, c.b), c.same) << c.mode << " " << c.a.szAddress;
  }
}

TEST_F(StreamListTest, LoadsEveryLineInFileOrderWithoutADuplicateTest) {
  std::string path = Write("5000\tCamera\r\n6000\tStudio\r\n5000\tCamera\r\n");
  bool full = true;
  ASSERT_EQ(Load(path, kModeUnicast, &full), 3);
  EXPECT_FALSE(full);
  EXPECT_EQ(entries_[0].nPort, 5000);
  EXPECT_STREQ(entries_[1].szDescription, "Studio");
  EXPECT_EQ(entries_[2].nPort, 5000);
}

// Files as editors on any system write them: CR LF, LF or CR line ends,
// blank lines anywhere, a last line without its end.
TEST_F(StreamListTest, LinesEndAtCrLfLfOrCrAndBlankLinesArePassedOver) {
  struct Case {
    std::string text;
    Strings descriptions;
  };
  const Case cases[] = {
      {"1\tA\r\n2\tB", {"A", "B"}},
      {"1\tA\n2\tB\n3\tC\n", {"A", "B", "C"}},
      {"1\tA\r2\tB\r", {"A", "B"}},
      {"1\tA\r\n\r\n\n\r2\tB\n\n3\tC", {"A", "B", "C"}},
      {"\r\n\r\n", {}},
  };
  for (const Case& c : cases) {
    const int count = Load(Write(c.text), kModeUnicast);
    ASSERT_EQ(count, static_cast<int>(c.descriptions.size())) << c.text;
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(entries_[i].nPort, i + 1) << c.text;
      EXPECT_EQ(entries_[i].szDescription, c.descriptions[i]) << c.text;
    }
  }
}

TEST_F(StreamListTest, ALineOverTheRoomIsSkippedWholeAndTheLongestAddressFits) {
  // Every field at its fullest is one line the list reads.
  const std::string full_line = std::string(259, 'h') + "\t65535\t" + std::string(127, 'i') +
                                "\t" + std::string(255, 'd');
  ASSERT_EQ(Load(Write(full_line + "\r\n"), kModeMulticast), 1);
  EXPECT_EQ(std::string(entries_[0].szAddress), std::string(259, 'h'));
  EXPECT_EQ(std::string(entries_[0].szDescription), std::string(255, 'd'));
  // Longer than the room: skipped whole, no piece of it read as a stream.
  const std::string too_long = "7\t" + std::string(kStreamLineChars, 'd');
  ASSERT_EQ(Load(Write("1\tA\r\n" + too_long + "\r\n2\tB\r\n"), kModeUnicast), 2);
  EXPECT_EQ(entries_[0].nPort, 1);
  EXPECT_EQ(entries_[1].nPort, 2);
}

TEST_F(StreamListTest, AMissingFileIsAnEmptyList) {
  bool full = true;
  EXPECT_EQ(LoadStreamList(folder_.Path("none.lst"), kModeTcp, entries_.data(), &full), 0);
  EXPECT_FALSE(full);
  EXPECT_EQ(LoadStreamList("", kModeTcp, entries_.data(), &full), 0);
}

// A host name as long as szAddress holds comes back whole from the list,
// so picking it later tunes the same host.
TEST_F(StreamListTest, TheTcpListKeepsTheWholeAddress) {
  const std::string name = std::string(250, 'h') + ".example";  // 258 characters
  RecentStream current = Stream("", 8001, "", "long");
  CopyText(current.szAddress, name + "x");
  const std::string path = folder_.Path("TCP.lst");
  ASSERT_TRUE(SaveStreamList(path, kModeTcp, current, entries_.data(), 0));
  ASSERT_EQ(Load(path, kModeTcp), 1);
  EXPECT_EQ(std::string(entries_[0].szAddress), name + "x");
  EXPECT_EQ(entries_[0].nPort, 8001);
}

#ifndef _WIN32
// A FIFO or a device named like a list: refused at once with the reason,
// never waited on (a FIFO with no writer would block an open for good).
TEST_F(StreamListTest, AFifoOrADeviceIsRefusedAsNotARegularFile) {
  const std::string fifo = folder_.Path("TCP.lst");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    bool full = true;
    std::string refused;
    EXPECT_EQ(LoadStreamList(path, kModeTcp, entries_.data(), &full, &refused), 0) << path;
    EXPECT_FALSE(full) << path;
    EXPECT_EQ(refused, "not a regular file") << path;
  }
  std::string refused = "stale";
  bool full = false;
  EXPECT_EQ(LoadStreamList(folder_.Path("none.lst"), kModeTcp, entries_.data(), &full, &refused), 0);
  EXPECT_EQ(refused, "") << "a missing list is no refusal";
}
#endif

TEST_F(StreamListTest, TheThousandthEntryFillsTheListAndStopsReading) {
  for (int lines : {999, 1000, 1001, 1500}) {
    std::string contents;
    for (int i = 0; i < lines; ++i) contents += std::to_string(i + 1) + "\tS\r\n";
    bool full = false;
    EXPECT_EQ(Load(Write(contents), kModeUnicast, &full), lines < 1000 ? lines : 1000) << lines;
    EXPECT_EQ(full, lines >= 1000) << lines;
    EXPECT_EQ(entries_[lines < 1000 ? lines - 1 : 999].nPort, lines < 1000 ? lines : 1000);
  }
}

TEST_F(StreamListTest, SaveWritesTheCurrentStreamFirstAndDropsEveryEqualEntry) {
  std::string path = Write("");
  const RecentStream entries[] = {Stream("", 5000, "", "Camera"), Stream("", 6000, "", "Studio"),
                                  Stream("", 5000, "", "Camera again"),
                                  Stream("", 7000, "", "Other"), Stream("", 7000, "", "Other")};
  ASSERT_TRUE(SaveStreamList(path, kModeUnicast, Stream("", 5000, "", "Chosen"), entries, 5));
  // Duplicates of each other that differ from the current stream stay.
  EXPECT_EQ(Read(path), "5000\tChosen\r\n6000\tStudio\r\n7000\tOther\r\n7000\tOther\r\n");
  EXPECT_EQ(folder_.Names(), Strings{"list.lst"}) << "no temporary file is left";
}

TEST_F(StreamListTest, AFileThatCannotBeReplacedIsLeftAsItWas) {
  std::string path = Write("1\tOld\r\n");
  plat::InjectFault(plat::Fault::kRename, 1);
  const RecentStream entry = Stream("", 1, "", "Old");
  EXPECT_FALSE(SaveStreamList(path, kModeUnicast, Stream("", 2, "", "New"), &entry, 1));
  plat::ClearFaults();
  EXPECT_EQ(Read(path), "1\tOld\r\n");
  EXPECT_FALSE(SaveStreamList("", kModeUnicast, entry, &entry, 1));
}

TEST(InterfaceChoiceTest, TheNamesAddressesFirstAndTheInterfacesWhenTheNameGivesNoOther) {
  struct Case {
    bool resolved;
    Strings by_name, up, want;
  };
  const Case cases[] = {
      // The name gives a real address: exactly what it gives, in its order.
      {true, {"192.168.1.10", "10.0.0.2"}, {"10.0.0.2", "172.16.0.1"}, {"192.168.1.10", "10.0.0.2"}},
      // Loopback only (the common Linux 127.0.1.1): the interfaces that are up follow.
      {true, {"127.0.1.1"}, {"192.168.1.10", "10.0.0.2"}, {"127.0.1.1", "192.168.1.10", "10.0.0.2"}},
      // Not resolved, or nothing: the interfaces alone.
      {false, {}, {"192.168.1.10"}, {"192.168.1.10"}},
      {true, {}, {"10.0.0.2"}, {"10.0.0.2"}},
      {false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseInterfaces(c.resolved, c.by_name, c.up), c.want);
  }
}

}  // namespace
}  // namespace zv::net
