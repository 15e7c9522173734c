/*
 * Exercises the option text of the test source: words of the form name=value that
 * ParseTestSourceOptions turns into a TestSourceOptions. The parser either accepts the whole text
 * or returns false with the offending word in the error string. Options accepted this way then
 * feed TuneAnswer, which picks a tune result from the transmitter table or, without one, from the
 * fixed tune value. The tests reuse one options object across several parses, so they also show
 * what a later parse leaves of an earlier one.
 */
#include "plugins/testsource/test_source_options.h"

#include <gtest/gtest.h>

namespace zv::testsource {
namespace {

TEST(TestSourceOptions, ReadsEveryWord) {
  TestSourceOptions o;
  std::string error;
  ASSERT_TRUE(ParseTestSourceOptions(
      "packet=204  seed=9 chunk=3-17 corrupt=900,12 packets=5000 seconds=1.5 end=exit "
      "rate=0 tune=-1 file=\"a b.ts\"",
      &o, &error))
      << error;
  EXPECT_EQ(o.packet_size, 204);
  EXPECT_EQ(o.seed, 9u);
  EXPECT_EQ(o.chunk_min, 3u);
  EXPECT_EQ(o.chunk_max, 17u);
  // The text gives 900,12 and the list comes out ascending.
  EXPECT_EQ(o.corrupt, (std::vector<uint64_t>{12, 900}));
  EXPECT_EQ(o.packets, 5000u);
  EXPECT_DOUBLE_EQ(o.seconds, 1.5);
  EXPECT_TRUE(o.exit_at_end);
  EXPECT_EQ(o.rate, 0u);
  EXPECT_EQ(o.tune_result, -1);
  EXPECT_EQ(o.file, "a b.ts");
  ASSERT_TRUE(ParseTestSourceOptions("file=x.ts generate chunk=500", &o, &error));
  // The later word wins: "generate" drops the file named just before it.
  EXPECT_TRUE(o.file.empty());
  // A single chunk number sets both ends of the range, so 500 means 500 to 500.
  EXPECT_EQ(o.chunk_min, 500u);
  EXPECT_EQ(o.chunk_max, 500u);
  // A null text is accepted as having no words, and packet_size is then 188 rather than the 204 of
  // the first parse.
  ASSERT_TRUE(ParseTestSourceOptions(nullptr, &o, &error));
  EXPECT_EQ(o.packet_size, 188);
}

TEST(TestSourceOptions, RefusesBadWords) {
  // Each text is a single word, which is why the error can be compared with the whole text below.
  // Among them are a reversed range, an empty list item, signs on counts, and trailing characters
  // as in "1e3".
  const char* cases[] = {"packet=190",   "chunk=0",    "chunk=9-3", "chunk=1-2000000", "corrupt=",
                         "corrupt=1,,2", "seconds=-1", "end=later", "tune=2",          "rate=fast",
                         "bogus",        "file=",      "seed=-1",   "packets=1e3"};
  for (const char* text : cases) {
    TestSourceOptions o;
    // A marker set beforehand: "packets=1e3" must not leave behind the 1 it begins with.
    o.packets = 77;
    std::string error;
    EXPECT_FALSE(ParseTestSourceOptions(text, &o, &error)) << text;
    EXPECT_EQ(error, text);
    EXPECT_EQ(o.packets, 77u) << "a refused text changes nothing";
  }
}

TEST(TestSourceOptions, TransmitterTableAnswersTheTunes) {
  TestSourceOptions o;
  std::string error;
  ASSERT_TRUE(ParseTestSourceOptions(
      "transmitter=474000,20,8,digital transmitter=506000,0,7+8,digital "
      "transmitter=183,0,any,analog delay=25 caps=0x1000",
      &o, &error))
      << error;
  EXPECT_EQ(o.delay_ms, 25u);
  EXPECT_EQ(o.caps, 0x1000u);
  ASSERT_EQ(o.transmitters.size(), 3u);
  struct Case {
    int frequency, bandwidth, answer;
  };
  // The first entry accepts 474000 plus or minus 20, so 473980 and 474020 answer 1 and 474021
  // answers 0. Its 8 goes with bandwidth argument 2, and 7+8 with arguments 1 and 2 but not 0. A
  // digital match answers 1, an analog one -1, and no match 0; "any" takes even the bandwidths -1
  // and 7.
  const Case cases[] = {
      {474000, 2, 1}, {474020, 2, 1},  {473980, 2, 1}, {474021, 2, 0}, {474000, 1, 0},
      {506000, 1, 1}, {506000, 2, 1},  {506000, 0, 0}, {506001, 1, 0}, {183, -1, -1},
      {183, 7, -1},   {184, 0, 0},     {0, 0, 0},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(TuneAnswer(o, k.frequency, k.bandwidth), k.answer)
        << k.frequency << " at bandwidth " << k.bandwidth;
  }
  // Without transmitters the fixed result answers.
  ASSERT_TRUE(ParseTestSourceOptions("tune=-1 caps=4096", &o, &error));
  EXPECT_EQ(TuneAnswer(o, 474000, 2), -1);
  // The same number as 0x1000 above, this time written in decimal.
  EXPECT_EQ(o.caps, 4096u);
  ASSERT_TRUE(ParseTestSourceOptions("", &o, &error));
  EXPECT_EQ(o.caps, 0x22u);
  EXPECT_EQ(o.delay_ms, 0u);
}

TEST(TestSourceOptions, RefusesBadTransmitters) {
  // The transmitter words break one field at a time: missing, unknown, negative, empty or surplus.
  // 0x100000000 is the first value that no longer fits in 32 bits.
  const char* cases[] = {"transmitter=474000",         "transmitter=474000,0,8",
                         "transmitter=474000,0,9,digital", "transmitter=474000,0,8,dab",
                         "transmitter=x,0,8,digital",  "transmitter=474000,-1,8,digital",
                         "transmitter=474000,0,,digital", "transmitter=474000,0,8,digital,x",
                         "delay=60001",                "delay=-1",
                         "caps=0x",                    "caps=0x100000000",
                         "caps=-1",                    "caps=12ab"};
  for (const char* text : cases) {
    TestSourceOptions o;
    std::string error;
    EXPECT_FALSE(ParseTestSourceOptions(text, &o, &error)) << text;
    EXPECT_EQ(error, text);
  }
}

}  // namespace
}  // namespace zv::testsource
