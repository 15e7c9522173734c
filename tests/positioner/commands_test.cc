// The command table, the USALS angle and its encoding, and the USALS
// sequence as it reaches the plug-in.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/positioner/send_entry.h"
#include "tests/positioner/positioner_wire.h"

namespace zv::pos {
namespace {

using test::Hex;

TEST(PositionerCommandTest, EveryMessageByteForByte) {
  struct Case {
    Command command;
    int data;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {Command::kPositionerPowerOn, 0, {0xE0, 0x31, 0x03}},
      {Command::kPowerOnAny, 0, {0xE0, 0x10, 0x03}},
      {Command::kResetAny, 0, {0xE0, 0x10, 0x00}},
      {Command::kHalt, 0, {0xE0, 0x31, 0x60}},
      {Command::kLimitsOff, 0, {0xE0, 0x31, 0x63}},
      {Command::kSetEastLimit, 0, {0xE0, 0x31, 0x66}},
      {Command::kSetWestLimit, 0, {0xE0, 0x31, 0x67}},
      {Command::kDriveEastStep, 0, {0xE0, 0x31, 0x68, 0xFF}},
      {Command::kDriveWestStep, 0, {0xE0, 0x31, 0x69, 0xFF}},
      {Command::kDriveEast, 0, {0xE0, 0x31, 0x68, 0x00}},
      {Command::kDriveWest, 0, {0xE0, 0x31, 0x69, 0x00}},
      {Command::kStorePosition, 0, {0xE0, 0x31, 0x6A, 0x00}},
      {Command::kStorePosition, 255, {0xE0, 0x31, 0x6A, 0xFF}},
      {Command::kGoToPosition, 0, {0xE0, 0x31, 0x6B, 0x00}},
      {Command::kGoToPosition, 129, {0xE0, 0x31, 0x6B, 0x81}},
      {Command::kSwitchInput, 1, {0xE0, 0x10, 0x38, 0xC0}},
      {Command::kSwitchInput, 2, {0xE0, 0x10, 0x38, 0xC4}},
      {Command::kSwitchInput, 3, {0xE0, 0x10, 0x38, 0xC8}},
      {Command::kSwitchInput, 4, {0xE0, 0x10, 0x38, 0xCC}},
  };
  for (const Case& c : cases) {
    const DiSEqCMessage m = CommandMessage(c.command, c.data);
    EXPECT_EQ(std::vector<uint8_t>(m.bytes, m.bytes + m.length), c.bytes)
        << "command " << static_cast<int>(c.command) << " data " << c.data;
  }
  const DiSEqCMessage go = GoToAngleMessage(0xE1, USALSBytes{0xD2, 0x0E});
  EXPECT_EQ(std::vector<uint8_t>(go.bytes, go.bytes + go.length),
            (std::vector<uint8_t>{0xE1, 0x31, 0x6E, 0xD2, 0x0E}));
}

TEST(USALSAngleTest, WorkedSites) {
  struct Case {
    int latitude, longitude, orbital;
    double angle;
    uint8_t b1, b2;
  };
  const Case cases[] = {
      {52000, 0, 19200, 21.12, 0xE1, 0x52},
      {52000, 0, -30000, -32.90, 0xD2, 0x0E},
      {45000, 10000, 13000, 3.36, 0xE0, 0x35},
      // Below the horizon (elevation about -15 degrees): no visibility test,
      // and the one-argument arctangent folds it to +83.80, not -96.20.
      {45000, 10000, 110000, 83.80, 0xE5, 0x3B},
  };
  for (const Case& c : cases) {
    const double angle = USALSAngle(c.latitude, c.longitude, c.orbital);
    EXPECT_NEAR(angle, c.angle, 0.005) << c.latitude << " " << c.longitude << " " << c.orbital;
    const USALSBytes bytes = EncodeUSALSAngle(angle);
    EXPECT_EQ(bytes.b1, c.b1);
    EXPECT_EQ(bytes.b2, c.b2);
  }
}

// South of the equator: the hour angle's magnitude with its sign mirrored,
// since a polar mount there faces north. Worked from vector geometry (the
// line of sight projected on the equatorial plane), not from the rule.
TEST(USALSAngleTest, SouthernSitesMirrorTheHourAngle) {
  struct Case {
    const char* site;
    int latitude, longitude, orbital;
    double hour_angle;  // east positive
    uint8_t b1, b2;
  };
  const Case cases[] = {
      {"34 S 0 E", -34000, 0, 12000, 13.70, 0xD0, 0xDB},
      {"Sydney", -33870, 151210, 160000, 10.05, 0xD0, 0xA0},
      {"Sydney", -33870, 151210, 128000, -26.41, 0xE1, 0xA6},
      {"Johannesburg", -26200, 28050, 68500, 46.06, 0xD2, 0xE0},
      {"Johannesburg", -26200, 28050, -1000, -33.33, 0xE2, 0x15},
      {"Buenos Aires", -34600, -58380, -43100, 17.42, 0xD1, 0x16},
      {"Buenos Aires", -34600, -58380, -72000, -15.53, 0xE0, 0xF8},
      {"Perth", -31950, 115860, 138000, 25.28, 0xD1, 0x93},
      {"Perth", -31950, 115860, 91500, -27.79, 0xE1, 0xBB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.site << " to " << c.orbital);
    const double angle = USALSAngle(c.latitude, c.longitude, c.orbital);
    EXPECT_NEAR(angle, -c.hour_angle, 0.005);
    const USALSBytes bytes = EncodeUSALSAngle(angle);
    EXPECT_EQ(bytes.b1, c.b1);
    EXPECT_EQ(bytes.b2, c.b2);
  }
}

TEST(USALSAngleTest, EncodingEdges) {
  struct Case {
    double degrees;
    uint8_t b1, b2;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0, 0xD0, 0x00},
      {-0.0, 0xD0, 0x00},
      {std::numeric_limits<double>::denorm_min(), 0xE0, 0x00},
      {16.0, 0xE1, 0x00},
      {32.0, 0xE2, 0x00},
      {-16.0, 0xD1, 0x00},
      {0.99, 0xE0, 0x0E},   // tenths 9: fourteen sixteenths
      {0.05, 0xE0, 0x00},   // tenths 0
      {15.99, 0xE0, 0xFE},  // the largest below a 16-degree step
      {-47.55, 0xD2, 0xF8},
      {89.999, 0xE5, 0x9E},
      {nan, 0xD0, 0x00},
      {std::numeric_limits<double>::infinity(), 0xD0, 0x00},
  };
  for (const Case& c : cases) {
    const USALSBytes bytes = EncodeUSALSAngle(c.degrees);
    EXPECT_EQ(bytes.b1, c.b1) << c.degrees;
    EXPECT_EQ(bytes.b2, c.b2) << c.degrees;
  }
}

TEST(USALSAngleTest, EquatorBelowTheSatelliteIsNotANumber) {
  const double angle = USALSAngle(0, 13000, 13000);
  EXPECT_TRUE(std::isnan(angle));
  const USALSBytes bytes = EncodeUSALSAngle(angle);
  EXPECT_EQ(bytes.b1, 0xD0);
  EXPECT_EQ(bytes.b2, 0x00);
}

// The same angle from geometry: the satellite's line of sight from the site,
// as vectors in an earth-centred frame scaled to the orbit, projected on the
// equatorial plane and measured from the site's meridian (east positive).
struct Vec {
  double x, y, z;
};
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

double HourAngleDegrees(double lat_deg, double lon_deg, double sat_deg, double* elevation) {
  const double rad = std::acos(-1.0) / 180;
  const double lat = lat_deg * rad, lon = lon_deg * rad, sat = sat_deg * rad;
  const double earth = 0.1513;  // earth radius over orbit radius
  const Vec site{earth * std::cos(lat) * std::cos(lon), earth * std::cos(lat) * std::sin(lon),
                 earth * std::sin(lat)};
  const Vec satellite{std::cos(sat), std::sin(sat), 0};
  const Vec sight{satellite.x - site.x, satellite.y - site.y, satellite.z - site.z};
  const Vec up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  const Vec meridian{std::cos(lon), std::sin(lon), 0};
  const Vec east{-std::sin(lon), std::cos(lon), 0};
  *elevation = std::asin(Dot(sight, up) / std::sqrt(Dot(sight, sight))) / rad;
  // The motor folds into -90..90 degrees, as a one-argument arctangent does.
  return std::atan(Dot(sight, east) / Dot(sight, meridian)) / rad;
}

// The data bytes by whole numbers: sixteen-degree steps, degrees, tenths.
USALSBytes BytesByDigits(double degrees) {
  const double a = std::fabs(degrees);
  const int whole = static_cast<int>(std::floor(a));
  const int tenths = static_cast<int>(std::floor((a - whole) * 10));
  static const int kSixteenths[] = {0, 2, 3, 5, 6, 8, 10, 11, 13, 14};
  return USALSBytes{static_cast<uint8_t>((degrees > 0 ? 0xE0 : 0xD0) + whole / 16),
                    static_cast<uint8_t>((whole % 16) * 16 + kSixteenths[tenths])};
}

TEST(USALSAngleTest, AgreesWithGeometryInBothHemispheres) {
  const double latitudes[] = {-62.5, -41.3, -33.9, -12.0, 0.0, 9.5, 28.6, 45.0, 52.0, 69.7};
  const double longitudes[] = {-97.2, 18.4, 151.2};
  const double offsets[] = {-55.0, -21.75, -3.1, 0.4, 8.0, 36.6};
  bool south = false, north = false;
  for (double lat : latitudes) {
    for (double lon : longitudes) {
      for (double offset : offsets) {
        const double sat = lon + offset;
        double elevation = 0;
        const double hour_angle = HourAngleDegrees(lat, lon, sat, &elevation);
        if (elevation <= 0) continue;  // the motor is never pointed there
        // A mount south of the equator faces north: its motor turns the
        // other way.
        const double expected = lat < 0 ? -hour_angle : hour_angle;
        (lat < 0 ? south : north) = true;
        const int m_lat = static_cast<int>(std::lround(lat * 1000));
        const int m_lon = static_cast<int>(std::lround(lon * 1000));
        const int m_sat = static_cast<int>(std::lround(sat * 1000));
        const double angle = USALSAngle(m_lat, m_lon, m_sat);
        SCOPED_TRACE(testing::Message() << lat << " " << lon << " " << sat);
        EXPECT_NEAR(angle, expected, 1e-9);
        const USALSBytes bytes = EncodeUSALSAngle(angle), digits = BytesByDigits(expected);
        EXPECT_EQ(bytes.b1, digits.b1);
        EXPECT_EQ(bytes.b2, digits.b2);
      }
    }
  }
  EXPECT_TRUE(south && north);  // the grid reaches both hemispheres above the horizon
}

TEST(USALSGoToTest, SequenceWithPausesDebugLineAndBusyCursor) {
  test::PositionerWire wire;
  HostContext& host = wire.host();
  host.nSiteLatitude = 52000;
  host.nSiteLongitude = 0;
  host.nUSALSOrbitalPosition = 19200;
  HWND window = reinterpret_cast<HWND>(&wire);
  USALSGoTo(host, window);

  const std::string go = "6E E1 52";
  const std::vector<std::string> expected = {
      "busy on",     "E0 10 03", "sleep 15",    "E0 10 00",
      "sleep 15",    "E0 10 03", "sleep 15",    "debug SourceHelper: USALS: e0 31 6e e1 52",
      "E0 31 " + go, "sleep 15", "E1 31 " + go, "sleep 15",
      "E0 31 " + go, "sleep 15", "busy off"};
  EXPECT_EQ(wire.Events(), expected);
  EXPECT_EQ(wire.backend().BusyWindows(), std::vector<HWND>{window});
  EXPECT_EQ(wire.backend().BusyEnds(), 1);
}

TEST(USALSGoToTest, EquatorBelowTheSatelliteStillSends) {
  test::PositionerWire wire;
  wire.host().nSiteLongitude = -30000;
  wire.host().nUSALSOrbitalPosition = -30000;
  USALSGoTo(wire.host(), nullptr);
  const std::vector<std::string> sent = wire.Sent();
  ASSERT_EQ(sent.size(), 6u);
  EXPECT_EQ(sent[3], "E0 31 6E D0 00");
  EXPECT_EQ(sent[4], "E1 31 6E D0 00");
  EXPECT_EQ(sent[5], "E0 31 6E D0 00");
}

TEST(USALSGoToTest, PluginWithoutTheExportGetsNothing) {
  test::PositionerWire wire;
  wire.host().nSiteLatitude = 52000;
  wire.host().nUSALSOrbitalPosition = 19200;
  for (bool no_module : {false, true}) {
    wire.UseModuleWithoutExport();
    if (no_module) wire.host().hSourceModule = nullptr;
    USALSGoTo(wire.host(), nullptr);
    EXPECT_FALSE(HasSendEntry());
    Send(Command::kHalt);  // through the cleared entry point: nothing
  }
  EXPECT_TRUE(wire.Events().empty()) << wire.Events().front();
  EXPECT_EQ(wire.backend().BusyBegins(), 0);

  // A later lookup in a module that has it sends again.
  wire.UseRecorder();
  USALSGoTo(wire.host(), nullptr);
  EXPECT_EQ(wire.Sent().size(), 6u);
}

}  // namespace
}  // namespace zv::pos
