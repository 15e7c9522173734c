// The plug-in's exports, linked into the test so that its message boxes
// reach the platform hook: the exports without work, the description, and a
// stream that finds no deck.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/shared_word.h"
#include "platform/platform.h"
#include "plugins/vavizare/capture_session.h"
#include "tests/vavizare/host_ring.h"
#include "zarvelon/records.h"

#ifndef _WIN32
#include "tests/vavizare/fake_firewire_bus.h"
#endif

// The exports, as the host binds them.
extern "C" {
int Zarvelon_Init(SourceContext* ctx);
int Zarvelon_DeInit(void);
int Zarvelon_Start(void);
int Zarvelon_Stop(void);
int Zarvelon_Tune(void);
int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second, int* third);
int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet);
int Zarvelon_TuneDialog(HWND parent);
int Zarvelon_PIDManagement(void);
int Zarvelon_IsPIDActive(void);
int Zarvelon_SetChannel(void);
int Zarvelon_GetSignalString(char* out);
int Zarvelon_GetTunerString(char* out);
int Zarvelon_SendDiSEqC(unsigned char* msg, int length);
}

namespace zv::vavizare {
namespace {

using zv::test::HostRing;

struct Message {
  HWND owner;
  std::string text, caption;
  unsigned flags;
};

class PluginTest : public ::testing::Test {
 protected:
  void SetUp() override { zv::plat::SetMessageBoxHook(&PluginTest::Record, this); }
  void TearDown() override { zv::plat::SetMessageBoxHook(nullptr, nullptr); }

  static int Record(HWND owner, const char* text, const char* caption, unsigned flags, void* user) {
    static_cast<PluginTest*>(user)->messages.push_back({owner, text, caption, flags});
    return zv::plat::kIdOk;
  }

  // Waits for the stream thread to end on its own (no time limit: a thread
  // that never ends hangs the test, which is the failure).
  static void WaitForThreadEnd(SourceContext* ctx) {
    while (zv::LoadShared(&ctx->fThreadDone) == 0) zv::plat::Sleep(5);
  }

  std::vector<Message> messages;
};

TEST_F(PluginTest, ExportsWithoutWorkReturnOneAndChangeNothing) {
  HostRing ring;
  SourceContext* ctx = ring.ctx.get();
  ctx->nFrequency = 11778;
  ctx->nPolarity = 1;
  ctx->nDiSEqCInput = 3;
  ctx->fQuiet = 1;
  ASSERT_EQ(Zarvelon_Init(ctx), 1);
  std::vector<uint8_t> before(reinterpret_cast<uint8_t*>(ctx),
                              reinterpret_cast<uint8_t*>(ctx) + sizeof(SourceContext));
  std::vector<uint8_t> memory_before = ring.memory;
  char args[] = "12000 0 27500 9750 1 2";
  unsigned char diseqc[] = {0xE0, 0x10, 0x38, 0xF0};
  struct Call {
    const char* name;
    int result;
  } calls[] = {
      {"Tune", Zarvelon_Tune()},
      {"TuneDialog", Zarvelon_TuneDialog(nullptr)},
      {"ParseCommandLine", Zarvelon_ParseCommandLine(ctx, args, 0)},
      {"ParseCommandLine null", Zarvelon_ParseCommandLine(nullptr, nullptr, 1)},
      {"SendDiSEqC", Zarvelon_SendDiSEqC(diseqc, 4)},
      {"SendDiSEqC null", Zarvelon_SendDiSEqC(nullptr, 0)},
      {"PIDManagement", Zarvelon_PIDManagement()},
      {"IsPIDActive", Zarvelon_IsPIDActive()},
      {"SetChannel", Zarvelon_SetChannel()},
      {"DeInit", Zarvelon_DeInit()},
  };
  for (const Call& c : calls) EXPECT_EQ(c.result, 1) << c.name;
  EXPECT_EQ(std::memcmp(before.data(), ctx, sizeof(SourceContext)), 0);
  EXPECT_EQ(ring.memory, memory_before);
  EXPECT_STREQ(args, "12000 0 27500 9750 1 2");
  EXPECT_TRUE(messages.empty());
}

TEST_F(PluginTest, DescriptionAndStatusTexts) {
  char description[128], usage[128];
  int first = -1, second = -1, third = -1;
  EXPECT_EQ(Zarvelon_GetDescription(description, usage, &first, &second, &third), 1);
  EXPECT_STREQ(description, "Firewire D-VHS Interface");
  EXPECT_STREQ(usage, "n/a");
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 8192);
  EXPECT_EQ(third, 0);

