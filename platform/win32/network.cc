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
#include "platform/socket_common.h"

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace zv::plat {
namespace {

using net::Fail;
using net::IPv4Endpoint;
using net::Native;
using net::SetOption;

bool StartWinsock() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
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

}  // namespace

namespace net {

bool SocketsReady() { return StartWinsock(); }
std::string SystemErrorText(int code) { return "Winsock error " + std::to_string(code); }

}  // namespace net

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

SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error) {
  SOCKET s = NewSocket(SOCK_DGRAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  const bool multicast = options.group != 0;
  const BOOL on = TRUE;
  // A unicast port is ours alone: without SO_EXCLUSIVEADDRUSE another
  // program's SO_REUSEADDR could take it over.
  SetOption(s, SOL_SOCKET, multicast ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE, on);
  // A datagram's ICMP "port unreachable" must not end the receive loop.
  BOOL off = FALSE;
  DWORD returned = 0;
  ::WSAIoctl(s, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr, nullptr);
  net::SetReceiveBuffer(s, options);
  // Windows cannot bind a multicast address: the receiver binds any address.
  sockaddr_in endpoint = IPv4Endpoint(multicast ? 0 : options.interface_address, options.port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    Fail(error, "cannot bind port " + std::to_string(options.port), ::WSAGetLastError());
    ::closesocket(s);
    return kNoSocket;
  }
  if (!net::JoinGroup(s, options, error)) {
    ::closesocket(s);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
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
        net::GetOption(s, SOL_SOCKET, SO_ERROR, &so_error);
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
  SetOption(s, IPPROTO_TCP, TCP_NODELAY, TRUE);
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
  SOCKET s = ::accept(Native(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
  return static_cast<SocketHandle>(s);
}

SocketHandle OpenUdpSender(uint32_t multicast_interface, std::string* error) {
  SOCKET s = NewSocket(SOCK_DGRAM, error);
  if (s == INVALID_SOCKET) return kNoSocket;
  net::SetMulticastSending(s, multicast_interface);
  return static_cast<SocketHandle>(s);
}

int WaitReadable(SocketHandle socket, unsigned timeout_ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(Native(socket), &readable);
  timeval wait{static_cast<long>(timeout_ms / 1000), static_cast<long>(timeout_ms % 1000) * 1000};
  int rc = ::select(0, &readable, nullptr, nullptr, &wait);
  if (rc > 0) return 1;
  return rc == 0 ? 0 : -1;
}

int SocketReceive(SocketHandle socket, void* buffer, int size, uint32_t* from) {
  sockaddr_in sender{};
  int length = sizeof sender;
  int n = ::recvfrom(Native(socket), static_cast<char*>(buffer), size, 0,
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
    net::GetOption(Native(socket), SOL_SOCKET, SO_TYPE, &type);
    if (code == WSAECONNRESET && type == SOCK_STREAM) return kReceiveFailed;
    return kReceiveNothing;
  }
  return kReceiveFailed;
}

bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size) {
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  for (;;) {
    int n = ::sendto(Native(socket), static_cast<const char*>(data), size, 0,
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
    int n = ::send(Native(socket), p, size, 0);
    if (n > 0) {
      p += n;
      size -= n;
      continue;
    }
    if (n < 0 && ::WSAGetLastError() == WSAEWOULDBLOCK) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(Native(socket), &writable);
      timeval wait{0, 50000};
      ::select(0, nullptr, &writable, nullptr, &wait);
      continue;
    }
    return false;
  }
  return true;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) ::closesocket(Native(socket));
}

}  // namespace zv::plat
