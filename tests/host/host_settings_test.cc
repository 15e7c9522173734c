#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv::host {
namespace {

TEST(HostSettings, RoundTripKeepsEveryValue) {
  auto a = std::make_unique<HostContext>();
  ApplyDefaultSettings(a.get());
  a->nSiteLatitude = 52520;
  a->nSiteLongitude = -13405;
  a->SourceContext.nStreamThreadPriority = 3;
  a->nWorkerThreadPriority = 2;
  a->nPositionerDelay = 25;
  a->fUSALS = 1;
  a->nUSALSOrbitalPosition = -30000;
  a->aLNBInputs[19].nLOFHigh = 10750;
  a->aLNBInputs[4].nPolarityMode = 2;
  a->aLNBInputs[0].nAutoNetworkId = 318;
  std::string text = FormatSettings(*a);
  auto b = std::make_unique<HostContext>();
  ApplySettings(text, b.get());
  EXPECT_EQ(FormatSettings(*b), text);
  EXPECT_EQ(b->nSiteLongitude, -13405);
  EXPECT_EQ(b->SourceContext.nStreamThreadPriority, 3);
  EXPECT_EQ(b->aLNBInputs[19].nLOFHigh, 10750);
  EXPECT_EQ(b->aLNBInputs[4].nPolarityMode, 2);
  EXPECT_EQ(b->aLNBInputs[0].nAutoNetworkId, 318);
  EXPECT_EQ(b->aLNBInputs[1].nLOFLow, 9750);
}

TEST(HostSettings, ToleratesOddText) {
  auto ctx = std::make_unique<HostContext>();
  ApplyDefaultSettings(ctx.get());
  std::string text =
      "; comment\n"
      "[SITE]\r\n"
      "  Latitude = 48100 ; Munich\n"
      "longitude=abc\n"       // not a number: keeps the default
      "[lnb0]\nlof_high=1\n"  // no such input
      "[lnb21]\nlof_high=2\n"
      "[lnb3\nlof_low=3\n"                             // unterminated header: no section
      "[lnb2]\nno equals sign\nlof_low=99999999999\n"  // out of range
      "tone=1\n"
      "[positioner]\ndelay=7" +
      std::string(100000, 'x');  // overlong last line
  ApplySettings(text, ctx.get());
  EXPECT_EQ(ctx->nSiteLatitude, 48100);
  EXPECT_EQ(ctx->nSiteLongitude, 0);
  EXPECT_EQ(ctx->aLNBInputs[0].nLOFHigh, 10600);
  EXPECT_EQ(ctx->aLNBInputs[2].nLOFLow, 9750);
  EXPECT_EQ(ctx->aLNBInputs[1].nLOFLow, 9750);
  EXPECT_EQ(ctx->aLNBInputs[1].nToneMode, 1);
  EXPECT_EQ(ctx->nPositionerDelay, 10);
}

}  // namespace
}  // namespace zv::host
