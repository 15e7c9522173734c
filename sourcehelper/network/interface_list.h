// What the multicast dialog's "Interface Address" offers: the addresses that
// resolving the computer's own name gives, in that order; when that gives
// nothing but loopback addresses, or cannot be resolved (on Linux the name
// often maps to 127.0.1.1 only), also the IPv4 addresses of the interfaces
// that are up, so the network card a feed arrives on can always be chosen.
#ifndef ZARVELON_SOURCEHELPER_NETWORK_INTERFACE_LIST_H_
#define ZARVELON_SOURCEHELPER_NETWORK_INTERFACE_LIST_H_

#include <string>
#include <vector>

namespace zv::net {

// The choice from the two sources; interfaces already offered by the name
// are not repeated.
std::vector<std::string> ChooseInterfaces(bool name_resolved,
                                          const std::vector<std::string>& by_name,
                                          const std::vector<std::string>& interfaces_up);

// The same from this computer's resolver and interfaces.
std::vector<std::string> InterfaceChoices();

}  // namespace zv::net

#endif  // ZARVELON_SOURCEHELPER_NETWORK_INTERFACE_LIST_H_
