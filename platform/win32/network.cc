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

bool StartWinsock() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    WSADATA data;
    started = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return started;
}

using net::Native;

}  // namespace

namespace net {

bool SocketsReady(std::string* error) {
  if (StartWinsock()) return true;
  if (error != nullptr) *error = "Winsock cannot be started";
  return false;
}

std::string SystemErrorText(int code) { return "Winsock error " + std::to_string(code); }
int LastError() { return ::WSAGetLastError(); }

NativeSocket NewSocket(int type, std::string* error) {
  if (!SocketsReady(error)) return INVALID_SOCKET;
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

void CloseNative(NativeSocket socket) { ::closesocket(socket); }

bool ConnectUnderWay(int code) { return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS; }

int WaitConnected(NativeSocket socket, unsigned wait_ms, int* code) {
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(socket, &writable);
  FD_SET(socket, &failed);
  timeval wait{static_cast<long>(wait_ms / 1000), static_cast<long>(wait_ms % 1000) * 1000};
  int rc = ::select(0, nullptr, &writable, &failed, &wait);
  if (rc > 0) {
    int so_error = 0;
    GetOption(socket, SOL_SOCKET, SO_ERROR, &so_error);
    // A failed connect may leave no error behind: it was refused.
    *code = so_error != 0 ? so_error : FD_ISSET(socket, &failed) ? WSAECONNREFUSED : 0;
    return 1;
  }
  if (rc == 0) return 0;
  *code = ::WSAGetLastError();
  return -1;
}

void PrepareUdpReceiver(NativeSocket socket, bool multicast) {
  const BOOL on = TRUE;
  // A unicast port is ours alone: without SO_EXCLUSIVEADDRUSE another
  // program's SO_REUSEADDR could take it over.
  SetOption(socket, SOL_SOCKET, multicast ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE, on);
  // A datagram's ICMP "port unreachable" must not end the receive loop.
  BOOL off = FALSE;
  DWORD returned = 0;
  ::WSAIoctl(socket, SIO_UDP_CONNRESET, &off, sizeof off, nullptr, 0, &returned, nullptr,
             nullptr);
}

// Windows cannot bind a multicast address: the receiver binds any address.
uint32_t UdpReceiverBindAddress(const UdpReceiveOptions& options) {
  return options.group != 0 ? 0 : options.interface_address;
}

// No SO_REUSEADDR: on Windows it would let another socket take the port.
void PrepareListener(NativeSocket) {}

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

SocketHandle AcceptTcp(SocketHandle listener, unsigned timeout_ms) {
  if (WaitReadable(listener, timeout_ms) != 1) return kNoSocket;
  SOCKET s = ::accept(Native(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) return kNoSocket;
  u_long non_blocking = 1;
  ::ioctlsocket(s, FIONBIO, &non_blocking);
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
    if (code == WSAECONNRESET && type == SOCK_STREAM) {
      net::NoteReceiveError(code);
      return kReceiveFailed;
    }
    return kReceiveNothing;
  }
  net::NoteReceiveError(code);
  return kReceiveFailed;
}

// Winsock has no call for several datagrams: one recvfrom each.
int ReceiveDatagrams(SocketHandle socket, DatagramSlot* slots, int count) {
  int n = 0;
  while (n < count) {
    int size = SocketReceive(socket, slots[n].data, slots[n].capacity, &slots[n].from);
    if (size == kReceiveFailed) return n > 0 ? n : kReceiveFailed;
    if (size == kReceiveNothing) break;
    slots[n++].size = size;
  }
  return n;
}

bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size) {
  sockaddr_in endpoint = net::IPv4Endpoint(address, port);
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
