#include "plugins/network/stream_address.h"

#include <cctype>

#include "platform/platform.h"

namespace zv::network {
namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool ParsePort(const std::string& text, int* port) {
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  *port = value;
  return true;
}

}  // namespace

bool ParseStreamAddress(const std::string& raw, StreamAddress* out, std::string* error) {
  const std::string text = Trimmed(raw);
  StreamAddress result;
  if (text == "multicast" || text == "unicast" || text == "tcp") {
    result.mode = text == "multicast" ? kMulticast : text == "unicast" ? kUnicast : kTcp;
    *out = result;
    return true;
  }
  std::string rest;
  bool tcp = false;
  if (text.rfind("udp://", 0) == 0 || text.rfind("rtp://", 0) == 0) {
    rest = text.substr(6);
  } else if (text.rfind("tcp://", 0) == 0) {
    rest = text.substr(6);
    tcp = true;
  } else {
    *error = "not a stream address: \"" + text + "\"";
    return false;
  }
  result.has_address = true;
  std::string interface_text;
  size_t at = rest.find('@');
  if (!tcp && at != std::string::npos) {
    interface_text = rest.substr(at + 1);
    rest = rest.substr(0, at);
    uint32_t ignored = 0;
    if (!plat::ParseIPv4(interface_text.c_str(), &ignored)) {
      *error = "the interface must be an IPv4 address: \"" + interface_text + "\"";
      return false;
    }
  }
  size_t colon = rest.rfind(':');
  if (colon == std::string::npos || !ParsePort(rest.substr(colon + 1), &result.port)) {
    *error = "a port of 1 to 65535 is needed: \"" + text + "\"";
    return false;
  }
  result.address = rest.substr(0, colon);
  if (tcp) {
    if (result.address.empty()) {
      *error = "a TCP stream needs a host: \"" + text + "\"";
      return false;
    }
    result.mode = kTcp;
  } else {
    uint32_t address = 0;
    bool group = plat::ParseIPv4(result.address.c_str(), &address) && plat::IsMulticastIPv4(address);
    if (!result.address.empty() && !plat::ParseIPv4(result.address.c_str(), &address)) {
      *error = "a UDP address must be an IPv4 address: \"" + result.address + "\"";
      return false;
    }
    result.mode = group ? kMulticast : kUnicast;
    if (!group && !interface_text.empty()) {
      *error = "an interface goes with a multicast group only: \"" + text + "\"";
      return false;
    }
    result.interface_address = interface_text;
  }
  *out = result;
  return true;
}

std::string FormatStreamAddress(const StreamAddress& address) {
  std::string text = address.mode == kTcp ? "tcp://" : "udp://";
  text += address.address + ":" + std::to_string(address.port);
  if (address.mode == kMulticast && !address.interface_address.empty()) {
    text += "@" + address.interface_address;
  }
  return text;
}

}  // namespace zv::network
