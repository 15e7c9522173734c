// The serial channel against the test peer on a real terminal line
// (far_end_environment.h). The tests talk to the peer over the line under
// test.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "devices/zvr/far_end.h"
#include "sourcehelper/serial/serial_control.h"
#include "tests/serial/far_end_environment.h"
#include "tests/serial/serial_fixture.h"

namespace zv::serial_test {
namespace {

zvr::TestPeer g_peer;
FarEndEnvironment* const g_far_end = static_cast<FarEndEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new FarEndEnvironment(&g_peer, "")));

class ChannelTest : public SerialFixture {
 protected:
  void SetUp() override {
    SerialFixture::SetUp();
    ASSERT_FALSE(g_far_end->port().empty());
    UseModules({"alpha1"}, "Alpha");
    UsePort(g_far_end->port());
    SetLine("alpha1", 9600);
  }
  void TearDown() override {
    SerialFixture::TearDown();
    SetLine("alpha1", 9600);
  }

  void Open() {
    ASSERT_EQ(SourceHelper_InitSerialControl(), 1) << g_far_end->port();
    ExpectNoBox();
    ASSERT_EQ(ThreadRunning(), 1);
  }

  int Send(const std::string& bytes) {
    return SourceHelper_SendReceiverSerial(reinterpret_cast<const unsigned char*>(bytes.data()),
                                           static_cast<int>(bytes.size()));
  }

  // Up to n bytes; stops early after two seconds without one.
  std::string Receive(size_t n) {
    std::string got;
    while (got.size() < n) {
      int count = 2000;
      int byte = SourceHelper_ReceiveReceiverSerial(&count);
      if (count == 0) break;
      got += static_cast<char>(byte);
    }
    return got;
  }

  std::string ReceiveLine() {
    std::string got;
    for (;;) {
      std::string c = Receive(1);
      if (c.empty() || c == "\n") return got;
      got += c;
    }
  }

  // The peer's count of what reached it, and the line it sees.
  std::string Status() {
    EXPECT_EQ(Send("S\n"), 2);
    return ReceiveLine();
  }
  uint64_t Received() {
    std::string s = Status();
    EXPECT_EQ(s.rfind("n=", 0), 0u) << s;
    return std::strtoull(s.c_str() + 2, nullptr, 10);
  }
};

std::string AllByteValues() {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  return all;
}

TEST_F(ChannelTest, BytesGoOutInOrderAndComeBackUnchanged) {
  Open();
  std::string all = AllByteValues();
  std::string twice = all + std::string(all.rbegin(), all.rend());
  std::string command = "E " + std::to_string(twice.size()) + "\n";
  EXPECT_EQ(Send(command), static_cast<int>(command.size()));
  EXPECT_EQ(Send(twice), static_cast<int>(twice.size()));
  EXPECT_EQ(Receive(twice.size()), twice);
}

TEST_F(ChannelTest, BytesFromTheFarEndAreReceived) {
  Open();
  Send("B 1000\n");
  std::string got = Receive(1000);
  ASSERT_EQ(got.size(), 1000u);
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_EQ(static_cast<uint8_t>(got[i]), zvr::BurstByte(i)) << "at " << i;
  }
}

TEST_F(ChannelTest, NothingArrivingCountsThePollDownToZero) {
  Open();
  int count = 5;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5))
      << "one millisecond per count at least";
  EXPECT_EQ(count, 0);
}

TEST_F(ChannelTest, AWaitingByteComesAtOnceWithTheCountUnchanged) {
  Open();
  Send("B 2\n");
  serial::SerialChannel& channel = serial::LibraryChannel();
  for (int waited = 0; channel.BytesWaiting() < 2 && waited < 10000; ++waited) plat::Sleep(1);
  ASSERT_EQ(channel.BytesWaiting(), 2);
  // The first burst byte is 0: only the count tells it from a time-out.
  int count = 5;
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 0);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 1);
  EXPECT_EQ(count, 5);
}

TEST_F(ChannelTest, ASendOfNoBytesWritesNothing) {
  Open();
  uint64_t before = Received();
  const unsigned char bytes[] = {'x', 'y'};
  EXPECT_EQ(SourceHelper_SendReceiverSerial(bytes, 0), 0);
  EXPECT_EQ(SourceHelper_SendReceiverSerial(bytes, -1), 0);
  EXPECT_EQ(Received(), before + 2) << "only the status request itself";
}

