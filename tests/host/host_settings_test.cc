/*
 * Checks how the host's settings text is read into a HostContext and written back out. The tests
 * start from ApplyDefaultSettings, so a setting that the text fails to change can be recognised by
 * its default. ApplySettings takes the text and fills a list of problems, each carrying its line
 * number and cause, while the usable lines around them still take effect. The last part runs the
 * same parsing through ApplySettingsFile, which prints the problems to a stream with the file's
 * name in front.
 */
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zv::host {
namespace {

TEST(HostSettings, RoundTripKeepsEveryValue) {
  auto a = std::make_unique<HostContext>();
  ApplyDefaultSettings(a.get());
  a->nSiteLatitude = 52520;
  // The negative longitude and the negative orbital position below show that the sign survives the
  // trip through text.
  a->nSiteLongitude = -13405;
  a->SourceContext.nStreamThreadPriority = 3;
  a->nWorkerThreadPriority = 2;
  a->nPositionerDelay = 25;
  a->fUSALS = 1;
  a->nUSALSOrbitalPosition = -30000;
  // The last input the text can name: sections count from 1 and the array from 0, so index 19 is
  // [lnb20].
  a->aLNBInputs[19].nLOFHigh = 10750;
  a->aLNBInputs[4].nPolarityMode = 2;
  a->aLNBInputs[0].nAutoNetworkId = 318;
  std::string text = FormatSettings(*a);
  auto b = std::make_unique<HostContext>();
  // The list starts with a stale entry, so finding it empty later also proves that ApplySettings
  // clears what an earlier call left there.
  std::vector<SettingsProblem> problems = {{1, "left from before"}};
  ApplySettings(text, b.get(), &problems);
  // Comparing the two texts covers whatever FormatSettings writes, but it would not notice a
  // setting that is missing from both. The direct field checks below close that gap for a sample
  // of the values.
  EXPECT_EQ(FormatSettings(*b), text);
  // The streamed problems[0] is evaluated only when the expectation fails, that is when the list
  // has an entry, so the index never reaches into an empty vector.
  EXPECT_TRUE(problems.empty()) << problems[0].Text();  // what the host writes reads cleanly
  EXPECT_EQ(b->nSiteLongitude, -13405);
  EXPECT_EQ(b->SourceContext.nStreamThreadPriority, 3);
  EXPECT_EQ(b->aLNBInputs[19].nLOFHigh, 10750);
  EXPECT_EQ(b->aLNBInputs[4].nPolarityMode, 2);
  EXPECT_EQ(b->aLNBInputs[0].nAutoNetworkId, 318);
  EXPECT_EQ(b->aLNBInputs[1].nLOFLow, 9750);
}

TEST(HostSettings, ToleratesOddText) {
  auto ctx = std::make_unique<HostContext>();
  ApplyDefaultSettings(ctx.get());
  std::string text =
      "; comment\n"
      "[SITE]\r\n"
      "  Latitude = 48100 ; Munich\n"
      "longitude=abc\n"       // not a number: keeps the default
      "[lnb0]\nlof_high=1\n"  // no such input
      "[lnb21]\nlof_high=2\n"
      "[lnb3\nlof_low=3\n"                             // unterminated header: no section
      "[lnb2]\nno equals sign\nlof_low=99999999999\n"  // out of range
      "tone=1\n"
      "[positioner]\ndelay=7" +
      std::string(100000, 'x');  // overlong last line
  std::vector<SettingsProblem> problems;
  ApplySettings(text, ctx.get(), &problems);
  std::vector<std::string> said;
  for (const SettingsProblem& p : problems) said.push_back(p.Text());
  EXPECT_EQ(said, (std::vector<std::string>{
                      "line 4: longitude: \"abc\" is not a whole number",
                      "line 5: no such LNB input [lnb0] (they are [lnb1] to [lnb20])",
                      "line 7: no such LNB input [lnb21] (they are [lnb1] to [lnb20])",
                      "line 9: a section name without ']'",
                      "line 12: not a key=value line",
                      "line 13: lof_low: \"99999999999\" is out of range",
                      "line 16: delay: \"7" + std::string(100000, 'x') +
                          "\" is not a whole number",
                  }));
  // Upper case, a carriage return, leading blanks, blanks around the equals sign and a trailing
  // comment all have to be stripped for 48100 to arrive.
  EXPECT_EQ(ctx->nSiteLatitude, 48100);
  EXPECT_EQ(ctx->nSiteLongitude, 0);
  EXPECT_EQ(ctx->aLNBInputs[0].nLOFHigh, 10600);
  // The unterminated "[lnb3" must not open that section, so the 3 under it is dropped and index 2
  // keeps its default.
  EXPECT_EQ(ctx->aLNBInputs[2].nLOFLow, 9750);
  // An out-of-range number is discarded, neither clamped nor cut to its low bits.
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFLow, 9750);
  // The section stays open after its two bad lines, so tone=1 still reaches [lnb2], which is index
  // 1.
  EXPECT_EQ(ctx->aLNBInputs[1].nToneMode, 1);
  // The leading 7 of "7xxx..." is not taken: a number counts only if the whole value is one.
  EXPECT_EQ(ctx->nPositionerDelay, 10);
}

// A mistyped name is said once where it stands, and everything the host can
// use around it still applies.
TEST(HostSettings, EachLineTheHostCannotUseIsReportedAndTheRestApplies) {
  auto ctx = std::make_unique<HostContext>();
  ApplyDefaultSettings(ctx.get());
  const std::string text =
      "latitude=1\n"            // before any section
      "[site]\n"
      "latitud=2\n"             // mistyped key
      "longitude=-3 ; west\n"
      "= 4\n"
      "[sight]\n"               // mistyped section: its keys are not looked at
      "latitude=5\n"
      "[LNB2]\n"
      "Lof_High=10750\n"
      "lof-low=9000\n"
      "[positioner]\n"
      "usals=\n"
      "usals_position=+1300\n";
  std::vector<SettingsProblem> problems;
  ApplySettings(text, ctx.get(), &problems);
  std::vector<std::string> said;
  for (const SettingsProblem& p : problems) said.push_back(p.Text());
  EXPECT_EQ(said, (std::vector<std::string>{"line 1: \"latitude\" is outside any section",
                                            "line 3: unknown key \"latitud\" in [site]",
                                            "line 5: a value without a key",
                                            "line 6: unknown section [sight]",
                                            "line 10: unknown key \"lof-low\" in [LNB2]",
                                            "line 12: usals: \"\" is not a whole number"}));
  // Neither latitude line counts: the 1 stands before any section and the 5 under the unknown
  // [sight].
  EXPECT_EQ(ctx->nSiteLatitude, 0);
  EXPECT_EQ(ctx->nSiteLongitude, -3);
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFHigh, 10750);
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFLow, 9750);
  EXPECT_EQ(ctx->fUSALS, 0);
  EXPECT_EQ(ctx->nUSALSOrbitalPosition, 1300);

  // The host's report: one line each, naming the file.
  std::FILE* report = std::tmpfile();
  ASSERT_NE(report, nullptr);
  auto other = std::make_unique<HostContext>();
  ApplySettingsFile("my.ini", "[site]\nlatitud=2\nlatitude=7\n[x]\n", other.get(), report);
  // C requires a repositioning call between writing and reading the same stream; it also brings
  // the read back to the first report line.
  std::rewind(report);
  // One byte is held back from the read, so at most 255 bytes of report fit. The two expected
  // lines stay well below that, but a much longer report would be cut and fail the comparison.
  char buffer[256] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, report);
  std::fclose(report);
  EXPECT_EQ(std::string(buffer, n),
            "zarvelon-host: settings my.ini: line 2: unknown key \"latitud\" in [site]\n"
            "zarvelon-host: settings my.ini: line 4: unknown section [x]\n");
  EXPECT_EQ(other->nSiteLatitude, 7);
}

}  // namespace
}  // namespace zv::host
