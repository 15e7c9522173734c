// How long the host waits between polls of the delivery ring: paced by the
// stream's rate while it flows, so a slow stream is polled a few times per
// tens of buffers instead of every millisecond, and a fast one at once.
//
// The ring holds 256 buffers. The wait is the time of kBuffersPerWait
// buffers at the rate of the last measured window, between kMinWaitMs and
// kMaxWaitMs, so a poll finds about kBuffersPerWait buffers and the ring
// stays far from full (a burst to 800 MB/s still fits in kMaxWaitMs). A
// poll that took kCatchUpBuffers or more is followed by another at once.
// Until a window has measured a rate, and after a window without buffers,
// the host waits kMinWaitMs, and kQuietWaitMs once kQuietPolls polls in a
// row found nothing, so an idle host never spins.
#ifndef ZARVELON_HOST_POLL_PACER_H_
#define ZARVELON_HOST_POLL_PACER_H_

#include <algorithm>
#include <cstdint>

namespace zv::host {

class PollPacer {
 public:
  static constexpr unsigned kMinWaitMs = 1;
  static constexpr unsigned kMaxWaitMs = 10;
  static constexpr unsigned kQuietWaitMs = 5;
  static constexpr unsigned kQuietPolls = 200;
  static constexpr uint64_t kBuffersPerWait = 8;
  static constexpr uint64_t kCatchUpBuffers = 16;
  static constexpr uint64_t kWindowMs = 250;

  explicit PollPacer(uint64_t now_ms) : window_start_(now_ms) {}

  // After a poll at now_ms that took `buffers` buffers: the milliseconds to
  // wait before the next one (0: poll again at once).
  unsigned Next(uint64_t now_ms, uint64_t buffers) {
    window_buffers_ += buffers;
    if (now_ms - window_start_ >= kWindowMs) {
      // Microseconds per buffer over the window; 0 when none came.
      per_buffer_us_ = window_buffers_ == 0
                           ? 0
                           : std::max<uint64_t>(1, (now_ms - window_start_) * 1000 / window_buffers_);
      window_start_ = now_ms;
      window_buffers_ = 0;
    }
    if (buffers >= kCatchUpBuffers) {
      empty_polls_ = 0;
      return 0;
    }
    if (buffers > 0) {
      empty_polls_ = 0;
    } else if (empty_polls_ < kQuietPolls) {
      ++empty_polls_;
    }
    if (per_buffer_us_ == 0) return empty_polls_ < kQuietPolls ? kMinWaitMs : kQuietWaitMs;
    const uint64_t wait = per_buffer_us_ * kBuffersPerWait / 1000;
    return static_cast<unsigned>(std::clamp<uint64_t>(wait, kMinWaitMs, kMaxWaitMs));
  }

 private:
  uint64_t window_start_;
  uint64_t window_buffers_ = 0;
  uint64_t per_buffer_us_ = 0;  // 0: no rate known
  unsigned empty_polls_ = 0;
};

}  // namespace zv::host

#endif  // ZARVELON_HOST_POLL_PACER_H_
