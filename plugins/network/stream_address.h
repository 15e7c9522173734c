// The network plug-in's command line: a stream address or a mode word.
//
//   udp://GROUP:PORT[@INTERFACE]  multicast (GROUP in 224.0.0.0/4); rtp:// is the same
//   udp://[ADDRESS]:PORT          unicast, on every address or on ADDRESS of this computer
//   tcp://HOST:PORT               TCP
//   multicast | unicast | tcp     no address: the dialog of that mode
#ifndef ZARVELON_PLUGINS_NETWORK_STREAM_ADDRESS_H_
#define ZARVELON_PLUGINS_NETWORK_STREAM_ADDRESS_H_

#include <string>

namespace zv::network {

// The modes of the helper's dialog (nStreamSourceMode).
enum Mode : int { kMulticast = 0, kUnicast = 1, kTcp = 2 };

struct StreamAddress {
  Mode mode = kMulticast;
  bool has_address = false;  // false: a mode word only
  std::string address;       // group, host, or the unicast bind address ("" any)
  int port = 0;
  std::string interface_address;  // multicast only; "" any
};

// False with a reason for text that is neither form. The port must be
// 1..65535; a multicast address needs a group.
bool ParseStreamAddress(const std::string& text, StreamAddress* out, std::string* error);

// The address in the first form again ("udp://239.1.1.1:1234@10.0.0.2").
std::string FormatStreamAddress(const StreamAddress& address);

}  // namespace zv::network

#endif  // ZARVELON_PLUGINS_NETWORK_STREAM_ADDRESS_H_
