/*
 * Implements two peers for the far end of a byte link, each fed raw bytes and replying through the
 * link. SimulatedReceiver answers each command line with an OK or ERR line and keeps channel, lock
 * and streaming state between commands. TestPeer reports line settings, echoes a requested number
 * of bytes or sends a test burst. Both keep partial lines between Feed calls, so input may be
 * split anywhere.
 */
#include "devices/zvr/far_end.h"

#include <cstdio>
#include <cstdlib>

#include "devices/zvr/zvr_protocol.h"

namespace zv::zvr {

void SimulatedReceiver::Feed(const uint8_t* data, size_t size, FarEndLink& link) {
  for (size_t i = 0; i < size; ++i) {
    char c = static_cast<char>(data[i]);
    if (c == '\n') continue;  // a terminal's CR LF is one line end
    if (c != kEndOfLine) {
      if (line_.size() < kMaxLine) {
        line_ += c;
      } else {
        // The excess is dropped but reading goes on to the line end, so the tail is not mistaken
        // for a new command.
        too_long_ = true;
      }
      continue;
    }
    std::string reply = too_long_ ? "ERR LONG" : Answer(line_);
    if (log_ != nullptr) log_("< " + line_ + (too_long_ ? "..." : "") + "   > " + reply);
    line_.clear();
    too_long_ = false;
    reply += kEndOfLine;
    link.Write(reply.data(), reply.size());
  }
}

std::string SimulatedReceiver::Answer(const std::string& line) {
  std::string name;
  std::vector<int> args;
  if (!SplitCommand(line, &name, &args)) return "ERR SYNTAX";
  if (name == "CH") {
    if (args.size() != 3) return "ERR SYNTAX";
    for (int i = 0; i < 3; ++i) channel_[i] = args[static_cast<size_t>(i)];
    return "OK";
  }
  if (name == "TU") {
    if (args.size() != 7) return "ERR SYNTAX";
    int frequency = args[0], polarity = args[1], symbol_rate = args[2], lnb = args[3];
    // Frequency 12380 with oscillator 10750 gives 1630, inside 950 to 2150. The absolute value
    // also admits an oscillator above the signal, as 3800 with 5150 gives 1350.
    long intermediate = std::labs(static_cast<long>(frequency) - lnb);
    locked_ = intermediate >= 950 && intermediate <= 2150 && symbol_rate >= 1000 &&
              symbol_rate <= 45000 && (polarity == 0 || polarity == 1);
    // Keeps streaming_ from being set without a lock; a successful retune leaves a running stream
    // on.
    if (!locked_) streaming_ = false;
    return locked_ ? "OK 1" : "OK 0";
  }
  // CH and TU are handled above; from here arguments are refused before the name is looked at, so
  // an unknown name with arguments gets ERR SYNTAX.
  if (!args.empty()) return "ERR SYNTAX";
  if (name == "ST") {
    if (!locked_) return "ERR NOLOCK";
    streaming_ = true;
    return "OK";
  }
  if (name == "SP") {
    streaming_ = false;
    return "OK";
  }
  if (name == "SG") return locked_ ? "OK 78" : "OK 0";
  return "ERR UNKNOWN";
}

std::string TestPeer::StatusLine(uint64_t received, const LineStatus& line) {
  char text[256];
  std::snprintf(text, sizeof text,
                "n=%llu speed=%d data=%d parity=%c stop=%d inpck=%d crtscts=%d ixon=%d ixoff=%d "
                "icanon=%d echo=%d opost=%d\n",
                static_cast<unsigned long long>(received), line.speed, line.data_bits, line.parity,
                line.stop_bits, line.parity_check ? 1 : 0, line.rts_cts ? 1 : 0,
                line.xon_xoff_out ? 1 : 0, line.xon_xoff_in ? 1 : 0, line.canonical ? 1 : 0,
                line.echo ? 1 : 0, line.output_processing ? 1 : 0);
  return text;
}

void TestPeer::Feed(const uint8_t* data, size_t size, FarEndLink& link) {
  size_t i = 0;
  while (i < size) {
    // While an echo is owed, bytes are raw data and newlines do not end commands. After "E 5",
    // eight more bytes give five echoed and three that start the next command line.
    if (echo_left_ > 0) {
      size_t n = size - i < echo_left_ ? size - i : static_cast<size_t>(echo_left_);
      link.Write(data + i, n);
      echo_left_ -= n;
      received_ += n;
      i += n;
      continue;
    }
    char c = static_cast<char>(data[i++]);
    if (c != '\n') {
      if (line_.size() < 64) line_ += c;
      continue;
    }
    std::string line = line_;
    line_.clear();
    // Taken before this line is added, so the status reports the count without its own "S" and
    // newline.
    uint64_t before = received_;
    received_ += line.size() + 1;
    if (line == "S") {
      std::string status = StatusLine(before, link.Line());
      link.Write(status.data(), status.size());
    } else {
      Command(line, link);
    }
  }
}

void TestPeer::Command(const std::string& line, FarEndLink& link) {
  if (line.size() < 3 || line[1] != ' ') return;
  char* end = nullptr;
  unsigned long long n = std::strtoull(line.c_str() + 2, &end, 10);
  // Trailing characters void the command: "E 12x" does nothing.
  if (end == nullptr || *end != '\0') return;
  if (line[0] == 'E') echo_left_ = n;
  if (line[0] == 'B') {
    uint8_t chunk[1024];
    for (uint64_t sent = 0; sent < n;) {
      size_t k = n - sent < sizeof chunk ? static_cast<size_t>(n - sent) : sizeof chunk;
      // Uses the offset in the whole burst, so the pattern does not restart with each 1024-byte
      // chunk.
      for (size_t j = 0; j < k; ++j) chunk[j] = BurstByte(sent + j);
      // A failed write abandons the rest of the burst.
      if (!link.Write(chunk, k)) return;
      sent += k;
    }
  }
}

}  // namespace zv::zvr
