/*
 * Puts together the interface addresses on offer: those of the computer's own name first, then, if
 * these are all loopback or there are none, those of the interfaces that are up.
 */
#include "sourcehelper/network/interface_list.h"

#include <algorithm>

#include "platform/platform.h"

namespace zv::net {

std::vector<std::string> ChooseInterfaces(bool name_resolved,
                                          const std::vector<std::string>& by_name,
                                          const std::vector<std::string>& interfaces_up) {
  std::vector<std::string> choices = name_resolved ? by_name : std::vector<std::string>();
  // all_of is true for an empty list, so an unresolved name also leads to the interfaces being
  // added. An address that cannot be parsed counts as not loopback.
  bool only_loopback = std::all_of(choices.begin(), choices.end(), [](const std::string& text) {
    uint32_t address = 0;
    return plat::ParseIPv4(text.c_str(), &address) && (address >> 24) == 127;
  });
  if (!only_loopback) return choices;
  for (const std::string& address : interfaces_up) {
    if (std::find(choices.begin(), choices.end(), address) == choices.end()) {
      choices.push_back(address);
    }
  }
  return choices;
}

std::vector<std::string> InterfaceChoices() {
  std::vector<std::string> by_name;
  bool resolved = plat::OwnHostNameIPv4(&by_name);
  return ChooseInterfaces(resolved, by_name, plat::LocalIPv4Addresses());
}

}  // namespace zv::net
