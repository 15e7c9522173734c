// POSIX sockets and the host's own addresses.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/socket_common.h"

namespace zv::plat {
namespace net {

bool SocketsReady() { return true; }
std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace net

namespace {

using net::Fail;
using net::IPv4Endpoint;
using net::SetOption;

int NewSocket(int type) { return ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

}  // namespace

std::vector<std::string> LocalIPv4Addresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    addresses.push_back(FormatIPv4(ntohl(address->sin_addr.s_addr)));
  }
  freeifaddrs(list);
  return addresses;
}

SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error) {
  int fd = NewSocket(SOCK_DGRAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  const bool multicast = options.group != 0;
  if (multicast) SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  net::SetReceiveBuffer(fd, options);
  // A multicast receiver binds the group, so it gets that group's datagrams
  // only and not those of others sharing the port.
  uint32_t bind_address = multicast ? options.group : options.interface_address;
  sockaddr_in endpoint = IPv4Endpoint(bind_address, options.port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    Fail(error, "cannot bind port " + std::to_string(options.port), errno);
    ::close(fd);
    return kNoSocket;
  }
  if (!net::JoinGroup(fd, options, error)) {
    ::close(fd);
    return kNoSocket;
  }
  return fd;
}

SocketHandle ConnectTcp(const char* host, int port, unsigned timeout_ms, const volatile int* stop,
                        std::string* error) {
  uint32_t address = 0;
  if (!ResolveIPv4(host, &address, error)) return kNoSocket;
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  const std::string peer = FormatIPv4(address) + ":" + std::to_string(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    if (errno != EINPROGRESS) {
      Fail(error, "cannot connect to " + peer, errno);
      ::close(fd);
      return kNoSocket;
    }
    uint64_t deadline = MonotonicMs() + timeout_ms;
    for (;;) {
      if (stop != nullptr && *stop != 0) {
        if (error != nullptr) *error = "stopped while connecting to " + peer;
        ::close(fd);
        return kNoSocket;
      }
      pollfd wait{fd, POLLOUT, 0};
      int rc = ::poll(&wait, 1, 50);
      if (rc > 0) break;
      if (rc < 0 && errno != EINTR) {
        Fail(error, "cannot connect to " + peer, errno);
        ::close(fd);
        return kNoSocket;
      }
      if (MonotonicMs() >= deadline) {
        Fail(error, "cannot connect to " + peer, ETIMEDOUT);
        ::close(fd);
        return kNoSocket;
      }
    }
    int code = 0;
    net::GetOption(fd, SOL_SOCKET, SO_ERROR, &code);
    if (code != 0) {
      Fail(error, "cannot connect to " + peer, code);
      ::close(fd);
      return kNoSocket;
    }
  }
  SetOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  return fd;
}

SocketHandle ListenTcp(uint32_t address, int port, std::string* error) {
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  SetOption(fd, SOL_SOCKET, SO_REUSEADDR, 1);
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0 ||
      ::listen(fd, 4) != 0) {
    Fail(error, "cannot listen on port " + std::to_string(port), errno);
    ::close(fd);
    return kNoSocket;
  }
  return fd;
}

SocketHandle AcceptTcp(SocketHandle listener, unsigned timeout_ms) {
  if (WaitReadable(listener, timeout_ms) != 1) return kNoSocket;
  int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return fd < 0 ? kNoSocket : fd;
}

SocketHandle OpenUdpSender(uint32_t multicast_interface, std::string* error) {
  int fd = NewSocket(SOCK_DGRAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  net::SetMulticastSending(fd, multicast_interface);
  return fd;
}

int WaitReadable(SocketHandle socket, unsigned timeout_ms) {
  pollfd wait{static_cast<int>(socket), POLLIN, 0};
  int rc = ::poll(&wait, 1, static_cast<int>(timeout_ms));
  if (rc > 0) return 1;
  if (rc == 0 || errno == EINTR) return 0;
  return -1;
}

int SocketReceive(SocketHandle socket, void* buffer, int size, uint32_t* from) {
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  ssize_t n = ::recvfrom(static_cast<int>(socket), buffer, static_cast<size_t>(size), 0,
                         from != nullptr ? reinterpret_cast<sockaddr*>(&sender) : nullptr,
                         from != nullptr ? &length : nullptr);
  if (n >= 0) {
    if (from != nullptr) *from = sender.sin_family == AF_INET ? ntohl(sender.sin_addr.s_addr) : 0;
    return static_cast<int>(n);
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return kReceiveNothing;
  return kReceiveFailed;
}

bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size) {
  sockaddr_in endpoint = IPv4Endpoint(address, port);
  for (;;) {
    ssize_t n = ::sendto(static_cast<int>(socket), data, static_cast<size_t>(size), 0,
                         reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint);
    if (n == size) return true;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
      pollfd wait{static_cast<int>(socket), POLLOUT, 0};
      ::poll(&wait, 1, 10);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

bool SendAll(SocketHandle socket, const void* data, int size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::send(static_cast<int>(socket), p, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      size -= static_cast<int>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      pollfd wait{static_cast<int>(socket), POLLOUT, 0};
      ::poll(&wait, 1, 50);
      continue;
    }
    return false;
  }
  return true;
}

void CloseSocket(SocketHandle socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

}  // namespace zv::plat
