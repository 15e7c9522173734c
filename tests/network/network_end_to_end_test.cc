// The reference host streaming from Zarvelon_Network, loaded as a file:
// a sender of ours sends RTP to the loopback interface while the host
// writes exactly the packets it was asked for.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/host/end_to_end.h"
#include "tests/network/ts_stream.h"

namespace zv::network {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

int FreeUdpPort() {
  plat::UdpReceiveOptions options;
  options.interface_address = kLoopback;
  plat::SocketHandle s = plat::OpenUdpReceiver(options, nullptr);
  int port = plat::BoundPort(s);
  plat::CloseSocket(s);
  return port;
}

TEST(NetworkEndToEnd, TheHostWritesTheRtpStreamItReceives) {
  const int port = FreeUdpPort();
  const uint64_t wanted = 3000;
  std::atomic<bool> done{false};
  e2e::HostRun run;
  std::thread host([&] {
    run = e2e::RunHost("network_e2e",
                       "--plugin Zarvelon_Network --quiet --status --packets " +
                           std::to_string(wanted) + " -- udp://127.0.0.1:" + std::to_string(port),
                       true);
    done = true;
  });
  plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
  ASSERT_NE(sender, plat::kNoSocket);
  // Sends until the host has its packets (bounded: the stream is long enough
  // many times over).
  uint32_t next = 0;
  for (uint16_t sequence = 0; !done && next < 2000000; ++sequence, next += 7) {
    std::vector<uint8_t> d = test::RtpDatagram(sequence, test::NumberedPackets(next, 7));
    plat::SendDatagram(sender, kLoopback, port, d.data(), static_cast<int>(d.size()));
    if (sequence % 16 == 0) plat::Sleep(1);
  }
  host.join();
  plat::CloseSocket(sender);
  ASSERT_EQ(run.code, 0) << run.err;
  ASSERT_EQ(run.ts.size(), wanted * 188) << run.err;
  const uint32_t first = test::PacketNumber(&run.ts[0]);
  for (uint64_t i = 0; i < wanted; ++i) {
    ASSERT_EQ(test::PacketNumber(&run.ts[i * 188]), first + i) << i;
  }
  // The summary names the stream and what the plug-in saw of it.
  EXPECT_NE(run.out.find("tuner:         udp://127.0.0.1:" + std::to_string(port)),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" lost 0 "), std::string::npos) << run.out;
}

TEST(NetworkEndToEnd, ARefusedConnectionEndsTheHostWithoutAHang) {
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int port = plat::BoundPort(listener);
  plat::CloseSocket(listener);
  e2e::HostRun run = e2e::RunHost(
      "network_e2e_refused", "--plugin Zarvelon_Network --quiet -- tcp://127.0.0.1:" + std::to_string(port),
      false);
  // Said twice: why by the plug-in, and that nothing came by the host.
  EXPECT_EQ(run.code, 11) << run.err;
  EXPECT_NE(run.err.find("the source ended without delivering any data"), std::string::npos)
      << run.err;
  size_t signal = run.out.find("signal:");
  ASSERT_NE(signal, std::string::npos) << run.out;
  EXPECT_NE(run.out.find("the connection was refused", signal), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("packets:       0"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace zv::network
