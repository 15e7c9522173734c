// The packet synchroniser through its exports, with a real HostContext.
#include <gtest/gtest.h>

#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/core/host_record.h"
#include "tests/core/stream_maker.h"
#include "tests/core/sync_reference.h"
#include "tests/core/thread_priority.h"

namespace zv::test {
namespace {

constexpr int kPackets188 = 174;  // per buffer in mode 0
constexpr int kPackets131 = 250;  // per buffer in mode 1
// Sync found at the window's first byte: the window holds packets 0..43 and
// part of 43, the skip brings the stream to packet 44.
constexpr uint32_t kFirstFilled188 = 44;

class DebugLines {
 public:
  DebugLines() { plat::SetDebugSink(&DebugLines::Sink, this); }
  ~DebugLines() { plat::SetDebugSink(nullptr, nullptr); }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(lines_);
  }
  // The priority ReadPipeThread ran at when it wrote its entry line.
  std::vector<int> TakeEntryPriorities() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::move(entry_priorities_);
  }

 private:
  static void Sink(const char* line, void* user) {
    auto* self = static_cast<DebugLines*>(user);
    std::lock_guard<std::mutex> hold(self->lock_);
    self->lines_.emplace_back(line);
    if (self->lines_.back() == "SourceHelper: +ReadPipeThread\n") {
      self->entry_priorities_.push_back(OwnThreadPriority());
    }
  }
  std::mutex lock_;
  std::vector<std::string> lines_;
  std::vector<int> entry_priorities_;
};

class SyncTest : public ::testing::Test {
 protected:
  // Pushes the stream in chunks of random sizes and stops the synchroniser.
  void Stream(const std::vector<uint8_t>& bytes, int mode, uint32_t seed, int max_chunk = 70000) {
    std::mt19937 rng(seed);
    ASSERT_EQ(SourceHelper_StartSyncThread(&rec_.source(), mode), 1);
    for (size_t at = 0; at < bytes.size();) {
      size_t n = std::min<size_t>(bytes.size() - at, 1 + rng() % max_chunk);
      ASSERT_EQ(SourceHelper_SyncData(bytes.data() + at, static_cast<int>(n)), 1);
      at += n;
    }
    ASSERT_EQ(SourceHelper_StopSyncThread(), 1);
    EXPECT_EQ(rec_.host().fSyncThreadDone, 1);
    EXPECT_EQ(rec_.host().nPipeBytes, 0);
  }

  // Every packet of descriptor k starts with the sync byte and the packets
  // are consecutive from `first`; the bytes equal the source packets.
  void ExpectBuffer(int k, uint32_t first, int packets, int size, const StreamLayout& l,
                    const std::vector<uint8_t>& stream, size_t stream_base = 0) {
    std::vector<uint8_t> got = rec_.Buffer(k);
    ASSERT_EQ(got.size(), static_cast<size_t>(packets * size)) << "descriptor " << k;
    for (int n = 0; n < packets; ++n) {
      const uint8_t* p = got.data() + n * size;
      ASSERT_EQ(p[0], l.sync);
      ASSERT_EQ(PacketNumber(p), first + n) << "descriptor " << k << " packet " << n;
      size_t src = stream_base + static_cast<size_t>(first + n) * l.spacing + l.prefix;
      ASSERT_EQ(0, std::memcmp(p, stream.data() + src, size)) << "descriptor " << k;
    }
  }

  HostRecord rec_;
  DebugLines debug_;
};

TEST_F(SyncTest, DeliversFullBuffersFromTheEleventhInRingOrderAcrossTheWrap) {
  const int delivered = 300;  // past descriptor 255 and round again
  StreamLayout l;
  std::mt19937 rng(1);
  std::vector<uint8_t> stream;
  AppendPackets(&stream, l, 0, kFirstFilled188 + (10 + delivered) * kPackets188 + 100, rng);
  Stream(stream, 0, 2);

  EXPECT_EQ(rec_.host().nSyncByte, 0x47);
  EXPECT_EQ(rec_.host().nPacketSize, 188);
  EXPECT_EQ(rec_.BuffersReady(), delivered);
  EXPECT_EQ(rec_.BytesDelivered(), delivered * kPackets188 * 188);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 0);
  // Buffer j sits in descriptor j % 256; the one after the last delivered
  // holds the 100 packets that did not fill a buffer, not delivered.
  EXPECT_EQ(rec_.source().aBuffers[delivered % ZV_BUFFER_COUNT].nFill, 100 * 188);
  for (int j = delivered - ZV_BUFFER_COUNT + 1; j < delivered; ++j) {
    ExpectBuffer(j % ZV_BUFFER_COUNT, kFirstFilled188 + (10 + j) * kPackets188, kPackets188, 188, l,
                 stream);
  }
  EXPECT_EQ(debug_.Take(), (std::vector<std::string>{"SourceHelper: +ReadPipeThread\n",
                                                     "SourceHelper: Sync with 188 byte packets\n",
                                                     "SourceHelper: -ReadPipeThread\n"}));
}

