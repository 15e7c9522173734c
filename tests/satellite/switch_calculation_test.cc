// The switch calculation: LO by LNB type, tone and supply by their modes,
// the band edge at the switch frequency, and outputs left alone for modes
// outside their ranges.
#include "sourcehelper/satellite/switch_calculation.h"

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat {
namespace {

constexpr int kUnset = -77;  // starting value of every output

struct Case {
  const char* what;
  int type, tone_mode, voltage_mode, switch_frequency;
  int frequency, horizontal;
  int lof, tone, supply;  // expected; kUnset: left as it was
};

// LO fields 9750 (nLOFLow) and 10600 (nLOFHigh) throughout.
const Case kCases[] = {
    {"multi band just below the switch", 1, 0, 0, 11700, 11699, 1, 9750, 0, 1},
    {"multi band at the switch", 1, 0, 0, 11700, 11700, 1, 10600, 1, 1},
    {"multi band above the switch", 1, 0, 0, 11700, 12750, 0, 10600, 1, 0},
    {"single band ignores the band for the LO", 0, 0, 0, 11700, 12000, 0, 9750, 1, 0},
    {"single band, switch 0: tone on everywhere", 0, 0, 3, 0, 1, 0, 9750, 1, 0},
    {"stacked horizontal takes the H/L field", 2, 2, 0, 11700, 12000, 1, 9750, 0, 1},
    {"stacked vertical takes the V/R field", 2, 2, 0, 11700, 11000, 0, 10600, 0, 0},
    {"tone always on", 1, 1, 0, 11700, 10700, 0, 9750, 1, 0},
    {"tone always off", 1, 2, 0, 11700, 12700, 0, 10600, 0, 0},
    {"supply by band, low", 1, 0, 1, 11700, 11699, 1, 9750, 0, 0},
    {"supply by band, high", 1, 0, 1, 11700, 11700, 0, 10600, 1, 1},
    {"supply off, horizontal", 1, 0, 2, 11700, 11000, 1, 9750, 0, -1},
    {"supply off, vertical", 1, 0, 2, 11700, 12000, 0, 10600, 1, -1},
    {"14 v at high band", 1, 0, 3, 11700, 12000, 1, 10600, 1, 0},
    {"18 v at low band", 1, 0, 4, 11700, 11000, 0, 9750, 0, 1},
    {"unknown LNB type keeps the LO", 3, 0, 0, 11700, 12000, 1, kUnset, 1, 1},
    {"negative LNB type keeps the LO", -1, 0, 0, 11700, 11000, 0, kUnset, 0, 0},
    {"tone mode 7 keeps the tone", 1, 7, 0, 11700, 12000, 1, 10600, kUnset, 1},
    {"voltage mode 5 keeps the supply", 1, 0, 5, 11700, 12000, 1, 10600, 1, kUnset},
    {"every mode unknown keeps all three", 9, 3, -1, 11700, 12000, 1, kUnset, kUnset, kUnset},
};

LNBInput InputOf(const Case& c) {
  LNBInput input{};
  input.nLNBType = c.type;
  input.nLOFLow = 9750;
  input.nLOFHigh = 10600;
  input.nSwitchFrequency = c.switch_frequency;
  input.nToneMode = c.tone_mode;
  input.nVoltageMode = c.voltage_mode;
  return input;
}

TEST(SwitchCalculation, EveryModeAndBandEdge) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    int lof = kUnset, tone = kUnset, supply = kUnset;
    CalculateSwitch(InputOf(c), c.frequency, c.horizontal, &lof, &tone, &supply);
    EXPECT_EQ(lof, c.lof);
    EXPECT_EQ(tone, c.tone);
    EXPECT_EQ(supply, c.supply);
  }
}

class ExportTest : public ::testing::Test {
 protected:
  ExportTest() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
  }
  ~ExportTest() override { SourceHelper_Init(nullptr); }
  std::unique_ptr<HostContext> host_;
};

// The export reads the attached table at the index it is given: every input
// of the table answers for itself.
TEST_F(ExportTest, ReadsTheInputAtTheIndex) {
  for (int k = 0; k < ZV_LNB_INPUTS; ++k) {
    LNBInput& in = host_->aLNBInputs[k];
    in.nLNBType = 0;
    in.nLOFLow = 5000 + k;
    in.nToneMode = k % 3;
    in.nVoltageMode = k % 5;
    in.nSwitchFrequency = 11700;
  }
  for (int k = 0; k < ZV_LNB_INPUTS; ++k) {
    SCOPED_TRACE(k);
    int lof = kUnset, tone = kUnset, supply = kUnset;
    SourceHelper_CalculateSwitchParameters(12000, 1, k, &lof, &tone, &supply);
    constexpr int kToneAtHighBand[] = {1, 1, 0};               // by nToneMode
    constexpr int kSupplyHorizontalHigh[] = {1, 1, -1, 0, 1};  // by nVoltageMode
    EXPECT_EQ(lof, 5000 + k);
    EXPECT_EQ(tone, kToneAtHighBand[k % 3]);
    EXPECT_EQ(supply, kSupplyHorizontalHigh[k % 5]);
  }
}

// An index outside the table, a missing output or no attached host: the
// outputs stay as they were and nothing outside the table is read.
TEST_F(ExportTest, RefusesWhatWouldReachForeignMemory) {
  host_->aLNBInputs[0].nLOFLow = 9750;
  for (int index : {-1, ZV_LNB_INPUTS, 1 << 30}) {
    SCOPED_TRACE(index);
    int lof = kUnset, tone = kUnset, supply = kUnset;
    SourceHelper_CalculateSwitchParameters(12000, 1, index, &lof, &tone, &supply);
    EXPECT_EQ(lof, kUnset);
    EXPECT_EQ(tone, kUnset);
    EXPECT_EQ(supply, kUnset);
  }
  int tone = kUnset, supply = kUnset;
  SourceHelper_CalculateSwitchParameters(12000, 1, 0, nullptr, &tone, &supply);
  EXPECT_EQ(tone, kUnset);
  EXPECT_EQ(supply, kUnset);

  SourceHelper_Init(nullptr);
  int lof = kUnset;
  SourceHelper_CalculateSwitchParameters(12000, 1, 0, &lof, &tone, &supply);
  EXPECT_EQ(lof, kUnset);
}

}  // namespace
}  // namespace zv::sat
