// The ZVR command protocol: how our serial receiver module talks to a ZVR
// receiver (see README.md beside this file). Pure text handling, shared by
// the module and the simulated receiver.
#ifndef ZARVELON_DEVICES_ZVR_ZVR_PROTOCOL_H_
#define ZARVELON_DEVICES_ZVR_ZVR_PROTOCOL_H_

#include <string>
#include <string_view>
#include <vector>

namespace zv::zvr {

// Every command and every reply is one line of printable ASCII ending in a
// carriage return; a receiver answers each command with exactly one reply.
inline constexpr char kEndOfLine = '\r';
// Longer lines are refused ("ERR LONG") and their rest is skipped.
inline constexpr size_t kMaxLine = 64;
// How long the module waits for a reply, in milliseconds.
inline constexpr int kReplyTimeoutMs = 500;

// The line settings of a ZVR receiver.
inline constexpr int kBaud = 9600;
inline constexpr int kDataBits = 8;
inline constexpr int kParity = 0;
inline constexpr int kStopBits = 0;
inline constexpr int kDtr = 1;

// What a satellite tune sends: the tuning fields of the source record and
// the host's integer.
struct TuneRequest {
  int frequency_mhz = 0;
  int polarity = 0;  // 0 vertical, 1 horizontal, -1 no LNB power
  int symbol_rate = 0;
  int lnb_mhz = 0;
  int tone = 0;
  int input = 0;
  int service = 0;
};

// The command lines, without their carriage return.
std::string ChannelCommand(int a, int b, int c);  // "CH a b c"
std::string TuneCommand(const TuneRequest& t);    // "TU f p sr lnb tone input service"
inline constexpr char kStartCommand[] = "ST";
inline constexpr char kStopCommand[] = "SP";
inline constexpr char kSignalCommand[] = "SG";

struct Reply {
  bool ok = false;
  bool has_value = false;
  int value = 0;
  std::string error;  // the word after ERR
};
// "OK", "OK <int>" or "ERR <word>"; false for anything else.
bool ParseReply(std::string_view line, Reply* reply);

// A command line split into its name and decimal arguments; false when an
// argument is not a number that fits an int.
bool SplitCommand(std::string_view line, std::string* name, std::vector<int>* args);

}  // namespace zv::zvr

#endif  // ZARVELON_DEVICES_ZVR_ZVR_PROTOCOL_H_
