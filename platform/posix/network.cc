// POSIX sockets and the host's own addresses.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"

namespace zv::plat {
namespace {

std::string ErrorText(int code) {
  switch (code) {
    case EADDRINUSE:
      return "the port is in use";
    case ECONNREFUSED:
      return "the connection was refused";
    case ETIMEDOUT:
      return "the connection timed out";
    case ENETUNREACH:
    case EHOSTUNREACH:
      return "the host cannot be reached";
    case EADDRNOTAVAIL:
      return "the address is not one of this computer's";
    case EACCES:
      return "permission denied";
    default:
      return std::strerror(code);
  }
}

void Fail(std::string* error, const std::string& what, int code) {
  if (error != nullptr) *error = what + ": " + ErrorText(code);
}

sockaddr_in IPv4Endpoint(uint32_t address, int port) {
  sockaddr_in endpoint{};
  endpoint.sin_family = AF_INET;
  endpoint.sin_addr.s_addr = htonl(address);
  endpoint.sin_port = htons(static_cast<uint16_t>(port));
  return endpoint;
}

int NewSocket(int type) {
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  return fd;
}

ip_mreq Membership(const UdpReceiveOptions& options) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(options.group);
  request.imr_interface.s_addr = htonl(options.interface_address);
  return request;
}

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

bool OwnHostNameIPv4(std::vector<std::string>* addresses) {
  addresses->clear();
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return false;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
  addrinfo* list = nullptr;
  if (getaddrinfo(name, nullptr, &hints, &list) != 0) return false;
  for (addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    addresses->push_back(FormatIPv4(ntohl(address->sin_addr.s_addr)));
  }
  freeaddrinfo(list);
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
  int rc = getaddrinfo(name, nullptr, &hints, &list);
  if (rc != 0 || list == nullptr) {
    if (error != nullptr) *error = std::string("\"") + name + "\" does not resolve";
    return false;
  }
  *address = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(list);
  return true;
}

SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error) {
  int fd = NewSocket(SOCK_DGRAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  const bool multicast = options.group != 0;
  int on = 1;
  if (multicast) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (options.receive_buffer > 0) {
    int size = options.receive_buffer;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  // A multicast receiver binds the group, so it gets that group's datagrams
  // only and not those of others sharing the port.
  uint32_t bind_address = multicast ? options.group : options.interface_address;
  sockaddr_in endpoint = IPv4Endpoint(bind_address, options.port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    Fail(error, "cannot bind port " + std::to_string(options.port), errno);
    ::close(fd);
    return kNoSocket;
  }
  if (multicast) {
    ip_mreq request = Membership(options);
    if (setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0) {
      Fail(error, "cannot join group " + FormatIPv4(options.group), errno);
      ::close(fd);
      return kNoSocket;
    }
  }
  return fd;
}

void CloseUdpReceiver(SocketHandle socket, const UdpReceiveOptions& options) {
  if (socket == kNoSocket) return;
  if (options.group != 0) {
    ip_mreq request = Membership(options);
    setsockopt(static_cast<int>(socket), IPPROTO_IP, IP_DROP_MEMBERSHIP, &request, sizeof request);
  }
  CloseSocket(socket);
}

int ReceiveBufferSize(SocketHandle socket) {
  int size = 0;
  socklen_t length = sizeof size;
  if (getsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVBUF, &size, &length) != 0) return 0;
  return size;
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
    socklen_t length = sizeof code;
    getsockopt(fd, SOL_SOCKET, SO_ERROR, &code, &length);
    if (code != 0) {
      Fail(error, "cannot connect to " + peer, code);
      ::close(fd);
      return kNoSocket;
    }
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

SocketHandle ListenTcp(uint32_t address, int port, std::string* error) {
  int fd = NewSocket(SOCK_STREAM);
  if (fd < 0) {
    Fail(error, "cannot create a socket", errno);
    return kNoSocket;
  }
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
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
  in_addr out{};
  out.s_addr = htonl(multicast_interface);
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out);
  unsigned char ttl = 1, loop = 1;
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
  setsockopt(fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
  return fd;
}

int BoundPort(SocketHandle socket) {
  sockaddr_in endpoint{};
  socklen_t length = sizeof endpoint;
  if (getsockname(static_cast<int>(socket), reinterpret_cast<sockaddr*>(&endpoint), &length) != 0) {
    return 0;
  }
  return ntohs(endpoint.sin_port);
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
