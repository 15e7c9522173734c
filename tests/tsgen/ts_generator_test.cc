/*
 * Checks generated transport streams both as raw bytes and through the analyser or the service
 * information collector, which must read back what the configuration put in. Generate builds a new
 * generator for each call, and Analyse feeds the bytes in one go to a fresh analyser, which needs
 * the packet size really used. Where state has to last across several fills, or the generator
 * itself is asked about its services, a test keeps a generator of its own.
 */
#include "devices/tsgen/ts_generator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/si_tables.h"
#include "base/ts_analyser.h"
#include "base/ts_packet.h"

namespace zv::ts {
namespace {

// The buffer is sized by what the generator reports and not by the configuration, because an
// unsupported size such as 100 is replaced by 188.
std::vector<uint8_t> Generate(const GeneratorConfig& config, size_t packets) {
  TransportStreamGenerator generator(config);
  std::vector<uint8_t> out(packets * static_cast<size_t>(generator.packet_size()));
  EXPECT_EQ(generator.Fill(out.data(), packets), packets);
  EXPECT_EQ(generator.packets_generated(), packets);
  return out;
}

StreamSummary Analyse(const std::vector<uint8_t>& stream, int packet_size) {
  StreamAnalyser analyser(packet_size);
  analyser.Feed(stream.data(), stream.size());
  return analyser.summary();
}

TEST(TransportStreamGenerator, SyncBytesOnlyAtPacketStarts) {
  struct Case {
    int requested, used;
    size_t sync_offset;
  };
  // A 192-byte packet has four bytes before its sync byte and a 204-byte packet has 16 after its
  // 188; the unsupported sizes 100 and 0 fall back to 188.
  const Case cases[] = {{188, 188, 0}, {192, 192, 4}, {204, 204, 0}, {100, 188, 0}, {0, 188, 0}};
  for (const Case& c : cases) {
    GeneratorConfig config;
    config.packet_size = c.requested;
    config.service_names = {"One", "Two", "Three"};
    std::vector<uint8_t> stream = Generate(config, 500);
    ASSERT_EQ(stream.size(), 500u * c.used) << c.requested;
    for (size_t n = 0; n < 500; ++n) {
      const uint8_t* packet = &stream[n * c.used];
      for (size_t i = 0; i < static_cast<size_t>(c.used); ++i) {
        // Inside the 188 bytes only the sync byte is checked, so the test allows the same value in
        // payload. Also checked are bytes 0 to 3 of a 192-byte packet and 188 to 203 of a 204-byte
        // one.
        if (i == c.sync_offset) {
          ASSERT_EQ(packet[i], kSyncByte) << c.requested << " packet " << n;
        } else if (i < c.sync_offset || i >= c.sync_offset + kPacketSize) {
          // Prefix and parity never look like a packet start.
          ASSERT_NE(packet[i], kSyncByte) << c.requested << " packet " << n << " byte " << i;
        }
      }
    }
  }
}

TEST(TransportStreamGenerator, DeterministicPerSeed) {
  GeneratorConfig config;
  std::vector<uint8_t> first = Generate(config, 300);
  EXPECT_EQ(Generate(config, 300), first);
  config.seed = 2;
  EXPECT_NE(Generate(config, 300), first);
}

TEST(TransportStreamGenerator, FillInPiecesEqualsFillAtOnce) {
  GeneratorConfig config;
  config.packet_size = 204;
  std::vector<uint8_t> whole = Generate(config, 130);
  TransportStreamGenerator generator(config);
  std::vector<uint8_t> pieces(whole.size());
  size_t at = 0;
  // The pieces add up to the 130 packets of the whole, and the empty one must leave the
  // generator's position and counters as they were.
  for (size_t n : {1u, 0u, 49u, 3u, 77u}) {
    EXPECT_EQ(generator.Fill(pieces.data() + at * 204, n), n);
    at += n;
  }
  EXPECT_EQ(generator.packets_generated(), 130u);
  EXPECT_EQ(pieces, whole);
  EXPECT_EQ(generator.Fill(nullptr, 5), 0u);
}

TEST(TransportStreamGenerator, StreamAnalysesClean) {
  for (int size : {188, 192, 204}) {
    GeneratorConfig config;
    config.packet_size = size;
    config.transport_stream_id = 0x0405;
    config.service_names = {"Zarvelon Test 1", "Zarvelon Test 2"};
    const size_t packets = 1000;
    StreamSummary s = Analyse(Generate(config, packets), size);
    EXPECT_EQ(s.packets, packets) << size;
    EXPECT_EQ(s.sync_errors, 0u) << size;
    EXPECT_EQ(s.continuity_errors, 0u) << size;
    EXPECT_EQ(s.psi_sections_bad, 0u) << size;
    EXPECT_EQ(s.psi_sections_incomplete, 0u) << size;
    // One cycle carries one PAT, one PMT for each of the two services and one SDT, each in a
    // single packet: four table packets, with payload in the rest.
    const uint64_t cycles = packets / TransportStreamGenerator::kCycle;
    EXPECT_EQ(s.pat_good, cycles) << size;
    EXPECT_EQ(s.pmt_good, 2 * cycles) << size;
    EXPECT_EQ(s.sdt_good, cycles) << size;
    EXPECT_EQ(s.psi_sections_good, 4 * cycles) << size;
    EXPECT_EQ(s.pid_packets.at(kPatPid), cycles) << size;
    // PMT PIDs count up from 0x100 and payload PIDs from 0x200, so service 2 has 0x101 and 0x201.
    EXPECT_EQ((std::map<uint16_t, uint16_t>{{1, 0x100}, {2, 0x101}}), s.pmt_pids) << size;
    EXPECT_EQ(s.program_streams.at(2), std::vector<uint16_t>{0x201}) << size;
    EXPECT_EQ(s.service_names.at(1), "Zarvelon Test 1") << size;
    EXPECT_EQ(s.service_names.at(2), "Zarvelon Test 2") << size;
    EXPECT_EQ(s.provider_names.at(2), "Zarvelon") << size;
    // Payload shares the rest of each cycle evenly.
    EXPECT_EQ(s.pid_packets.at(0x200), s.pid_packets.at(0x201)) << size;
    EXPECT_EQ(s.pid_packets.at(0x200) + s.pid_packets.at(0x201), packets - 4 * cycles) << size;
  }
}

TEST(TransportStreamGenerator, ManyServicesAndLongNames) {
  GeneratorConfig config;
  for (int i = 0; i < 200; ++i) {
    config.service_names.push_back("Service " + std::to_string(i) + std::string(40, 'x'));
  }
  // Index 5 is service id 6, as ids start at 1.
  config.service_names[5] = std::string(400, 'L');  // longer than a descriptor holds
  config.provider_name = std::string(300, 'P');
  TransportStreamGenerator generator(config);
  ASSERT_EQ(generator.service_count(), TransportStreamGenerator::kMaxServices);
  std::vector<uint8_t> stream(3000 * kPacketSize);
  generator.Fill(stream.data(), 3000);
  StreamSummary s = Analyse(stream, 188);
  EXPECT_EQ(s.continuity_errors, 0u);
  EXPECT_EQ(s.psi_sections_bad, 0u);
  EXPECT_EQ(s.psi_sections_incomplete, 0u);
  EXPECT_GT(s.sdt_good, s.pat_good);  // the SDT needs several sections per cycle
  EXPECT_EQ(s.pmt_pids.size(), TransportStreamGenerator::kMaxServices);
  ASSERT_EQ(s.service_names.size(), TransportStreamGenerator::kMaxServices);
  EXPECT_EQ(s.service_names.at(1), config.service_names[0]);
  EXPECT_EQ(s.service_names.at(128), config.service_names[127]);
  EXPECT_EQ(s.provider_names.at(1).size(), 120u);
  // A descriptor body holds at most 255 bytes; the service type and two length bytes take 3 and
  // the provider name, cut from 300 to 120, takes its share, which leaves 132 of the 400 letters.
  EXPECT_EQ(s.service_names.at(6), std::string(255 - 3 - 120, 'L'));
}

TEST(TransportStreamGenerator, NullPacketsAndNoServices) {
  GeneratorConfig config;
  config.null_packet_interval = 10;
  StreamSummary s = Analyse(Generate(config, 1000), 188);
  EXPECT_EQ(s.pid_packets.at(kNullPid), 100u);
  EXPECT_EQ(s.continuity_errors, 0u);
  EXPECT_EQ(s.psi_sections_bad, 0u);

  // With the interval off and no services, the null packets expected below can only be the filling
  // of slots that have no payload to carry.
  config.null_packet_interval = 0;
  config.service_names.clear();
  s = Analyse(Generate(config, 200), 188);
  EXPECT_EQ(s.psi_sections_bad, 0u);
  EXPECT_GT(s.pat_good, 0u);
  EXPECT_TRUE(s.pmt_pids.empty());
  EXPECT_GT(s.pid_packets.at(kNullPid), 0u);
}

}  // namespace
}  // namespace zv::ts

