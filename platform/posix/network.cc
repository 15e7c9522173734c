// POSIX sockets and the host's own addresses.
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/socket_common.h"

namespace zv::plat {
namespace net {

// POSIX sockets need no start-up step, so this cannot fail and leaves the error text alone.
bool SocketsReady(std::string*) { return true; }
std::string SystemErrorText(int code) { return std::strerror(code); }
int LastError() { return errno; }

NativeSocket NewSocket(int type, std::string* error) {
  // Setting both flags at creation leaves no moment in which the socket could block or be
  // inherited by a program started from another thread.
  int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) Fail(error, "cannot create a socket", errno);
  return fd < 0 ? kInvalidSocket : fd;
}

void CloseNative(NativeSocket socket) { ::close(socket); }

bool ConnectUnderWay(int code) { return code == EINPROGRESS; }

// Returns 1 once the connect has ended, well or badly, with the outcome in code; 0 when it is
// still under way; -1 when poll itself failed.
int WaitConnected(NativeSocket socket, unsigned wait_ms, int* code) {
  pollfd wait{socket, POLLOUT, 0};
  int rc = ::poll(&wait, 1, static_cast<int>(wait_ms));
  if (rc > 0) {
    *code = 0;
    // A refused connect also makes the socket ready, so only SO_ERROR tells success (0) from
    // failure.
    GetOption(socket, SOL_SOCKET, SO_ERROR, code);
    return 1;
  }
  // An interrupted wait counts as a time-out: the connect goes on and can be waited for again.
  if (rc == 0 || errno == EINTR) return 0;
  *code = errno;
  return -1;
}

void PrepareUdpReceiver(NativeSocket socket, bool multicast) {
  // Unicast sockets go without the option, so that binding a port already in use fails.
  if (multicast) SetOption(socket, SOL_SOCKET, SO_REUSEADDR, 1);
}

// A multicast receiver binds the group, so it gets that group's datagrams
// only and not those of others sharing the port.
uint32_t UdpReceiverBindAddress(const UdpReceiveOptions& options) {
  return options.group != 0 ? options.group : options.interface_address;
}

// Lets a restarted listener bind its port while old connections on it are still in TIME_WAIT.
void PrepareListener(NativeSocket socket) { SetOption(socket, SOL_SOCKET, SO_REUSEADDR, 1); }

}  // namespace net

std::vector<std::string> LocalIPv4Addresses() {
  std::vector<std::string> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return addresses;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // getifaddrs lists an interface once per address, and the address is null for one that has
    // none.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    addresses.push_back(FormatIPv4(ntohl(address->sin_addr.s_addr)));
  }
  freeifaddrs(list);
  return addresses;
}

SocketHandle AcceptTcp(SocketHandle listener, unsigned timeout_ms) {
  if (WaitReadable(listener, timeout_ms) != 1) return kNoSocket;
  // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
  // are given again. A connection that vanished after the wait makes this fail instead of block.
  int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  return fd < 0 ? kNoSocket : fd;
}

int WaitReadable(SocketHandle socket, unsigned timeout_ms) {
  pollfd wait{static_cast<int>(socket), POLLIN, 0};
  int rc = ::poll(&wait, 1, static_cast<int>(timeout_ms));
  // Errors and hang-ups also count as readable; the receive that follows reports them.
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
    // TCP fills in no sender, so the zeroed family is not AF_INET and the address becomes 0.
    if (from != nullptr) *from = sender.sin_family == AF_INET ? ntohl(sender.sin_addr.s_addr) : 0;
    return static_cast<int>(n);
  }
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return kReceiveNothing;
  net::NoteReceiveError(errno);
  return kReceiveFailed;
}

// Takes at most 64 datagrams a call, the size of the arrays on the stack: with 100 slots and 100
// datagrams waiting, 64 are filled and the rest stay queued for the next call.
int ReceiveDatagrams(SocketHandle socket, DatagramSlot* slots, int count) {
  constexpr int kMost = 64;
  if (count > kMost) count = kMost;
  mmsghdr messages[kMost];
  iovec pieces[kMost];
  sockaddr_in senders[kMost];
  for (int i = 0; i < count; ++i) {
    pieces[i] = {slots[i].data, static_cast<size_t>(slots[i].capacity)};
    messages[i] = {};
    messages[i].msg_hdr.msg_iov = &pieces[i];
    messages[i].msg_hdr.msg_iovlen = 1;
    messages[i].msg_hdr.msg_name = &senders[i];
    // The kernel overwrites this length with the address's real size, so it is set afresh for
    // every call.
    messages[i].msg_hdr.msg_namelen = sizeof senders[i];
  }
  int n = ::recvmmsg(static_cast<int>(socket), messages, static_cast<unsigned>(count), MSG_DONTWAIT,
                     nullptr);
  if (n < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
    net::NoteReceiveError(errno);
    return kReceiveFailed;
  }
  // Slots from n onward keep their earlier size and sender, so callers must go by the returned
  // count.
  for (int i = 0; i < n; ++i) {
    slots[i].size = static_cast<int>(messages[i].msg_len);
    slots[i].from = senders[i].sin_family == AF_INET ? ntohl(senders[i].sin_addr.s_addr) : 0;
  }
  return n;
}

bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size) {
  sockaddr_in endpoint = net::IPv4Endpoint(address, port);
  for (;;) {
    ssize_t n = ::sendto(static_cast<int>(socket), data, static_cast<size_t>(size), 0,
                         reinterpret_cast<sockaddr*>(&endpoint), sizeof endpoint);
    if (n == size) return true;
    // Nothing of the datagram was queued, so after a wait of up to 10 ms the same one is sent
    // again from the start.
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
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process.
    ssize_t n = ::send(static_cast<int>(socket), p, static_cast<size_t>(size), MSG_NOSIGNAL);
    if (n > 0) {
      // A stream socket may take only part: of 1000 bytes with 600 taken, the next round sends the
      // remaining 400.
      p += n;
      size -= static_cast<int>(n);
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      // The wait ends early once there is room; after 50 ms the send is tried again anyway.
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
