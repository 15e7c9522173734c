/*
 * Checks the serial port and the network calls against the system itself, without outside hardware
 * or hosts. On POSIX systems a pseudo-terminal plays the far end of the serial cable, and the
 * mapping of line settings to termios flags is checked from tables. The socket tests stay on
 * loopback and let the system choose the ports. Receives do not wait for data, so each one that
 * expects some comes after a wait with a time limit.
 */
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

#include "platform/posix/serial_line.h"
#endif

#include <set>
#include <vector>

namespace zv::plat {
namespace {

#ifndef _WIN32
// A pseudo-terminal stands in for the receiver at the far end of the cable.
TEST(SerialPortTest, RawBytesBothWaysOverPseudoTerminal) {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  int far_end = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(far_end, 0);
  // The near end can be opened only after grantpt and unlockpt, so both come before its name is
  // used.
  ASSERT_EQ(grantpt(far_end), 0);
  ASSERT_EQ(unlockpt(far_end), 0);
  // ptsname returns a buffer that a later call may overwrite, so the name is copied.
  std::string name = ptsname(far_end);

  SerialLine odd_speed;
  // The refused open must also let go of the port: it is exclusive, so one left open here would
  // make the next open fail.
  odd_speed.baud = 12345;
  EXPECT_EQ(OpenSerialPort(name.c_str(), odd_speed), nullptr) << "a speed termios lacks";
  HANDLE port = OpenSerialPort(name.c_str(), SerialLine());
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(OpenSerialPort(name.c_str(), SerialLine()), nullptr) << "the port must be exclusive";

  // Raw mode: CR, LF, NUL and 0xFF pass unchanged.
  const unsigned char out[] = {0x00, 0x0D, 0x0A, 0xFF, 0x11, 0x13, 'A'};
  // 0x11 and 0x13 are XON and XOFF, which a terminal with software flow control would act on
  // instead of passing them through.
  ASSERT_EQ(SerialWrite(port, out, sizeof out), static_cast<int>(sizeof out));
  unsigned char got[16];
  size_t have = 0;
  // A read may return only part of what was written, so the parts are gathered until the count is
  // right.
  while (have < sizeof out) {
    ssize_t n = read(far_end, got + have, sizeof got - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  // The length is given because the data starts with a NUL, at which a C string would end.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(got), have),
            std::string(reinterpret_cast<const char*>(out), sizeof out));

  unsigned char in[8];
  EXPECT_EQ(SerialRead(port, in, sizeof in), 0);  // nothing there: returns at once
  const unsigned char reply[] = {0x0D, 0xFE, 'z'};
  ASSERT_EQ(write(far_end, reply, sizeof reply), static_cast<ssize_t>(sizeof reply));
  have = 0;
  while (have < sizeof reply) {
    // An event promises only that something may be there, not the whole reply, so wait and read
    // take turns until all 3 bytes are in.
    ASSERT_EQ(SerialWait(port), SerialWaitResult::kEvent);
    have += static_cast<size_t>(SerialRead(port, in + have, static_cast<int>(sizeof in - have)));
  }
  EXPECT_EQ(std::string(reinterpret_cast<char*>(in), have),
            std::string(reinterpret_cast<const char*>(reply), sizeof reply));
  // All data has been read by now, so the wait can end only through the wake. The state is not
  // reset by a wait, so a wake sent before the waiting thread gets there is not lost.
  SerialWake(port);
  EXPECT_EQ(SerialWait(port), SerialWaitResult::kWoken);
  EXPECT_EQ(SerialWait(port), SerialWaitResult::kWoken) << "a woken port stays woken";
  CloseSerialPort(port);
  close(far_end);
}

// A pseudo-terminal keeps 8N whatever is set, so the framing a real UART
// gets is checked on the mapping itself.
TEST(SerialPortTest, EachLineMapsOntoItsTermiosFlags) {
  // Parity counts 0 none, 1 odd, 2 even, 3 mark, 4 space, and stop bits 0 for one, 1 for one and a
  // half, 2 for two. CMSPAR makes the parity bit constant, with PARODD choosing mark. For 7, 1, 2
  // that gives CS7, PARENB and PARODD for odd parity, and CSTOPB for two stop bits. One and a half
  // stop bits are accepted with 5 data bits only.
  struct Case {
    int data_bits, parity, stop_bits;
    bool ok;
    tcflag_t flags;
  } cases[] = {
      {8, 0, 0, true, CS8},
      {7, 2, 0, true, CS7 | PARENB},
      {7, 1, 2, true, CS7 | PARENB | PARODD | CSTOPB},
      {8, 3, 0, true, CS8 | PARENB | CMSPAR | PARODD},
      {8, 4, 2, true, CS8 | PARENB | CMSPAR | CSTOPB},
      {6, 0, 2, true, CS6 | CSTOPB},
      {5, 0, 1, true, CS5 | CSTOPB},  // one and a half
      {5, 0, 0, true, CS5},
      // Refused lines leave the flags alone.
      {5, 0, 2, false, 0},  // CSTOPB would give one and a half
      {8, 0, 1, false, 0},
      {9, 0, 0, false, 0},
      {4, 0, 0, false, 0},
      {8, 5, 0, false, 0},
      {8, -1, 0, false, 0},
      {8, 0, 3, false, 0},
  };
  for (const Case& c : cases) {
    SerialLine line;
    line.data_bits = c.data_bits;
    line.parity = c.parity;
    line.stop_bits = c.stop_bits;
    // Starts at 0, so a refused line that had set some flags before giving up would show below.
    tcflag_t flags = 0;
    EXPECT_EQ(TermiosLineFlags(line, &flags), c.ok)
        << c.data_bits << " " << c.parity << " " << c.stop_bits;
    EXPECT_EQ(flags, c.flags) << c.data_bits << " " << c.parity << " " << c.stop_bits;
  }
  // Only speeds with a termios constant are taken, with no rounding to the nearest. 0 is refused
  // although termios has B0, which means hang up and is no speed.
  struct SpeedCase {
    int baud;
    bool ok;
    speed_t code;
  } speeds[] = {{9600, true, B9600},       {50, true, B50},  {4000000, true, B4000000},
                {115200, true, B115200},   {12345, false, 0}, {0, false, 0},
                {-9600, false, 0}};
  for (const SpeedCase& c : speeds) {
    speed_t code = 0;
    EXPECT_EQ(TermiosSpeed(c.baud, &code), c.ok) << c.baud;
    EXPECT_EQ(code, c.code) << c.baud;
  }
}
#endif

TEST(SerialPortTest, MissingPortFails) {
#ifdef _WIN32
  EXPECT_EQ(OpenSerialPort("COM219", SerialLine()), nullptr);
#else
  EXPECT_EQ(OpenSerialPort("/dev/zv-no-such-port", SerialLine()), nullptr);
  // A bare name without a folder is tried as well and fails in the same way.
  EXPECT_EQ(OpenSerialPort("zv-no-such-port", SerialLine()), nullptr);
  EXPECT_EQ(OpenSerialPort("/dev/null", SerialLine()), nullptr);  // not a terminal
#endif
  EXPECT_EQ(OpenSerialPort(nullptr, SerialLine()), nullptr);
  EXPECT_EQ(OpenSerialPort("", SerialLine()), nullptr);
  EXPECT_EQ(SerialWrite(nullptr, "x", 1), 0);
  // With no port there is nothing to wait for, so the call has to report failure and not block.
  EXPECT_EQ(SerialWait(nullptr), SerialWaitResult::kFailed);
}

// Whether a UDP socket can be bound to the address: only the machine's own
// addresses can be.
bool Bindable(const std::string& address) {
#ifdef _WIN32
  WSADATA wsa;
  // Winsock must be started before the first socket call. Startups are counted, so the matching
  // WSACleanup does not disturb others in the process.
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  // The port stays 0, which lets the system pick a free one, so a bind does not fail over a port
  // already in use.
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
  // The checks stop at the first failure, so neither a missing socket nor an address that does not
  // parse gets as far as bind.
  bool ok = s >= 0 && inet_pton(AF_INET, address.c_str(), &at.sin_addr) == 1 &&
            bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  if (s >= 0) close(s);
  return ok;
#endif
}

TEST(NetworkTest, OwnAddressesAreDottedBindableAndNotLoopback) {
  // A machine without a network may give an empty list, and the test then passes without checking
  // an address.
  std::vector<std::string> addresses = LocalIPv4Addresses();
  std::set<std::string> distinct(addresses.begin(), addresses.end());
  EXPECT_EQ(distinct.size(), addresses.size());
  for (const std::string& address : addresses) {
    unsigned a, b, c, d;
    char tail;
    // The extra %c catches trailing text: a plain dotted address fills 4 fields, while one with
    // anything after it fills 5 and fails.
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

TEST(NetworkTest, DottedAddressesAndNamesThatNeedNoLookup) {
  struct Case {
    const char* text;
    bool dotted;
    uint32_t value;
    bool plausible_name;
  };
  const Case cases[] = {
      {"127.0.0.1", true, 0x7F000001, false},  {"239.255.255.250", true, 0xEFFFFFFA, false},
      {"0.0.0.0", true, 0, false},             {"256.1.1.1", false, 0, false},
      {"1.2.3", false, 0, false},              {"1.2.3.4.5", false, 0, false},
      {"1.2.3.4 ", false, 0, false},           {"1.2.3.1234", false, 0, false},
      {"relay.example", false, 0, true},       {"host-1_a", false, 0, true},
      {"bad name", false, 0, false},           {"a..b", false, 0, false},
      {"", false, 0, false},                   {"x;rm", false, 0, false},
  };
  for (const Case& c : cases) {
    uint32_t value = 0xDEADBEEF;
    EXPECT_EQ(ParseIPv4(c.text, &value), c.dotted) << c.text;
    if (c.dotted) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(FormatIPv4(value), c.text);
    }
    EXPECT_EQ(PlausibleHostName(c.text), c.plausible_name) << c.text;
  }
  EXPECT_TRUE(IsMulticastIPv4(0xE0000001));
  EXPECT_FALSE(IsMulticastIPv4(0xF0000001));
  uint32_t address = 0;
  std::string error;
  EXPECT_FALSE(ResolveIPv4("no such host!", &address, &error));
  EXPECT_NE(error.find("does not resolve"), std::string::npos);
  EXPECT_TRUE(ResolveIPv4("127.0.0.1", &address, &error));
  EXPECT_EQ(address, 0x7F000001u);
}

TEST(NetworkTest, LoopbackDatagramsAndAStreamBothWays) {
  UdpReceiveOptions options;
  options.interface_address = 0x7F000001;
  std::string error;
  SocketHandle receiver = OpenUdpReceiver(options, &error);
  ASSERT_NE(receiver, kNoSocket) << error;
  // The options name no port at this point, so the one the system chose has to be asked for.
  const int port = BoundPort(receiver);
  ASSERT_GT(port, 0);
  // The port is ours alone.
  options.port = port;
  EXPECT_EQ(OpenUdpReceiver(options, &error), kNoSocket);
  EXPECT_NE(error.find("in use"), std::string::npos) << error;
  // Nothing has been sent yet. This result must differ from 0, which on a stream means that the
  // peer has closed.
  EXPECT_EQ(SocketReceive(receiver, nullptr, 0), kReceiveNothing);

  SocketHandle sender = OpenUdpSender(0x7F000001, &error);
  ASSERT_NE(sender, kNoSocket) << error;
  const char datagram[] = "one datagram";
  // sizeof counts the closing NUL, so 13 bytes travel and the received text can be compared as a C
  // string.
  ASSERT_TRUE(SendDatagram(sender, 0x7F000001, port, datagram, sizeof datagram));
  ASSERT_EQ(WaitReadable(receiver, 5000), 1);
  char got[64] = {};
  uint32_t from = 0;
  EXPECT_EQ(SocketReceive(receiver, got, sizeof got, &from), static_cast<int>(sizeof datagram));
  EXPECT_STREQ(got, datagram);
  EXPECT_EQ(from, 0x7F000001u);
  // A timeout of 0 only looks and returns. The one datagram has been taken, so nothing is left to
  // read.
  EXPECT_EQ(WaitReadable(receiver, 0), 0);
  CloseSocket(sender);
  CloseUdpReceiver(receiver, options);

  SocketHandle listener = ListenTcp(0x7F000001, 0, &error);
  ASSERT_NE(listener, kNoSocket) << error;
  const int tcp_port = BoundPort(listener);
  // One thread can do both sides because the system completes the connection while it waits in the
  // listener's queue; AcceptTcp then just picks it up.
  SocketHandle client = ConnectTcp("127.0.0.1", tcp_port, 5000, nullptr, &error);
  ASSERT_NE(client, kNoSocket) << error;
  SocketHandle server = AcceptTcp(listener, 5000);
  ASSERT_NE(server, kNoSocket);
  ASSERT_TRUE(SendAll(server, "stream", 6));
  ASSERT_EQ(WaitReadable(client, 5000), 1);
  EXPECT_EQ(SocketReceive(client, got, sizeof got), 6);
  CloseSocket(server);
  // A close makes the other side readable too, and the read that follows returns 0 bytes.
  ASSERT_EQ(WaitReadable(client, 5000), 1);
  EXPECT_EQ(SocketReceive(client, got, sizeof got), 0) << "the peer's close";
  CloseSocket(client);
  CloseSocket(listener);

  // Nobody listens there any more: refused, at once.
  EXPECT_EQ(ConnectTcp("127.0.0.1", tcp_port, 5000, nullptr, &error), kNoSocket);
  // The text tells a refusal from a connect that ran into its 5000 ms limit.
  EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

// The buffer asked for is the one the system is asked for: a large one ends
// larger than a small one (the system rounds and caps both).
TEST(NetworkTest, AReceiverGetsTheBufferItAsksFor) {
  int sizes[2] = {};
  const int asked[2] = {4096, 1 << 20};
  for (int i = 0; i < 2; ++i) {
    UdpReceiveOptions options;
    options.interface_address = 0x7F000001;
    // The size is set before opening, and what the system really granted is read back from the
    // socket.
    options.receive_buffer = asked[i];
    std::string error;
    SocketHandle receiver = OpenUdpReceiver(options, &error);
    ASSERT_NE(receiver, kNoSocket) << error;
    sizes[i] = ReceiveBufferSize(receiver);
    CloseUdpReceiver(receiver, options);
  }
  // The 1 MiB receiver is compared only with the small one, since the system's cap may be lower
  // than 1 MiB.
  EXPECT_GE(sizes[0], 4096);
  EXPECT_GT(sizes[1], sizes[0]);
}

}  // namespace
}  // namespace zv::plat
