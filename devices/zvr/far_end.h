// The far end of a serial cable: something that takes the bytes a port
// sends and answers through the same line. Two behaviours live here: the
// simulated ZVR receiver and the test peer the channel tests talk to. Both
// are plain logic over a FarEndLink; pty_far_end.h puts them on a Linux
// pseudo-terminal.
#ifndef ZARVELON_DEVICES_ZVR_FAR_END_H_
#define ZARVELON_DEVICES_ZVR_FAR_END_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::zvr {

// The line as the far end sees it (the terminal's settings).
struct LineStatus {
  int speed = 0;
  int data_bits = 0;
  char parity = 'N';  // N, O, E, M (mark) or S (space)
  int stop_bits = 1;  // 2: the two-stop-bit flag (one and a half with 5 data bits)
  bool parity_check = false;
  bool rts_cts = false;
  bool xon_xoff_out = false;
  bool xon_xoff_in = false;
  bool canonical = false;
  bool echo = false;
  bool output_processing = false;
};

class FarEndLink {
 public:
  virtual ~FarEndLink() = default;
  // Blocks until all is written; false when the line is gone or stopping.
  virtual bool Write(const void* data, size_t size) = 0;
  virtual LineStatus Line() = 0;
};

class FarEnd {
 public:
  virtual ~FarEnd() = default;
  virtual void Feed(const uint8_t* data, size_t size, FarEndLink& link) = 0;
};

// The simulated ZVR receiver: answers each command line (README.md). It
// locks when the intermediate frequency |f - lnb| lies in 950..2150 MHz, the
// symbol rate in 1000..45000 ks/s and the polarity is 0 or 1; its signal is
// then 78, else 0. Every command and reply is also logged (when log is set).
class SimulatedReceiver : public FarEnd {
 public:
  explicit SimulatedReceiver(void (*log)(const std::string& line) = nullptr) : log_(log) {}
  void Feed(const uint8_t* data, size_t size, FarEndLink& link) override;
  // The reply to one command line (without its carriage return).
  std::string Answer(const std::string& line);

  bool locked() const { return locked_; }
  bool streaming() const { return streaming_; }

 private:
  void (*log_)(const std::string& line);
  std::string line_;
  bool too_long_ = false;
  bool locked_ = false;
  bool streaming_ = false;
  int channel_[3] = {0, 0, 0};
};

// The test peer. Commands are lines ending in '\n':
//   E n   echo the next n bytes back as they come
//   B n   send n bytes, byte i being i % 251 (a loss, a doubling or a swap
//         shows), as fast as the line takes them
//   S     reply "n=<bytes received before this command> <line status>\n"
class TestPeer : public FarEnd {
 public:
  void Feed(const uint8_t* data, size_t size, FarEndLink& link) override;
  static std::string StatusLine(uint64_t received, const LineStatus& line);

 private:
  void Command(const std::string& line, FarEndLink& link);

  uint64_t received_ = 0;
  uint64_t echo_left_ = 0;
  std::string line_;
};

inline uint8_t BurstByte(uint64_t i) { return static_cast<uint8_t>(i % 251); }

}  // namespace zv::zvr

#endif  // ZARVELON_DEVICES_ZVR_FAR_END_H_
