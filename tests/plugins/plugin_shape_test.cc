// The shared shape of the source plug-ins: the exports that
// ZV_SOURCE_PLUGIN_EXPORTS emits call the one Source, a member that throws
// answers 0 with one debug line naming the plug-in, the defaults accept,
// and the two texts are read whole while another thread rewrites them.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "plugins/common/plugin_exports.h"

namespace {

// Counts the calls that reach it; Tune throws when told to.
class ProbeSource final : public zv::plugin::Source {
 public:
  int Init(SourceContext* ctx) override {
    ctx_ = ctx;
    return 7;
  }
  int Start() override { return ++starts; }
  int Stop() override { return 1; }
  int Tune() override {
    if (throw_at_tune) throw std::runtime_error("no front end");
    return -1;
  }
  int GetDescription(char* description, char*, int*, int*, int* third) override {
    if (description != nullptr) description[0] = '\0';
    if (third != nullptr) *third = 42;
    return 1;
  }
  void Show(const std::string& signal, const std::string& tuner) {
    SetSignalText(signal);
    SetTunerText(tuner);
  }

  SourceContext* ctx_ = nullptr;
  int starts = 0;
  bool throw_at_tune = false;
};

ProbeSource& Probe() {
  static ProbeSource source;
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("Probe", Probe())

namespace {

void Collect(const char* line, void* user) {
  static_cast<std::vector<std::string>*>(user)->push_back(line);
}

std::string Read(Zarvelon_GetSignalString_t get) {
  char text[ZV_PLUGIN_TEXT_SIZE] = "?";
  EXPECT_EQ(get(text), 1);
  return text;
}

TEST(PluginShape, TheExportsCallTheSourceAndAThrowAnswersZeroWithOneLine) {
  SourceContext ctx{};
  EXPECT_EQ(Zarvelon_Init(&ctx), 7);
  EXPECT_EQ(Probe().ctx_, &ctx);
  const int starts = Probe().starts;
  EXPECT_EQ(Zarvelon_Start(), starts + 1);
  int third = 0;
  EXPECT_EQ(Zarvelon_GetDescription(nullptr, nullptr, nullptr, nullptr, &third), 1);
  EXPECT_EQ(third, 42);
  EXPECT_EQ(Zarvelon_Tune(), -1);

  std::vector<std::string> lines;
  zv::plat::SetDebugSink(&Collect, &lines);
  Probe().throw_at_tune = true;
  const int thrown = Zarvelon_Tune();
  Probe().throw_at_tune = false;
  zv::plat::SetDebugSink(nullptr, nullptr);
  EXPECT_EQ(thrown, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "Probe: Zarvelon_Tune failed: no front end\n");
}

TEST(PluginShape, TheDefaultsAcceptAndTheTextsStartAsNotAvailable) {
  char args[] = "anything";
  unsigned char message[] = {0xE0, 0x31, 0x6B, 0x00};
  const std::pair<const char*, int> calls[] = {
      {"DeInit", Zarvelon_DeInit()},
      {"ParseCommandLine", Zarvelon_ParseCommandLine(nullptr, args, 1)},
      {"TuneDialog", Zarvelon_TuneDialog(nullptr)},
      {"PIDManagement", Zarvelon_PIDManagement()},
      {"IsPIDActive", Zarvelon_IsPIDActive()},
      {"SetChannel", Zarvelon_SetChannel()},
      {"SendDiSEqC", Zarvelon_SendDiSEqC(message, 4)},
      {"GetSignalString(null)", Zarvelon_GetSignalString(nullptr)},
  };
  for (const auto& [name, result] : calls) EXPECT_EQ(result, 1) << name;
  EXPECT_STREQ(args, "anything");
  ProbeSource fresh;
  char text[ZV_PLUGIN_TEXT_SIZE] = "?";
  fresh.GetTunerString(text);
  EXPECT_STREQ(text, "n/a");
}

// The stream thread writes the signal text while the host reads both: each
// read is one whole text that was written, never a mix (the thread
// sanitiser sees any access outside the lock).
TEST(PluginShape, TheTextsAreReadWholeWhileAnotherThreadWritesThem) {
  const std::string long_a(120, 'a'), long_b = "b";
  Probe().Show(long_a, long_a);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 20000; ++i) {
      const std::string& text = i % 2 == 0 ? long_b : long_a;
      Probe().Show(text, text);
    }
    done = true;
  });
  int reads = 0;
  while (!done || reads == 0) {
    for (Zarvelon_GetSignalString_t get : {&Zarvelon_GetSignalString, &Zarvelon_GetTunerString}) {
      const std::string text = Read(get);
      ASSERT_TRUE(text == long_a || text == long_b) << text.size();
    }
    ++reads;
  }
  writer.join();
}

}  // namespace
