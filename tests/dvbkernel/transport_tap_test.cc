// The shared transport-stream tap against the scripted kernel: what each
// read result means, and that a failed opening leaves nothing open.
#include "devices/dvbkernel/transport_tap.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/dvbkernel/scripted_dvb.h"

namespace zv::dvb {
namespace {

using test::Lines;

const std::string kAdapter = "/dev/dvb/adapter2";

TEST(TransportTapTest, ReadResults) {
  test::ScriptedDvb dvb;
  TransportTap tap(&dvb, "test");
  uint8_t buffer[188 * 4];
  EXPECT_EQ(tap.Read(buffer, sizeof buffer), -EBADF);  // not open: no call
  dvb.record_reads = true;
  ASSERT_TRUE(tap.Open(kAdapter, 3));
  EXPECT_EQ(dvb.calls[0], "open " + kAdapter + "/dvr3 r nonblock");
  EXPECT_EQ(dvb.calls[2], "open " + kAdapter + "/demux3 rw");
  struct Case {
    long kernel;
    long result;
  };
  // More than asked for is never passed on; no data, an interrupted call and
  // a flushed buffer read as nothing; any other error is the device's.
  const Case cases[] = {{188, 188},      {188 * 9, 188 * 4},  {0, 0},
                        {-EAGAIN, 0},    {-EINTR, 0},         {-EOVERFLOW, 0},
                        {-EOVERFLOW, 0}, {-ENODEV, -ENODEV},  {-EIO, -EIO}};
  for (const Case& c : cases) {
    dvb.reads = {c.kernel};
    EXPECT_EQ(tap.Read(buffer, sizeof buffer), c.result) << c.kernel;
  }
  EXPECT_EQ(tap.overflows(), 2u);
  dvb.calls.clear();
  EXPECT_EQ(tap.Read(buffer, 0), 0);
  EXPECT_TRUE(dvb.calls.empty());
}

TEST(TransportTapTest, FailedOpeningsLeaveNothingOpen) {
  struct Case {
    const char* what;
    std::string open_error, ioctl_error;
    Lines tail;  // the calls after the failing one
  };
  const Case cases[] = {
      {"dvr busy", kAdapter + "/dvr0", "", {}},
      {"demux busy", kAdapter + "/demux0", "", {"close 10"}},
      {"no filter", "", "DMX_SET_PES_FILTER", {"11 DMX_STOP", "close 11", "close 10"}},
  };
  for (const Case& c : cases) {
    test::ScriptedDvb dvb;
    if (!c.open_error.empty()) dvb.open_errors[c.open_error] = EBUSY;
    if (!c.ioctl_error.empty()) dvb.ioctl_errors[c.ioctl_error] = EINVAL;
    TransportTap tap(&dvb, "test");
    EXPECT_FALSE(tap.Open(kAdapter, 0)) << c.what;
    size_t failing = c.open_error == kAdapter + "/dvr0" ? 0 : c.ioctl_error.empty() ? 2 : 3;
    ASSERT_EQ(dvb.calls.size(), failing + 1 + c.tail.size()) << c.what;
    EXPECT_EQ(Lines(dvb.calls.begin() + static_cast<long>(failing) + 1, dvb.calls.end()), c.tail)
        << c.what;
    dvb.calls.clear();
    uint8_t byte;
    EXPECT_EQ(tap.Read(&byte, 1), -EBADF) << c.what;
    tap.Close();
    EXPECT_TRUE(dvb.calls.empty()) << c.what;
  }
}

TEST(TransportTapTest, OpeningAgainClosesTheTapFirstAndDestroyingClosesIt) {
  test::ScriptedDvb dvb;
  {
    TransportTap tap(&dvb, "test");
    ASSERT_TRUE(tap.Open(kAdapter, 0));
    dvb.calls.clear();
    ASSERT_TRUE(tap.Open(kAdapter, 1));
    EXPECT_EQ(Lines(dvb.calls.begin(), dvb.calls.begin() + 4),
              (Lines{"11 DMX_STOP", "close 11", "close 10", "open " + kAdapter + "/dvr1 r nonblock"}));
    dvb.calls.clear();
  }
  EXPECT_EQ(dvb.calls, (Lines{"13 DMX_STOP", "close 13", "close 12"}));
}

}  // namespace
}  // namespace zv::dvb
