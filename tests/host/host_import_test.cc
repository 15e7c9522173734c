// zarvelon-host --import and --dialog import-*: the options, and imports run
// in-process into a Satellites folder of the test's own.
#include "host/host_import.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/host_options.h"
#include "host/host_run.h"
#include "platform/platform.h"
#include "tests/platform/temp_folder.h"

namespace zv::host {
namespace {

// The argument list is taken by value so that a program name can go in front as argv[0]; callers
// pass only what follows it on a command line.
bool Parse(std::vector<const char*> args, HostOptions* options, std::string* error) {
  args.insert(args.begin(), "zarvelon-host");
  return ParseHostOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(HostImport, Options) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({"--import", "csv", "dvb.csv", "--dcii", "dcii.csv", "--yes"}, &o, &error))
      << error;
  EXPECT_EQ(o.import.kind, "csv");
  EXPECT_EQ(o.import.path, "dvb.csv");
  EXPECT_EQ(o.import.dcii_path, "dcii.csv");
  EXPECT_TRUE(o.import.yes);
  // The options object still holds the first parse's result, so the false below also shows that an
  // earlier --yes doesn't carry over into a new parse.
  ASSERT_TRUE(Parse({"--import", "scan-tables", "/usr/share/dvb/dvb-s"}, &o, &error)) << error;
  EXPECT_FALSE(o.import.yes);

  // In order: an unknown kind, a kind with no path, no kind at all, --dcii with a kind other than
  // csv, and --dcii with no value.
  const std::vector<std::vector<const char*>> wrong = {
      {"--import", "bogus", "x"}, {"--import", "sdx"}, {"--import"},
      {"--import", "sdx", "f", "--dcii", "d.csv"}, {"--dcii"}};
  for (const auto& args : wrong) {
    // Labels a failure with the word after the option, or with the option itself when it stands
    // alone.
    SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
    EXPECT_FALSE(Parse(args, &o, &error));
    EXPECT_FALSE(error.empty());
  }

  // All four dialogs share one helper export, so the kind number is what tells them apart.
  struct Dialog {
    const char* name;
    int kind;
  } const dialogs[] = {{"import-sdx", 0}, {"import-csv", 1}, {"import-xml", 2},
                       {"import-scan-tables", 3}};
  const std::string usage = HostUsage();
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    ASSERT_TRUE(Parse({"--dialog", d.name}, &o, &error)) << error;
    EXPECT_EQ(ImportDialogKind(d.name), d.kind);
    EXPECT_STREQ(DialogExport(d.name), "SourceHelper_ImportSatelliteList");
    EXPECT_NE(usage.find(d.name), std::string::npos);
  }
  // The bare prefix and a dialog that imports nothing both give -1, which can't be mistaken for
  // kind 0.
  EXPECT_EQ(ImportDialogKind("import-"), -1);
  EXPECT_EQ(ImportDialogKind("dvbs"), -1);
  EXPECT_FALSE(Parse({"--dialog", "import-json"}, &o, &error));
}

// Each test gets a fresh folder with one scan table. Its two channels share frequency,
// polarization and symbol rate, so an import keeps one and drops the other as a duplicate. The
// table's text gives no orbital position: 19.2E in its file name becomes 0192.ini, the position in
// tenths of a degree.
class HostImportRun : public ::testing::Test {
 protected:
  HostImportRun() : root_(scratch_.root()) {
    std::filesystem::create_directories(root_ / "tables");
    // The temporary stream closes at the end of this statement, so the table is complete on disk
    // before a test reads it.
    std::ofstream(root_ / "tables" / "Astra-19.2E", std::ios::binary)
        << "[CHANNEL]\n\tDELIVERY_SYSTEM = DVBS\n\tFREQUENCY = 10744000\n"
           "\tPOLARIZATION = HORIZONTAL\n\tSYMBOL_RATE = 22000000\n\tINNER_FEC = 5/6\n"
           "[CHANNEL]\n\tFREQUENCY = 10744000\n\tPOLARIZATION = HORIZONTAL\n"
           "\tSYMBOL_RATE = 22000000\n";
    // Joining an empty last part leaves a trailing separator on the path. The folder itself isn't
    // created here.
    satellites_ = (root_ / "Satellites" / "").string();
  }
  HostOptions Options(bool yes) {
    HostOptions o;
    o.import.kind = "scan-tables";
    o.import.path = (root_ / "tables").string();
    o.import.yes = yes;
    return o;
  }
  // Must stay declared before root_, which is initialised from it; members are built in
  // declaration order.
  plat::TempFolder scratch_{"zv_host_import_"};
  const std::filesystem::path root_;
  std::string satellites_;
};

TEST_F(HostImportRun, AnswersAndSummary) {
  // No answer to read, or "n": nothing is written.
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunImportCommand(Options(false), satellites_, nullptr), kExitCancelled);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("not confirmed; nothing written"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(root_ / "Satellites" / "0192.ini"));

  const std::filesystem::path answers = root_ / "answers";
  // "n" has to come first: its check that no 0192.ini exists would fail once "y" has written one.
  for (const char* answer : {"n\n", "y\n"}) {
    SCOPED_TRACE(answer);
    std::ofstream(answers, std::ios::binary) << answer;
    std::FILE* in = std::fopen(answers.string().c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // Capture starts after the assertion on the file, whose early return would otherwise leave
    // stdout captured.
    testing::internal::CaptureStdout();
    const int code = RunImportCommand(Options(false), satellites_, in);
    const std::string out = testing::internal::GetCapturedStdout();
    std::fclose(in);
    if (answer[0] == 'n') {
      EXPECT_EQ(code, kExitCancelled);
      EXPECT_FALSE(std::filesystem::exists(root_ / "Satellites" / "0192.ini"));
    } else {
      EXPECT_EQ(code, kExitOk);
      EXPECT_TRUE(std::filesystem::exists(root_ / "Satellites" / "0192.ini"));
      EXPECT_NE(out.find("import: 1 files read, 1 records kept, 1 dropped\n"), std::string::npos)
          << out;
      EXPECT_NE(out.find("  dropped, duplicate: 1\n"), std::string::npos) << out;
      EXPECT_NE(out.find("import: 1 satellites written to " + satellites_), std::string::npos)
          << out;
    }
  }
}

TEST_F(HostImportRun, NothingToImport) {
  // With yes set no answer is needed, so the null input can't turn the result into a cancelled
  // import.
  HostOptions o = Options(true);
  o.import.path = (root_ / "absent").string();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunImportCommand(o, satellites_, nullptr), kExitImport);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("stopped; nothing written"),
            std::string::npos);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zarvelon-host: error: No scan file"),
            std::string::npos);
  // The path is still the absent one, but for this kind the reason is looked for on stdout.
  o.import.kind = "sdx";
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunImportCommand(o, satellites_, nullptr), kExitImport);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no input file found"), std::string::npos);
}

}  // namespace
}  // namespace zv::host
