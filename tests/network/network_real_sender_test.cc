// Real senders on the loopback interface: ffmpeg and GStreamer send a file
// as plain UDP (ffmpeg's 1472-byte datagrams, GStreamer's 4096-byte ones),
// as RTP and over TCP, and the reference host records it through
// Zarvelon_Network. What it writes must be the sent bytes exactly, from the
// first packet the synchroniser delivers to its last whole buffer.
//
// Each case waits for its listener to be there (read from /proc/net) before
// the other side starts, so nothing is lost to a late start. A tool that is
// not installed skips its cases.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/host/end_to_end.h"

namespace zv::network {
namespace {

constexpr uint32_t kLoopback = 0x7F000001;

bool Installed(const std::string& check) {
  return std::system((check + " > /dev/null 2>&1").c_str()) == 0;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::string text = e2e::Slurp(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Whether a socket of this kind is bound to the loopback port (TCP: listening).
bool Bound(const char* kind, int port) {
  std::ifstream table(std::string("/proc/net/") + kind);
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && (std::string(kind) != "tcp" || state == "0A")) return true;
  }
  return false;
}

bool WaitBound(const char* kind, int port) {
  const uint64_t deadline = plat::MonotonicMs() + 10000;
  while (!Bound(kind, port)) {
    if (plat::MonotonicMs() > deadline) return false;
    plat::Sleep(10);
  }
  return true;
}

int FreeUdpPort() {
  plat::UdpReceiveOptions options;
  options.interface_address = kLoopback;
  plat::SocketHandle s = plat::OpenUdpReceiver(options, nullptr);
  int port = plat::BoundPort(s);
  plat::CloseSocket(s);
  return port;
}

int FreeTcpPort() {
  plat::SocketHandle s = plat::ListenTcp(kLoopback, 0, nullptr);
  int port = plat::BoundPort(s);
  plat::CloseSocket(s);
  return port;
}

// The packets the host must write of a sent stream: from the first one the
// synchroniser delivers, in whole buffers.
std::vector<uint8_t> Recorded(const std::vector<uint8_t>& sent) {
  const uint64_t first = e2e::FirstDelivered(188);
  const uint64_t packets = sent.size() / 188;
  if (packets <= first) return {};
  const uint64_t whole = (packets - first) / e2e::kPacketsPerBuffer * e2e::kPacketsPerBuffer;
  return std::vector<uint8_t>(sent.begin() + static_cast<std::ptrdiff_t>(first * 188),
                              sent.begin() + static_cast<std::ptrdiff_t>((first + whole) * 188));
}

// RTP payloads as a sender of our own would take them off, for a stream
// whose bytes only the sender knows (ffmpeg muxes again for RTP). Receives
// until 300 ms pass without a datagram.
std::vector<uint8_t> CaptureRtpPayloads(plat::SocketHandle socket, bool* in_order) {
  std::vector<uint8_t> payloads, datagram(65536);
  *in_order = true;
  int last = -1;
  while (plat::WaitReadable(socket, payloads.empty() ? 10000 : 300) == 1) {
    int n = plat::SocketReceive(socket, datagram.data(), static_cast<int>(datagram.size()));
    if (n < 12) continue;
    const int sequence = datagram[2] << 8 | datagram[3];
    if (last >= 0 && sequence != ((last + 1) & 0xFFFF)) *in_order = false;
    last = sequence;
    const size_t header = 12 + 4u * (datagram[0] & 0x0F);
    if ((datagram[0] & 0x30) != 0) *in_order = false;  // no extension or padding expected
    payloads.insert(payloads.end(), datagram.begin() + static_cast<std::ptrdiff_t>(header),
                    datagram.begin() + n);
  }
  return payloads;
}

struct Case {
  std::string what;
  bool tcp = false;
  int port = 0;
  std::string sender;           // command line, %PORT% for the port
  std::vector<uint8_t> stream;  // what the sender sends
  e2e::HostRun run;
  bool ready = true;
};

std::string WithPort(std::string command, int port) {
  const std::string mark = "%PORT%";
  for (size_t at = command.find(mark); at != std::string::npos; at = command.find(mark)) {
    command.replace(at, mark.size(), std::to_string(port));
  }
  return command;
}

// Runs every case at once: UDP hosts first, then their senders; TCP senders
// (listening) first, then their hosts.
void RunAll(std::vector<Case>& cases) {
  std::vector<std::thread> threads;
  for (size_t i = 0; i < cases.size(); ++i) {
    threads.emplace_back([&cases, i] {
      Case& c = cases[i];
      const std::string base = "real_sender_" + std::to_string(i);
      const std::string sender = WithPort(c.sender, c.port);
      const uint64_t want = Recorded(c.stream).size() / 188;
      // Stops once it has every packet the stream can give, or after a
      // bound if some went missing.
      const std::string host_args = "--plugin Zarvelon_Network --quiet --seconds 20 --packets " +
                                    std::to_string(want) + " -- " +
                                    (c.tcp ? "tcp" : "udp") + "://127.0.0.1:" +
                                    std::to_string(c.port);
      if (c.tcp) {
        std::thread send([&] { e2e::RunCommand(sender, base + ".sout", base + ".serr"); });
        c.ready = WaitBound("tcp", c.port);
        if (c.ready) c.run = e2e::RunHost(base, host_args, true);
        send.join();
      } else {
        std::thread host([&] { c.run = e2e::RunHost(base, host_args, true); });
        c.ready = WaitBound("udp", c.port);
        if (c.ready) e2e::RunCommand(sender, base + ".sout", base + ".serr");
        host.join();
      }
      plat::DeleteFile((base + ".sout").c_str());
      plat::DeleteFile((base + ".serr").c_str());
    });
  }
  for (std::thread& t : threads) t.join();
}

void ExpectRecordedWhole(const Case& c) {
  SCOPED_TRACE(c.what);
  ASSERT_TRUE(c.ready) << "the listener never appeared";
  const std::vector<uint8_t> want = Recorded(c.stream);
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(c.run.code, 0) << c.run.err;
  ASSERT_EQ(c.run.ts.size(), want.size()) << c.run.out << c.run.err;
  EXPECT_TRUE(c.run.ts == want) << "the recording differs from what was sent";
  EXPECT_NE(c.run.out.find("sync losses:   0"), std::string::npos) << c.run.out;
}

class RealSenderTest : public testing::Test {
 protected:
  static constexpr char kInput[] = "real_sender_in.ts";
  static constexpr char kRemuxed[] = "real_sender_remuxed.ts";
  ~RealSenderTest() override {
    plat::DeleteFile(kInput);
    plat::DeleteFile(kRemuxed);
  }
  // About 1.2 s of MPEG-2 video and audio at 12 Mbit/s, made by ffmpeg.
  static bool MakeInput() {
    return std::system(
               "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 "
               "-f lavfi -i sine=frequency=440 -t 1.2 -c:v mpeg2video -b:v 12M -minrate 12M "
               "-maxrate 12M -bufsize 2M -c:a mp2 -f mpegts real_sender_in.ts") == 0;
  }
};

TEST_F(RealSenderTest, FfmpegOverUdpRtpAndTcpIsRecordedWhole) {
  if (!Installed("ffmpeg -version")) GTEST_SKIP() << "ffmpeg is not installed";
  ASSERT_TRUE(MakeInput());
  // What ffmpeg's transport-stream muxer makes of the file with -c copy.
  ASSERT_EQ(std::system("ffmpeg -hide_banner -loglevel error -y -i real_sender_in.ts -c copy "
                        "-f mpegts real_sender_remuxed.ts"),
            0);
  const std::vector<uint8_t> remuxed = ReadBytes(kRemuxed);
  ASSERT_GT(remuxed.size(), 3000u * 188);
  const std::string ffmpeg = "ffmpeg -hide_banner -loglevel error -re -i real_sender_in.ts -c copy ";

  std::vector<Case> cases(3);
  cases[0].what = "ffmpeg udp:// (1472-byte datagrams)";
  cases[0].port = FreeUdpPort();
  cases[0].sender = ffmpeg + "-f mpegts udp://127.0.0.1:%PORT%";
  cases[0].stream = remuxed;
  cases[1].what = "ffmpeg rtp://";
  cases[1].port = FreeUdpPort();
  cases[1].sender = ffmpeg + "-f rtp_mpegts rtp://127.0.0.1:%PORT%";
  cases[2].what = "ffmpeg tcp://";
  cases[2].tcp = true;
  cases[2].port = FreeTcpPort();
  cases[2].sender = ffmpeg + "-f mpegts tcp://127.0.0.1:%PORT%?listen=1";
  cases[2].stream = remuxed;

  // ffmpeg muxes again for RTP: its payloads, taken off by a bare socket
  // from the same command, are what it sends (at full speed first; paced
  // if the system's buffer lost some of them).
  bool in_order = false;
  for (const char* pace : {"", "-re "}) {
    plat::UdpReceiveOptions options;
    options.port = FreeUdpPort();
    options.interface_address = kLoopback;
    options.receive_buffer = 8 << 20;
    plat::SocketHandle capture = plat::OpenUdpReceiver(options, nullptr);
    ASSERT_NE(capture, plat::kNoSocket);
    std::thread reference([&] { cases[1].stream = CaptureRtpPayloads(capture, &in_order); });
    std::string command = "ffmpeg -hide_banner -loglevel error " + std::string(pace) +
                          "-i real_sender_in.ts -c copy -f rtp_mpegts rtp://127.0.0.1:" +
                          std::to_string(options.port);
    const int code = e2e::RunCommand(command, "real_sender_rtp.out", "real_sender_rtp.err");
    reference.join();
    plat::CloseSocket(capture);
    EXPECT_EQ(code, 0) << e2e::Slurp("real_sender_rtp.err");
    plat::DeleteFile("real_sender_rtp.out");
    plat::DeleteFile("real_sender_rtp.err");
    if (in_order) break;
  }
  ASSERT_TRUE(in_order) << "the reference capture lost datagrams";

  RunAll(cases);
  for (const Case& c : cases) ExpectRecordedWhole(c);
}

TEST_F(RealSenderTest, GStreamerOverUdpAndRtpIsRecordedWhole) {
  if (!Installed("gst-launch-1.0 --version")) GTEST_SKIP() << "gst-launch-1.0 is not installed";
  for (const char* element : {"filesrc", "identity", "udpsink", "rtpmp2tpay"}) {
    if (!Installed(std::string("gst-inspect-1.0 ") + element)) {
      GTEST_SKIP() << "the GStreamer element " << element << " is not installed";
    }
  }
  std::vector<uint8_t> input;
  if (Installed("ffmpeg -version")) {
    ASSERT_TRUE(MakeInput());
  } else {
    // Any transport stream will do: GStreamer sends the bytes as they are.
    std::vector<uint8_t> generated = e2e::GeneratedPackets(188, 7, 9000);
    std::FILE* f = std::fopen(kInput, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(generated.data(), 1, generated.size(), f);
    std::fclose(f);
  }
  input = ReadBytes(kInput);
  ASSERT_GT(input.size(), 3000u * 188);
  // A file has no clock: identity paces the sender like a live source
  // (4096 bytes a millisecond, 1316 for RTP every 0.3 ms), so the run does
  // not depend on the size of the system's socket buffers.
  std::vector<Case> cases(2);
  cases[0].what = "GStreamer filesrc ! udpsink (4096-byte datagrams)";
  cases[0].port = FreeUdpPort();
  cases[0].sender =
      "gst-launch-1.0 -q filesrc location=real_sender_in.ts ! identity sleep-time=1000 ! "
      "udpsink host=127.0.0.1 port=%PORT%";
  cases[0].stream = input;
  cases[1].what = "GStreamer rtpmp2tpay ! udpsink";
  cases[1].port = FreeUdpPort();
  cases[1].sender =
      "gst-launch-1.0 -q filesrc location=real_sender_in.ts blocksize=1316 ! identity "
      "sleep-time=300 ! video/mpegts,systemstream=true,packetsize=188 ! rtpmp2tpay ! "
      "udpsink host=127.0.0.1 port=%PORT%";
  cases[1].stream = input;
  RunAll(cases);
  for (const Case& c : cases) ExpectRecordedWhole(c);
}

}  // namespace
}  // namespace zv::network