namespace zv::ts {
namespace {

TEST(TransportStreamGenerator, ServiceInformationForNetworkScans) {
  GeneratorConfig config;
  config.transport_stream_id = 0x0431;
  config.original_network_id = 1;
  SatelliteDelivery here;
  here.frequency_khz = 11953000;
  here.orbital_position = 192;
  here.symbol_rate = 27500000;
  SatelliteDelivery there = here;
  there.frequency_khz = 12187500;
  // The first network lists this very stream, 0x0431 on original network 1; the other tables
  // describe transport 0x0500 on network 2, which is not generated here.
  config.nit_actual = {{0x0001, {'Z', 'v'}, {{0x0431, 1, SatelliteDeliveryDescriptor(here)}}}};
  config.nit_other = {{0x0002, {'O'}, {{0x0500, 2, SatelliteDeliveryDescriptor(there)}}}};
  config.sdt_other = {{0x0500, 2, {{0x10, "P", "Other One"}}}};
  std::vector<uint8_t> stream = Generate(config, 3000);

  ServiceInformationCollector si;
  si.Feed(stream.data(), stream.size());
  ASSERT_TRUE(si.nit_actual());
  EXPECT_EQ(si.nit_actual()->network_name, "Zv");
  ASSERT_EQ(si.nit_actual()->transports.size(), 1u);
  EXPECT_EQ(si.nit_actual()->transports[0].satellite->frequency_khz, 11953000u);
  ASSERT_EQ(si.nit_other().count(2), 1u);
  EXPECT_EQ(si.nit_other().at(2).transports[0].satellite->frequency_khz, 12187500u);
  ASSERT_TRUE(si.sdt_actual());
  EXPECT_EQ(si.sdt_actual()->services[0].service_name, "Zarvelon Test 1");
  ASSERT_EQ(si.sdt_other().count({2, 0x0500}), 1u);
  EXPECT_EQ(si.sdt_other().at({2, 0x0500}).services[0].service_name, "Other One");
  EXPECT_EQ(si.bad_sections(), 0u);

  // The tables share the SDT's PID without breaking its counter, and come
  // every few cycles, not in every one.
  StreamSummary s = Analyse(stream, 188);
  EXPECT_EQ(s.continuity_errors, 0u);
  EXPECT_EQ(s.psi_sections_bad, 0u);
  const uint64_t cycles = 3000 / TransportStreamGenerator::kCycle;
  // The division rounds up because the first cycle already carries the tables: at one in 4, say,
  // 10 cycles would carry them 3 times, in cycles 0, 4 and 8. The factor 2 below is one packet
  // each for the two networks.
  const uint64_t nit_cycles = (cycles + TransportStreamGenerator::kServiceInformationCycles - 1) /
                              TransportStreamGenerator::kServiceInformationCycles;
  EXPECT_EQ(s.pid_packets.at(kNitPid), 2 * nit_cycles);
}

}  // namespace
}  // namespace zv::ts
