// What the host's summary says of the dish.
#include "host/stream_report.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zv::host {
namespace {

TEST(StreamReportTest, DishLineNamesLnbToneSupplyAndInput) {
  struct Case {
    int lnb, tone, polarity, input;
    const char* dish;
  };
  // Polarity 1 reads as 18 V, 0 as 13 V and -1 as no supply. Inputs 2 to 4 appear as DiSEqC ports,
  // 5 and 6 as tone bursts A and B, 12 by its plain number and 0 as no switch. The last two rows
  // show that the line vanishes for LNB 0 with input 0, while LNB 0 with input 3 still gets one.
  const Case cases[] = {
      {10600, 1, 1, 2, "LNB 10600 MHz, tone on, 18 V (H/L), DiSEqC port 2"},
      {9750, 0, 0, 4, "LNB 9750 MHz, tone off, 13 V (V/R), DiSEqC port 4"},
      {10750, 0, -1, 5, "LNB 10750 MHz, tone off, no supply, tone burst A"},
      {5150, 1, 0, 6, "LNB 5150 MHz, tone on, 13 V (V/R), tone burst B"},
      {10600, 1, 1, 0, "LNB 10600 MHz, tone on, 18 V (H/L), no switch"},
      {11300, 0, 1, 12, "LNB 11300 MHz, tone off, 18 V (H/L), switch input 12"},
      {0, 0, 0, 3, "LNB 0 MHz, tone off, 13 V (V/R), DiSEqC port 3"},
      {0, 1, 1, 0, ""},  // no LNB and no input: a source without a dish
  };
  for (const Case& c : cases) {
    SourceContext sc;
    // Clears the fields a row does not set, so the result depends on its four numbers alone.
    std::memset(&sc, 0, sizeof sc);
    sc.nLNBFrequency = c.lnb;
    sc.f22kHz = c.tone;
    sc.nPolarity = c.polarity;
    sc.nDiSEqCInput = c.input;
    EXPECT_EQ(FormatDish(sc), c.dish);
  }
}

TEST(StreamReportTest, SummaryShowsTheDishBesideTheTuner) {
  RunReport report;
  report.source = "TechnoTrend USB2.0 DVB-S";
  report.tuner = "12380 MHz H/L 27500 DVB QPSK";
  report.dish = "LNB 10600 MHz, tone on, 18 V (H/L), DiSEqC port 2";
  const std::string summary = FormatSummary(report, zv::ts::StreamSummary());
  // Searching for both lines as one string also fixes their order, adjacency and column alignment.
  EXPECT_NE(summary.find("  tuner:         12380 MHz H/L 27500 DVB QPSK\n"
                         "  dish:          LNB 10600 MHz, tone on, 18 V (H/L), DiSEqC port 2\n"),
            std::string::npos)
      << summary;
  report.dish.clear();
  // An empty dish removes the label too, not just the value.
  EXPECT_EQ(FormatSummary(report, zv::ts::StreamSummary()).find("dish:"), std::string::npos);
}

}  // namespace
}  // namespace zv::host
