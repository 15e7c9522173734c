// The network source over the loopback interface: a sender of our own
// sends a numbered stream as plain UDP, as RTP with a gap and reordering,
// to a multicast group on the loopback interface and over TCP in odd-sized
// writes; the ring must hold exactly what was sent (after the ten buffers
// the synchroniser drops) and the counts must say what happened.
#include "plugins/network/network_source.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <winsock2.h>
#include <windows.h>
#else
#include <sys/socket.h>
#endif

#include <gtest/gtest.h>

#include "base/delivery_ring_reader.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "tests/core/host_record.h"
#include "tests/network/ts_stream.h"

namespace zv::network {
namespace {

using test::NumberedPackets;
using test::PacketNumber;

constexpr uint32_t kLoopback = 0x7F000001;
#ifdef _WIN32
using NativeSocket = SOCKET;
#else
using NativeSocket = int;
#endif
constexpr uint32_t kGroup = 0xEFFF4D01;  // 239.255.77.1
constexpr int kPacketsPerBuffer = 174;
constexpr int kDroppedBuffers = 10;
constexpr int kWantedBuffers = 12;

struct DialogLog {
  std::vector<int> modes;
  int answer = 1;
};
DialogLog g_dialogs;
int MulticastDialog(HWND) { return g_dialogs.modes.push_back(kMulticast), g_dialogs.answer; }
int UnicastDialog(HWND) { return g_dialogs.modes.push_back(kUnicast), g_dialogs.answer; }
int TcpDialog(HWND) { return g_dialogs.modes.push_back(kTcp), g_dialogs.answer; }

struct Messages {
  std::vector<std::string> texts, captions;
};
int RecordMessage(HWND, const char* text, const char* caption, unsigned, void* user) {
  auto* m = static_cast<Messages*>(user);
  m->texts.push_back(text);
  m->captions.push_back(caption);
  return plat::kIdOk;
}

class NetworkSourceTest : public testing::Test {
 protected:
  NetworkSourceTest() : source_({&MulticastDialog, &UnicastDialog, &TcpDialog}) {
    g_dialogs = DialogLog();
    plat::SetMessageBoxHook(&RecordMessage, &messages_);
    source_.Init(&record_.source());
  }
  ~NetworkSourceTest() override {
    source_.DeInit();
    plat::SetMessageBoxHook(nullptr, nullptr);
  }