  EXPECT_EQ(Zarvelon_GetDescription(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  std::memset(description, 'x', sizeof(description));
  std::memset(usage, 'x', sizeof(usage));
  EXPECT_EQ(Zarvelon_GetDescription(description, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(description, "Firewire D-VHS Interface");
  EXPECT_EQ(usage[0], 'x');

  char signal[128], tuner[128];
  std::memset(signal, 'x', sizeof(signal));
  std::memset(tuner, 'x', sizeof(tuner));
  EXPECT_EQ(Zarvelon_GetSignalString(signal), 1);
  EXPECT_EQ(Zarvelon_GetTunerString(tuner), 1);
  EXPECT_STREQ(signal, "n/a");
  EXPECT_STREQ(tuner, "n/a");
}

// Without a settings file the platform's real path is taken; this machine
// has no D-VHS deck, so every start reports it once, also when quiet, and
// the stream ends at once with the end marker.
TEST_F(PluginTest, NoDeckIsReportedOncePerStartAndStopReturns) {
  HostRing ring;
  SourceContext* ctx = ring.ctx.get();
  ctx->hParentWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  ASSERT_EQ(Zarvelon_Init(ctx), 1);
  for (int start = 1; start <= 3; ++start) {
    ctx->fQuiet = start == 2;
    ctx->nBuffersReady = 5;
    ASSERT_EQ(Zarvelon_Start(), 1);
    WaitForThreadEnd(ctx);
    EXPECT_EQ(ring.BuffersReady(), -1000) << start;
    // The thread has ended, so Stop finds fThreadDone at its first test.
    EXPECT_EQ(Zarvelon_Stop(), 1);
    EXPECT_EQ(ctx->fStop, 0);
    ASSERT_EQ(messages.size(), static_cast<size_t>(start));
    const Message& m = messages.back();
    EXPECT_EQ(m.text, "Unable to locate Firewire Capture Device");
    EXPECT_EQ(m.caption, "Firewire D-VHS Interface");
    EXPECT_EQ(m.flags, zv::plat::kMbOk | zv::plat::kMbIconError);
    EXPECT_EQ(m.owner, ctx->hParentWnd);
  }
  for (int i = 0; i < ZV_BUFFER_COUNT; ++i) ASSERT_EQ(ctx->aBuffers[i].nFill, -1) << i;
}

// Settings that give no capture path are reported (a message unless fQuiet),
// never replaced by another path, and nothing is captured: a bad value, and
// the real path of the other platform.
TEST_F(PluginTest, SettingsWithoutAPathAreReportedAndNothingIsCaptured) {
  struct Case {
    const char* settings;
    std::vector<std::string> message_holds;
    const char* message;  // the whole text, or null
  };
  const Case cases[] = {
      {"[capture]\nsource=tape\n", {"Zarvelon_VaviZARE.ini", "source"}, nullptr},
#ifdef _WIN32
      {"[capture]\nsource=firewire\n", {}, "firewire-cdev capture is not available on this system"},
#else
      {"[capture]\nsource=directshow\n", {}, "DirectShow capture is not available on this system"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    messages.clear();
    HostRing ring;
    const std::string path = "vavizare_plugin_no_path.ini";
    ASSERT_TRUE(zv::plat::ReplaceFileAtomically(path.c_str(), c.settings));
    CaptureEnvironment env;
    env.settings_path = path;
    RunCaptureSession(ring.ctx.get(), env);
    ring.ctx->fQuiet = 1;
    RunCaptureSession(ring.ctx.get(), env);
    zv::plat::DeleteFile(path.c_str());
    ASSERT_EQ(messages.size(), 1u);  // the quiet run shows none
    EXPECT_EQ(messages[0].caption, "Firewire D-VHS Interface");
    for (const std::string& part : c.message_holds) {
      EXPECT_NE(messages[0].text.find(part), std::string::npos) << messages[0].text;
    }
    if (c.message != nullptr) {
      EXPECT_EQ(messages[0].text, c.message);
    }
    EXPECT_EQ(ring.BuffersReady(), 0);
    EXPECT_EQ(ring.ctx->aBuffers[0].nFill, -1);
  }
}

TEST_F(PluginTest, SimulatedDeckChosenBySettingsPlaysItsTape) {
  HostRing ring;
  const std::string tape = "vavizare_plugin_tape.ts";
  const std::vector<uint8_t> packets = zv::test::TransportPackets(0, 300);
  ASSERT_TRUE(
      zv::plat::ReplaceFileAtomically(tape.c_str(), std::string(packets.begin(), packets.end())));
  const std::string path = "vavizare_plugin_simulated.ini";
  ASSERT_TRUE(zv::plat::ReplaceFileAtomically(
      path.c_str(),
      "[capture]\nsource=simulated\nfile=" + tape + "\nsample_packets=100\nrealtime=0\n"));
  CaptureEnvironment env;
  env.settings_path = path;
  // Every session has a sink of its own: the second one starts at
  // descriptor 0 again.
  for (int session = 1; session <= 2; ++session) {
    SCOPED_TRACE(session);
    zv::StoreShared(&ring.ctx->fStop, 0);
    std::thread stream([&] { RunCaptureSession(ring.ctx.get(), env); });
    // At the end of the tape the deck falls silent until it is stopped.
    while (ring.BuffersReady() < 3 * session) zv::plat::Sleep(5);
    zv::StoreShared(&ring.ctx->fStop, 1);
    stream.join();
    EXPECT_EQ(ring.BuffersReady(), 3 * session);
    EXPECT_EQ(ring.Joined(0, 3), packets);
    EXPECT_EQ(ring.ctx->aBuffers[3].nFill, -1);
  }
  zv::plat::DeleteFile(path.c_str());
  zv::plat::DeleteFile(tape.c_str());
  EXPECT_TRUE(messages.empty());
}

#ifndef _WIN32
TEST_F(PluginTest, FirewireSessionDeliversFromTheDeckAndReportsItsAbsence) {
  const std::string path = "vavizare_plugin_firewire.ini";
  ASSERT_TRUE(zv::plat::ReplaceFileAtomically(path.c_str(), "[capture]\nsource=firewire\n"));
  zv::test::FakeFirewireBus bus;
  CaptureEnvironment env;
  env.settings_path = path;
  env.devices.firewire = &bus;
  HostRing absent;
  RunCaptureSession(absent.ctx.get(), env);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, "Unable to locate Firewire Capture Device");

  zv::test::FakeNode deck;
  deck.path = "/dev/fw1";
  deck.rom = zv::test::RomWithUnit(0x00A02D);
  deck.subunit_reply = zv::test::SubunitReply(0x0C, 0x20);
  deck.output_plug = 0x80000000 | (2u << 14) | 0x1E;
  bus.nodes = {deck};
  bus.script = zv::test::CutIntoIsoPackets(zv::test::SourcePackets(0, 64), {8});
  HostRing ring;
  bus.stop_when_done = &ring.ctx->fStop;
  RunCaptureSession(ring.ctx.get(), env);
  zv::plat::DeleteFile(path.c_str());
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(ring.BuffersReady(), 2);  // 64 packets: two batches of 32
  EXPECT_EQ(ring.Joined(0, 2), zv::test::TransportPackets(0, 64));
  EXPECT_EQ(bus.nodes[0].output_plug, deck.output_plug | (9u << 16));  // disconnected again
}
#endif

}  // namespace
}  // namespace zv::vavizare
