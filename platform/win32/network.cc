// Winsock sockets and the host's own addresses. Winsock is started once, on
// first use, and stays up until the process ends.
// winsock2.h must come before iphlpapi.h.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/platform.h"

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace zv::plat {
namespace {

bool StartWinsock() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

std::string ErrorText(int code) {
  switch (code) {
    case WSAEADDRINUSE:
      return "the port is in use";
    case WSAECONNREFUSED:
      return "the connection was refused";
    case WSAETIMEDOUT:
      return "the connection timed out";
    case WSAENETUNREACH:
    case WSAEHOSTUNREACH:
      return "the host cannot be reached";
    case WSAEADDRNOTAVAIL:
      return "the address is not one of this computer's";
    case WSAEACCES:
      return "permission denied";
    default:
      return "Winsock error " + std::to_string(code);
  }
}

void Fail(std::string* error, const std::string& what, int code) {
  if (error != nullptr) *error = what + ": " + ErrorText(code);
}

SOCKET AsSocket(SocketHandle socket) { return static_cast<SOCKET>(socket); }

sockaddr_in IPv4Endpoint(uint32_t address, int port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_addr.s_addr = htonl(address);
  endpoint.sin_port = htons(static_cast<u_short>(port));
  return endpoint;
}

SOCKET NewSocket(int type, std::string* error) {
  if (!StartWinsock()) {
    if (error != nullptr) *error = "Winsock cannot be started";
    return INVALID_SOCKET;
  }
  SOCKET s = ::socket(AF_INET, type, type == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    Fail(error, "cannot create a socket", ::WSAGetLastError());
    return s;
  }
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  return s;
}

ip_mreq Membership(const UdpReceiveOptions& options) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(options.group);
  request.imr_interface.s_addr = htonl(options.interface_address);
  return request;
}

}  // namespace

// From the adapter list (no name lookup, so no DNS wait and no stale
// hosts-file entry).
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
      uint32_t value = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
      if ((value >> 24) == 127) continue;
      addresses.push_back(FormatIPv4(value));
    }
  }
  return addresses;
}

bool OwnHostNameIPv4(std::vector<std::string>* addresses) {
  addresses->clear();
  if (!StartWinsock()) return false;
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
  addrinfo* list = nullptr;
  if (::getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
  for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    addresses->push_back(FormatIPv4(ntohl(address->sin_addr.s_addr)));
  }
  ::freeaddrinfo(list);
  return true;
}

bool ResolveIPv4(const char* name, uint32_t* address, std::string* error) {
  if (name == nullptr || *name == '\0') {
    if (error != nullptr) *error = "no address given";
    return false;
  }
  if (ParseIPv4(name, address)) return true;
  if (!PlausibleHostName(name)) {
    if (error != nullptr) *error = std::string("\"") + name + "\" does not resolve";
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  if (!StartWinsock() || ::getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) {
    if (error != nullptr) *error = std::string("\"") + name + "\" does not resolve";
    return false;
  }
  *address = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(list);
  return true;
}

SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error) {
  SOCKET s = NewSocket(SOCK_DGRAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  const bool multicast = options.group != 0;
  BOOL on = TRUE;
  if (multicast) {
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  } else {
    // A unicast port is ours alone: without this another program's
    // SO_REUSEADDR could take it over.
    ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  }
  // A datagram's ICMP "port unreachable" must not end the receive loop.
  BOOL off = FALSE;
  DWORD returned = 0;
  ::WSAIoctl(s, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);
  if (options.receive_buffer > 0) {
    int size = options.receive_buffer;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
  }
  // Windows cannot bind a multicast address: the receiver binds any address.
  sockaddr_in endpoint = IPv4Endpoint(multicast ? 0 : options.interface_address, options.port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    Fail(error, "cannot bind port " + std::to_string(options.port), ::WSAGetLastError());
    ::closesocket(s);
    return kNoSocket;
  }
  if (multicast) {
    ip_mreq request = Membership(options);
    if (::setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                     sizeof request) != 0) {
      Fail(error, "cannot join group " + FormatIPv4(options.group), ::WSAGetLastError());
      ::closesocket(s);
      return kNoSocket;
    }
  }
  return static_cast<SocketHandle>(s);
}

void CloseUdpReceiver(SocketHandle socket, const UdpReceiveOptions& options) {
  if (socket == kNoSocket) return;
  if (options.group != 0) {
    ip_mreq request = Membership(options);
    ::setsockopt(AsSocket(socket), IPPROTO_IP, IP_DROP_MEMBERSHIP,
                 reinterpret_cast<const char*>(&request), sizeof request);
  }
  CloseSocket(socket);
}

int ReceiveBufferSize(SocketHandle socket) {
  int size = 0;
  int length = sizeof size;
  if (::getsockopt(AsSocket(socket), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&size),
                   &length) != 0) {
    return 0;
  }
  return size;
}