  // Parses args and applies them without a dialog, then tunes.
  int Apply(const std::string& args) {
    std::vector<char> text(args.begin(), args.end());
    text.push_back('\0');
    if (source_.ParseCommandLine(&record_.source(), text.data(), 1) != 1) return -2;
    record_.source().fNoTuneDialog = 1;
    if (source_.TuneDialog(nullptr) != 1) return -3;
    return source_.Tune();
  }
  // A free UDP port on the loopback interface (bound and let go).
  static int FreeUdpPort() {
    plat::UdpReceiveOptions options;
    options.interface_address = kLoopback;
    plat::SocketHandle s = plat::OpenUdpReceiver(options, nullptr);
    int port = plat::BoundPort(s);
    plat::CloseSocket(s);
    return port;
  }
  std::string Signal() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    source_.GetSignalString(text);
    return text;
  }
  std::string Tuner() {
    char text[ZV_PLUGIN_TEXT_SIZE];
    source_.GetTunerString(text);
    return text;
  }
  // Waits (bounded) until want buffers are in the ring and no more follow,
  // then stops the source.
  void CollectAndStop(int want) { CollectAndStop(record_, want); }
  void CollectAndStop(test::HostRecord& record, int want) {
    uint64_t deadline = plat::MonotonicMs() + 20000;
    while (record.BuffersReady() < want && plat::MonotonicMs() < deadline) plat::Sleep(5);
    plat::Sleep(150);
    EXPECT_EQ(record.BuffersReady(), want) << Signal();
    source_.Stop();
    EXPECT_EQ(record.BuffersReady(), -1000);
  }
  // The packet numbers of the first n delivered buffers.
  std::vector<uint32_t> Delivered(int n) { return Delivered(record_, n); }
  static std::vector<uint32_t> Delivered(test::HostRecord& record, int n) {
    std::vector<uint32_t> numbers;
    for (int k = 0; k < n; ++k) {
      std::vector<uint8_t> b = record.Buffer(k);
      EXPECT_EQ(b.size(), static_cast<size_t>(kPacketsPerBuffer) * 188) << k;
      for (size_t i = 0; i + 188 <= b.size(); i += 188) {
        EXPECT_EQ(b[i], 0x47);
        numbers.push_back(PacketNumber(&b[i]));
      }
    }
    return numbers;
  }
  // As a host leaves the ring before each start.
  void ResetRing() {
    SourceContext& sc = record_.source();
    sc.nBuffersReady = 0;
    sc.nBytesDelivered = 0;
    for (BufferDescriptor& b : sc.aBuffers) b.nFill = 0;
  }
  // Waits (bounded) until the stream thread has ended on its own.
  bool Ended(test::HostRecord& record, unsigned timeout_ms = 10000) {
    uint64_t deadline = plat::MonotonicMs() + timeout_ms;
    while (record.BuffersReady() != -1000 && plat::MonotonicMs() < deadline) plat::Sleep(5);
    return record.BuffersReady() == -1000;
  }
  // What the ring must hold of the packets in sent order: after the ten
  // dropped buffers, and after the search window in which the synchroniser
  // found the rhythm (the packets in it are not delivered), every packet in
  // order. first is the first delivered packet.
  static std::vector<uint32_t> Expected(const std::vector<uint32_t>& sent, int buffers,
                                        uint32_t first, int packet_size = 188) {
    auto at = std::find(sent.begin(), sent.end(), first);
    const size_t skipped = static_cast<size_t>(at - sent.begin());
    const size_t dropped = static_cast<size_t>(kDroppedBuffers) * kPacketsPerBuffer;
    EXPECT_GE(skipped, dropped);
    EXPECT_LE(skipped, dropped + kSearchWindow / packet_size + 1);
    const size_t count = static_cast<size_t>(buffers) * kPacketsPerBuffer;
    if (sent.end() - at < static_cast<ptrdiff_t>(count)) return {};
    return std::vector<uint32_t>(at, at + static_cast<ptrdiff_t>(count));
  }
  static constexpr size_t kSearchWindow = 8192;
  // Enough for kWantedBuffers after the dropped ones, and a part buffer.
  static constexpr uint32_t kPackets =
      (kDroppedBuffers + kWantedBuffers) * kPacketsPerBuffer + 100 + kSearchWindow / 188;

