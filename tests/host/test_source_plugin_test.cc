// The test source plug-in loaded in-process with the helper, both as files,
// driven through the contract as a host drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/host/end_to_end.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace zv::e2e {
namespace {

constexpr size_t kBufferSize = 65536;

// Plays the host for the tests below: it owns the context, the buffer memory and both loaded
// modules, and calls the plug-in solely through exports looked up by name. A test calls init_
// first, then parse_ before start_, and ends with deinit_, while the modules stay loaded until
// TearDown.
class TestSourcePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each descriptor gets its own 65536-byte slice of one block, so descriptor 2 starts at byte
    // 131072. A full buffer of 174 packets of 188 bytes takes 32712 bytes and fits in its slice.
    for (int i = 0; i < ZV_BUFFER_COUNT; ++i) {
      ctx_->SourceContext.aBuffers[i].pData = memory_.data() + i * kBufferSize;
    }
    // The locks come before the first assertion. GoogleTest runs TearDown even after a fatal
    // failure in SetUp, and TearDown deletes them unconditionally.
    zv_lock_init(&ctx_->SourceContext.csBufferCount);
    zv_lock_init(&ctx_->SourceContext.csByteCount);
    helper_ = zv::plat::LoadModule(LibraryPath("Zarvelon_SourceHelper").c_str());
    ASSERT_NE(helper_, nullptr) << zv::plat::LastLoadError();
    plugin_ = zv::plat::LoadModule(LibraryPath("Zarvelon_TestSource").c_str());
    ASSERT_NE(plugin_, nullptr) << zv::plat::LastLoadError();
    Bind(helper_, "SourceHelper_Init", &helper_init_);
    Bind(helper_, "SourceHelper_GetSyncLossCount", &sync_losses_);
    Bind(plugin_, "Zarvelon_Init", &init_);
    Bind(plugin_, "Zarvelon_DeInit", &deinit_);
    Bind(plugin_, "Zarvelon_Start", &start_);
    Bind(plugin_, "Zarvelon_Stop", &stop_);
    Bind(plugin_, "Zarvelon_Tune", &tune_);
    Bind(plugin_, "Zarvelon_GetDescription", &describe_);
    Bind(plugin_, "Zarvelon_ParseCommandLine", &parse_);
    Bind(plugin_, "Zarvelon_SendDiSEqC", &diseqc_);
    Bind(plugin_, "TestSource_GetDiSEqCLog", &diseqc_log_);
    ASSERT_EQ(helper_init_(ctx_.get()), ctx_.get());
    ctx_->hSourceModule = plugin_;
    ctx_->SourceContext.fQuiet = 1;
  }
  void TearDown() override {
    // Modules go first, plug-in before helper, in the reverse of the loading order. The locks and
    // buffers they were given are released after no module code can use them. The null checks
    // cover a SetUp that stopped at a failed load.
    if (plugin_ != nullptr) zv::plat::FreeModule(plugin_);
    if (helper_ != nullptr) zv::plat::FreeModule(helper_);
    zv_lock_delete(&ctx_->SourceContext.csBufferCount);
    zv_lock_delete(&ctx_->SourceContext.csByteCount);
  }
  // F is deduced from the member that is passed, so the cast is only as right as that member's
  // declared type: a changed export signature has to be changed there too. A missing export is
  // reported under its name.
  template <typename F>
  void Bind(HMODULE module, const char* name, F* f) {
    *f = reinterpret_cast<F>(zv::plat::FindExport(module, name));
    ASSERT_NE(*f, nullptr) << name;
  }
  int Ready() {
    // The stream thread changes this count while the test polls it, so the read takes the same
    // lock that guards it in the context.
    zv_lock_enter(&ctx_->SourceContext.csBufferCount);
    int n = ctx_->SourceContext.nBuffersReady;
    zv_lock_leave(&ctx_->SourceContext.csBufferCount);
    return n;
  }
  std::string Log() {
    // Room for the full log of these tests: 64 messages of four bytes print as 12 characters each,
    // 768 in all.
    char text[4096];
    diseqc_log_(text, sizeof text);
    return text;
  }

  std::unique_ptr<HostContext> ctx_ = std::make_unique<HostContext>();
  std::vector<uint8_t> memory_ = std::vector<uint8_t>(kBufferSize * ZV_BUFFER_COUNT);
  HMODULE helper_ = nullptr, plugin_ = nullptr;
  HostContext* (*helper_init_)(HostContext*) = nullptr;
  int (*sync_losses_)(int) = nullptr;
  Zarvelon_Init_t init_ = nullptr;
  Zarvelon_DeInit_t deinit_ = nullptr;
  Zarvelon_Start_t start_ = nullptr;
  Zarvelon_Stop_t stop_ = nullptr;
  Zarvelon_Tune_t tune_ = nullptr;
  Zarvelon_GetDescription_t describe_ = nullptr;
  Zarvelon_ParseCommandLine_t parse_ = nullptr;
  Zarvelon_SendDiSEqC_t diseqc_ = nullptr;
  int (*diseqc_log_)(char*, int) = nullptr;
};

