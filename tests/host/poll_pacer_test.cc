// The host's waits between polls, on a simulated clock: a stream of a given
// rate delivers buffers while the host waits, and each poll takes them all.
#include "host/poll_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace zv::host {
namespace {

struct PacedRun {
  uint64_t polls = 0;  // after the first window
  uint64_t most_per_poll = 0;  // after the first window
  unsigned longest_wait = 0;
};

// `seconds` of a stream of `rate` buffers per second; a poll costs 20 us.
PacedRun Simulate(double rate, double seconds) {
  PollPacer pacer(0);
  PacedRun run;
  double now_ms = 0, delivered = 0;
  uint64_t taken = 0;
  while (now_ms < seconds * 1000) {
    const uint64_t ready = static_cast<uint64_t>(std::floor(delivered)) - taken;
    taken += ready;
    if (now_ms > 2.0 * PollPacer::kWindowMs) {
      ++run.polls;
      run.most_per_poll = std::max(run.most_per_poll, ready);
    }
    const unsigned wait = pacer.Next(static_cast<uint64_t>(now_ms), ready);
    run.longest_wait = std::max(run.longest_wait, wait);
    const double step = wait > 0 ? wait : 0.02;
    now_ms += step;
    delivered += rate * step / 1000;
  }
  return run;
}

// From a 40 Mbit/s stream to one at 2.4 GB/s (buffers of 32 712 bytes):
// the slow ones are polled far less than every millisecond, no poll ever
// finds the ring more than half full (256 buffers), and no wait is longer
// than the longest step.
TEST(PollPacerTest, WaitsFollowTheRateAndKeepTheRingFarFromFull) {
  const struct {
    double rate;       // buffers per second
    double max_polls;  // per second, once paced
  } cases[] = {
      {150, 110},     // 40 Mbit/s: every 6.7 ms a buffer
      {1500, 600},    // 400 Mbit/s
      {3800, 1100},   // 1 Gbit/s
      {30000, 0},     // 1 GB/s: as often as it takes
      {75000, 0},     // 2.4 GB/s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    const PacedRun run = Simulate(c.rate, 3);
    if (c.max_polls > 0) {
      EXPECT_LE(static_cast<double>(run.polls) / (3 - 2.0 * PollPacer::kWindowMs / 1000),
                c.max_polls);
    }
    EXPECT_LE(run.most_per_poll, 128u);
    EXPECT_LE(run.longest_wait, PollPacer::kMaxWaitMs);
  }
}

// Before a rate is known the host polls every millisecond; a poll that
// took many buffers is followed by another at once; a source that stops
// is polled every millisecond for a while and then every kQuietWaitMs.
TEST(PollPacerTest, StartCatchUpAndQuiet) {
  PollPacer pacer(1000);
  EXPECT_EQ(pacer.Next(1000, 0), PollPacer::kMinWaitMs);
  EXPECT_EQ(pacer.Next(1001, 3), PollPacer::kMinWaitMs);
  EXPECT_EQ(pacer.Next(1002, PollPacer::kCatchUpBuffers), 0u);
  // A stream of 150 buffers a second over one window, then silence.
  uint64_t now = 1002;
  for (int i = 0; i < 40; ++i) pacer.Next(now += 7, 1);
  EXPECT_EQ(pacer.Next(now += 7, 1), PollPacer::kMaxWaitMs);
  unsigned wait = 0;
  for (unsigned i = 0; i < 2 * PollPacer::kQuietPolls; ++i) wait = pacer.Next(now += wait, 0);
  EXPECT_EQ(wait, PollPacer::kQuietWaitMs);
  // It speeds up again as soon as buffers come.
  EXPECT_EQ(pacer.Next(now += 1, PollPacer::kCatchUpBuffers), 0u);
}

}  // namespace
}  // namespace zv::host