  test::HostRecord record_;
  Messages messages_;
  NetworkSource source_;
};

TEST(StreamAddressTest, CommandLineForms) {
  struct Case {
    const char* text;
    bool ok;
    Mode mode;
    bool has_address;
    const char* address;
    int port;
    const char* interface_text;
  };
  const Case cases[] = {
      {"udp://239.1.1.1:1234@192.168.1.10", true, kMulticast, true, "239.1.1.1", 1234, "192.168.1.10"},
      {"rtp://239.1.1.1:5004", true, kMulticast, true, "239.1.1.1", 5004, ""},
      {"udp://:5000", true, kUnicast, true, "", 5000, ""},
      {"  udp://127.0.0.1:6000 ", true, kUnicast, true, "127.0.0.1", 6000, ""},
      {"tcp://relay.example:8000", true, kTcp, true, "relay.example", 8000, ""},
      {"multicast", true, kMulticast, false, "", 0, ""},
      {"unicast", true, kUnicast, false, "", 0, ""},
      {"tcp", true, kTcp, false, "", 0, ""},
      {"udp://239.1.1.1", false, kMulticast, false, "", 0, ""},
      {"udp://239.1.1.1:0", false, kMulticast, false, "", 0, ""},
      {"udp://239.1.1.1:65536", false, kMulticast, false, "", 0, ""},
      {"udp://239.1.1.1:12x", false, kMulticast, false, "", 0, ""},
      {"udp://239.1.1.1:1@eth0", false, kMulticast, false, "", 0, ""},
      {"udp://127.0.0.1:1@10.0.0.1", false, kMulticast, false, "", 0, ""},
      {"udp://name:1", false, kMulticast, false, "", 0, ""},
      {"tcp://:80", false, kMulticast, false, "", 0, ""},
      {"http://host:80", false, kMulticast, false, "", 0, ""},
      {"", false, kMulticast, false, "", 0, ""},
  };
  for (const Case& c : cases) {
    StreamAddress a;
    std::string error;
    ASSERT_EQ(ParseStreamAddress(c.text, &a, &error), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(a.mode, c.mode) << c.text;
    EXPECT_EQ(a.has_address, c.has_address) << c.text;
    EXPECT_EQ(a.address, c.address) << c.text;
    EXPECT_EQ(a.port, c.port) << c.text;
    EXPECT_EQ(a.interface_address, c.interface_text) << c.text;
    if (c.has_address) {
      EXPECT_TRUE(ParseStreamAddress(FormatStreamAddress(a), &a, &error)) << c.text;
    }
  }
}

TEST_F(NetworkSourceTest, DescriptionAndAUsageErrorWithItsMessage) {
  char description[128] = "", usage[128] = "";
  int first = -1, second = -1, third = -1;
  EXPECT_EQ(source_.GetDescription(description, usage, &first, &second, &third), 1);
  EXPECT_STREQ(description, "Zarvelon Network Source");
  EXPECT_STREQ(usage, kUsageLine);
  EXPECT_EQ(third, 0);
  EXPECT_EQ(source_.GetDescription(nullptr, nullptr, nullptr, nullptr, nullptr), 1);

  char bad[] = "udp://239.1.1.1";
  EXPECT_EQ(source_.ParseCommandLine(&record_.source(), bad, 0), 0);
  ASSERT_EQ(messages_.texts.size(), 1u);
  EXPECT_NE(messages_.texts[0].find("Usage: "), std::string::npos);
  EXPECT_EQ(messages_.captions[0], "Zarvelon Network Source");
  EXPECT_EQ(source_.ParseCommandLine(&record_.source(), bad, 1), 0);
  EXPECT_EQ(messages_.texts.size(), 1u) << "quiet: no message";
}

TEST_F(NetworkSourceTest, TuneDialogOpensTheModesDialogOrAppliesTheAddress) {
  SourceContext& sc = record_.source();
  // Without arguments: the multicast dialog, and its answer.
  sc.fNoTuneDialog = 0;
  EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  g_dialogs.answer = 0;
  EXPECT_EQ(source_.TuneDialog(nullptr), 0);
  g_dialogs.answer = 1;
  // A mode word: that mode's dialog.
  char tcp[] = "tcp";
  ASSERT_EQ(source_.ParseCommandLine(&sc, tcp, 1), 1);
  EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  // An address with the dialog asked for: the fields are filled first.
  char address[] = "udp://239.1.2.3:4000@10.1.1.1";
  ASSERT_EQ(source_.ParseCommandLine(&sc, address, 1), 1);
  EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  EXPECT_EQ(g_dialogs.modes, (std::vector<int>{kMulticast, kMulticast, kTcp, kMulticast}));
  EXPECT_STREQ(sc.szAddress, "239.1.2.3");
  EXPECT_STREQ(sc.szInterface, "10.1.1.1");
  EXPECT_EQ(sc.nPort, 4000);
  // No dialog: the fields as they are.
  sc.fNoTuneDialog = 1;
  char unicast[] = "udp://:7000";
  ASSERT_EQ(source_.ParseCommandLine(&sc, unicast, 1), 1);
  EXPECT_EQ(source_.TuneDialog(nullptr), 1);
  EXPECT_EQ(g_dialogs.modes.size(), 4u);
  EXPECT_EQ(sc.nPort, 7000);
  EXPECT_STREQ(sc.szAddress, "239.1.2.3") << "unicast leaves the address alone";
  EXPECT_EQ(source_.mode(), kUnicast);
}

TEST_F(NetworkSourceTest, TuneRefusesWhatCannotBeReceivedWithAClearMessage) {
  struct Case {
    const char* args;
    const char* address;  // written over the parsed one when not null
    int port;             // likewise when not 0
    const char* says;
  };
  const Case cases[] = {
      {"udp://239.1.1.1:1234", "10.0.0.1", 0, "is not a multicast group"},
      {"udp://239.1.1.1:1234", "no_such_host!", 0, "does not resolve"},
      {"udp://239.1.1.1:1234", nullptr, 70000, "is not one of 1 to 65535"},
      {"tcp://127.0.0.1:80", "999.1.1.1", 0, "does not resolve"},
      {"tcp://127.0.0.1:80", "", 0, "no address given"},
  };
  for (const Case& c : cases) {
    messages_ = Messages();
    std::vector<char> text(c.args, c.args + std::strlen(c.args) + 1);
    ASSERT_EQ(source_.ParseCommandLine(&record_.source(), text.data(), 1), 1);
    record_.source().fNoTuneDialog = 1;
    ASSERT_EQ(source_.TuneDialog(nullptr), 1);
    if (c.address != nullptr) CopyText(record_.source().szAddress, c.address);
    if (c.port != 0) record_.source().nPort = c.port;
    record_.source().fQuiet = 0;
    EXPECT_EQ(source_.Tune(), 0) << c.args;
    ASSERT_EQ(messages_.texts.size(), 1u) << c.args;
    EXPECT_NE(messages_.texts[0].find(c.says), std::string::npos) << messages_.texts[0];
    EXPECT_EQ(messages_.captions[0], "Zarvelon Network Source");
    EXPECT_NE(Signal().find(c.says), std::string::npos);
  }
  // Quiet: the same answer without a box.
  messages_ = Messages();
  record_.source().fQuiet = 1;
  EXPECT_EQ(source_.Tune(), 0);
  EXPECT_TRUE(messages_.texts.empty());
}

// The host reads the tuner text while a scan's thread tunes: each read is
// a whole text of a target, under the same lock as the signal text (the
// thread sanitiser sees a read outside it).
TEST_F(NetworkSourceTest, TheTunerTextIsReadWholeWhileTuneRewritesIt) {
  ASSERT_EQ(Apply("udp://239.1.1.1:1234"), 1);
  const std::string first = Tuner();
  ASSERT_EQ(Apply("tcp://127.0.0.1:80"), 1);
  const std::string second = Tuner();
  ASSERT_NE(first, second);
  std::atomic<bool> done{false};
  std::thread tuner([&] {
    for (int i = 0; i < 2000; ++i) source_.Tune();
    done = true;
  });
  int reads = 0;
  while (!done || reads == 0) {
    EXPECT_EQ(Tuner(), second);
    ++reads;
  }
  tuner.join();
}

TEST_F(NetworkSourceTest, PlainUdpDatagramsReachTheRingAsSent) {
  // Whole packets, and ffmpeg's default 1472 bytes, cut where the filler
  // reads as an RTP header of payload type 33.
  struct Case {
    const char* what;
    size_t datagram_bytes;
    uint8_t filler;
  };
  const Case cases[] = {{"7 packets", 7 * 188, 0xFF}, {"1472 bytes", 1472, 0xA1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRing();
    const int port = FreeUdpPort();
    ASSERT_EQ(Apply("udp://127.0.0.1:" + std::to_string(port)), 1);
    source_.Start();
    plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
    ASSERT_NE(sender, plat::kNoSocket);
    const std::vector<uint8_t> stream = NumberedPackets(0, kPackets, 188, c.filler);
    const auto datagrams = test::CutInto(stream, c.datagram_bytes);
    for (size_t k = 0; k < datagrams.size(); ++k) {
      ASSERT_TRUE(plat::SendDatagram(sender, kLoopback, port, datagrams[k].data(),
                                     static_cast<int>(datagrams[k].size())));
      if (k % 16 == 0) plat::Sleep(1);
    }
    std::vector<uint32_t> sent;
    for (uint32_t i = 0; i < kPackets; ++i) sent.push_back(i);
    CollectAndStop(kWantedBuffers);
    std::vector<uint32_t> delivered = Delivered(kWantedBuffers);
    ASSERT_FALSE(delivered.empty());
    EXPECT_EQ(delivered, Expected(sent, kWantedBuffers, delivered[0]));
    ReceiveCounts counts = source_.counts();
    EXPECT_EQ(counts.datagrams, datagrams.size());
    EXPECT_EQ(counts.partial + counts.malformed, 0u);
    EXPECT_EQ(counts.rtp_lost, 0u);
    EXPECT_NE(Signal().find("udp://127.0.0.1:" + std::to_string(port) + " from 127.0.0.1"),
              std::string::npos)
        << Signal();
    plat::CloseSocket(sender);
  }
}

TEST_F(NetworkSourceTest, RtpWithAGapAndReorderingIsPutInOrderAndTheLossCounted) {
  const int port = FreeUdpPort();
  ASSERT_EQ(Apply("udp://:" + std::to_string(port)), 1);
  source_.Start();
  plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
  const int datagrams = static_cast<int>(kPackets / 7) + 1;
  std::vector<int> order;
  for (int s = 0; s < datagrams; ++s) order.push_back(s);
  // 100 and 101 change places, 300 never goes, 400 comes after 402.
  ASSERT_GT(datagrams, 500);
  std::swap(order[100], order[101]);
  order.erase(order.begin() + 300);
  order.erase(order.begin() + 399);
  order.insert(order.begin() + 401, 400);
  ASSERT_EQ(order[398], 399);
  ASSERT_EQ(order[401], 400);
  std::vector<uint32_t> sent;  // in sequence order, what should arrive
  for (int s = 0; s < datagrams; ++s) {
    if (s == 300) continue;
    for (uint32_t i = 0; i < 7; ++i) sent.push_back(static_cast<uint32_t>(s) * 7 + i);
  }
  int n = 0;
  for (int s : order) {
    // The sequence numbers start near the wrap, to cross it on the way.
    std::vector<uint8_t> d = test::RtpDatagram(static_cast<uint16_t>(65000 + s),
                                               NumberedPackets(static_cast<uint32_t>(s) * 7, 7));
    ASSERT_TRUE(plat::SendDatagram(sender, kLoopback, port, d.data(), static_cast<int>(d.size())));
    if (++n % 16 == 0) plat::Sleep(1);
  }
  CollectAndStop(kWantedBuffers);
  std::vector<uint32_t> delivered = Delivered(kWantedBuffers);
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered, Expected(sent, kWantedBuffers, delivered[0]));
  ReceiveCounts counts = source_.counts();
  EXPECT_EQ(counts.rtp_lost, 1u);
  EXPECT_EQ(counts.reordered, 2u);
  EXPECT_EQ(counts.rtp_late, 0u);
  EXPECT_NE(Signal().find("lost 1 "), std::string::npos) << Signal();
  plat::CloseSocket(sender);
}

TEST_F(NetworkSourceTest, MulticastOnTheLoopbackInterfaceAndTheGroupIsLeftAtStop) {
  const int port = FreeUdpPort();
  ASSERT_EQ(Apply("udp://239.255.77.1:" + std::to_string(port) + "@127.0.0.1"), 1);
  source_.Start();
  plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
  std::vector<uint32_t> sent;
  for (uint32_t first = 0; first < kPackets; first += 7) {
    std::vector<uint8_t> d = test::RtpDatagram(static_cast<uint16_t>(first / 7),
                                               NumberedPackets(first, 7));
    ASSERT_TRUE(plat::SendDatagram(sender, kGroup, port, d.data(), static_cast<int>(d.size())));
    for (uint32_t i = 0; i < 7; ++i) sent.push_back(first + i);
    if (first % 112 == 0) plat::Sleep(1);
  }
  CollectAndStop(kWantedBuffers);
  std::vector<uint32_t> delivered = Delivered(kWantedBuffers);
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered, Expected(sent, kWantedBuffers, delivered[0]));
  EXPECT_EQ(source_.counts().rtp_lost, 0u);
  char tuner[ZV_PLUGIN_TEXT_SIZE];
  source_.GetTunerString(tuner);
  EXPECT_EQ(std::string(tuner), "udp://239.255.77.1:" + std::to_string(port) + "@127.0.0.1");
  // After the stop the port and the group are free for the next start.
  ASSERT_EQ(Apply("udp://239.255.77.1:" + std::to_string(port) + "@127.0.0.1"), 1);
  source_.Start();
  source_.Stop();
  EXPECT_TRUE(messages_.texts.empty());
  plat::CloseSocket(sender);
}

TEST_F(NetworkSourceTest, TcpInOddSizedWritesAfterAMisalignedStartWith204BytePackets) {
  std::string error;
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, &error);
  ASSERT_NE(listener, plat::kNoSocket) << error;
  const int port = plat::BoundPort(listener);
  ASSERT_EQ(Apply("tcp://127.0.0.1:" + std::to_string(port)), 1);
  source_.Start();  // connects before it returns
  plat::SocketHandle peer = plat::AcceptTcp(listener, 5000);
  ASSERT_NE(peer, plat::kNoSocket);
  std::vector<uint8_t> stream(37, 0x00);  // not a packet: the synchroniser skips it
  std::vector<uint8_t> packets = NumberedPackets(0, kPackets, 204);
  stream.insert(stream.end(), packets.begin(), packets.end());
  std::vector<uint32_t> sent;
  for (uint32_t i = 0; i < kPackets; ++i) sent.push_back(i);
  size_t offset = 0;
  for (int write = 0; offset < stream.size(); ++write) {
    size_t n = std::min<size_t>(stream.size() - offset, 1 + (write * 7919) % 3001);
    ASSERT_TRUE(plat::SendAll(peer, stream.data() + offset, static_cast<int>(n)));
    offset += n;
  }
  CollectAndStop(kWantedBuffers);
  std::vector<uint32_t> delivered = Delivered(kWantedBuffers);
  ASSERT_FALSE(delivered.empty());
  EXPECT_EQ(delivered, Expected(sent, kWantedBuffers, delivered[0], 204));
  EXPECT_NE(Signal().find("tcp://127.0.0.1:"), std::string::npos) << Signal();
  plat::CloseSocket(peer);
  plat::CloseSocket(listener);
}