struct LongPacketCase {
  int spacing;
  int prefix;
};

class LongPacketTest : public SyncTest, public ::testing::WithParamInterface<LongPacketCase> {};

// Longer packets (parity, or a 4-byte prefix): 188-byte packets reach the
// host, the rest of each packet is dropped; a partly filled last buffer is
// not delivered.
TEST_P(LongPacketTest, DeliversThe188BytesFromEachSyncByte) {
  StreamLayout l;
  l.spacing = GetParam().spacing;
  l.prefix = GetParam().prefix;
  std::mt19937 rng(3);
  std::vector<uint8_t> stream;
  // Sync at i = prefix; the skip brings the stream to the first packet that
  // starts after the window.
  const int i = l.prefix;
  const int skip = ((8192 - i) / l.spacing + 1) * l.spacing + i - 8192;
  const uint32_t first = static_cast<uint32_t>((8192 + skip - i) / l.spacing);
  AppendPackets(&stream, l, 0, first + (10 + 3) * kPackets188 + kPackets188 / 2, rng);
  Stream(stream, 0, 4);

  EXPECT_EQ(rec_.BuffersReady(), 3);
  EXPECT_EQ(rec_.BytesDelivered(), 3 * kPackets188 * 188);
  for (int j = 0; j < 3; ++j) {
    ExpectBuffer(j, first + (10 + j) * kPackets188, kPackets188, 188, l, stream);
  }
  std::vector<std::string> lines = debug_.Take();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "SourceHelper: Sync with " + std::to_string(l.spacing) + " byte packets\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongPacketTest,
                         ::testing::Values(LongPacketCase{204, 0}, LongPacketCase{192, 4}));

TEST_F(SyncTest, ModeOneUses0x1DAnd131BytePacketsAndKeepsThemForOtherModes) {
  StreamLayout l;
  l.spacing = 131;
  l.sync = 0x1D;
  std::mt19937 rng(5);
  std::vector<uint8_t> stream;
  const uint32_t first = (8192 / 131 + 1);  // sync at 0: the first packet past the window
  AppendPackets(&stream, l, 0, first + 12 * kPackets131 + 7, rng);
  Stream(stream, 1, 6);
  EXPECT_EQ(rec_.host().nSyncByte, 0x1D);
  EXPECT_EQ(rec_.host().nPacketSize, 131);
  EXPECT_EQ(rec_.BuffersReady(), 2);
  ExpectBuffer(0, first + 10 * kPackets131, kPackets131, 131, l, stream);
  ExpectBuffer(1, first + 11 * kPackets131, kPackets131, 131, l, stream);

  rec_.source().nBuffersReady = 0;
  Stream(stream, 7, 7);
  EXPECT_EQ(rec_.host().nSyncByte, 0x1D);
  EXPECT_EQ(rec_.host().nPacketSize, 131);
  EXPECT_EQ(rec_.BuffersReady(), 2);
}

