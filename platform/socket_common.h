// What the POSIX and Winsock socket layers share: error messages, IPv4
// endpoints, socket options, name lookups and the option handling of the
// receivers and senders. The platform calls (creating, waiting, sending,
// closing) stay in each platform's network.cc. Internal to the platform
// layer.
#ifndef ZARVELON_PLATFORM_SOCKET_COMMON_H_
#define ZARVELON_PLATFORM_SOCKET_COMMON_H_

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace zv::plat::net {

#ifdef _WIN32
using NativeSocket = SOCKET;
using OptionLength = int;
#else
using NativeSocket = int;
using OptionLength = socklen_t;
#endif

inline NativeSocket Native(SocketHandle socket) { return static_cast<NativeSocket>(socket); }

// Defined by each platform: false when its sockets cannot be used at all
// (Winsock that does not start).
bool SocketsReady();
// The system's text for an error code the messages below do not cover.
std::string SystemErrorText(int code);

// "what: why", why in the words a user understands where there are some.
void Fail(std::string* error, const std::string& what, int code);

sockaddr_in IPv4Endpoint(uint32_t address, int port);

// setsockopt and getsockopt for one value of the option's own type.
template <typename T>
bool SetOption(NativeSocket socket, int level, int name, const T& value) {
  return ::setsockopt(socket, level, name, reinterpret_cast<const char*>(&value),
                      static_cast<OptionLength>(sizeof value)) == 0;
}
template <typename T>
bool GetOption(NativeSocket socket, int level, int name, T* value) {
  OptionLength length = sizeof *value;
  return ::getsockopt(socket, level, name, reinterpret_cast<char*>(value), &length) == 0;
}

// A receiver's buffer size as asked for, then its group joined when it has
// one; false (with the error) when the group cannot be joined.
void SetReceiveBuffer(NativeSocket socket, const UdpReceiveOptions& options);
bool JoinGroup(NativeSocket socket, const UdpReceiveOptions& options, std::string* error);
// Multicast out on the interface, a time-to-live of 1, looped back.
void SetMulticastSending(NativeSocket socket, uint32_t multicast_interface);

}  // namespace zv::plat::net

#endif  // ZARVELON_PLATFORM_SOCKET_COMMON_H_