TEST_F(NetworkSourceTest, TheStreamEndsWhenTheTcpPeerCloses) {
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int port = plat::BoundPort(listener);
  ASSERT_EQ(Apply("tcp://127.0.0.1:" + std::to_string(port)), 1);
  source_.Start();
  plat::SocketHandle peer = plat::AcceptTcp(listener, 5000);
  ASSERT_NE(peer, plat::kNoSocket);
  plat::CloseSocket(peer);
  uint64_t deadline = plat::MonotonicMs() + 10000;
  while (record_.BuffersReady() != -1000 && plat::MonotonicMs() < deadline) plat::Sleep(5);
  EXPECT_EQ(record_.BuffersReady(), -1000);
  EXPECT_NE(Signal().find("closed by the peer"), std::string::npos) << Signal();
  source_.Stop();
  plat::CloseSocket(listener);
}

TEST_F(NetworkSourceTest, StopWithNothingArrivingReturnsWithinASecond) {
  const int port = FreeUdpPort();
  for (const std::string& args :
       {"udp://:" + std::to_string(port), "udp://239.255.77.2:" + std::to_string(port)}) {
    ASSERT_EQ(Apply(args), 1);
    source_.Start();
    plat::Sleep(100);
    uint64_t begin = plat::MonotonicMs();
    source_.Stop();
    EXPECT_LT(plat::MonotonicMs() - begin, 1000u) << args;
    EXPECT_EQ(record_.BuffersReady(), -1000);
    EXPECT_NE(Signal().find("Waiting for"), std::string::npos) << Signal();
  }
}

