// The steps sent down a satellite cable: the switch sequence of each input
// kind, and single-cable commands against examples worked by hand from the
// two standards' formulas.
#include "devices/satbus/sat_bus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::satbus {
namespace {

std::string Texts(const Sequence& steps) {
  std::string out;
  for (const Step& s : steps) out += (out.empty() ? "" : ", ") + StepText(s);
  return out;
}

TEST(SatBusTest, EachInputKindHasItsCarefulOrder) {
  struct Case {
    SwitchPlan plan;
    const char* steps;
  };
  const Case cases[] = {
      {{13, false, 0, 2, 0}, "clear, tone off, 13 V, wait 15, tone off"},
      {{18, true, 0, 2, 0}, "clear, tone off, 18 V, wait 15, tone on"},
      // Port 1, vertical, low band, with two repeats.
      {{13, false, 1, 2, 0},
       "clear, tone off, 13 V, wait 15, E0 10 38 F0, wait 15, E1 10 38 F0, wait 15, "
       "E1 10 38 F0, wait 15, tone off"},
      // Port 4, horizontal, high band, no repeat.
      {{18, true, 4, 0, 0}, "clear, tone off, 18 V, wait 15, E0 10 38 FF, wait 15, tone on"},
      // Port 3 with the uncommitted switch's input 2 behind it.
      {{13, true, 3, 1, 2},
       "clear, tone off, 13 V, wait 15, E0 10 38 F9, wait 15, E1 10 38 F9, wait 15, "
       "E0 10 39 F1, wait 15, tone on"},
      {{18, false, 2, 0, 16},
       "clear, tone off, 18 V, wait 15, E0 10 38 F6, wait 15, E0 10 39 FF, wait 15, tone off"},
      // Tone burst A and B: no message, 15 ms before and after the burst.
      {{13, true, 5, 2, 0}, "clear, tone off, 13 V, wait 15, burst A, wait 15, tone on"},
      {{18, false, 6, 2, 3}, "clear, tone off, 18 V, wait 15, burst B, wait 15, tone off"},
      // A switch input of another kind, and the supply off.
      {{0, false, 9, 2, 0}, "clear, tone off, supply off, wait 15, tone off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    EXPECT_EQ(Texts(SwitchSequence(c.plan)), c.steps);
  }
}

TEST(SatBusTest, APassedThroughMessageKeepsTheTone) {
  const uint8_t go[] = {0xE0, 0x31, 0x6E, 0xE1, 0x52};
  EXPECT_EQ(Texts(PassThroughSequence(go, 5, true, 18)),
            "tone off, wait 15, E0 31 6E E1 52, wait 15, tone on");
  EXPECT_EQ(Texts(PassThroughSequence(go, 3, false, 13)), "E0 31 6E");
  EXPECT_EQ(Texts(PassThroughSequence(go, 4, false, 0)), "13 V, wait 15, E0 31 6E E1");
}

// Worked by hand. EN 50494: T = round((IF + UB) / 4) - 350, d1 = slot-1 in
// bits 7-5, position, polarity (H 1), band (high 1) in bits 4-2, T's bits
// 9-8; d2 T's low byte; the transponder lands at IF + 2 UB - 4 (T + 350).
// EN 50607: T = IF - 100, d1 = slot-1 in bits 7-3 and T's bits 10-8, d2
// T's low byte, d3 position << 2 | polarity << 1 | band; it lands at
// UB + IF - (T + 100).
TEST(SatBusTest, SingleCableCommandsMatchTheFormulasWorkedByHand) {
  struct Case {
    const char* what;
    SingleCable cable;
    uint32_t if_khz;
    bool high, horizontal;
    std::vector<uint8_t> command;
    int t;
    uint32_t tuner_khz;
  };
  const Case cases[] = {
      // 11836 H, LO 9750: IF 2086; (2086 + 1516) / 4 = 900.5 -> 901, T 551 = 0x227.
      {"50494 rounded up", {Protocol::kEn50494, 3, 1516, -1, 0}, 2086000, false, true,
       {0xE0, 0x10, 0x5A, 0x4A, 0x27}, 551, 1514000},
      // 10951 V, LO 9750: IF 1201; (1201 + 1284) / 4 = 621.25 -> 621, T 271 = 0x10F.
      {"50494 rounded down", {Protocol::kEn50494, 1, 1284, -1, 0}, 1201000, false, false,
       {0xE0, 0x10, 0x5A, 0x01, 0x0F}, 271, 1285000},
      // 12188 H, LO 10600: IF 1588; (1588 + 2096) / 4 = 921, T 571 = 0x23B; position B,
      // H, high: bank 7; PIN 42 = 0x2A.
      {"50494 with PIN", {Protocol::kEn50494, 8, 2096, 42, 1}, 1588000, true, true,
       {0xE0, 0x10, 0x5C, 0xFE, 0x3B, 0x2A}, 571, 2096000},
      // 12380 V, LO 10600: IF 1780, T 1680 = 0x690; slot 10: 9 << 3 = 0x48; position 1, high.
      {"50607", {Protocol::kEn50607, 10, 1324, -1, 1}, 1780000, true, false,
       {0x70, 0x4E, 0x90, 0x05}, 1680, 1324000},
      // 11494 H, LO 9750: IF 1744, T 1644 = 0x66C; slot 32: 31 << 3 = 0xF8; position 3, H.
      {"50607 with PIN", {Protocol::kEn50607, 32, 2116, 7, 3}, 1744000, false, true,
       {0x71, 0xFE, 0x6C, 0x0E, 0x07}, 1644, 2116000},
      // An IF between whole MHz lands as far from the band's centre.
      {"50607 off the MHz", {Protocol::kEn50607, 10, 1324, -1, 0}, 1780400, false, false,
       {0x70, 0x4E, 0x90, 0x00}, 1680, 1324400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SingleCableTune tune;
    std::string error;
    ASSERT_TRUE(SingleCableCommand(c.cable, c.if_khz, c.high, c.horizontal, &tune, &error)) << error;
    EXPECT_EQ(tune.command, c.command);
    EXPECT_EQ(tune.t, c.t);
    EXPECT_EQ(tune.tuner_khz, c.tuner_khz);
  }
}

TEST(SatBusTest, SingleCableRefusesWhatItsProtocolCannotSay) {
  struct Case {
    SingleCable cable;
    uint32_t if_khz;
    const char* error;
  };
  const Case cases[] = {
      {{Protocol::kEn50494, 9, 1284, -1, 0}, 1200000, "EN 50494 has user bands 1 to 8"},
      {{Protocol::kEn50494, 0, 1284, -1, 0}, 1200000, "EN 50494 has user bands 1 to 8"},
      {{Protocol::kEn50607, 33, 1284, -1, 0}, 1200000, "EN 50607 has user bands 1 to 32"},
      {{Protocol::kEn50494, 1, 1284, -1, 2}, 1200000, "EN 50494 has positions 0 to 1"},
      {{Protocol::kEn50607, 1, 1284, -1, 4}, 1200000, "EN 50607 has positions 0 to 3"},
      {{Protocol::kEn50494, 1, 1284, 256, 0}, 1200000, "bad PIN or user band"},
      {{Protocol::kEn50494, 8, 2096, -1, 0}, 3500000,
       "the intermediate frequency is outside the router's range"},  // T 1049
      {{Protocol::kEn50607, 1, 1000, -1, 0}, 50000,
       "the intermediate frequency is outside the router's range"},  // T -50
      {{Protocol::kNone, 1, 1284, -1, 0}, 1200000, "not a single-cable input"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    SingleCableTune tune;
    std::string error;
    EXPECT_FALSE(SingleCableCommand(c.cable, c.if_khz, false, false, &tune, &error));
    EXPECT_EQ(error, c.error);
  }
  // The order around the command: 18 V for it, back to 13 V, the tone off.
  SingleCableTune tune;
  tune.command = {0x70, 0x4E, 0x90, 0x05};
  EXPECT_EQ(Texts(SingleCableSequence(tune)),
            "clear, tone off, 18 V, wait 15, 70 4E 90 05, wait 15, 13 V");
}

}  // namespace
}  // namespace zv::satbus
