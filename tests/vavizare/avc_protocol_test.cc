/*
 * Checks the free functions that read and build AV/C data: the search for a tape unit in a
 * configuration ROM, the subunit info exchange, and the output plug register with its bandwidth
 * sum. The tests share no state. Rom() builds a small valid ROM which the first test then damages
 * in several ways, while the others feed literal frames and register values. Expected values are
 * spelled out as bytes or sums, so a change of bit layout shows up as a failed comparison.
 */
#include "devices/avc/avc_protocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace zv::avc {
namespace {

// A configuration ROM: bus info block of 4 quadlets, a root directory with
// a unit directory entry, and the unit directory with the given specifier.
std::vector<uint32_t> Rom(uint32_t specifier, uint32_t unit_offset = 1) {
  // The top byte of the first quadlet, 4, says how many bus info quadlets follow it, so the root
  // directory starts at index 5. Its unit directory entry is at index 7, and the default offset of
  // 1 leads to index 8. The specifier then sits at index 9 of 11 quadlets.
  std::vector<uint32_t> rom = {0x04040000, 0x31333934, 0xF000A002, 0x00000000, 0x00000000};
  rom.push_back(0x00020000);                // root directory: 2 entries
  rom.push_back(0x0C0083C0);                // node capabilities
  rom.push_back(0xD1000000 | unit_offset);  // unit directory, offset from this entry
  rom.push_back(0x00020000);                // unit directory: 2 entries
  rom.push_back(0x12000000 | specifier);
  rom.push_back(0x13010001);  // version
  return rom;
}

TEST(AvcProtocolTest, FindsTheAvcUnitInAConfigurationRom) {
  std::vector<uint32_t> avc = Rom(0x00A02D);
  EXPECT_TRUE(HasAvcUnit(avc.data(), avc.size()));
  std::vector<uint32_t> other = Rom(0x00609E);  // another unit kind
  EXPECT_FALSE(HasAvcUnit(other.data(), other.size()));
  // Malformed: an offset past the end, a truncated ROM, an empty one.
  std::vector<uint32_t> far = Rom(0x00A02D, 0xFFFFFF);
  EXPECT_FALSE(HasAvcUnit(far.data(), far.size()));
  // Nine quadlets end just after the unit directory header, so the specifier at index 9 is cut off
  // although the header promises two entries.
  EXPECT_FALSE(HasAvcUnit(avc.data(), 9));
  EXPECT_FALSE(HasAvcUnit(avc.data(), 1));
  EXPECT_FALSE(HasAvcUnit(nullptr, 0));
  std::vector<uint32_t> huge_bus_info = avc;
  // A bus info length of 255 would put the root directory at index 256, far past the 11 quadlets
  // present.
  huge_bus_info[0] = 0xFF040000;
  EXPECT_FALSE(HasAvcUnit(huge_bus_info.data(), huge_bus_info.size()));
}

TEST(AvcProtocolTest, SubunitInfoCommandAndAnswers) {
  std::array<uint8_t, 8> command = SubunitInfoCommand();
  EXPECT_EQ(command, (std::array<uint8_t, 8>{0x01, 0xFF, 0x31, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}));
  // The subunit type is in the upper five bits of an entry: 0x20 >> 3 is 4, tape, and 0x28 >> 3 is
  // 5, tuner. Entries of 0xFF are empty. The first byte is the response code, which is why 0x01,
  // the code the command itself starts with, is not taken as an answer.
  struct Case {
    std::vector<uint8_t> frame;
    SubunitInfoAnswer answer;
  } cases[] = {
      {{0x0C, 0xFF, 0x31, 0x07, 0x20, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kTape},
      {{0x0C, 0xFF, 0x31, 0x07, 0x28, 0x20, 0xFF, 0xFF}, SubunitInfoAnswer::kTape},  // tuner, tape
      {{0x0C, 0xFF, 0x31, 0x07, 0x28, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kNoTape},
      {{0x0A, 0xFF, 0x31, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kRejected},
      {{0x08, 0xFF, 0x31, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kRejected},
      {{0x0F, 0xFF, 0x31, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kRejected},
      {{0x01, 0xFF, 0x31, 0x07, 0xFF, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kNotAnAnswer},
      {{0x0C, 0xFF, 0x30, 0x07, 0x20, 0xFF, 0xFF, 0xFF}, SubunitInfoAnswer::kNotAnAnswer},
      {{0x0C, 0x20, 0x31}, SubunitInfoAnswer::kNotAnAnswer},
      {{0x0C, 0xFF, 0x31, 0x07, 0x20}, SubunitInfoAnswer::kTape},  // short but whole entry
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseSubunitInfoResponse(c.frame.data(), c.frame.size()), c.answer)
        << int(c.frame[0]) << " " << c.frame.size();
  }
}

TEST(AvcProtocolTest, OutputPlugFieldsAndBandwidth) {
  // From the top bit down, 0x813F8C7A holds online 1, broadcast 0, six bits of connection count
  // 000001, two unused bits, six bits of channel 111111, two bits of rate 10, four bits of
  // overhead 0011 and ten bits of payload 0x07A.
  OutputPlug plug = DecodeOutputPlug(0x813F8C7A);
  EXPECT_TRUE(plug.online);
  EXPECT_FALSE(plug.broadcast);
  EXPECT_EQ(plug.point_to_point, 1);
  EXPECT_EQ(plug.channel, 0x3F);
  EXPECT_EQ(plug.data_rate, 2);
  EXPECT_EQ(plug.overhead_id, 3);
  EXPECT_EQ(plug.payload, 0x07A);
  EXPECT_EQ(EncodeOutputPlug(plug), 0x813F8C7Au);
  EXPECT_TRUE(IsConnected(plug));
  // Being online does not count as connected; it takes a point-to-point count above zero or the
  // broadcast bit.
  OutputPlug idle = DecodeOutputPlug(0x80008000 | 146);
  EXPECT_FALSE(IsConnected(idle));
  OutputPlug broadcast = DecodeOutputPlug(0xC0000000);
  EXPECT_TRUE(IsConnected(broadcast));

  // Overhead costs 32 units per step, with ID 0 counting as 512. The payload costs its quadlets
  // plus 3, times 16, 8 or 4 for rates 0, 1 and 2. A payload field of 0 stands for 1024 quadlets,
  // hence 1027 * 8 in the last case.
  struct Case {
    int rate, overhead, payload, units;
  } cases[] = {{2, 0, 146, 512 + 149 * 4},
               {2, 3, 122, 96 + 125 * 4},
               {0, 1, 10, 32 + 13 * 16},
               {1, 15, 0, 480 + 1027 * 8}};
  for (const Case& c : cases) {
    OutputPlug p;
    p.data_rate = c.rate;
    p.overhead_id = c.overhead;
    p.payload = c.payload;
    EXPECT_EQ(BandwidthUnits(p), c.units) << c.rate << " " << c.overhead << " " << c.payload;
  }
  uint8_t bytes[4];
  WriteBigEndian32(0x12345678, bytes);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[3], 0x78);
  EXPECT_EQ(ReadBigEndian32(bytes), 0x12345678u);
}

}  // namespace
}  // namespace zv::avc