TEST_F(NetworkSourceTest, ARefusedConnectionAndAPortInUseAreReportedAndTheThreadEnds) {
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int closed_port = plat::BoundPort(listener);
  plat::CloseSocket(listener);  // nobody listens there now

  plat::UdpReceiveOptions taken;
  taken.interface_address = kLoopback;
  plat::SocketHandle holder = plat::OpenUdpReceiver(taken, nullptr);
  const int busy_port = plat::BoundPort(holder);

  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {{"tcp://127.0.0.1:" + std::to_string(closed_port), "refused"},
                        {"udp://127.0.0.1:" + std::to_string(busy_port), "in use"}};
  for (const Case& c : cases) {
    messages_ = Messages();
    record_.source().fQuiet = 0;
    ASSERT_EQ(Apply(c.args), 1);
    source_.Start();
    EXPECT_TRUE(Ended(record_)) << c.args;
    source_.Stop();
    EXPECT_EQ(record_.BuffersReady(), -1000);
    ASSERT_EQ(messages_.texts.size(), 1u) << c.args;
    EXPECT_NE(messages_.texts[0].find(c.says), std::string::npos) << messages_.texts[0];
    EXPECT_EQ(messages_.captions[0], "Zarvelon Network Source");
    EXPECT_NE(Signal().find(c.says), std::string::npos) << Signal();
  }
  plat::CloseSocket(holder);
}