TEST_F(SyncTest, SyncLossDropsTheBufferAndNineMoreThenResumesAligned) {
  StreamLayout l;
  std::mt19937 rng(8);
  std::vector<uint8_t> stream;
  const uint32_t total = kFirstFilled188 + 30 * kPackets188;
  AppendPackets(&stream, l, 0, total, rng);
  // A bad packet start half-way through the third delivered buffer.
  const uint32_t bad = kFirstFilled188 + 12 * kPackets188 + 87;
  stream[static_cast<size_t>(bad) * 188] = 0x48;
  Stream(stream, 0, 9, 5000);

  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 1);
  // The fresh search starts on the packet after the bad one.
  const uint32_t resumed = bad + 1 + kFirstFilled188 + 9 * kPackets188;
  const int after = static_cast<int>((total - resumed) / kPackets188);
  ASSERT_GT(after, 0);
  EXPECT_EQ(rec_.BuffersReady(), 2 + after);
  ExpectBuffer(0, kFirstFilled188 + 10 * kPackets188, kPackets188, 188, l, stream);
  ExpectBuffer(1, kFirstFilled188 + 11 * kPackets188, kPackets188, 188, l, stream);
  for (int j = 0; j < after; ++j) {
    ExpectBuffer(2 + j, resumed + j * kPackets188, kPackets188, 188, l, stream);
  }
  std::vector<std::string> lines = debug_.Take();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "SourceHelper: Sync with 188 byte packets\n"),
            2);
}

TEST_F(SyncTest, BytesInsertedIntoTheLastPacketOfAFullBufferAbandonThatBuffer) {
  // 50 zero bytes 94 bytes into the last packet of the first buffer to be
  // delivered: its last 188 bytes are no packet, and the packet after it
  // begins inside the old one.
  StreamLayout l;
  std::mt19937 rng(12);
  std::vector<uint8_t> stream;
  const uint32_t total = 5000;
  AppendPackets(&stream, l, 0, total, rng);
  const uint32_t last = kFirstFilled188 + 11 * kPackets188 - 1;
  ASSERT_EQ(last, 1957u);
  const size_t inserted = 50;
  stream.insert(stream.begin() + static_cast<std::ptrdiff_t>(last * 188 + 94), inserted, 0);
  Stream(stream, 0, 13, 5000);

  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 1);
  // The search begins on the packet after the bad one, finds packet 1959 at
  // window position 50 and skips to the 44th packet on; nine more buffers go.
  const uint32_t resumed = last + 2 + kFirstFilled188 + 9 * kPackets188;
  const int after = static_cast<int>((total - resumed) / kPackets188);
  ASSERT_GT(after, 0);
  EXPECT_EQ(rec_.BuffersReady(), after) << "the cut buffer is not delivered";
  EXPECT_EQ(rec_.BytesDelivered(), after * kPackets188 * 188);
  for (int j = 0; j < after; ++j) {
    ExpectBuffer(j, resumed + j * kPackets188, kPackets188, 188, l, stream, inserted);
  }
}

TEST_F(SyncTest, AFullBufferIsDeliveredAtTheEndOnlyWhenNoBadPacketFollows) {
  // The stream ends right after the first buffer to be delivered, with
  // what the table gives after it.
  struct Case {
    const char* what;
    std::vector<uint8_t> tail;
    int delivered;
    int losses;
  };
  const Case cases[] = {
      {"nothing", {}, 1, 0},
      {"part of a packet", std::vector<uint8_t>(100, 0x00), 1, 0},
      {"all but a byte of a bad packet", std::vector<uint8_t>(187, 0x00), 1, 0},
      {"a whole bad packet", std::vector<uint8_t>(188, 0x00), 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostRecord rec;
    StreamLayout l;
    std::mt19937 rng(14);
    std::vector<uint8_t> stream;
    AppendPackets(&stream, l, 0, kFirstFilled188 + 11 * kPackets188, rng);
    stream.insert(stream.end(), c.tail.begin(), c.tail.end());
    ASSERT_EQ(SourceHelper_StartSyncThread(&rec.source(), 0), 1);
    SourceHelper_SyncData(stream.data(), static_cast<int>(stream.size()));
    ASSERT_EQ(SourceHelper_StopSyncThread(), 1);
    EXPECT_EQ(rec.BuffersReady(), c.delivered);
    EXPECT_EQ(SourceHelper_GetSyncLossCount(0), c.losses);
    EXPECT_EQ(rec.BytesDelivered(), c.delivered * kPackets188 * 188);
  }
}

// The rhythm found in a window is that of the lowest start position with
// three sync bytes, and for it the lowest spacing from the packet size up.
TEST_F(SyncTest, SearchTakesTheLowestStartThenItsLowestSpacing) {
  struct Case {
    const char* name;
    std::vector<int> syncs;  // positions of the sync bytes in the window
    int spacing;             // reported with the acquisition
  };
  const Case cases[] = {
      {"lowest start wins over a shorter spacing", {10, 198, 386, 0, 300, 600}, 300},
      {"lowest spacing of one start", {5, 255, 505, 195, 385}, 190},
      {"no spacing below the packet size", {0, 100, 200, 50, 250, 450}, 200},
      {"a third byte past the window does not count", {3000, 5596, 4000, 6095, 8190}, 2095},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(16);
    // Past the window, room for the skip and nothing that syncs again.
    std::vector<uint8_t> stream(8192 + 4096);
    for (auto& b : stream) b = NotSync(rng, 0x47);
    for (int at : c.syncs) stream[at] = 0x47;
    debug_.Take();
    Stream(stream, 0, 17);
    std::vector<std::string> lines = debug_.Take();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[1], "SourceHelper: Sync with " + std::to_string(c.spacing) + " byte packets\n");
  }
}

