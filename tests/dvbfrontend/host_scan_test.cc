// The reference host's --scan against Zarvelon_DVBFrontend on the demo
// settings' simulated line-up, run as a user runs it: each lock printed,
// the list file beside the host as the dialogs leave it, the errors a user
// meets. The option errors are checked in-process as well, without a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "host/host_options.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "tests/host/end_to_end.h"

namespace zv::e2e {
namespace {

constexpr int kExitUsage = 1, kExitNoExport = 3, kExitCancelled = 6, kExitNotLocked = 7,
              kExitOutput = 8;

// The lists live beside the host, in bin/: each case starts from the files
// it names and removes them at its end.
class HostScanTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveLists(); }
  void TearDown() override { RemoveLists(); }
  static void RemoveLists() {
    for (const char* name : {"DVBT.lst", "ATSC.lst", "QAM.lst"}) {
      zv::plat::DeleteFile(List(name).c_str());
    }
  }
  static std::string List(const char* name) { return BinFolder() + name; }
  static void WriteList(const char* name, const std::string& bytes) {
    std::ofstream(List(name), std::ios::binary) << bytes;
  }
  static bool ListExists(const char* name) { return zv::plat::FileExists(List(name).c_str()); }
  // With the Windows console's CR LF line ends read as LF.
  static HostRun Scan(const std::string& args) {
    static int serial = 0;
    HostRun run = RunHost("e2e_hostscan_" + std::to_string(++serial), args, false);
    std::erase(run.out, '\r');
    return run;
  }
};

constexpr const char* kUkUhfList =
    "490000\t2\t0\t\r\n514000\t2\t0\t\r\n529833\t2\t0\t\r\n538000\t2\t0\t\r\n"
    "554167\t2\t0\t\r\n578000\t2\t0\t\r\n";

TEST_F(HostScanTest, UkUhfFindsTheOffsetTransmittersAtTheirOffsets) {
  HostRun run = Scan("--plugin Zarvelon_DVBFrontend --scan dvbt \"UK UHF\"");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  for (const char* lock : {"490.000 - locked (DVB-T 490.000 MHz 8 MHz)\n",
                           "529.833 - locked (DVB-T 529.833 MHz 8 MHz)\n",
                           "538.000 - locked (DVB-T2 538.000 MHz 8 MHz)\n",
                           "554.167 - locked (DVB-T 554.167 MHz 8 MHz)\n"}) {
    EXPECT_NE(run.out.find(lock), std::string::npos) << lock;
  }
  EXPECT_EQ(run.out.find("530.000 - locked"), std::string::npos);
  EXPECT_NE(run.out.find("scan: DVB-T, UK UHF on "), std::string::npos);
  EXPECT_NE(run.out.find("scan: 6 locked, 6 new\n"), std::string::npos);
  EXPECT_NE(run.out.find("scan: 6 in the list, written to "), std::string::npos);
  EXPECT_EQ(Slurp(List("DVBT.lst")), kUkUhfList);
}

TEST_F(HostScanTest, AtscAndQamListTheirChannels) {
  struct Case {
    const char* args;
    const char* title;
    std::vector<const char*> locks;
    const char* file;
    const char* content;
    const char* other;  // the other file of the shared list, left alone
  };
  const Case cases[] = {
      {"--scan atsc", "scan: ATSC channels 2 to 69 on ",
       {"22 - locked (ATSC 521 MHz)\n", "25 - locked (ATSC 539 MHz)\n",
        "34 - locked (ATSC 593 MHz)\n"},
       "ATSC.lst", "521\t\r\n539\t\r\n593\t\r\n", "QAM.lst"},
      {"--scan atsc --uhf-only", "scan: ATSC channels 14 to 69 on ",
       {"22 - locked", "25 - locked", "34 - locked"}, "ATSC.lst", "521\t\r\n539\t\r\n593\t\r\n",
       "QAM.lst"},
      {"--scan qam", "scan: QAM cable channels 1 to 134 (IRC) on ",
       {"15 - locked (QAM 129 MHz)\n", "80 - locked (QAM 561 MHz)\n",
        "87 - locked (QAM 603 MHz)\n"},
       "QAM.lst", "129\t\r\n561\t\r\n603\t\r\n", "ATSC.lst"},
  };
  for (const Case& c : cases) {
    RemoveLists();
    const std::string other = "57\tkept as it was\r\n";
    WriteList(c.other, other);
    HostRun run = Scan(std::string("--plugin Zarvelon_DVBFrontend ") + c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    ASSERT_EQ(run.code, 0);
    EXPECT_NE(run.out.find(c.title), std::string::npos);
    for (const char* lock : c.locks) EXPECT_NE(run.out.find(lock), std::string::npos) << lock;
    // The analogue carriers (ATSC channel 4, cable channel 2) are no locks.
    EXPECT_EQ(run.out.find("\n4 - locked"), std::string::npos);
    EXPECT_EQ(run.out.find("\n2 - locked"), std::string::npos);
    EXPECT_NE(run.out.find("scan: 3 locked, 3 new\n"), std::string::npos);
    EXPECT_EQ(Slurp(List(c.file)), c.content);
    EXPECT_EQ(Slurp(List(c.other)), other);
  }
}

TEST_F(HostScanTest, AnExistingListIsKeptAndMergedWithoutDuplicates) {
  // Unsorted, one entry the scan finds again (its description stays), one it
  // does not find.
  WriteList("DVBT.lst", "514000\t2\t0\tBBC B\r\n474000\t1\t1\tOld one\r\n");
  HostRun run = Scan("--plugin Zarvelon_DVBFrontend --scan dvbt \"UK UHF\"");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("2 in the list before"), std::string::npos);
  EXPECT_NE(run.out.find("scan: 6 locked, 5 new\n"), std::string::npos);
  EXPECT_EQ(Slurp(List("DVBT.lst")),
            "474000\t1\t1\tOld one\r\n490000\t2\t0\t\r\n514000\t2\t0\tBBC B\r\n"
            "529833\t2\t0\t\r\n538000\t2\t0\t\r\n554167\t2\t0\t\r\n578000\t2\t0\t\r\n");

  WriteList("ATSC.lst", "539\tWZVB\r\n177\tSeven\r\n");
  run = Scan("--plugin Zarvelon_DVBFrontend --scan atsc");
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("scan: 3 locked, 2 new\n"), std::string::npos);
  EXPECT_EQ(Slurp(List("ATSC.lst")), "177\tSeven\r\n521\t\r\n539\tWZVB\r\n593\t\r\n");
}