// A host that takes the ring slowly: TCP waits for it, so a stream several
// times the ring, the pipe and the sockets' buffers together arrives whole.
TEST_F(NetworkSourceTest, TcpArrivesWholeWhateverTheHostsPace) {
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int port = plat::BoundPort(listener);
  ASSERT_EQ(Apply("tcp://127.0.0.1:" + std::to_string(port)), 1);
  DeliveryRingReader reader(&record_.source(), test::HostRecord::kBufferBytes);
  reader.Reset();
  source_.Start();
  plat::SocketHandle peer = plat::AcceptTcp(listener, 5000);
  ASSERT_NE(peer, plat::kNoSocket);
  const uint32_t packets = 32u * 1024 * 1024 / 188;
  const std::vector<uint8_t> stream = NumberedPackets(0, packets);
  std::thread sender([&] {
    for (size_t at = 0; at < stream.size(); at += 65536) {
      if (!plat::SendAll(peer, stream.data() + at,
                         static_cast<int>(std::min<size_t>(65536, stream.size() - at)))) {
        break;
      }
    }
    plat::CloseSocket(peer);
  });
  // About 40 MB/s: a buffer, then a rest.
  std::vector<uint8_t> taken;
  taken.reserve(stream.size());
  auto slow = [&](const uint8_t* data, size_t size) {
    taken.insert(taken.end(), data, data + size);
    plat::Sleep(1);
    return true;
  };
  const uint64_t deadline = plat::MonotonicMs() + 60000;
  while (reader.Poll(slow) && plat::MonotonicMs() < deadline) plat::Sleep(1);
  sender.join();
  source_.Stop();
  reader.Drain(slow);
  EXPECT_EQ(reader.buffers_lost(), 0u);
  EXPECT_NE(Signal().find("closed by the peer"), std::string::npos) << Signal();
  ASSERT_GE(taken.size(), 188u);
  const size_t first = static_cast<size_t>(PacketNumber(&taken[0])) * 188;
  EXPECT_LE(first, (kDroppedBuffers * kPacketsPerBuffer + kSearchWindow / 188 + 1) * 188);
  // Everything from there on, in whole buffers (a part buffer at the end
  // stays with the synchroniser).
  const size_t whole = (stream.size() - first) / (kPacketsPerBuffer * 188) * kPacketsPerBuffer * 188;
  ASSERT_EQ(taken.size(), whole);
  EXPECT_TRUE(std::equal(taken.begin(), taken.end(), stream.begin() + static_cast<ptrdiff_t>(first)))
      << "the stream arrived altered";
  plat::CloseSocket(listener);
}