// 108 bytes before the first packet: (8192 - 108) is 43 whole packets, so
// packet 43 starts exactly at the window's end and the skip takes all of it.
TEST_F(SyncTest, PacketStartingAtTheWindowEndIsSkippedWhole) {
  StreamLayout l;
  std::mt19937 rng(10);
  std::vector<uint8_t> stream(108);
  for (auto& b : stream) b = NotSync(rng, 0x47);
  AppendPackets(&stream, l, 0, kFirstFilled188 + 11 * kPackets188 + 3, rng);
  Stream(stream, 0, 11);
  ASSERT_EQ(rec_.BuffersReady(), 1);
  ExpectBuffer(0, 44 + 10 * kPackets188, kPackets188, 188, l, stream, 108);
}

TEST_F(SyncTest, LossCountResetsOnlyWhenAsked) {
  StreamLayout l;
  std::mt19937 rng(12);
  std::vector<uint8_t> stream;
  AppendPackets(&stream, l, 0, 20 * kPackets188, rng);
  stream[static_cast<size_t>(500) * 188] = 0;
  stream[static_cast<size_t>(3000) * 188] = 0;
  Stream(stream, 0, 13);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 2);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 2);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(1), 0);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(0), 0);
  EXPECT_EQ(rec_.host().nSyncLossCount, 0);
}

TEST_F(SyncTest, StopsWithoutDataWithoutAStartAndAfterARepeatedStart) {
  EXPECT_EQ(SourceHelper_StopSyncThread(), 1);  // nothing started: returns at once

  Stream({}, 0, 14);
  EXPECT_EQ(rec_.BuffersReady(), 0);
  EXPECT_EQ(debug_.Take(), (std::vector<std::string>{"SourceHelper: +ReadPipeThread\n",
                                                     "SourceHelper: -ReadPipeThread\n"}));
  // A start over a running synchroniser ends the first one.
  ASSERT_EQ(SourceHelper_StartSyncThread(&rec_.source(), 0), 1);
  ASSERT_EQ(SourceHelper_StartSyncThread(&rec_.source(), 0), 1);
  ASSERT_EQ(SourceHelper_StopSyncThread(), 1);
  EXPECT_EQ(rec_.host().fSyncThreadDone, 1);
  EXPECT_EQ(debug_.Take().size(), 4u);
  EXPECT_EQ(SourceHelper_StopSyncThread(), 1);
}

// ReadPipeThread runs at the priority that nStreamThreadPriority selects.
TEST_F(SyncTest, ThreadRunsAtTheStreamPrioritySelected) {
  struct Case {
    int selector;
    int expected;  // Win32 priority value; kLeftAlone: as created
  };
  const Case cases[] = {{2, plat::kPriorityIdle},
                        {0, plat::kPriorityNormal},
                        {1, plat::kPriorityHighest},
                        {3, plat::kPriorityTimeCritical},
                        {7, kLeftAlone}};
  const bool can_raise = CanRaiseThreadPriority();
  const int created = PriorityOfANewThread();
  ASSERT_NE(created, kUnmappedPriority);
  for (const Case& c : cases) {
    SCOPED_TRACE("selector " + std::to_string(c.selector));
    rec_.source().nStreamThreadPriority = c.selector;
    debug_.TakeEntryPriorities();
    Stream({}, 0, 15);
    std::vector<int> seen = debug_.TakeEntryPriorities();
    ASSERT_EQ(seen.size(), 1u);
    if (c.expected == kLeftAlone) {
      EXPECT_EQ(seen[0], created);
    } else if (c.expected != plat::kPriorityIdle && !can_raise) {
      // Without the privilege a request above idle may be refused, and
      // then nothing changes.
      EXPECT_TRUE(seen[0] == c.expected || seen[0] == created) << seen[0];
    } else {
      EXPECT_EQ(seen[0], c.expected);
    }
  }
}

