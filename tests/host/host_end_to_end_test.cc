// zarvelon-host run as a program, with the helper and the test source loaded
// from bin/ as files, the way a user runs it.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/ts_analyser.h"
#include "platform/platform.h"
#include "tests/host/end_to_end.h"
#include "zarvelon/version.h"

namespace zv::e2e {
namespace {

HostRun Host(const std::string& args, bool output = false) {
  static int serial = 0;
  return RunHost("e2e_host_" + std::to_string(++serial), args, output);
}

// The number after "label:" in the summary, or -1.
long long SummaryValue(const std::string& summary, const std::string& label) {
  size_t at = summary.find("  " + label + ":");
  if (at == std::string::npos) return -1;
  return std::atoll(summary.c_str() + at + label.size() + 3);
}

class HostEndToEnd : public ::testing::Test {
 protected:
  HostRun Stream(const std::string& host_args, const std::string& source_args) {
    return Host("--plugin Zarvelon_TestSource --quiet " + host_args + " -- " + source_args, true);
  }
};

std::vector<uint8_t> Slice(const std::vector<uint8_t>& packets, uint64_t first, uint64_t count) {
  return std::vector<uint8_t>(packets.begin() + static_cast<std::ptrdiff_t>(first * 188),
                              packets.begin() + static_cast<std::ptrdiff_t>((first + count) * 188));
}

TEST_F(HostEndToEnd, OddChunksArriveAlignedFromTheEleventhBuffer) {
  struct Case {
    int packet_size;
    const char* chunks;
  };
  const Case cases[] = {{188, "1-3001"}, {188, "7"}, {192, "100-20000"}, {204, "1-999"}};
  for (const Case& c : cases) {
    const uint64_t total = 6000;
    HostRun run =
        Stream("", "packets=6000 end=exit rate=0 seed=5 packet=" + std::to_string(c.packet_size) +
                       " chunk=" + c.chunks);
    SCOPED_TRACE(std::to_string(c.packet_size) + " " + c.chunks + "\n" + run.out + run.err);
    ASSERT_EQ(run.code, 0);
    uint64_t first = FirstDelivered(c.packet_size);
    uint64_t whole = (total - first) / kPacketsPerBuffer * kPacketsPerBuffer;
    std::vector<uint8_t> stream = GeneratedPackets(c.packet_size, 5, total);
    EXPECT_EQ(run.ts.size(), whole * 188);
    EXPECT_TRUE(run.ts == Slice(stream, first, whole)) << "output differs from the stream";
    EXPECT_EQ(SummaryValue(run.out, "sync losses"), 0);
    EXPECT_EQ(SummaryValue(run.out, "CC errors"), 0);
    EXPECT_EQ(SummaryValue(run.out, "sync errors"), 0);
    EXPECT_EQ(SummaryValue(run.out, "packets"), static_cast<long long>(whole));
    zv::ts::StreamAnalyser analyser;
    analyser.Feed(run.ts.data(), run.ts.size());
    EXPECT_GT(analyser.summary().psi_sections_good, 0u);
    EXPECT_EQ(analyser.summary().psi_sections_bad, 0u);
    EXPECT_NE(run.out.find(", 0 bad, 0 incomplete"), std::string::npos);
  }
}

TEST_F(HostEndToEnd, SpoiltSyncByteCostsTenBuffersAndStaysAligned) {
  const uint64_t total = 12000;
  const uint64_t first = FirstDelivered(188);
  const uint64_t bad = first + 3 * kPacketsPerBuffer + 50;  // inside the fourth buffer
  HostRun run =
      Stream("", "packets=12000 end=exit rate=0 chunk=1-5000 corrupt=" + std::to_string(bad));
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(SummaryValue(run.out, "sync losses"), 1);
  // Three buffers, then the search window after the bad packet and the nine
  // full buffers dropped after the abandoned one.
  std::vector<uint8_t> stream = GeneratedPackets(188, 1, total);
  uint64_t resume = bad + 1 + PacketAfterWindow(188) + 9 * kPacketsPerBuffer;
  uint64_t after = (total - resume) / kPacketsPerBuffer * kPacketsPerBuffer;
  std::vector<uint8_t> expected = Slice(stream, first, 3 * kPacketsPerBuffer);
  std::vector<uint8_t> tail = Slice(stream, resume, after);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(run.ts.size(), expected.size());
  EXPECT_TRUE(run.ts == expected) << "output differs from the stream";
  EXPECT_EQ(SummaryValue(run.out, "sync errors"), 0);
}

TEST_F(HostEndToEnd, StopsAtPacketCountTimeAndStreamEnd) {
  std::vector<uint8_t> stream = GeneratedPackets(188, 1, 20000);
  const uint64_t first = FirstDelivered(188);
  // --packets cuts the output to exactly that many.
  HostRun run = Stream("--packets 1000", "rate=0");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(run.ts == Slice(stream, first, 1000));
  // A finite stream that waits for the stop: --seconds ends it, and what was
  // delivered before the stop is all there.
  run = Stream("--seconds 1", "packets=3000 rate=0");
  ASSERT_EQ(run.code, 0) << run.err;
  uint64_t whole = (3000 - first) / kPacketsPerBuffer * kPacketsPerBuffer;
  EXPECT_TRUE(run.ts == Slice(stream, first, whole));
  EXPECT_NE(run.out.find("Device 0: generated 188-byte packets"), std::string::npos);
}

// The summary's signal line is the plug-in's after the stop: a source that
// brings its counts up to date now and then (here never while streaming)
// has counted by then every packet it sent, all the host wrote among them.
TEST_F(HostEndToEnd, TheSummarySignalIsReadAfterTheStop) {
  HostRun run = Stream("--seconds 1", "report=3600000");
  ASSERT_EQ(run.code, 0) << run.err;
  const size_t at = run.out.find("Test source ");
  ASSERT_NE(at, std::string::npos) << run.out;
  const long long counted = std::atoll(run.out.c_str() + at + 12);
  const long long written = static_cast<long long>(run.ts.size() / 188);
  EXPECT_GT(written, 0);
  EXPECT_GE(counted, written + static_cast<long long>(FirstDelivered(188))) << run.out;
}

TEST_F(HostEndToEnd, FileSource) {
  // The stream of a file, here the generator's own 204-byte packets.
  std::vector<uint8_t> raw(8000 * 204);
  zv::ts::GeneratorConfig config;
  config.packet_size = 204;
  zv::ts::TransportStreamGenerator(config).Fill(raw.data(), 8000);
  ASSERT_TRUE(zv::plat::ReplaceFileAtomically(
      "e2e_source.ts", std::string_view(reinterpret_cast<const char*>(raw.data()), raw.size())));
  HostRun run = Stream("", "file=e2e_source.ts packet=204 end=exit rate=0");
  zv::plat::DeleteFile("e2e_source.ts");
  ASSERT_EQ(run.code, 0) << run.err;
  uint64_t first = FirstDelivered(204);
  uint64_t whole = (8000 - first) / kPacketsPerBuffer * kPacketsPerBuffer;
  EXPECT_TRUE(run.ts == Slice(GeneratedPackets(204, 1, 8000), first, whole));
  EXPECT_NE(run.out.find("file e2e_source.ts"), std::string::npos);
  // A file that is not there ends the stream at once, with nothing in it,
  // and the run is no success.
  run = Stream("", "file=e2e_missing.ts end=exit");
  EXPECT_EQ(run.code, 11) << run.err;
  EXPECT_NE(run.err.find("zarvelon-host: the source ended without delivering any data"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(run.ts.empty());
  EXPECT_EQ(SummaryValue(run.out, "packets"), 0);
}

TEST_F(HostEndToEnd, FailuresHaveTheirExitCodes) {
  struct Case {
    std::string args;
    int code;
    const char* message;
  };
  const std::string helper = LibraryPath("Zarvelon_SourceHelper");
  const std::string source = LibraryPath("Zarvelon_TestSource");
  const Case cases[] = {
      {"--bogus", 1, "unknown option --bogus"},
      {"--plugin Zarvelon_NoSuchPlugin", 2, "cannot load"},
      {"--plugin Zarvelon_TestSource --helper e2e_no_helper.so", 2, "cannot load"},
      {"--plugin " + helper, 3, "lacks Zarvelon_Init"},
      {"--plugin Zarvelon_TestSource --helper " + source, 3, "lacks SourceHelper_Init"},
      {"--plugin Zarvelon_TestSource --skip 2", 4, "Zarvelon_Init failed"},
      {"--plugin Zarvelon_TestSource --quiet -- packet=100", 5, "refused its arguments"},
      {"--plugin Zarvelon_TestSource --quiet -- tune=0", 7, "not locked"},
      {"--plugin Zarvelon_TestSource --quiet -- tune=-1", 7, "analogue"},
      {"--plugin Zarvelon_TestSource -o e2e_no_such_folder/x.ts -- rate=0", 8, "cannot write"},
      // Fewer packets than the synchroniser's warm-up takes: nothing recorded
      // when the time runs out, so no success.
      {"--plugin Zarvelon_TestSource --seconds 1 -- packets=1000 rate=0", 11,
       "no data was delivered"},
      // A source that fails mid-stream (a reset, an unplugged adapter), after
      // delivering, ends with a code of its own and its reason.
      {"--plugin Zarvelon_TestSource -- packets=6000 end=fail rate=0", 12,
       "the source failed: Test source 6000 packets"},
  };
  for (const Case& c : cases) {
    HostRun run = Host(c.args);
    EXPECT_EQ(run.code, c.code) << c.args << "\n" << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << "\n" << run.err;
  }
}

// The build tree's host keeps its data beside itself and says so; its
// version is the project's.
TEST_F(HostEndToEnd, VersionAndTheDataFolderInUse) {
  // Windows' console text ends its lines with CR LF.
  auto lines = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  };
  HostRun version = Host("--version");
  EXPECT_EQ(version.code, 0) << version.err;
  EXPECT_EQ(lines(version.out), std::string("zarvelon-host ") + ZARVELON_VERSION_TEXT + "\n");
  HostRun help = Host("--help");
  help.out = lines(help.out);
  EXPECT_EQ(help.code, 0) << help.err;
  EXPECT_NE(help.out.find("  --version "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("data folder: " + BinFolder() + " (beside the host)\n"), std::string::npos)
      << help.out;
}

// A library cut short (a broken copy, a full disk) is refused with the
// reason, never a crash of the host.
TEST_F(HostEndToEnd, DamagedLibrariesAreRefusedClearly) {
  for (const char* library : {"Zarvelon_SourceHelper", "Zarvelon_TestSource"}) {
    const std::string whole = Slurp(LibraryPath(library));
    ASSERT_GT(whole.size(), 20000u);
    const std::string cut = BinFolder() + "e2e_cut_" + library +
#ifdef _WIN32
                            ".dll";
#else
                            ".so";
#endif
    for (size_t size : {1000, 5000, 20000}) {
      SCOPED_TRACE(std::string(library) + " cut at " + std::to_string(size));
      ASSERT_TRUE(
          plat::ReplaceFileAtomically(cut.c_str(), std::string_view(whole).substr(0, size)));
      const bool helper = std::string(library) == "Zarvelon_SourceHelper";
      HostRun run =
          Host(helper ? "--plugin Zarvelon_TestSource --helper " + cut : "--plugin " + cut);
      EXPECT_EQ(run.code, 2) << run.err;
      EXPECT_NE(run.err.find("cannot load " + cut), std::string::npos) << run.err;
#ifndef _WIN32
      EXPECT_NE(run.err.find("damaged library"), std::string::npos) << run.err;
#endif
    }
    plat::DeleteFile(cut.c_str());
  }
}

// A settings file that is not a regular file of sane size stops the host
// with the reason, and is left as it is (no defaults saved over it).
TEST_F(HostEndToEnd, SettingsThatCannotBeReadWholeStopTheHost) {
  const std::string big = BinFolder() + "e2e_big_settings.ini";
  ASSERT_TRUE(plat::ReplaceFileAtomically(big.c_str(), "nFrequency=12380\n"));
  std::filesystem::resize_file(big, plat::kMaxWholeFileBytes + 1);
  const std::string folder = BinFolder() + "e2e_settings_folder";
  ASSERT_TRUE(plat::CreateDirectory(folder.c_str()));
  struct Case {
    std::string path;
    const char* reason;
  };
  std::vector<Case> cases = {
      {big, "larger than the 64 MiB a file read whole may hold"},
      {folder, "not a regular file"},
#ifdef _WIN32
      {"NUL", "not a regular file"},
#else
      {"/dev/zero", "not a regular file"},
      {BinFolder() + "e2e_settings_fifo", "not a regular file"},
#endif
  };
#ifndef _WIN32
  ASSERT_EQ(mkfifo(cases.back().path.c_str(), 0600), 0);
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HostRun run = Host("--settings " + c.path +
                       " --plugin Zarvelon_TestSource --quiet -- "
                       "packets=2000 end=exit rate=0");
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("zarvelon-host: settings " + c.path + ": " + c.reason),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(std::filesystem::file_size(big), plat::kMaxWholeFileBytes + 1);  // not overwritten
  plat::DeleteFile(big.c_str());
#ifndef _WIN32
  plat::DeleteFile(cases.back().path.c_str());
  rmdir(folder.c_str());
#else
  RemoveDirectoryA(folder.c_str());
#endif
}

// A settings file with a mistyped key or section still runs the host; each
// such line is said on stderr with the file and line number.
TEST_F(HostEndToEnd, MistypedSettingsAreReportedAndTheHostRunsOn) {
  const std::string base = "e2e_typo_" + std::to_string(std::random_device{}());
  ASSERT_TRUE(plat::ReplaceFileAtomically(
      (base + ".ini").c_str(),
      "[site]\r\nlatitude=51500\r\nlatitud=1\r\n[postioner]\r\ndelay=3\r\n"));
  HostRun run =
      RunHost(base, "--plugin Zarvelon_TestSource --quiet -- packets=5000 end=exit rate=0", false);
  EXPECT_EQ(run.code, 0) << run.err;
  const std::string file = "zarvelon-host: settings " + base + ".ini: ";
  EXPECT_NE(run.err.find(file + "line 3: unknown key \"latitud\" in [site]"), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find(file + "line 4: unknown section [postioner]"), std::string::npos)
      << run.err;
}

#ifndef _WIN32
// One dialog per request: a helper tune dialog the user closes without
// tuning (here: one that cannot open, with no display) cancels the tuning;
// the plug-in is not asked for its own dialog after it. Every tune dialog of
// the export table does so, the terrestrial and network ones too, and those
// tell the plug-in their delivery system or mode before they open (the test
// source refuses the word, and says so on stderr). The positioner's dialog
// is no tune dialog and leaves the plug-in's to follow.
TEST_F(HostEndToEnd, AHelperTuneDialogAnswersTheRequestAlone) {
  struct Case {
    const char* dialogs;
    int code;
    const char* message;
    const char* told;  // the plug-in's line about the word, before the dialog's; null: none
  };
  const Case cases[] = {
      {"--dialog dvbs", 6, "tuning cancelled", nullptr},
      {"--dialog adv --dialog positioner", 6, "tuning cancelled", nullptr},
      {"--dialog positioner", 0, "SourceHelper_DiSEqCPositionerDialog returned 0", nullptr},
      {"--dialog atsc", 6, "tuning cancelled", "testsource: bad argument atsc"},
      {"--dialog isdbt", 6, "tuning cancelled", "testsource: bad argument isdbt"},
      {"--dialog dvbt", 6, "tuning cancelled", "testsource: bad argument dvbt"},
      {"--dialog tcp", 6, "tuning cancelled", "testsource: bad argument tcp"},
      {"--dialog udp-multicast", 6, "tuning cancelled", "testsource: bad argument multicast"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialogs);
    const std::string base = "e2e_host_dialog";
    const std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb ./zarvelon-host --settings " + base +
        ".ini --no-status --no-stream --plugin Zarvelon_TestSource " + c.dialogs;
    const int code = RunCommand(command, base + ".out", base + ".err");
    const std::string err = Slurp(base + ".err");
    EXPECT_EQ(code, c.code) << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    if (c.told != nullptr) {
      const size_t told = err.find(c.told);
      EXPECT_NE(told, std::string::npos) << err;
      EXPECT_LT(told, err.find(" returned 0")) << err;
    }
    EXPECT_EQ(err.find("tuning cancelled"), err.rfind("tuning cancelled")) << err;
    for (const char* ext : {".ini", ".out", ".err"}) plat::DeleteFile((base + ext).c_str());
  }
}
#endif

#ifndef _WIN32
// Ctrl-C while the import's overwrite question waits for its answer: the
// host ends cleanly, says so, writes nothing and gives the code of a
// declined import. A copy of the host in a folder of its own, so that its
// Satellites folder is the test's.
TEST_F(HostEndToEnd, CtrlCAtTheImportQuestionEndsCleanly) {
  namespace fs = std::filesystem;
  const fs::path root = fs::absolute("e2e_import_interrupt");
  fs::remove_all(root);
  fs::create_directories(root / "tables");
  fs::copy_file("zarvelon-host", root / "zarvelon-host");
  {
    std::FILE* table = std::fopen((root / "tables" / "Astra-19.2E").c_str(), "wb");
    ASSERT_NE(table, nullptr);
    std::fputs(
        "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10744000\n"
        "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 22000000\n",
        table);
    std::fclose(table);
  }
  // The answer comes from a pipe that stays open and silent until the host
  // has been sent SIGINT.
  const std::string out_path = fs::absolute("e2e_import_interrupt.out").string();
  const std::string err_path = fs::absolute("e2e_import_interrupt.err").string();
  const std::string script = "(cd '" + root.string() +
                             "' && mkfifo answer && (sleep 5 > answer &) && "
                             "{ ./zarvelon-host --import scan-tables tables < answer & pid=$!; "
                             "sleep 1; kill -INT $pid; wait $pid; })";
  const int code = RunCommand(script, out_path, err_path);
  const std::string out = Slurp("e2e_import_interrupt.out");
  const std::string err = Slurp("e2e_import_interrupt.err");
  EXPECT_EQ(code, 6) << err;
  EXPECT_NE(err.find("zarvelon-host: stopped at the question by Ctrl-C"), std::string::npos) << err;
  EXPECT_NE(out.find("import: stopped; nothing written"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(root / "Satellites" / "0192.ini"));
  fs::remove_all(root);
  for (const char* ext : {".out", ".err"})
    plat::DeleteFile((std::string("e2e_import_interrupt") + ext).c_str());
}
#endif

TEST_F(HostEndToEnd, SkipsDevicesAndListsExports) {
  HostRun run = Stream("--skip 1", "packets=2000 end=exit rate=0");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("Device 1:"), std::string::npos) << run.out;
  run = Host("--plugin Zarvelon_TestSource --list-exports");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("source: Zarvelon Test Source"), std::string::npos);
  for (const char* name :
       {"SourceHelper_Init", "SourceHelper_SyncData", "Zarvelon_Init", "Zarvelon_SendDiSEqC"}) {
    size_t at = run.out.find(std::string(name) + " ");
    ASSERT_NE(at, std::string::npos) << name;
    EXPECT_EQ(run.out.substr(run.out.find_first_not_of(' ', at + std::strlen(name)), 3), "yes")
        << name;
  }
}

}  // namespace
}  // namespace zv::e2e
