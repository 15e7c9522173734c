// What arrives from outside for network streams: datagrams (RTP or not),
// list-file lines and stream addresses. The first input byte picks the
// target. Invariants: the unpacker hands on no more bytes than the
// datagrams' payloads and never holds more than its waiting room; every
// pushed datagram is counted; a parsed list entry's texts are terminated
// within their fields and its written line reads back as the same entry; a
// parsed stream address prints as text that parses to the same address.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "plugins/network/datagram_unpacker.h"
#include "plugins/network/stream_address.h"
#include "sourcehelper/network/stream_list.h"

namespace {

class Count : public zv::network::PayloadSink {
 public:
  void Take(const uint8_t* data, size_t size) override {
    ZV_FUZZ_CHECK(data != nullptr && size > 0);
    bytes += size;
  }
  size_t bytes = 0;
};

// Datagrams: each a length byte pair and that many bytes (cut at the end).
void Datagrams(const uint8_t* p, size_t size) {
  Count out;
  zv::network::DatagramUnpacker unpacker(&out);
  size_t pushed = 0, offered = 0;
  while (size >= 2) {
    size_t length = (static_cast<size_t>(p[0]) << 8 | p[1]) % 2048;
    p += 2;
    size -= 2;
    if (length > size) length = size;
    if (length == 0) {
      unpacker.Flush();  // a pause
      continue;
    }
    unpacker.Push(p, length);
    ++pushed;
    offered += length;
    ZV_FUZZ_CHECK(out.bytes <= offered);
    p += length;
    size -= length;
  }
  unpacker.Flush();
  ZV_FUZZ_CHECK(!unpacker.holding());
  ZV_FUZZ_CHECK(unpacker.counts().datagrams == pushed);
  ZV_FUZZ_CHECK(unpacker.counts().bytes == offered);
  ZV_FUZZ_CHECK(out.bytes <= offered);
}

void ListLine(int mode, const std::string& line) {
  if (line.find('\0') != std::string::npos) return;  // the line reader never gives one
  zv::net::RecentStream entry;
  std::memset(&entry, 0x5A, sizeof entry);
  zv::net::ParseStreamLine(line.c_str(), mode, &entry);
  ZV_FUZZ_CHECK(std::memchr(entry.szAddress, '\0', sizeof entry.szAddress) != nullptr);
  ZV_FUZZ_CHECK(std::memchr(entry.szInterface, '\0', sizeof entry.szInterface) != nullptr);
  ZV_FUZZ_CHECK(std::memchr(entry.szDescription, '\0', sizeof entry.szDescription) != nullptr);
  std::string written = zv::net::StreamLine(mode, entry);
  ZV_FUZZ_CHECK(written.size() >= 2 && written.compare(written.size() - 2, 2, "\r\n") == 0);
  ZV_FUZZ_CHECK(written.find_first_of("\r\n") == written.size() - 2);
  // Read back without its line end, the line is the same entry, except
  // for texts whose TABs and line breaks became blanks (and leading blanks
  // or signs a port text does not keep).
  zv::net::RecentStream again;
  std::string body = written.substr(0, written.size() - 2);
  zv::net::ParseStreamLine(body.c_str(), mode, &again);
  ZV_FUZZ_CHECK(again.nPort == entry.nPort);
  if (std::strpbrk(entry.szAddress, "\t\r\n") == nullptr) {
    ZV_FUZZ_CHECK(std::strcmp(again.szAddress, entry.szAddress) == 0);
  }
  if (std::strpbrk(entry.szDescription, "\t\r\n") == nullptr) {
    ZV_FUZZ_CHECK(std::strcmp(again.szDescription, entry.szDescription) == 0);
  }
  ZV_FUZZ_CHECK(zv::net::SameStream(mode, again, again));
}

void Address(const std::string& text) {
  zv::network::StreamAddress address;
  std::string error;
  if (!zv::network::ParseStreamAddress(text, &address, &error)) {
    ZV_FUZZ_CHECK(!error.empty());
    return;
  }
  if (!address.has_address) return;
  ZV_FUZZ_CHECK(address.port >= 1 && address.port <= 65535);
  zv::network::StreamAddress again;
  ZV_FUZZ_CHECK(zv::network::ParseStreamAddress(zv::network::FormatStreamAddress(address), &again,
                                                &error));
  ZV_FUZZ_CHECK(again.mode == address.mode && again.port == address.port &&
                again.address == address.address &&
                again.interface_address == address.interface_address);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  const uint8_t* rest = bytes + 1;
  const size_t length = size - 1;
  const std::string text(reinterpret_cast<const char*>(rest), length);
  switch (bytes[0] % 5) {
    case 0:
    case 1:
      Datagrams(rest, length);
      break;
    case 2:
      Address(text);
      break;
    default:
      ListLine(bytes[0] % 3, text.substr(0, 254));
      break;
  }
  return 0;
}