// The ring holds 4095 bytes; a consumer that falls behind leaves the rest
// in the port's queue and loses nothing.
TEST_F(ChannelTest, ASlowConsumerLosesNothingOfALongReply) {
  Open();
  constexpr size_t kTotal = 100000;
  Send("B " + std::to_string(kTotal) + "\n");
  // The ring fills up to one free slot, and the line behind it.
  serial::SerialChannel& channel = serial::LibraryChannel();
  for (int waited = 0; channel.BytesWaiting() < serial::kRingSize - 1 && waited < 10000; ++waited) {
    plat::Sleep(1);
  }
  ASSERT_EQ(channel.BytesWaiting(), serial::kRingSize - 1);
  plat::Sleep(50);
  ASSERT_EQ(channel.BytesWaiting(), serial::kRingSize - 1) << "a full ring takes no more";
  size_t i = 0;
  for (; i < kTotal; ++i) {
    int count = 2000;
    int byte = SourceHelper_ReceiveReceiverSerial(&count);
    ASSERT_NE(count, 0) << "silence after " << i << " bytes";
    ASSERT_EQ(byte, zvr::BurstByte(i)) << "at " << i;
    if (i % 8192 == 8191) plat::Sleep(50);
  }
  int count = 50;
  SourceHelper_ReceiveReceiverSerial(&count);
  EXPECT_EQ(count, 0) << "nothing beyond what was sent";
}

TEST_F(ChannelTest, ReopensAfterCloseAndRefusesASecondOpen) {
  Open();
  EXPECT_EQ(SourceHelper_InitSerialControl(), 0);
  ExpectOneError(kNoPort);
  EXPECT_EQ(ThreadRunning(), 1) << "the first channel stays open";
  Send("E 3\n");
  Send("abc");
  EXPECT_EQ(Receive(3), "abc");

  TakeLines();
  EXPECT_EQ(SourceHelper_DeInitSerialControl(), 1);
  EXPECT_EQ(TakeLines(), std::vector<std::string>{"SourceHelper: SourceHelper_DeInitSerialControl()\n"});
  EXPECT_EQ(ThreadRunning(), 0);
  EXPECT_FALSE(serial::LibraryChannel().IsOpen());
  int count = 2;
  EXPECT_EQ(SourceHelper_ReceiveReceiverSerial(&count), 0);
  EXPECT_EQ(count, 0);

  for (int round = 0; round < 3; ++round) {
    Open();
    Send("E 1\n");
    Send(std::string(1, static_cast<char>('0' + round)));
    EXPECT_EQ(Receive(1), std::string(1, static_cast<char>('0' + round)));
    EXPECT_EQ(SourceHelper_DeInitSerialControl(), 1);
  }
}

// A pseudo-terminal has no wire: it keeps 8 data bits without parity
// whatever is asked, so only the speed, the stop bits and the checks show.
TEST_F(ChannelTest, TheLineParametersReachTheTerminal) {
  struct Case {
    int baud, data_bits, parity, stop_bits;
    const char* seen;  // what the far end's terminal settings say
  } cases[] = {
      {9600, 8, 0, 0, "speed=9600 data=8 parity=N stop=1 inpck=0"},
      {19200, 7, 2, 0, "speed=19200 data=8 parity=N stop=1 inpck=1"},
      {4800, 7, 1, 2, "speed=4800 data=8 parity=N stop=2 inpck=1"},
      {115200, 8, 3, 0, "speed=115200 data=8 parity=N stop=1 inpck=1"},
      {2400, 8, 4, 2, "speed=2400 data=8 parity=N stop=2 inpck=1"},
      {38400, 6, 0, 2, "speed=38400 data=8 parity=N stop=2 inpck=0"},
      {1200, 5, 0, 1, "speed=1200 data=8 parity=N stop=2 inpck=0"},
  };
  for (const Case& c : cases) {
    SetLine("alpha1", c.baud, c.data_bits, c.parity, c.stop_bits);
    SCOPED_TRACE(c.seen);
    Open();
    std::string status = Status();
    EXPECT_NE(status.find(c.seen), std::string::npos) << status;
    // Raw, and no flow control of any kind.
    EXPECT_NE(status.find("crtscts=0 ixon=0 ixoff=0 icanon=0 echo=0 opost=0"), std::string::npos)
        << status;
    EXPECT_EQ(SourceHelper_DeInitSerialControl(), 1);
  }
}

// A line the platform cannot have: opening fails rather than run another.
TEST_F(ChannelTest, ALineThePortCannotHaveIsRefused) {
  struct Case {
    int baud, data_bits, parity, stop_bits;
  } cases[] = {
      {9600, 9, 0, 0}, {9600, 4, 0, 0}, {9600, 8, 5, 0}, {9600, 8, -1, 0}, {9600, 8, 0, 3},
      {-9600, 8, 0, 0},
#ifndef _WIN32
      // termios has no such speed, and one and a half stop bits only with
      // 5 data bits (where two would read as one and a half).
      {12345, 8, 0, 0}, {9600, 8, 0, 1}, {9600, 5, 0, 2},
#endif
  };
  for (const Case& c : cases) {
    SetLine("alpha1", c.baud, c.data_bits, c.parity, c.stop_bits);
    EXPECT_EQ(SourceHelper_InitSerialControl(), 0) << c.baud << " " << c.data_bits << " "
                                                   << c.parity << " " << c.stop_bits;
    ExpectOneError(kNoPort);
    EXPECT_FALSE(serial::LibraryChannel().IsOpen());
  }
}

}  // namespace
}  // namespace zv::serial_test