// A reset after the data is the connection's failure, not its close.
TEST_F(NetworkSourceTest, AResetAfterTheDataEndsTheStreamWithTheConnectionsError) {
#ifdef _WIN32
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
    GTEST_SKIP() << "Wine closes a socket of zero linger time without a reset";
  }
#endif
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int port = plat::BoundPort(listener);
  ASSERT_EQ(Apply("tcp://127.0.0.1:" + std::to_string(port)), 1);
  source_.Start();
  plat::SocketHandle peer = plat::AcceptTcp(listener, 5000);
  ASSERT_NE(peer, plat::kNoSocket);
  std::vector<uint8_t> stream = NumberedPackets(0, kPackets);
  ASSERT_TRUE(plat::SendAll(peer, stream.data(), static_cast<int>(stream.size())));
  const uint64_t deadline = plat::MonotonicMs() + 10000;
  while (record_.BuffersReady() < kWantedBuffers && plat::MonotonicMs() < deadline) plat::Sleep(5);
  ASSERT_EQ(record_.BuffersReady(), kWantedBuffers) << Signal();
  // A close with a zero linger time sends a reset.
  const linger abort_now{1, 0};
  ASSERT_EQ(::setsockopt(static_cast<NativeSocket>(peer), SOL_SOCKET, SO_LINGER,
                         reinterpret_cast<const char*>(&abort_now), sizeof abort_now),
            0);
  plat::CloseSocket(peer);
  EXPECT_TRUE(Ended(record_));
  EXPECT_EQ(Signal().rfind(ZV_STREAM_FAILED_PREFIX, 0), 0u) << Signal();
  EXPECT_NE(Signal().find("reset by the peer"), std::string::npos) << Signal();
  EXPECT_EQ(Signal().find("closed by the peer"), std::string::npos) << Signal();
  source_.Stop();
  plat::CloseSocket(listener);
}