// Lists as Linux editors write them, and lists longer than their room: the
// scan reads every line, says what it kept unread, and its save cuts nothing.
TEST_F(HostScanTest, AnLfListLongerThanItsRoomIsKeptWhole) {
  std::string lf;
  std::string kept;
  for (int k = 0; k < 70; ++k) {
    const std::string line = std::to_string(100000 + 1000 * k) + "\t2\t0\tm" + std::to_string(k);
    lf += line + (k == 3 ? "\n\n" : "\n");
    if (k >= 64) kept += line + "\r\n";
  }
  WriteList("DVBT.lst", lf);
  HostRun run = Scan("--plugin Zarvelon_DVBFrontend --scan dvbt \"UK UHF\"");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("64 in the list before\n"), std::string::npos);
  EXPECT_NE(run.out.find("scan: DVBT.lst holds more than 64 muxes: 6 lines are kept in it unread\n"),
            std::string::npos);
  EXPECT_NE(run.out.find("scan: the list is full (64 entries)"), std::string::npos);
  const std::string saved = Slurp(List("DVBT.lst"));
  EXPECT_EQ(saved.substr(0, 21), "100000\t2\t0\tm0\r\n101000");
  ASSERT_GE(saved.size(), kept.size());
  EXPECT_EQ(saved.substr(saved.size() - kept.size()), kept);
}

