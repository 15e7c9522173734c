// The socket code that is the same on every platform; see socket_common.h.
#include "platform/socket_common.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <errno.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <unistd.h>
#endif

#include <vector>

namespace zv::plat {
namespace net {
namespace {

#ifdef _WIN32
constexpr int kAddressInUse = WSAEADDRINUSE, kRefused = WSAECONNREFUSED,
              kTimedOut = WSAETIMEDOUT, kNetworkUnreachable = WSAENETUNREACH,
              kHostUnreachable = WSAEHOSTUNREACH, kAddressNotAvailable = WSAEADDRNOTAVAIL,
              kAccess = WSAEACCES, kReset = WSAECONNRESET, kAborted = WSAECONNABORTED;
#else
constexpr int kAddressInUse = EADDRINUSE, kRefused = ECONNREFUSED, kTimedOut = ETIMEDOUT,
              kNetworkUnreachable = ENETUNREACH, kHostUnreachable = EHOSTUNREACH,
              kAddressNotAvailable = EADDRNOTAVAIL, kAccess = EACCES, kReset = ECONNRESET,
              kAborted = ECONNABORTED;
#endif

std::string ErrorText(int code) {
  if (code == kAddressInUse) return "the port is in use";
  if (code == kRefused) return "the connection was refused";
  if (code == kTimedOut) return "the connection timed out";
  if (code == kNetworkUnreachable || code == kHostUnreachable) return "the host cannot be reached";
  if (code == kAddressNotAvailable) return "the address is not one of this computer's";
  if (code == kAccess) return "permission denied";
  if (code == kReset) return "the connection was reset by the peer";
  if (code == kAborted) return "the connection was aborted";
  return SystemErrorText(code);
}

// Joining and dropping both build their request here, so the two name the same group and
// interface. The options hold addresses in host order; the socket call wants network order.
ip_mreq Membership(const UdpReceiveOptions& options) {
  ip_mreq request{};
  request.imr_multiaddr.s_addr = htonl(options.group);
  request.imr_interface.s_addr = htonl(options.interface_address);
  return request;
}

std::string DoesNotResolve(const char* name) {
  return std::string("\"") + name + "\" does not resolve";
}

}  // namespace

thread_local int t_receive_error = 0;

void NoteReceiveError(int code) { t_receive_error = code; }

// Callers pass LastError() as an argument, so the code is read before they close the socket, which
// could overwrite it.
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

}  // namespace net

std::string LastReceiveError() { return net::ErrorText(net::t_receive_error); }

bool OwnHostNameIPv4(std::vector<std::string>* addresses) {
  // Cleared before anything can fail, so a false return leaves an empty list and not an earlier
  // result.
  addresses->clear();
  if (!net::SocketsReady(nullptr)) return false;
  char name[256] = {};
  // The last byte of the zeroed buffer is withheld from the call, so the name stays terminated
  // even if the system cuts it short.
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

// Tries the cheap answers first: a numeric address is parsed without a lookup, and the resolver is
// asked last. When it returns several addresses, the first is used.
bool ResolveIPv4(const char* name, uint32_t* address, std::string* error) {
  if (name == nullptr || *name == '\0') {
    if (error != nullptr) *error = "no address given";
    return false;
  }
  if (ParseIPv4(name, address)) return true;
  // Only a name that could be one is looked up: what a user typed never
  // reaches the resolver as anything else.
  if (!PlausibleHostName(name)) {
    if (error != nullptr) *error = net::DoesNotResolve(name);
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  // SocketsReady has to come before getaddrinfo, which on Windows needs Winsock started. Its own
  // reason is not asked for, so either failure reads as a name that does not resolve.
  if (!net::SocketsReady(nullptr) || ::getaddrinfo(name, nullptr, &hints, &list) != 0 || list == nullptr) {
    if (error != nullptr) *error = net::DoesNotResolve(name);
    return false;
  }
  *address = ntohl(reinterpret_cast<const sockaddr_in*>(list->ai_addr)->sin_addr.s_addr);
  ::freeaddrinfo(list);
  return true;
}

// Pass the options the socket was opened with, as the group and interface identify the membership
// to drop. The result is ignored because closing the socket ends the membership too.
void CloseUdpReceiver(SocketHandle socket, const UdpReceiveOptions& options) {
  if (socket == kNoSocket) return;
  if (options.group != 0) {
    net::SetOption(net::Native(socket), IPPROTO_IP, IP_DROP_MEMBERSHIP, net::Membership(options));
  }
  CloseSocket(socket);
}

// Returns 0 when the size cannot be read. Linux reports double the size that was requested, so the
// value need not equal receive_buffer.
int ReceiveBufferSize(SocketHandle socket) {
  int size = 0;
  return net::GetOption(net::Native(socket), SOL_SOCKET, SO_RCVBUF, &size) ? size : 0;
}

SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error) {
  net::NativeSocket s = net::NewSocket(SOCK_DGRAM, error);
  if (s == net::kInvalidSocket) return kNoSocket;
  const bool multicast = options.group != 0;
  // Has to precede bind: address reuse has no effect on a bind that has already been done.
  net::PrepareUdpReceiver(s, multicast);
  // A refused size does not fail the open; ReceiveBufferSize tells what the socket really got.
  if (options.receive_buffer > 0) net::SetOption(s, SOL_SOCKET, SO_RCVBUF, options.receive_buffer);
  sockaddr_in endpoint = net::IPv4Endpoint(net::UdpReceiverBindAddress(options), options.port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    net::Fail(error, "cannot bind port " + std::to_string(options.port), net::LastError());
    net::CloseNative(s);
    return kNoSocket;
  }
  if (multicast &&
      !net::SetOption(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, net::Membership(options))) {
    net::Fail(error, "cannot join group " + FormatIPv4(options.group), net::LastError());
    net::CloseNative(s);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
}

// Only creating the socket can fail the call; the multicast options are set without checking.
// Interface 0 leaves the choice of interface to the system.
SocketHandle OpenUdpSender(uint32_t multicast_interface, std::string* error) {
  net::NativeSocket s = net::NewSocket(SOCK_DGRAM, error);
  if (s == net::kInvalidSocket) return kNoSocket;
  in_addr out{};
  out.s_addr = htonl(multicast_interface);
  net::SetOption(s, IPPROTO_IP, IP_MULTICAST_IF, out);
  // An int is what Winsock takes, and Linux takes it as well as a byte.
  const int ttl = 1, loop = 1;
  net::SetOption(s, IPPROTO_IP, IP_MULTICAST_TTL, ttl);
  net::SetOption(s, IPPROTO_IP, IP_MULTICAST_LOOP, loop);
  return static_cast<SocketHandle>(s);
}

// Port 0 lets the system pick a free port, which BoundPort then reports.
SocketHandle ListenTcp(uint32_t address, int port, std::string* error) {
  net::NativeSocket s = net::NewSocket(SOCK_STREAM, error);
  if (s == net::kInvalidSocket) return kNoSocket;
  net::PrepareListener(s);
  sockaddr_in endpoint = net::IPv4Endpoint(address, port);
  if (::bind(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0 ||
      ::listen(s, 4) != 0) {
    net::Fail(error, "cannot listen on port " + std::to_string(port), net::LastError());
    net::CloseNative(s);
    return kNoSocket;
  }
  return static_cast<SocketHandle>(s);
}

SocketHandle ConnectTcp(const char* host, int port, unsigned timeout_ms, const volatile int* stop,
                        std::string* error) {
  if (!net::SocketsReady(error)) return kNoSocket;
  uint32_t address = 0;
  if (!ResolveIPv4(host, &address, error)) return kNoSocket;
  net::NativeSocket s = net::NewSocket(SOCK_STREAM, error);
  if (s == net::kInvalidSocket) return kNoSocket;
  sockaddr_in endpoint = net::IPv4Endpoint(address, port);
  const std::string peer = FormatIPv4(address) + ":" + std::to_string(port);
  auto fail = [&](int code) {
    net::Fail(error, "cannot connect to " + peer, code);
    net::CloseNative(s);
    return kNoSocket;
  };
  if (::connect(s, reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint) != 0) {
    int code = net::LastError();
    if (!net::ConnectUnderWay(code)) return fail(code);
    const uint64_t deadline = MonotonicMs() + timeout_ms;
    for (;;) {
      // Checked every 50 ms, so a stop never waits for the time-out.
      if (stop != nullptr && __atomic_load_n(stop, __ATOMIC_ACQUIRE) != 0) {
        if (error != nullptr) *error = "stopped while connecting to " + peer;
        net::CloseNative(s);
        return kNoSocket;
      }
      int rc = net::WaitConnected(s, 50, &code);
      if (rc > 0 && code == 0) break;
      if (rc != 0) return fail(code);
      if (MonotonicMs() >= deadline) return fail(net::kTimedOut);
    }
  }
  net::SetOption(s, IPPROTO_TCP, TCP_NODELAY, 1);
  return static_cast<SocketHandle>(s);
}

// Gives the port in host order, or 0 when the socket's address cannot be read.
int BoundPort(SocketHandle socket) {
  sockaddr_in endpoint{};
  net::OptionLength length = sizeof endpoint;
  if (::getsockname(net::Native(socket), reinterpret_cast<sockaddr*>(&endpoint), &length) != 0) {
    return 0;
  }
  return ntohs(endpoint.sin_port);
}

}  // namespace zv::plat