SocketHandle ConnectTcp(const char* host, int port, unsigned timeout_ms, const volatile int* stop,
                        std::string* error) {
  uint32_t address = 0;
  if (!StartWinsock()) {
    if (error != nullptr) *error = "Winsock cannot be started";
    return kNoSocket;
  }
  if (!ResolveIPv4(host, &address, error)) return kNoSocket;
  SOCKET s = NewSocket(SOCK_STREAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  const std::string peer = FormatIPv4(address) + ":" + std::to_string(port);
  if (::connect(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    int code = ::WSAGetLastError();
    if (code != WSAEWOULDBLOCK && code != WSAEINPROGRESS) {
      Fail(error, "cannot connect to " + peer, code);
      ::closesocket(s);
      return kNoSocket;
    }
    uint64_t deadline = MonotonicMs() + timeout_ms;
    for (;;) {
      if (stop != nullptr && *stop != 0) {
        if (error != nullptr) *error = "stopped while connecting to " + peer;
        ::closesocket(s);
        return kNoSocket;
      }
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      timeval wait{0, 50000};
      int rc = ::select(0, nullptr, &writable, &failed, &wait);
      if (rc > 0) {
        int so_error = 0;
        int length = sizeof so_error;
        ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &length);
        if (FD_ISSET(s, &failed) || so_error != 0) {
          Fail(error, "cannot connect to " + peer, so_error != 0 ? so_error : WSAECONNREFUSED);
          ::closesocket(s);
          return kNoSocket;
        }
        break;
      }
      if (rc < 0) {
        Fail(error, "cannot connect to " + peer, ::WSAGetLastError());
        ::closesocket(s);
        return kNoSocket;
      }
      if (MonotonicMs() >= deadline) {
        Fail(error, "cannot connect to " + peer, WSAETIMEDOUT);
        ::closesocket(s);
        return kNoSocket;
      }
    }
  }
  BOOL on = TRUE;
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  return static_cast<SocketHandle>(s);
}

SocketHandle ListenTcp(uint32_t address, int port, std::string* error) {
  SOCKET s = NewSocket(SOCK_STREAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0 ||
      ::listen(s, 4) != 0) {
    Fail(error, "cannot listen on port " + std::to_string(port), ::WSAGetLastError());
    ::closesocket(s);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
}

SocketHandle AcceptTcp(SocketHandle listener, unsigned timeout_ms) {
  if (WaitReadable(listener, timeout_ms) != 1) return kNoSocket;
  SOCKET s = ::accept(AsSocket(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
  return static_cast<SocketHandle>(s);
}

SocketHandle OpenUdpSender(uint32_t multicast_interface, std::string* error) {
  SOCKET s = NewSocket(SOCK_DGRAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  in_addr out{};
  out.s_addr = htonl(multicast_interface);
  ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&out), sizeof out);
  DWORD ttl = 1, loop = 1;
  ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl), sizeof ttl);
  ::setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, reinterpret_cast<const char*>(&loop), sizeof loop);
  return static_cast<SocketHandle>(s);
}

int BoundPort(SocketHandle socket) {
  sockaddr_in endpoint{};
  int length = sizeof endpoint;
  if (::getsockname(AsSocket(socket), reinterpret_cast<sockaddr*>(&endpoint), &length) != 0) {
    return 0;
  }
  return ntohs(endpoint.sin_port);
}

int WaitReadable(SocketHandle socket, unsigned timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(AsSocket(socket), &readable);
  timeval wait{static_cast<long>(timeout_ms / 1000), static_cast<long>(timeout_ms % 1000) * 1000};
  int rc = ::select(0, &readable, nullptr, nullptr, &wait);
  if (rc > 0) return 1;
  return rc == 0 ? 0 : -1;
}

int SocketReceive(SocketHandle socket, void* buffer, int size, uint32_t* from) {
  sockaddr_in sender{};
  int length = sizeof sender;
  int n = ::recvfrom(AsSocket(socket), static_cast<char*>(buffer), size, 0,
                     from != nullptr ? reinterpret_cast<sockaddr*>(&sender) : nullptr,
                     from != nullptr ? &length : nullptr);
  if (n >= 0) {
    if (from != nullptr) *from = sender.sin_family == AF_INET ? ntohl(sender.sin_addr.s_addr) : 0;
    return n;
  }
  int code = ::WSAGetLastError();
  if (code == WSAEWOULDBLOCK || code == WSAEINTR || code == WSAECONNRESET) {
    // A stream's reset is a failure; a datagram socket's is an ICMP echo of
    // an earlier send and carries nothing.
    int type = 0;
    int length = sizeof type;
    ::getsockopt(AsSocket(socket), SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length);
    if (code == WSAECONNRESET && type == SOCK_STREAM) return kReceiveFailed;
    return kReceiveNothing;
  }
  return kReceiveFailed;
}

bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size) {
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  for (;;) {
    int n = ::sendto(AsSocket(socket), static_cast<const char*>(data), size, 0,
                     reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint);
    if (n == size) return true;
    int code = ::WSAGetLastError();
    if (n < 0 && (code == WSAEWOULDBLOCK || code == WSAENOBUFS)) {
      ::Sleep(1);
      continue;
    }
    return false;
  }
}

bool SendAll(SocketHandle socket, const void* data, int size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int n = ::send(AsSocket(socket), p, size, 0);
    if (n > 0) {
      p += n;
      size -= n;
      continue;
    }
    if (n < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(AsSocket(socket), &writable);
      timeval wait{0, 50000};
      ::select(0, nullptr, &writable, nullptr, &wait);
      continue;
    }
    return false;
  }
  return true;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) ::closesocket(AsSocket(socket));
}

}  // namespace zv::plat