TEST_F(TestSourcePlugin, DescriptionFillsOnlyWhatIsAskedFor) {
  EXPECT_EQ(describe_(nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  char description[128], usage[128];
  // Filled with a marker, so the first call can be shown to leave alone a buffer it was not given.
  std::memset(usage, 'u', sizeof usage);
  int first = -1, second = -1, third = -1;
  EXPECT_EQ(describe_(description, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_STREQ(description, "Zarvelon Test Source");
  EXPECT_EQ(usage[0], 'u');
  EXPECT_EQ(describe_(description, usage, &first, &second, &third), 1);
  EXPECT_LT(std::strlen(usage), 128u);
  EXPECT_NE(std::strstr(usage, "packet=188|192|204"), nullptr);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 8192);
  EXPECT_EQ(third, 0x22);
}

TEST_F(TestSourcePlugin, CountsDeviceSkipDownInPlace) {
  struct Case {
    int skip, result, left;
  };
  // The plug-in stands for two devices. A skip of 0 or 1 falls on one of them and init succeeds; a
  // larger skip fails and is reduced by two for whoever is asked next, so 5 leaves 3.
  const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {5, 0, 3}};
  for (const Case& c : cases) {
    ctx_->SourceContext.nDeviceSkip = c.skip;
    EXPECT_EQ(init_(&ctx_->SourceContext), c.result) << c.skip;
    EXPECT_EQ(ctx_->SourceContext.nDeviceSkip, c.left) << c.skip;
    deinit_();
  }
}

TEST_F(TestSourcePlugin, KeepsTheLastDiSEqCMessages) {
  ASSERT_EQ(init_(&ctx_->SourceContext), 1);
  unsigned char message[] = {0xE0, 0x31, 0x6B, 0x00};
  // A null message and a zero length both return 1, before the counted messages are sent.
  EXPECT_EQ(diseqc_(nullptr, 4), 1);
  EXPECT_EQ(diseqc_(message, 0), 1);
  // Null and 0 ask for the number of kept messages without copying text. The count is only checked
  // against the limit of 64, so nothing here relies on the log starting empty.
  int before = diseqc_log_(nullptr, 0);
  for (int i = 0; i < 70; ++i) {
    message[3] = static_cast<unsigned char>(i);
    EXPECT_EQ(diseqc_(message, 4), 1);
  }
  EXPECT_EQ(diseqc_log_(nullptr, 0), 64);
  EXPECT_LE(before, 64);
  std::string log = Log();
  // Of the messages numbered 0 to 69 the last 64 remain, 6 to 69, so the log runs from 06 to 45 in
  // hexadecimal. A message is three characters per byte, hence the 12.
  EXPECT_EQ(log.substr(0, 12), "E0 31 6B 06\n") << "the oldest six are gone";
  EXPECT_EQ(log.substr(log.size() - 12), "E0 31 6B 45\n");
  deinit_();
}

TEST_F(TestSourcePlugin, StartStopCyclesBeginAtDescriptorZero) {
  ASSERT_EQ(init_(&ctx_->SourceContext), 1);
  char args[] = "packets=3000 end=exit rate=0 chunk=100-5000 seed=3";
  ASSERT_EQ(parse_(&ctx_->SourceContext, args, 1), 1);
  EXPECT_EQ(tune_(), 1);
  const uint64_t first = FirstDelivered(188);
  // Only whole buffers are counted. If delivery began at packet 2, for example, 2998 packets would
  // make 17 buffers of 174 and leave 40 packets over.
  const int buffers = static_cast<int>((3000 - first) / kPacketsPerBuffer);
  // Seed and packet count must match the argument text above, since this is the reference the
  // delivered bytes are compared with.
  std::vector<uint8_t> stream = GeneratedPackets(188, 3, 3000);
  for (int cycle = 0; cycle < 2; ++cycle) {
    SourceContext& sc = ctx_->SourceContext;
    // The first cycle leaves the end marker in this count. Without the reset the wait below could
    // take that old marker for the end of the second cycle.
    sc.nBuffersReady = 0;
    sc.nBytesDelivered = 0;
    // Fill levels left from the first cycle would otherwise let the second pass its checks without
    // delivering anything.
    for (BufferDescriptor& b : sc.aBuffers) b.nFill = 0;
    ASSERT_EQ(start_(), 1);
    // The stream ends by itself: the end marker replaces the count.
    while (Ready() != ZV_END_OF_STREAM) zv::plat::Sleep(5);
    EXPECT_EQ(stop_(), 1) << "returns at once after the thread ended";
    EXPECT_EQ(sc.fThreadDone, 1);
    EXPECT_EQ(sc.fStop, 0);
    EXPECT_EQ(sc.nBytesDelivered, buffers * 174 * 188) << cycle;
    for (int b = 0; b < buffers; ++b) {
      ASSERT_EQ(sc.aBuffers[b].nFill, 174 * 188) << cycle << " " << b;
      // Buffer b holds the packets from first + b * 174 on, so the comparison finds lost, repeated
      // or shifted packets, and a second cycle that does not begin again at descriptor 0.
      ASSERT_EQ(std::memcmp(sc.aBuffers[b].pData, &stream[(first + b * kPacketsPerBuffer) * 188],
                            174 * 188),
                0)
          << cycle << " " << b;
    }
    // The partial buffer keeps the packets read into it, but neither count
    // includes it: the host never takes it.
    EXPECT_LT(sc.aBuffers[buffers].nFill, 174 * 188);
    EXPECT_EQ(sync_losses_(0), 0);
  }
  // An endless stream stopped right after its start.
  char endless[] = "rate=1000000";
  ASSERT_EQ(parse_(&ctx_->SourceContext, endless, 1), 1);
  ASSERT_EQ(start_(), 1);
  EXPECT_EQ(stop_(), 1);
  // A stream that is stopped from outside ends with the same marker as one that runs out.
  EXPECT_EQ(Ready(), ZV_END_OF_STREAM);
  EXPECT_EQ(deinit_(), 1);
}

TEST_F(TestSourcePlugin, RefusedArgumentsAndTuneResults) {
  ASSERT_EQ(init_(&ctx_->SourceContext), 1);
  char bad[] = "packets=ten";
  EXPECT_EQ(parse_(&ctx_->SourceContext, bad, 1), 0);
  const std::pair<const char*, int> tunes[] = {{"tune=0", 0}, {"tune=-1", -1}, {"tune=1", 1}};
  for (const auto& [text, result] : tunes) {
    // A writable copy, because the parser takes a non-const char pointer and the table holds
    // string literals.
    std::string args = text;
    ASSERT_EQ(parse_(&ctx_->SourceContext, args.data(), 1), 1);
    EXPECT_EQ(tune_(), result) << text;
  }
  deinit_();
}

}  // namespace
}  // namespace zv::e2e
