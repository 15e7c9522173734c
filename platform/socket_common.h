// What the POSIX and Winsock socket layers share: error messages, IPv4
// endpoints, socket options, name lookups, and how receivers, senders,
// listeners and connections are set up. The platform calls (creating,
// waiting, sending, receiving, closing) stay in each platform's network.cc,
// behind the few functions declared first here. Internal to the platform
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

// ---- Defined by each platform's network.cc ----
#ifdef _WIN32
inline constexpr NativeSocket kInvalidSocket = INVALID_SOCKET;
#else
inline constexpr NativeSocket kInvalidSocket = -1;
#endif
// False, with the reason, when the platform's sockets cannot be used at all
// (Winsock that does not start).
bool SocketsReady(std::string* error);
// The system's text for an error code the messages below do not cover.
std::string SystemErrorText(int code);
// The code of the last socket call that failed.
int LastError();
// A non-blocking IPv4 socket not inherited by child processes (SOCK_DGRAM
// or SOCK_STREAM); kInvalidSocket with the error.
NativeSocket NewSocket(int type, std::string* error);
void CloseNative(NativeSocket socket);
// Whether a connect that failed with this code is still under way.
bool ConnectUnderWay(int code);
// Waits up to wait_ms for a connect under way: 1 when it has finished
// (*code its result, 0 for connected), 0 not yet, -1 when the wait failed
// (*code why).
int WaitConnected(NativeSocket socket, unsigned wait_ms, int* code);
// The options a UDP receiver needs before it binds (address reuse, ...), and
// the address it binds.
void PrepareUdpReceiver(NativeSocket socket, bool multicast);
uint32_t UdpReceiverBindAddress(const UdpReceiveOptions& options);
// The options a TCP listener needs before it binds.
void PrepareListener(NativeSocket socket);

// ---- Shared ----
// Keeps code as the reason for LastReceiveError (per thread).
void NoteReceiveError(int code);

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


}  // namespace zv::plat::net

#endif  // ZARVELON_PLATFORM_SOCKET_COMMON_H_
