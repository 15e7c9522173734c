/*
 * Checks how SampleSink strips 192-byte source packets down to 188-byte transport packets and
 * spreads them over the host's ring of descriptors. A test feeds numbered packets through Take
 * into a fresh HostRing, then compares the joined ring bytes with the same numbers built without
 * headers. Fill sizes, ready and delivered totals and the write index are checked beside the data,
 * so a sink that moves the right bytes but miscounts still fails.
 */
#include "devices/avc/sample_sink.h"

#include <gtest/gtest.h>

#include "tests/vavizare/host_ring.h"

namespace zv::avc {
namespace {

using zv::test::HostRing;
using zv::test::SourcePackets;
using zv::test::TransportPackets;

TEST(SampleSinkTest, HundredSourcePacketsMakeOneBufferWithoutHeaders) {
  HostRing ring;
  SampleSink sink(ring.ctx.get());
  std::vector<uint8_t> sample = SourcePackets(0, 100);
  EXPECT_EQ(sink.Take(sample.data(), 192 * 100), 1);
  // Four bytes go from each packet: 100 * 188 = 18800 of the 19200 bytes given.
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 18800);
  EXPECT_EQ(ring.Joined(0, 1), TransportPackets(0, 100));
  EXPECT_EQ(ring.BuffersReady(), 1);
  EXPECT_EQ(ring.BytesDelivered(), 18800);
  EXPECT_EQ(sink.write_index(), 1);
  // A fill of -1 marks a descriptor not written yet, so the sink stayed within the one buffer it
  // reported.
  EXPECT_EQ(ring.ctx->aBuffers[1].nFill, -1);
}

TEST(SampleSinkTest, EmptySamplesStillDeliverAnEmptyBuffer) {
  HostRing ring;
  SampleSink sink(ring.ctx.get());
  uint8_t byte = 0;
  EXPECT_EQ(sink.Take(&byte, 0), 1);
  // A null pointer and a negative length count as an empty sample too, and each still uses up one
  // descriptor.
  EXPECT_EQ(sink.Take(nullptr, 0), 1);
  EXPECT_EQ(sink.Take(&byte, -5), 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ring.ctx->aBuffers[i].nFill, 0) << i;
  EXPECT_EQ(ring.BuffersReady(), 3);
  EXPECT_EQ(ring.BytesDelivered(), 0);
  EXPECT_EQ(sink.write_index(), 3);
}

TEST(SampleSinkTest, WriteIndexWrapsAfterDescriptor255) {
  HostRing ring;
  ring.ctx->nBuffersReady = 7;  // the host's starting count is kept and added to
  SampleSink sink(ring.ctx.get());
  for (uint32_t i = 0; i < 256; ++i) {
    std::vector<uint8_t> sample = SourcePackets(i, 1);
    sink.Take(sample.data(), 192);
  }
  for (uint32_t i = 0; i < 256; ++i) {
    ASSERT_EQ(ring.Joined(static_cast<int>(i), 1), TransportPackets(i, 1)) << i;
  }
  EXPECT_EQ(sink.write_index(), 0);
  // The 257th sample lands in descriptor 0 again. Two packets give a fill of 376, which cannot be
  // mistaken for the 188 left from the first lap.
  std::vector<uint8_t> last = SourcePackets(256, 2);
  sink.Take(last.data(), 2 * 192);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 376);
  EXPECT_EQ(ring.Joined(0, 1), TransportPackets(256, 2));
  EXPECT_EQ(ring.Joined(1, 1), TransportPackets(1, 1));
  EXPECT_EQ(ring.BuffersReady(), 7 + 257);
}

TEST(SampleSinkTest, PartialTrailingPacketIsNeverRead) {
  struct Case {
    long length;
    int whole;
  } cases[] = {{100, 0}, {191, 0}, {192 + 1, 1}, {192 * 3 + 191, 3}, {192 * 5, 5}};
  for (const Case& c : cases) {
    HostRing ring;
    SampleSink sink(ring.ctx.get());
    // Exactly length bytes on the heap: a read past the end is caught by ASan.
    std::vector<uint8_t> full = SourcePackets(0, static_cast<uint32_t>(c.length / 192 + 1));
    std::vector<uint8_t> sample(full.begin(), full.begin() + c.length);
    EXPECT_EQ(sink.Take(sample.data(), c.length), 1) << c.length;
    EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 188 * c.whole) << c.length;
    EXPECT_EQ(ring.Joined(0, 1), TransportPackets(0, static_cast<uint32_t>(c.whole)));
    // For 192 * 3 + 191 = 767 bytes, three packets are delivered and the remaining 191 bytes are
    // counted as dropped.
    EXPECT_EQ(sink.partial_bytes_dropped(), static_cast<uint64_t>(c.length % 192));
    EXPECT_EQ(ring.BytesDelivered(), 188 * c.whole);
  }
}

// A descriptor takes at most 174 packets, 174 * 188 = 32712 bytes. Packet 175 therefore opens a
// second descriptor, and 358 packets split into 174, 174 and 10.
TEST(SampleSinkTest, LargeSampleIsSplitAcrossConsecutiveDescriptors) {
  struct Case {
    uint32_t packets;
    std::vector<int> fills;
  } cases[] = {
      {174, {32712}},
      {175, {32712, 188}},
      {174 * 2 + 10, {32712, 32712, 1880}},
  };
  for (const Case& c : cases) {
    HostRing ring;
    SampleSink sink(ring.ctx.get());
    std::vector<uint8_t> sample = SourcePackets(0, c.packets);
    int buffers = sink.Take(sample.data(), static_cast<long>(sample.size()));
    ASSERT_EQ(buffers, static_cast<int>(c.fills.size())) << c.packets;
    for (size_t i = 0; i < c.fills.size(); ++i) {
      EXPECT_EQ(ring.ctx->aBuffers[i].nFill, c.fills[i]) << c.packets << " " << i;
      EXPECT_LE(ring.ctx->aBuffers[i].nFill, ZV_SYNC_FILL_LIMIT);
    }
    EXPECT_EQ(ring.Joined(0, buffers), TransportPackets(0, c.packets));
    EXPECT_EQ(ring.BuffersReady(), buffers);
    EXPECT_EQ(ring.BytesDelivered(), static_cast<int>(188 * c.packets));
    EXPECT_EQ(sink.write_index(), buffers);
  }
}

TEST(SampleSinkTest, SplitSampleWrapsTheRingInOrder) {
  HostRing ring;
  SampleSink sink(ring.ctx.get());
  uint8_t byte = 0;
  // Empty samples move the write index to 255 without data. The 200 packets then split into 174 in
  // the last descriptor and 26 in descriptor 0.
  for (int i = 0; i < 255; ++i) sink.Take(&byte, 0);
  std::vector<uint8_t> sample = SourcePackets(0, 200);
  EXPECT_EQ(sink.Take(sample.data(), static_cast<long>(sample.size())), 2);
  EXPECT_EQ(ring.ctx->aBuffers[255].nFill, 32712);
  EXPECT_EQ(ring.ctx->aBuffers[0].nFill, 26 * 188);
  EXPECT_EQ(ring.Joined(255, 2), TransportPackets(0, 200));
  EXPECT_EQ(sink.write_index(), 1);
}

}  // namespace
}  // namespace zv::avc