#ifndef _WIN32
// A FIFO where the list belongs: the scan neither hangs on it nor replaces
// it, says why, and its finds not being kept is no success.
TEST_F(HostScanTest, AFifoWhereTheListBelongsIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo(List("ATSC.lst").c_str(), 0600), 0);
  HostRun run = Scan("--plugin Zarvelon_DVBFrontend --scan atsc");
  SCOPED_TRACE(run.out + run.err);
  EXPECT_EQ(run.code, kExitOutput);
  EXPECT_NE(run.out.find("scan: ATSC.lst not read: not a regular file\n"), std::string::npos);
  EXPECT_NE(run.out.find("ATSC.lst not written: not a regular file\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(lstat(List("ATSC.lst").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}
#endif

TEST_F(HostScanTest, WhatAUserGetsWrong) {
  struct Case {
    const char* args;
    int code;
    const char* says;
  };
  const Case cases[] = {
      {"--plugin Zarvelon_DVBFrontend --scan dvbt \"UK VHF\"", kExitUsage,
       "unknown bandplan \"UK VHF\"; the bandplans: \"Australia\", \"Complete (7 MHz)\""},
      {"--scan dvbt \"UK UHF\"", kExitUsage, "--scan needs --plugin"},
      {"--plugin dvbfrontend_no_tune --scan qam", kExitNoExport,
       "This source cannot scan: it has no Zarvelon_Tune"},
      // No transmitter on either frequency of the plan: no empty file either.
      {"--plugin Zarvelon_DVBFrontend --scan dvbt \"France VHF\"", kExitNotLocked,
       "scan: 0 locked, 0 new\nscan: the list is empty; "},
  };
  for (const Case& c : cases) {
    HostRun run = Scan(c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    EXPECT_EQ(run.code, c.code);
    EXPECT_NE((run.out + run.err).find(c.says), std::string::npos);
    for (const char* name : {"DVBT.lst", "ATSC.lst", "QAM.lst"}) EXPECT_FALSE(ListExists(name));
  }
}

// The network scan from one multiplex: the NIT names the others, each is
// tuned and its SDT read; the list gets them with their services' names.
TEST_F(HostScanTest, NetworkScanFindsTheNetworkFromOneMultiplex) {
  HostRun run = Scan("--plugin Zarvelon_DVBFrontend --no-status --scan nit -- dvbt 514000 8");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  for (const char* line : {"490.000 MHz 8 MHz DVB-T - locked: Crystal Palace PSB1\n",
                           "538.000 MHz 8 MHz DVB-T2 - locked: Crystal Palace PSB3\n",
                           "554.167 MHz 8 MHz DVB-T - locked: Crystal Palace COM6\n",
                           "scan: network \"Zarvelon Terrestre\" (id 12289): 5 multiplexes "
                           "announced, 5 locked\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(run.out.find("578.000"), std::string::npos);  // only in NIT other
  EXPECT_EQ(Slurp(List("DVBT.lst")),
            "490000\t2\t0\tCrystal Palace PSB1\r\n514000\t2\t0\tCrystal Palace PSB2\r\n"
            "529833\t2\t0\tCrystal Palace COM4\r\n538000\t2\t0\tCrystal Palace PSB3\r\n"
            "554167\t2\t0\tCrystal Palace COM6\r\n");

  // With NIT other the regional multiplex joins; what the list had stays.
  WriteList("DVBT.lst", "578000\t2\t0\tMine\r\n");
  run = Scan("--plugin Zarvelon_DVBFrontend --no-status --scan nit --other -- dvbt 490000 8");
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("578.000 MHz 8 MHz DVB-T - locked: Crystal Palace COM5 (NIT other: "
                         "Zarvelon R\xC3\xA9gion)\n"),
            std::string::npos);
  const std::string list = Slurp(List("DVBT.lst"));
  EXPECT_NE(list.find("578000\t2\t0\tMine\r\n"), std::string::npos) << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 6) << list;
}

TEST_F(HostScanTest, NetworkScanOfCableReportsAndAtscHasNoTables) {
  HostRun run =
      Scan("--plugin Zarvelon_DVBFrontend --no-status --scan nit --other -- dvbc 346000 6900 64");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  // The cable list is only read: the finds are printed.
  EXPECT_NE(run.out.find("cable: 354.000 MHz 6900 QAM-256 Kabel 354\n"), std::string::npos);
  EXPECT_NE(run.out.find("network \"Zarvelon K\xC3\xA1" "bel\""), std::string::npos);
  EXPECT_FALSE(ListExists("DVBT.lst"));

  run = Scan("--plugin Zarvelon_DVBFrontend --no-status --scan nit -- atsc 521");
  EXPECT_EQ(run.code, kExitNotLocked);
  EXPECT_NE(run.err.find("no network information table on this multiplex"), std::string::npos)
      << run.err;
}

TEST(HostScanOptions, RefusedCommandLines) {
  struct Case {
    std::vector<const char*> argv;
    const char* error;
  };
  const Case cases[] = {
      {{"--plugin", "P", "--scan", "dvbt", "UK VHF"}, "--scan dvbt: unknown bandplan \"UK VHF\""},
      {{"--plugin", "P", "--scan", "dvbt", "uk uhf"}, "unknown bandplan \"uk uhf\""},
      {{"--plugin", "P", "--scan", "dvbt"}, "--scan dvbt needs a bandplan: \"Australia\""},
      {{"--plugin", "P", "--scan", "dvbs"}, "--scan: unknown delivery system dvbs"},
      {{"--plugin", "P", "--scan"}, "--scan needs a value"},
      {{"--scan", "atsc"}, "--scan needs --plugin"},
      {{"--scan", "qam", "--", "qam"}, "--scan needs --plugin"},
      {{"--plugin", "P", "--scan", "qam", "--uhf-only"}, "--uhf-only goes with --scan atsc"},
      {{"--plugin", "P", "--scan", "atsc", "--hrc"}, "--hrc goes with --scan qam"},
      {{"--plugin", "P", "--hrc"}, "--hrc goes with --scan qam"},
      {{"--plugin", "P", "--scan", "atsc", "-o", "x.ts"}, "--scan does not stream"},
      {{"--plugin", "P", "--scan", "atsc", "--dialog", "atsc"}, "--scan does not stream"},
      {{"--plugin", "P", "--other"}, "--other goes with --scan nit"},
      {{"--plugin", "P", "--scan", "atsc", "--other"}, "--other goes with --scan nit"},
      {{"--plugin", "P", "--scan", "nit", "-o", "x.ts"}, "--scan nit does not stream"},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"zarvelon-host"};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    host::HostOptions options;
    std::string error;
    SCOPED_TRACE(c.error);
    EXPECT_FALSE(host::ParseHostOptions(static_cast<int>(argv.size()), argv.data(), &options,
                                        &error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }

  const char* argv[] = {"zarvelon-host", "--plugin", "P", "--scan", "dvbt", "UK UHF"};
  host::HostOptions options;
  std::string error;
  ASSERT_TRUE(host::ParseHostOptions(6, argv, &options, &error)) << error;
  EXPECT_EQ(options.scan.system, "dvbt");
  EXPECT_EQ(options.scan.bandplan, "UK UHF");
  EXPECT_NE(std::string(host::HostUsage()).find("--scan dvbt PLAN"), std::string::npos);
}

#ifndef _WIN32
// Ctrl-C in the middle of a slow scan, 3 s after its start: the plug-in
// runs from a folder of its own whose settings make every empty channel
// take signal_wait ms. The host's output with its exit code.
HostRun ScanAndInterrupt(const std::string& scan, int signal_wait) {
  HostRun run;
  const std::string folder = BinFolder() + "hostscan_slow/";
  std::string settings = Slurp(BinFolder() + "Zarvelon_DVBFrontend.ini");
  const size_t wait = settings.find("signal_wait=");
  if (wait == std::string::npos) {
    ADD_FAILURE() << "the demo settings have no signal_wait";
    return run;
  }
  settings.replace(wait, settings.find('\n', wait) - wait,
                   "signal_wait=" + std::to_string(signal_wait));
  EXPECT_EQ(std::system(("mkdir -p " + folder).c_str()), 0);
  std::ofstream(folder + "Zarvelon_DVBFrontend.ini", std::ios::binary) << settings;
  EXPECT_EQ(std::system(("cp " + LibraryPath("Zarvelon_DVBFrontend") + " " + folder).c_str()), 0);

  const std::string base = BinFolder() + "e2e_hostscan_interrupt";
  run.code = RunCommand("timeout --preserve-status -s INT 3 ./zarvelon-host --settings " + base +
                            ".ini --no-status --plugin " + folder +
                            "libZarvelon_DVBFrontend.so " + scan,
                        base + ".out", base + ".err");
  run.out = Slurp(base + ".out");
  run.err = Slurp(base + ".err");
  for (const char* ext : {".ini", ".out", ".err"}) zv::plat::DeleteFile((base + ext).c_str());
  EXPECT_EQ(std::system(("rm -rf " + folder).c_str()), 0);
  return run;
}

// The text before each " - locked" of the host's output, in order.
std::vector<std::string> Locks(const std::string& out) {
  std::vector<std::string> locks;
  for (size_t at = 0; (at = out.find(" - locked", at)) != std::string::npos; ++at) {
    const size_t start = out.rfind('\n', at) + 1;
    locks.push_back(out.substr(start, at - start));
  }
  return locks;
}

// The DVB-T scan stops before its next attempt and what it found is saved,
// sorted, as a stopped dialog scan leaves it.
TEST_F(HostScanTest, InterruptStopsTheScanAndKeepsWhatWasFound) {
  HostRun run = ScanAndInterrupt("--scan dvbt \"UK UHF\"", 150);
  SCOPED_TRACE(run.out + run.err);
  EXPECT_EQ(run.code, kExitCancelled);
  EXPECT_NE(run.out.find("scan: stopped; "), std::string::npos);
  std::string expected;
  for (std::string mhz : Locks(run.out)) {
    mhz.erase(mhz.find('.'), 1);
    expected += mhz + "\t2\t0\t\r\n";
  }
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(Slurp(List("DVBT.lst")), expected);
  EXPECT_NE(expected, kUkUhfList);
}

// A stopped ATSC scan does not sort: its finds stay after what the file
// held, and are saved so.
TEST_F(HostScanTest, AStoppedAtscScanKeepsItsFindsAtTheEnd) {
  WriteList("ATSC.lst", "600\tsix\r\n");
  // The first lock (channel 22) after about 1.6 s, the plan's end after 5.4.
  HostRun run = ScanAndInterrupt("--scan atsc", 80);
  SCOPED_TRACE(run.out + run.err);
  EXPECT_EQ(run.code, kExitCancelled);
  std::string expected = "600\tsix\r\n";
  for (const std::string& channel : Locks(run.out)) {
    expected += std::to_string(terr::AtscFrequency(std::stoi(channel))) + "\t\r\n";
  }
  EXPECT_NE(expected, "600\tsix\r\n");
  EXPECT_EQ(Slurp(List("ATSC.lst")), expected);
}
#endif

}  // namespace
}  // namespace zv::e2e
