// The ZVR protocol on whatever a serial line brings: reply parsing (what the
// module reads from a receiver) and the simulated receiver's command lines.
// Invariants: the receiver answers each carriage return exactly once, with a
// reply the module parses; a parsed reply is OK, OK with a value or ERR with
// a word; a command the module builds splits back into its arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/zvr/far_end.h"
#include "devices/zvr/zvr_protocol.h"
#include "fuzz/fuzz_file.h"

namespace {

class Collector : public zv::zvr::FarEndLink {
 public:
  bool Write(const void* data, size_t size) override {
    written.append(static_cast<const char*>(data), size);
    return true;
  }
  zv::zvr::LineStatus Line() override { return zv::zvr::LineStatus(); }
  std::string written;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);

  zv::zvr::Reply reply;
  if (zv::zvr::ParseReply(text, &reply)) {
    ZV_FUZZ_CHECK(reply.ok != !reply.error.empty());
    ZV_FUZZ_CHECK(reply.ok || !reply.has_value);
  }

  zv::zvr::SimulatedReceiver receiver;
  Collector link;
  receiver.Feed(bytes, size, link);
  size_t commands = 0;
  for (char c : text) commands += c == zv::zvr::kEndOfLine ? 1 : 0;
  size_t replies = 0;
  size_t start = 0;
  for (size_t at = link.written.find('\r'); at != std::string::npos;
       at = link.written.find('\r', start)) {
    zv::zvr::Reply answer;
    ZV_FUZZ_CHECK(zv::zvr::ParseReply(link.written.substr(start, at - start), &answer));
    ZV_FUZZ_CHECK(at - start <= zv::zvr::kMaxLine);
    ++replies;
    start = at + 1;
  }
  ZV_FUZZ_CHECK(start == link.written.size());
  ZV_FUZZ_CHECK(replies == commands);

  if (size >= 12) {
    int a, b, c;
    std::memcpy(&a, bytes, 4);
    std::memcpy(&b, bytes + 4, 4);
    std::memcpy(&c, bytes + 8, 4);
    std::string name;
    std::vector<int> args;
    ZV_FUZZ_CHECK(zv::zvr::SplitCommand(zv::zvr::ChannelCommand(a, b, c), &name, &args));
    ZV_FUZZ_CHECK(name == "CH" && args == (std::vector<int>{a, b, c}));
  }
  return 0;
}
