/*
 * Checks how the text of a settings file becomes capture settings or an error message. Most tests
 * pass text straight to ParseCaptureSettings, while LoadCaptureSettings is used for the two cases
 * that depend on the file itself, a missing one and one that is no regular file. Both return a
 * SettingsResult, in which an empty error means the settings can be used.
 */
#include "devices/avc/capture_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/platform/temp_folder.h"

namespace zv::avc {
namespace {

TEST(CaptureSettingsTest, DefaultsAreThePlatformsRealPath) {
  SettingsResult r = ParseCaptureSettings("");
  EXPECT_TRUE(r.error.empty());
#ifdef _WIN32
  EXPECT_EQ(r.settings.source, CaptureSource::kDirectShow);
#else
  EXPECT_EQ(r.settings.source, CaptureSource::kFirewire);
#endif
  EXPECT_EQ(r.settings.sample_packets, 64);
  EXPECT_TRUE(r.settings.realtime);
  EXPECT_TRUE(r.settings.file.empty());
  // A file that does not exist is no error and gives the same source as empty text, so the program
  // can run without one.
  SettingsResult missing = LoadCaptureSettings("no-such-dir/Zarvelon_VaviZARE.ini");
  EXPECT_TRUE(missing.error.empty());
  EXPECT_EQ(missing.settings.source, r.settings.source);
}

// A settings file linked to a device is an error, not the platform's path
// and not an endless read.
TEST(CaptureSettingsTest, ASettingsFileThatIsNoRegularFileIsAnError) {
#ifdef _WIN32
  const std::string path = "NUL";
#else
  plat::TempFolder folder("zv_capture_");
  const std::string path = folder.Path("zero.ini");
  std::filesystem::create_symlink("/dev/zero", path);
#endif
  SettingsResult r = LoadCaptureSettings(path);
  EXPECT_EQ(r.error, "not a regular file");
}

TEST(CaptureSettingsTest, ReadsTheCaptureSection) {
  // The section and key names match despite case and padding. Keys in [other] and [later] must not
  // leak in, so sample_packets stays 7, not 9. A semicolon starts a comment after an unquoted
  // value but is kept inside quotes, as the file name shows. The unknown key is passed over
  // without an error.
  SettingsResult r = ParseCaptureSettings(
      "; deck settings\r\n[other]\r\nsource=directshow\r\n"
      "[ Capture ]\r\n Source = Simulated ; the deck\r\nfile = \"C:\\tapes\\a;b.ts\"\r\n"
      "sample_packets=7\r\nrealtime=0\r\nbitrate=8000\r\ngenerated_packets=123\r\nunknown=1\r\n"
      "[later]\r\nsample_packets=9\r\n");
  EXPECT_TRUE(r.error.empty()) << r.error;
  EXPECT_EQ(r.settings.source, CaptureSource::kSimulated);
  EXPECT_EQ(r.settings.file, "C:\\tapes\\a;b.ts");
  EXPECT_EQ(r.settings.sample_packets, 7);
  EXPECT_FALSE(r.settings.realtime);
  EXPECT_EQ(r.settings.bitrate_kbps, 8000);
  EXPECT_EQ(r.settings.generated_packets, 123u);
}

// Both 0 and 1025 are refused for sample_packets, and a number followed by other characters, like
// 12x, is refused whole rather than read as 12.
TEST(CaptureSettingsTest, BadValuesAreErrorsNamingTheKey) {
  struct Case {
    const char* line;
    const char* key;
  } cases[] = {
      {"source=usb", "source"},
      {"sample_packets=0", "sample_packets"},
      {"sample_packets=1025", "sample_packets"},
      {"sample_packets=12x", "sample_packets"},
      {"realtime=2", "realtime"},
      {"bitrate=", "bitrate"},
      {"bitrate=-5", "bitrate"},
      {"generated_packets=lots", "generated_packets"},
  };
  for (const Case& c : cases) {
    SettingsResult r = ParseCaptureSettings(std::string("[capture]\n") + c.line + "\n");
    EXPECT_NE(r.error.find(c.key), std::string::npos) << c.line << ": " << r.error;
    EXPECT_EQ(r.error.rfind("line 2: ", 0), 0u) << r.error;
  }
}

TEST(CaptureSettingsTest, LinesThatAreNoSettingAreErrorsWithTheirNumber) {
  // Malformed lines count as errors even in a section whose keys are ignored, as the third case
  // shows with words under [other].
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[capture]\nsource=simulated\njust words\n", "line 3: not a key=value line"},
      {"; deck\n[capture\nsource=simulated\n", "line 2: a section name without ']'"},
      // The first bad line wins, wherever it stands.
      {"[other]\nwords\n[capture]\nrealtime=7\n", "line 2: not a key=value line"},
      {"[capture]\nrealtime=7\n[other]\nwords\n", "line 2: realtime must be 0 or 1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCaptureSettings(c.text).error, c.error) << c.text;
  }
  // The three bytes are a UTF-8 byte order mark. If it were not skipped, the first line would not
  // begin with a bracket and the section would be missed. The bracket also ends the last hex
  // escape, since it is no hex digit.
  SettingsResult bom = ParseCaptureSettings("\xEF\xBB\xBF[capture]\r\nsource=simulated\r\n");
  EXPECT_EQ(bom.error, "");
  EXPECT_EQ(bom.settings.source, CaptureSource::kSimulated);
}

}  // namespace
}  // namespace zv::avc
