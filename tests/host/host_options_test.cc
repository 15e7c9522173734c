#include "host/host_options.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/helper_export_table.h"

namespace zv::host {
namespace {

// Adds the program name that a real argv begins with, so the tests list only what a user types
// after it.
bool Parse(std::vector<const char*> args, HostOptions* options, std::string* error) {
  args.insert(args.begin(), "zarvelon-host");
  return ParseHostOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(HostOptions, ReadsEveryOption) {
  HostOptions o;
  std::string error;
  // Everything after "--" belongs to the plug-in: the words are joined with one space into args,
  // and are not read as host options. A repeated --dialog adds to the list in the order given.
  ASSERT_TRUE(Parse({"--plugin",    "Zarvelon_TestSource",
                     "--helper",    "h.so",
                     "--settings",  "s.ini",
                     "-o",          "out.ts",
                     "--seconds",   "2.5",
                     "--packets",   "1000",
                     "--dialog",    "dvbs",
                     "--dialog",    "tune",
                     "--skip",      "2",
                     "--quiet",     "--no-status",
                     "--no-stream", "--",
                     "packets=10",  "end=exit"},
                    &o, &error))
      << error;
  EXPECT_EQ(o.plugin, "Zarvelon_TestSource");
  EXPECT_EQ(o.helper, "h.so");
  EXPECT_EQ(o.settings, "s.ini");
  EXPECT_EQ(o.output, "out.ts");
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.packets, 1000u);
  EXPECT_EQ(o.dialogs, (std::vector<std::string>{"dvbs", "tune"}));
  EXPECT_EQ(o.device_skip, 2);
  EXPECT_TRUE(o.quiet);
  // An explicit no is 0; the next test shows -1 when the option is not given.
  EXPECT_EQ(o.status, 0);
  EXPECT_TRUE(o.no_stream);
  EXPECT_TRUE(o.has_args);
  EXPECT_EQ(o.args, "packets=10 end=exit");
}

TEST(HostOptions, ArgumentsAndDefaults) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({}, &o, &error));
  EXPECT_EQ(o.plugin, "Zarvelon_TTUSB20");
  EXPECT_FALSE(o.has_args);
  EXPECT_EQ(o.status, -1);
  // "--args" gives the text as it is; "--" with nothing after still counts.
  ASSERT_TRUE(Parse({"--args", "12380 h 27500"}, &o, &error));
  EXPECT_TRUE(o.has_args);
  EXPECT_EQ(o.args, "12380 h 27500");
  ASSERT_TRUE(Parse({"--"}, &o, &error));
  // has_args is kept apart from the text because an empty text can still have been given.
  EXPECT_TRUE(o.has_args);
  EXPECT_EQ(o.args, "");
  EXPECT_EQ(DialogExport("positioner"), std::string("SourceHelper_DiSEqCPositionerDialog"));
  // "tune" is accepted by --dialog, as the first test shows, but has no helper export, so callers
  // must be ready for null.
  EXPECT_EQ(DialogExport("tune"), nullptr);
}

// The tune dialogs of the export table: each tells the plug-in the word of
// what it shows (a delivery system, a network mode) before it opens, but
// the satellite ones; the positioner's is no tune dialog.
TEST(HostOptions, TuneDialogsAndTheWordsTheyTellThePlugin) {
  struct Case {
    const char* dialog;
    bool tunes;
    const char* word;  // null: none
  };
  const Case cases[] = {
      {"udp-multicast", true, "multicast"},
      {"udp-unicast", true, "unicast"},
      {"tcp", true, "tcp"},
      {"dvbt", true, "dvbt"},
      {"dvbc", true, "dvbc"},
      {"atsc", true, "atsc"},
      {"qam", true, "qam"},
      {"isdbt", true, "isdbt"},
      {"dvbs", true, nullptr},
      {"dss", true, nullptr},
      {"adv", true, nullptr},
      {"positioner", false, nullptr},
      {"tune", false, nullptr},
      {"import-sdx", false, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTuneDialog(c.dialog), c.tunes) << c.dialog;
    if (c.word == nullptr) {
      EXPECT_EQ(DialogPluginWord(c.dialog), nullptr) << c.dialog;
    } else {
      ASSERT_NE(DialogPluginWord(c.dialog), nullptr) << c.dialog;
      EXPECT_STREQ(DialogPluginWord(c.dialog), c.word);
    }
    if (c.tunes) {
      EXPECT_NE(DialogExport(c.dialog), nullptr) << c.dialog;
    }
  }
}

// The helper's dialogs come from its export table: each row with a dialog
// name is accepted by --dialog, opens that row's export and is named in the
// help text and in the error for an unknown name.
TEST(HostOptions, DialogsOfTheExportTable) {
  HostOptions o;
  std::string error;
  EXPECT_FALSE(Parse({"--dialog", "menu"}, &o, &error));
  // Kept as a copy, because the later parses are handed the same error string.
  const std::string unknown_error = error;
  const std::string usage = HostUsage();
  int dialogs = 0;
  for (const HelperExport& e : kHelperExports) {
    if (e.dialog == nullptr) {
      // An export without a dialog name must not be offered to the user in the help text.
      EXPECT_EQ(usage.find(e.name), std::string::npos) << e.name;
      continue;
    }
    ++dialogs;
    ASSERT_TRUE(Parse({"--dialog", e.dialog}, &o, &error)) << e.dialog << ": " << error;
    // Exactly one entry although o is reused for each row: the dialogs of an earlier parse are not
    // carried over.
    EXPECT_EQ(o.dialogs, std::vector<std::string>{e.dialog});
    ASSERT_NE(DialogExport(e.dialog), nullptr) << e.dialog;
    EXPECT_EQ(std::string(DialogExport(e.dialog)), e.name);
    // As a word of the list: followed by ',' or by " (the helper's)".
    const std::string listed = std::string(" ") + e.dialog;
    // The leading space keeps a name from matching the end of a longer word, and the character
    // after it rules out a longer name that starts the same. In " dvbs, " the next character is
    // ',', which passes; in " dvbs2" it would be '2', which fails.
    const size_t in_usage = usage.find(listed);
    ASSERT_NE(in_usage, std::string::npos) << e.dialog << "\n" << usage;
    EXPECT_NE(std::string(",(").find(usage[usage.find_first_not_of(' ', in_usage + listed.size())]),
              std::string::npos)
        << e.dialog << "\n"
        << usage;
    EXPECT_NE(unknown_error.find(listed), std::string::npos) << e.dialog << "\n" << unknown_error;
  }
  // A lower bound only, so the table can grow, yet the loop cannot pass by finding no dialogs.
  EXPECT_GE(dialogs, 4);  // DVB-S, DSS, advanced, positioner at least
}

TEST(HostOptions, UsageErrors) {
  // Covers an unknown option, missing and empty values, text and negative numbers, a number with a
  // letter after it (1k), a skip count that is too large, and an unknown dialog.
  const std::vector<std::vector<const char*>> cases = {
      {"--bogus"},          {"--plugin"},        {"-o", ""},          {"--seconds", "x"},
      {"--seconds", "-1"},  {"--packets", "-5"}, {"--packets", "1k"}, {"--skip", "99999999"},
      {"--dialog", "menu"}, {"--packets"},
  };
  for (const auto& args : cases) {
    // Both are new for each case, so a non-empty error can only come from this parse.
    HostOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, &o, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

}  // namespace
}  // namespace zv::host