// A listener whose queue is full takes no more connections: the next
// connect gets no answer. Stop is heard within a second, without a message.
TEST_F(NetworkSourceTest, StopDuringAConnectThatGetsNoAnswerReturnsWithinASecond) {
  plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
  const int port = plat::BoundPort(listener);
  std::vector<plat::SocketHandle> queued;
  bool unanswered = false;
  for (int i = 0; i < 32 && !unanswered; ++i) {
    std::string error;
    plat::SocketHandle s = plat::ConnectTcp("127.0.0.1", port, 300, nullptr, &error);
    if (s == plat::kNoSocket) {
      unanswered = error.find("timed out") != std::string::npos;
      if (!unanswered) break;
    } else {
      queued.push_back(s);
    }
  }
  if (!unanswered) {
    for (plat::SocketHandle s : queued) plat::CloseSocket(s);
    plat::CloseSocket(listener);
    GTEST_SKIP() << "this system answers a connect to a full listener";
  }
  record_.source().fQuiet = 0;
  ASSERT_EQ(Apply("tcp://127.0.0.1:" + std::to_string(port)), 1);
  const uint64_t started = plat::MonotonicMs();
  source_.Start();
  EXPECT_LT(plat::MonotonicMs() - started, 1000u) << "Start waits for no peer";
  plat::Sleep(300);
  EXPECT_NE(record_.BuffersReady(), -1000) << "still connecting: " << Signal();
  const uint64_t begin = plat::MonotonicMs();
  source_.Stop();
  EXPECT_LT(plat::MonotonicMs() - begin, 1000u);
  EXPECT_EQ(record_.BuffersReady(), -1000);
  EXPECT_TRUE(messages_.texts.empty()) << "a stop is no failure";
  EXPECT_NE(Signal().find("stopped while connecting"), std::string::npos) << Signal();
  for (plat::SocketHandle s : queued) plat::CloseSocket(s);
  plat::CloseSocket(listener);
}

}  // namespace
}  // namespace zv::network
