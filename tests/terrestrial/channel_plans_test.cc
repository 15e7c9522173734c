// The ATSC and cable plans through the exported conversions, and the DVB-T
// bandplans.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/terrestrial/channel_plans.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::terr {
namespace {

// The tests convert ATSC and cable channel numbers to MHz and back, and look up DVB-T bandplans by
// name. The fixture owns a zeroed HostContext and registers it through SourceHelper_Init, so the
// cable conversions can take their variant from its fHRC. SetHrc writes straight into that
// registered context, which means a test can switch variant between two calls without a new Init.
// The bandplan tests use plain TEST because their lookups need no host.
class PlanTest : public ::testing::Test {
 protected:
  // The context is cleared before it is registered, so a test starts with fHRC at 0, the IRC
  // variant, until it calls SetHrc.
  PlanTest() : host_(new HostContext) {
    std::memset(host_.get(), 0, sizeof(HostContext));
    SourceHelper_Init(host_.get());
  }
  // The destructor body runs before host_ is destroyed, so the helper lets go of the context while
  // it still exists. Without this call the next test could start with a pointer to freed memory
  // registered.
  ~PlanTest() override { SourceHelper_Init(nullptr); }
  void SetHrc(int value) { host_->fHRC = value; }

 private:
  std::unique_ptr<HostContext> host_;
};

struct Conversion {
  int in, out;
};

// An out value of 0 means the channel is not in the plan. The cases sit on both sides of the
// jumps: channel 4 is 69 but 5 is 79, not 75, and 13 is 213 while 14 starts again at 473. From
// there the step is 6, so 69 gives 473 + 6 * 55 = 803.
TEST_F(PlanTest, AtscChannelToFrequency) {
  const Conversion cases[] = {{-5, 0}, {0, 0},    {1, 0},    {2, 57},   {3, 63},   {4, 69},
                              {5, 79}, {6, 85},   {7, 177},  {13, 213}, {14, 473}, {69, 803},
                              {70, 0}, {1000, 0}};
  for (const Conversion& c : cases) {
    EXPECT_EQ(SourceHelper_GetFrequencyFromATSCChannel(c.in), c.out) << "channel " << c.in;
  }
}

// From channel 7 up, a value inside a 6 MHz step belongs to the channel that starts it: 478 is
// still 14 and 479 is 15. The last channel of a run matches at its start alone, so 214 and 804
// give 0. In the low channels 60 gives 0 too, although it lies between 57 and 63.
TEST_F(PlanTest, AtscFrequencyToChannel) {
  const Conversion cases[] = {{57, 2},  {60, 0},  {63, 3},   {85, 6},  {86, 0},  {176, 0},
                              {177, 7}, {182, 7}, {183, 8},  {213, 13}, {214, 0}, {472, 0},
                              {473, 14}, {478, 14}, {479, 15}, {803, 69}, {804, 0}, {-1, 0}};
  for (const Conversion& c : cases) {
    EXPECT_EQ(SourceHelper_GetATSCChannelFromFrequency(c.in), c.out) << c.in << " MHz";
  }
}

TEST_F(PlanTest, EveryAtscChannelComesBackFromItsFrequency) {
  for (int channel = kFirstAtscChannel; channel <= kLastAtscChannel; ++channel) {
    const int mhz = SourceHelper_GetFrequencyFromATSCChannel(channel);
    // 0 is the answer for a channel outside the plan, so the test stops here rather than feed it
    // to the reverse conversion.
    ASSERT_NE(mhz, 0) << channel;
    EXPECT_EQ(SourceHelper_GetATSCChannelFromFrequency(mhz), channel);
  }
}

// With fHRC at 1 a channel lies 1 MHz below its IRC value, so channel 1 moves from 75 to 74. The
// reverse lookup does not round, unlike ATSC: 76 gives 0 in IRC, and 75 gives 0 in HRC. Channel
// numbers do not follow frequency order either, as 95 is at 93 MHz.
TEST_F(PlanTest, CableEdgesOnBothVariants) {
  struct Case {
    int hrc;
    bool channel_to_frequency;
    int in, out;
  };
  const Case cases[] = {
      {0, true, 1, 75},   {0, true, 95, 93},  {0, true, 134, 855}, {0, true, 0, 0},
      {0, true, 135, 0},  {0, true, 136, 0},  {0, false, 75, 1},   {0, false, 76, 0},
      {0, false, 861, 0}, {1, true, 1, 74},   {1, true, 134, 854}, {1, true, 135, 0},
      {1, false, 74, 1},  {1, false, 75, 0},  {1, false, 854, 134},
      // Anything but 1 in fHRC is IRC.
      {2, true, 1, 75},   {-1, false, 75, 1},
  };
  for (const Case& c : cases) {
    SetHrc(c.hrc);
    const int got = c.channel_to_frequency ? SourceHelper_GetFrequencyFromQAMChannel(c.in)
                                           : SourceHelper_GetQAMChannelFromFrequency(c.in);
    EXPECT_EQ(got, c.out) << "fHRC " << c.hrc << (c.channel_to_frequency ? " channel " : " MHz ")
                          << c.in;
  }
}

TEST_F(PlanTest, EveryCableChannelComesBackOnBothVariants) {
  // Each run holds its first channel, the IRC frequency of that channel in MHz, and its last
  // channel. Within a run the step is 6 MHz.
  const int runs[][3] = {{1, 75, 1},    {2, 57, 4},    {5, 79, 6},   {7, 177, 13},
                         {14, 123, 22}, {23, 219, 94}, {95, 93, 99}, {100, 651, 134}};
  std::vector<int> seen;
  for (const auto& run : runs) {
    for (int channel = run[0]; channel <= run[2]; ++channel) {
      // For channel 134 this gives 651 + 6 * (134 - 100) = 855, and the HRC checks below expect
      // 854.
      const int irc = run[1] + 6 * (channel - run[0]);
      SetHrc(0);
      EXPECT_EQ(SourceHelper_GetFrequencyFromQAMChannel(channel), irc) << channel;
      EXPECT_EQ(SourceHelper_GetQAMChannelFromFrequency(irc), channel) << irc;
      SetHrc(1);
      EXPECT_EQ(SourceHelper_GetFrequencyFromQAMChannel(channel), irc - 1) << channel;
      EXPECT_EQ(SourceHelper_GetQAMChannelFromFrequency(irc - 1), channel) << irc - 1;
      seen.push_back(irc);
    }
  }
  // The runs cover 134 channels, so an entry added to the table without a matching run fails here.
  EXPECT_EQ(seen.size(), CableTable().size());
  // Channel 1 at 75 comes before channel 2 at 57, so the values must be sorted before
  // adjacent_find can see duplicates. A repeated frequency would leave the reverse conversion with
  // two possible channels.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a value repeats";
}

TEST_F(PlanTest, CableConversionsWithoutHostAreIrc) {
  // This replaces the context registered by the fixture's constructor. The conversions must then
  // fall back to IRC, 75 rather than 74 for channel 1.
  SourceHelper_Init(nullptr);
  EXPECT_EQ(SourceHelper_GetFrequencyFromQAMChannel(1), 75);
  EXPECT_EQ(SourceHelper_GetQAMChannelFromFrequency(75), 1);
}

TEST(BandplanTest, SixteenPlansInTableOrder) {
  struct Expected {
    const char* name;
    std::vector<int> bandwidths;
    bool offset;
    size_t count;
    int first, last;
  };
  const std::vector<int> b7 = {kBandwidth7MHz}, b8 = {kBandwidth8MHz},
                         b78 = {kBandwidth7MHz, kBandwidth8MHz};
  // Frequencies are in kHz. Where a plan has an even step, the count follows from its ends: Europe
  // UHF gives (858000 - 474000) / 8000 + 1 = 49.
  const Expected plans[] = {
      {"Australia", b7, false, 51, 177500, 816500},
      {"Complete (7 MHz)", b7, false, 748, 111000, 858000},
      {"Complete (8 MHz)", b8, false, 748, 111000, 858000},
      {"Complete (7 & 8 MHz)", b78, false, 748, 111000, 858000},
      {"Complete 500k (7 MHz)", b7, false, 1496, 111000, 858500},
      {"Complete 500k (8 MHz)", b8, false, 1496, 111000, 858500},
      {"Complete 500k (7 & 8 MHz)", b78, false, 1496, 111000, 858500},
      {"Europe VHF (7 MHz)", b7, false, 8, 177500, 226500},
      {"Europe VHF (8 MHz)", b8, false, 7, 178000, 226000},
      {"Europe UHF", b8, false, 49, 474000, 858000},
      {"France VHF", b8, false, 2, 210700, 218700},
      {"Ireland VHF", b8, false, 6, 178000, 218000},
      {"Italy VHF", b7, false, 10, 56000, 226500},
      {"New Zealand VHF", b7, false, 9, 57500, 219500},
      {"UK UHF", b8, true, 48, 474000, 850000},
      {"USA BAS", b8, false, 7, 2031500, 2103500},
  };
  const std::vector<std::string> names = BandplanNames();
  // The loop indexes plans by the position in names, so a differing count has to end the test
  // first.
  ASSERT_EQ(names.size(), std::size(plans));
  for (size_t k = 0; k < names.size(); ++k) {
    const Expected& e = plans[k];
    EXPECT_EQ(names[k], e.name);
    const Bandplan* plan = FindBandplan(e.name);
    ASSERT_NE(plan, nullptr) << e.name;
    EXPECT_EQ(plan->bandwidths, e.bandwidths) << e.name;
    EXPECT_EQ(plan->offset_search, e.offset) << e.name;
    // front() and back() need a non-empty vector, which this check guarantees because the expected
    // counts are all above 0.
    ASSERT_EQ(plan->frequencies.size(), e.count) << e.name;
    EXPECT_EQ(plan->frequencies.front(), e.first) << e.name;
    EXPECT_EQ(plan->frequencies.back(), e.last) << e.name;
    EXPECT_LE(plan->name.size(), 63u);
  }
}

TEST(BandplanTest, StepsAndLists) {
  const Bandplan* australia = FindBandplan("Australia");
  ASSERT_NE(australia, nullptr);
  // The VHF run ends at 226500, the UHF run starts at 522500.
  EXPECT_EQ(australia->frequencies[7], 226500);
  // The eight VHF entries end at 177500 + 7 * 7000 = 226500, so index 8 is the first one after the
  // gap.
  EXPECT_EQ(australia->frequencies[8], 522500);
  EXPECT_EQ(FindBandplan("Italy VHF")->frequencies,
            (std::vector<int>{56000, 64500, 84500, 177500, 186000, 194500, 203500, 212500, 219500,
                              226500}));
  EXPECT_EQ(FindBandplan("New Zealand VHF")->frequencies[2], 177500);
  EXPECT_EQ(FindBandplan("Complete 500k (7 MHz)")->frequencies[1], 111500);
  // UK UHF is Europe UHF without its last channel.
  std::vector<int> europe = FindBandplan("Europe UHF")->frequencies;
  // europe is a copy, so dropping 858000 leaves the plan itself untouched. The remaining 48
  // entries end at 850000.
  europe.pop_back();
  EXPECT_EQ(FindBandplan("UK UHF")->frequencies, europe);
}

// Neither case nor a trailing space is forgiven, and an empty name finds no plan. Callers
// therefore have to handle a null result for a stored name that differs slightly.
TEST(BandplanTest, NamesCompareExactly) {
  EXPECT_EQ(FindBandplan("uk uhf"), nullptr);
  EXPECT_EQ(FindBandplan("UK UHF "), nullptr);
  EXPECT_EQ(FindBandplan(""), nullptr);
  ASSERT_NE(FindBandplan("UK UHF"), nullptr);
  EXPECT_EQ(FindBandplan("UK UHF")->name, "UK UHF");
}

}  // namespace
}  // namespace zv::terr
