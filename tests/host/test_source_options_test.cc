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
  EXPECT_EQ(o.corrupt, (std::vector<uint64_t>{12, 900}));
  EXPECT_EQ(o.packets, 5000u);
  EXPECT_DOUBLE_EQ(o.seconds, 1.5);
  EXPECT_TRUE(o.exit_at_end);
  EXPECT_EQ(o.rate, 0u);
  EXPECT_EQ(o.tune_result, -1);
  EXPECT_EQ(o.file, "a b.ts");
  ASSERT_TRUE(ParseTestSourceOptions("file=x.ts generate chunk=500", &o, &error));
  EXPECT_TRUE(o.file.empty());
  EXPECT_EQ(o.chunk_min, 500u);
  EXPECT_EQ(o.chunk_max, 500u);
  ASSERT_TRUE(ParseTestSourceOptions(nullptr, &o, &error));
  EXPECT_EQ(o.packet_size, 188);
}

TEST(TestSourceOptions, RefusesBadWords) {
  const char* cases[] = {"packet=190",   "chunk=0",    "chunk=9-3", "chunk=1-2000000", "corrupt=",
                         "corrupt=1,,2", "seconds=-1", "end=later", "tune=2",          "rate=fast",
                         "bogus",        "file=",      "seed=-1",   "packets=1e3"};
  for (const char* text : cases) {
    TestSourceOptions o;
    o.packets = 77;
    std::string error;
    EXPECT_FALSE(ParseTestSourceOptions(text, &o, &error)) << text;
    EXPECT_EQ(error, text);
    EXPECT_EQ(o.packets, 77u) << "a refused text changes nothing";
  }
}

}  // namespace
}  // namespace zv::testsource
