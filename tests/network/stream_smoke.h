// What the smoke tests on the real backends open: each layout with one row
// in its list, and the labels each shows.
#ifndef ZARVELON_TESTS_NETWORK_STREAM_SMOKE_H_
#define ZARVELON_TESTS_NETWORK_STREAM_SMOKE_H_

#include <string>
#include <utility>
#include <vector>

#include "sourcehelper/network/stream_dialog.h"
#include "sourcehelper/network/stream_list.h"

namespace zv::net::test {

struct StreamCase {
  int mode;
  const char* list_line;  // the one entry of its list file
  std::vector<std::pair<int, std::string>> labels;
  std::vector<std::string> first_row;
  const char* editor_label;  // "Address" or "Port"
};

inline const std::vector<StreamCase>& StreamCases() {
  static const std::vector<StreamCase> cases = {
      {kModeMulticast, "239.255.1.1\t1234\t192.168.1.10\tHeadend news feed\r\n",
       {{kStreamAddressLabel, "UDP Address"},
        {kStreamPortLabel, "Port Number"},
        {kStreamInterfaceLabel, "Interface Address"},
        {kStreamListLabel, "Recently Used"}},
       {"239.255.1.1", "1234", "192.168.1.10", "Headend news feed"},
       "Address"},
      {kModeUnicast, "5004\tEncoder in the studio\r\n",
       {{kStreamPortLabel, "Port Number"}, {kStreamListLabel, "Recently Used"}},
       {"5004", "Encoder in the studio"},
       "Port"},
      {kModeTcp, "192.168.1.20\t8000\tTCP relay\r\n",
       {{kStreamAddressLabel, "IP Address"},
        {kStreamPortLabel, "Port Number"},
        {kStreamListLabel, "Recently Used"}},
       {"192.168.1.20", "8000", "TCP relay"},
       "Address"},
  };
  return cases;
}

inline const std::vector<std::string>& SmokeInterfaces() {
  static const std::vector<std::string> interfaces = {"192.168.1.10", "10.0.0.2"};
  return interfaces;
}

}  // namespace zv::net::test

#endif  // ZARVELON_TESTS_NETWORK_STREAM_SMOKE_H_
