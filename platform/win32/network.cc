// The host's own IPv4 addresses from the adapter list (no name lookup, so
// no DNS wait and no stale hosts-file entry).
// winsock2.h must come before iphlpapi.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace zv::plat {

std::vector<std::string> LocalIPv4Addresses() {
  std::vector<std::string> addresses;
  ULONG size = 16384;
  std::vector<unsigned char> storage;
  ULONG rc;
  const ULONG flags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  do {
    storage.resize(size);
    rc = ::GetAdaptersAddresses(AF_INET, flags, nullptr,
                                reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data()), &size);
  } while (rc == ERROR_BUFFER_OVERFLOW);
  if (rc != NO_ERROR) return addresses;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(storage.data()); adapter;
       adapter = adapter->Next) {
    // As on Linux: only adapters that are up, never the loopback.
    if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK || adapter->OperStatus != IfOperStatusUp) {
      continue;
    }
    for (auto* unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
      const sockaddr* address = unicast->Address.lpSockaddr;
      if (address == nullptr || address->sa_family != AF_INET) continue;
      const auto* bytes = reinterpret_cast<const unsigned char*>(
          &reinterpret_cast<const sockaddr_in*>(address)->sin_addr);
      if (bytes[0] == 127) continue;
      char text[16];
      std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
      addresses.emplace_back(text);
    }
  }
  return addresses;
}

}  // namespace zv::plat
