/*
 * Takes host settings through both directions: FormatSettings turns a context into text, and
 * ApplySettings reads text into a context and lists the lines it could not use. A line that cannot
 * be used leaves the value already in the context, which is why most tests apply the defaults
 * first. Tuning is stored per dialog, so saving also takes the previous text and carries the other
 * dialogs' tuning over from it.
 */
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zv::host {
namespace {

// Equal text alone would not reveal a field that the formatter leaves out, as it would be missing
// from both sides; the single fields checked at the end cover that.
TEST(HostSettings, RoundTripKeepsEveryValue) {
  auto a = std::make_unique<HostContext>();
  ApplyDefaultSettings(a.get());
  a->nSiteLatitude = 52520;
  a->nSiteLongitude = -13405;
  a->SourceContext.nStreamThreadPriority = 3;
  a->nWorkerThreadPriority = 2;
  a->nPositionerDelay = 25;
  a->fUSALS = 1;
  a->nUSALSOrbitalPosition = -30000;
  // The last of the twenty inputs; sections count from 1, so index 19 is [lnb20] in the text.
  a->aLNBInputs[19].nLOFHigh = 10750;
  a->aLNBInputs[4].nPolarityMode = 2;
  a->aLNBInputs[0].nAutoNetworkId = 318;
  std::string text = FormatSettings(*a);
  // No defaults are applied here, so even the untouched 9750 checked at the end has to come
  // through the text.
  auto b = std::make_unique<HostContext>();
  // A stale entry, to show that ApplySettings empties the list before it reports.
  std::vector<SettingsProblem> problems = {{1, "left from before"}};
  ApplySettings(text, b.get(), &problems);
  EXPECT_EQ(FormatSettings(*b), text);
  // The message after << is evaluated only when the check fails, so problems[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(problems.empty()) << problems[0].Text();  // what the host writes reads cleanly
  EXPECT_EQ(b->nSiteLongitude, -13405);
  EXPECT_EQ(b->SourceContext.nStreamThreadPriority, 3);
  EXPECT_EQ(b->aLNBInputs[19].nLOFHigh, 10750);
  EXPECT_EQ(b->aLNBInputs[4].nPolarityMode, 2);
  EXPECT_EQ(b->aLNBInputs[0].nAutoNetworkId, 318);
  EXPECT_EQ(b->aLNBInputs[1].nLOFLow, 9750);
}

// What the dialogs leave behind comes back at the next start: the
// warning declined for good, the bandplan, and each dialog's own last
// tuning, which another dialog's run keeps as it was.
TEST(HostSettings, DialogChoicesAndEachDialogsTuningComeBack) {
  auto a = std::make_unique<HostContext>();
  ApplyDefaultSettings(a.get());
  a->fNoLNBZeroWarning = 1;
  std::snprintf(a->szBandplan, sizeof a->szBandplan, "UK UHF");
  SourceContext& tuned = a->SourceContext;
  tuned.nFrequency = 11778;
  tuned.nPolarity = 0;
  tuned.nSymbolRate = 27500;
  tuned.nDiSEqCInput = 2;
  tuned.nLNBFrequency = 9750;
  // This choice lives outside the SourceContext but is saved with the dialog's tuning: the table
  // below expects -1 for dvbs and 0 for the others.
  a->nPolaritySelection = -1;
  // The empty second argument means that there is no earlier text whose tunings must be carried
  // over.
  const std::string after_dvbs = FormatSettings(*a, "", "dvbs");

  // The next start opens the TCP dialog: the satellite tuning is not
  // applied to it, and kept for the satellite dialog.
  auto b = std::make_unique<HostContext>();
  ApplyDefaultSettings(b.get());
  std::vector<SettingsProblem> problems;
  ApplySettings(after_dvbs, b.get(), &problems, "tcp");
  EXPECT_TRUE(problems.empty()) << problems[0].Text();
  EXPECT_EQ(b->fNoLNBZeroWarning, 1);
  EXPECT_STREQ(b->szBandplan, "UK UHF");
  EXPECT_EQ(b->SourceContext.nFrequency, 0);
  std::snprintf(b->SourceContext.szAddress, sizeof b->SourceContext.szAddress, "feed.example");
  b->SourceContext.nPort = 5001;
  // This context never held the satellite tuning, so the earlier text passed here is the only
  // place it can be kept from. Leaving it out would lose the dvbs values.
  const std::string after_tcp = FormatSettings(*b, after_dvbs, "tcp");

  // Zeros and empty addresses are the defaults: they show that a dialog does not pick up another
  // one's tuning.
  struct Case {
    const char* dialog;
    int frequency, symbol_rate, input, polarity_choice, port;
    const char* address;
  } const cases[] = {
      {"dvbs", 11778, 27500, 2, -1, 0, ""},
      {"TCP", 0, 0, 0, 0, 5001, "feed.example"},  // the word in any case
      {"dvbt", 0, 0, 0, 0, 0, ""},                // never tuned: nothing applied
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    // A new context for each row, or the tuning applied for one dialog would still be there when
    // the next is checked.
    auto next = std::make_unique<HostContext>();
    ApplyDefaultSettings(next.get());
    ApplySettings(after_tcp, next.get(), &problems, c.dialog);
    EXPECT_TRUE(problems.empty()) << problems[0].Text();
    EXPECT_EQ(next->SourceContext.nFrequency, c.frequency);
    EXPECT_EQ(next->SourceContext.nSymbolRate, c.symbol_rate);
    EXPECT_EQ(next->SourceContext.nDiSEqCInput, c.input);
    EXPECT_EQ(next->nPolaritySelection, c.polarity_choice);
    EXPECT_EQ(next->SourceContext.nPort, c.port);
    EXPECT_STREQ(next->SourceContext.szAddress, c.address);
    // Settings that belong to no dialog are applied whichever one is opened.
    EXPECT_EQ(next->fNoLNBZeroWarning, 1);
    EXPECT_STREQ(next->szBandplan, "UK UHF");
  }
  // A satellite run saved after the TCP one keeps the TCP dialog's tuning.
  auto again = std::make_unique<HostContext>();
  ApplyDefaultSettings(again.get());
  // The problem list is optional; null drops the messages.
  ApplySettings(after_tcp, again.get(), nullptr, "dvbs");
  again->SourceContext.nFrequency = 12000;
  const std::string after_second_dvbs = FormatSettings(*again, after_tcp, "dvbs");
  auto tcp = std::make_unique<HostContext>();
  ApplySettings(after_second_dvbs, tcp.get(), &problems, "tcp");
  EXPECT_TRUE(problems.empty()) << problems[0].Text();
  EXPECT_STREQ(tcp->SourceContext.szAddress, "feed.example");
  EXPECT_EQ(tcp->SourceContext.nPort, 5001);
  auto dvbs = std::make_unique<HostContext>();
  ApplySettings(after_second_dvbs, dvbs.get(), nullptr, "dvbs");
  // The newer 12000 has replaced the 11778 carried in the text, rather than being added beside it.
  EXPECT_EQ(dvbs->SourceContext.nFrequency, 12000);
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
  EXPECT_EQ(ctx->nSiteLatitude, 48100);
  EXPECT_EQ(ctx->nSiteLongitude, 0);
  // The lof_high=1 under [lnb0] must not spill into the first input.
  EXPECT_EQ(ctx->aLNBInputs[0].nLOFHigh, 10600);
  EXPECT_EQ(ctx->aLNBInputs[2].nLOFLow, 9750);
  // 99999999999 does not fit a 32-bit integer; it is refused whole, neither cut down nor clamped,
  // and the default stays.
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFLow, 9750);
  EXPECT_EQ(ctx->aLNBInputs[1].nToneMode, 1);
  // The leading 7 is not taken as the number: one stray character rejects the entire value.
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
  // Neither the 1 before any section nor the 5 under the unknown one has reached the latitude.
  EXPECT_EQ(ctx->nSiteLatitude, 0);
  EXPECT_EQ(ctx->nSiteLongitude, -3);
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFHigh, 10750);
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFLow, 9750);
  EXPECT_EQ(ctx->fUSALS, 0);
  // A leading plus sign is accepted.
  EXPECT_EQ(ctx->nUSALSOrbitalPosition, 1300);

  // The host's report: one line each, naming the file.
  std::FILE* report = std::tmpfile();
  ASSERT_NE(report, nullptr);
  auto other = std::make_unique<HostContext>();
  // The second argument is the text itself; the file name serves only for the messages.
  ApplySettingsFile("my.ini", "[site]\nlatitud=2\nlatitude=7\n[x]\n", other.get(), report);
  // The same stream is written and then read, which C allows only after a repositioning call such
  // as this.
  std::rewind(report);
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
