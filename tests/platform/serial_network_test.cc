#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/platform.h"

#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <set>
#include <vector>

namespace zv::plat {
namespace {

#ifndef _WIN32
// A pseudo-terminal stands in for the receiver at the far end of the cable.
TEST(SerialPortTest, RawBytesBothWaysOverPseudoTerminal) {
  int far_end = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(far_end, 0);
  ASSERT_EQ(grantpt(far_end), 0);
  ASSERT_EQ(unlockpt(far_end), 0);
  std::string name = ptsname(far_end);

  HANDLE port = OpenSerialPort(name.c_str());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(OpenSerialPort(name.c_str()), nullptr) << "the port must be exclusive";
  EXPECT_FALSE(ConfigureSerialPort(port, 12345));
  ASSERT_TRUE(ConfigureSerialPort(port, 9600));

  // Raw mode: CR, LF, NUL and 0xFF pass unchanged.
  const unsigned char out[] = {0x00, 0x0D, 0x0A, 0xFF, 0x11, 0x13, 'A'};
  ASSERT_EQ(SerialWrite(port, out, sizeof out), static_cast<int>(sizeof out));
  unsigned char got[16];
  size_t have = 0;
  while (have < sizeof out) {
    ssize_t n = read(far_end, got + have, sizeof got - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), have),
            std::string(reinterpret_cast<const char*>(out), sizeof out));

  unsigned char in[8];
  EXPECT_EQ(SerialRead(port, in, sizeof in, 20), 0);  // nothing there: times out
  const unsigned char reply[] = {0x0D, 0xFE, 'z'};
  ASSERT_EQ(write(far_end, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  have = 0;
  while (have < sizeof reply) {
    int n = SerialRead(port, in + have, static_cast<int>(sizeof in - have), 1000);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), have),
            std::string(reinterpret_cast<const char*>(reply), sizeof reply));
  CloseSerialPort(port);
  close(far_end);
}
#endif

TEST(SerialPortTest, MissingPortFails) {
#ifdef _WIN32
  EXPECT_EQ(OpenSerialPort("COM219"), nullptr);
#else
  EXPECT_EQ(OpenSerialPort("/dev/zv-no-such-port"), nullptr);
  EXPECT_EQ(OpenSerialPort("/dev/null"), nullptr);  // not a terminal
#endif
  EXPECT_EQ(OpenSerialPort(nullptr), nullptr);
  EXPECT_FALSE(ConfigureSerialPort(nullptr, 9600));
}

// Whether a UDP socket can be bound to the address: only the machine's own
// addresses can be.
bool Bindable(const std::string& address) {
#ifdef _WIN32
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = inet_addr(address.c_str());
  bool ok = s != INVALID_SOCKET && bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  if (s != INVALID_SOCKET) closesocket(s);
  WSACleanup();
  return ok;
#else
  int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  bool ok = s >= 0 && inet_pton(AF_INET, address.c_str(), &at.sin_addr) == 1 &&
            bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  if (s >= 0) close(s);
  return ok;
#endif
}

TEST(NetworkTest, OwnAddressesAreDottedBindableAndNotLoopback) {
  std::vector<std::string> addresses = LocalIPv4Addresses();
  std::set<std::string> distinct(addresses.begin(), addresses.end());
  EXPECT_EQ(distinct.size(), addresses.size());
  for (const std::string& address : addresses) {
    unsigned a, b, c, d;
    char tail;
    ASSERT_EQ(std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail), 4) << address;
    EXPECT_TRUE(a <= 255 && b <= 255 && c <= 255 && d <= 255) << address;
    EXPECT_NE(a, 127u) << address;
    EXPECT_TRUE(Bindable(address)) << address << " is not an address of this machine";
  }
#ifndef _WIN32
  // The check itself: an address no machine here has is refused. (Wine
  // falls back to binding any address, so this holds only natively.)
  EXPECT_FALSE(Bindable("198.51.100.254"));
#endif
}

}  // namespace
}  // namespace zv::plat