TEST(SyncWithoutHost, StartAndStopDoNothing) {
  SourceHelper_Init(nullptr);
  SourceContext ctx{};
  EXPECT_EQ(SourceHelper_StartSyncThread(&ctx, 0), 1);
  EXPECT_EQ(SourceHelper_SyncData("x", 1), 1);
  EXPECT_EQ(SourceHelper_StopSyncThread(), 1);
  EXPECT_EQ(SourceHelper_GetSyncLossCount(1), 0);
}

// Random streams with random damage against the plain reading.
struct DiffCase {
  int mode;
  int spacing;
  int prefix;
};

class SyncDifferentialTest : public SyncTest, public ::testing::WithParamInterface<DiffCase> {};

TEST_P(SyncDifferentialTest, MatchesThePacketByPacketReading) {
  const DiffCase c = GetParam();
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed * 7919 + c.spacing);
    StreamLayout l;
    l.spacing = c.spacing;
    l.prefix = c.prefix;
    l.sync = c.mode == 1 ? 0x1D : 0x47;
    l.clean_payload = false;
    std::vector<uint8_t> stream(rng() % 3000);
    for (auto& b : stream) b = static_cast<uint8_t>(rng());
    uint32_t number = 0;
    while (stream.size() < 2500000) {
      int run = 1 + static_cast<int>(rng() % 6000);
      AppendPackets(&stream, l, number, run, rng);
      number += run;
      switch (rng() % 6) {
        case 0:  // a bad packet start
          stream[stream.size() - (1 + rng() % run) * l.spacing + l.prefix] ^= 0x01;
          break;
        case 1:  // a few stray bytes
          for (int n = 1 + rng() % 300; n > 0; --n) stream.push_back(static_cast<uint8_t>(rng()));
          break;
        case 2:  // bytes lost
          stream.resize(stream.size() - rng() % (l.spacing * 2));
          break;
        default:
          break;
      }
    }
    const int size = c.mode == 1 ? 131 : 188;
    ReferenceRing want = RunReference(stream, l.sync, size);

    HostRecord rec;
    debug_.Take();
    std::mt19937 chunks(seed);
    ASSERT_EQ(SourceHelper_StartSyncThread(&rec.source(), c.mode), 1);
    for (size_t at = 0; at < stream.size();) {
      size_t n = std::min<size_t>(stream.size() - at, 1 + chunks() % (seed % 2 ? 700 : 90000));
      SourceHelper_SyncData(stream.data() + at, static_cast<int>(n));
      at += n;
    }
    ASSERT_EQ(SourceHelper_StopSyncThread(), 1);

    EXPECT_GT(want.ready, 0);
    EXPECT_EQ(rec.BuffersReady(), want.ready);
    EXPECT_EQ(rec.BytesDelivered(), want.bytes);
    EXPECT_EQ(SourceHelper_GetSyncLossCount(0), want.losses);
    EXPECT_EQ(rec.host().nPipeBytes, 0);
    for (int k = 0; k < ZV_BUFFER_COUNT; ++k) {
      ASSERT_EQ(rec.source().aBuffers[k].nFill, want.fill[k]) << "descriptor " << k;
      ASSERT_EQ(0, std::memcmp(rec.source().aBuffers[k].pData, want.data[k].data(), want.fill[k]))
          << "descriptor " << k;
    }
    std::vector<std::string> lines = debug_.Take();
    ASSERT_EQ(lines.size(), want.syncs.size() + 2);
    for (size_t n = 0; n < want.syncs.size(); ++n) {
      EXPECT_EQ(lines[n + 1],
                "SourceHelper: Sync with " + std::to_string(want.syncs[n]) + " byte packets\n");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SyncDifferentialTest,
                         ::testing::Values(DiffCase{0, 188, 0}, DiffCase{0, 204, 0},
                                           DiffCase{0, 192, 4}, DiffCase{1, 131, 0}));

}  // namespace
}  // namespace zv::test
