#include "host/network_scan.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend_settings.h"
#include "devices/dvbfrontend/simulated/line_up_tables.h"
#include "devices/tsgen/ts_generator.h"

namespace zv::host {
namespace {

using dvbfe::Transmitter;

// The simulated line-up as a scan meets it: a tune locks on a transmitter
// of the family within its tolerance, and receiving feeds its multiplex in
// pieces, a packet budget standing in for the time-out (24 Mbit/s is about
// 16 packets a millisecond).
class LineUpSource : public NetworkScanSource {
 public:
  // A scan begins on a multiplex that is already tuned, so the source starts on the named
  // transmitter without a Tune call. The name is looked up in any family, which lets a test start
  // on an ATSC transmitter that Tune itself would not match.
  LineUpSource(const std::string& first) : line_up_(dvbfe::DefaultTransmitters()) {
    tuned_ = Find(first);
  }

  bool Tune(const Multiplex& m) override {
    // Recorded before the lock is decided, so that failed attempts show in the list too.
    tunes.push_back(m.frequency_khz);
    // Without this a failed tune would go on streaming the previous multiplex, and its services
    // would be credited to the wrong frequency.
    tuned_ = nullptr;
    if (dead.count(m.frequency_khz) != 0) return false;
    for (const Transmitter& t : line_up_) {
      bool cable = t.system == dvbfe::System::kDvbC;
      bool terrestrial = t.system == dvbfe::System::kDvbT || t.system == dvbfe::System::kDvbT2;
      // Kinds other than cable are matched against the DVB-T and DVB-T2 transmitters.
      bool family = m.kind == MultiplexKind::kCable ? cable : terrestrial;
      // The cast comes before the subtraction because the announced frequency is unsigned: one
      // lying just below the transmitter's would wrap to a huge difference instead of a small
      // negative one.
      if (family &&
          std::abs(static_cast<int>(m.frequency_khz) - t.frequency_khz) <= t.tolerance_khz) {
        tuned_ = &t;
      }
    }
    return tuned_ != nullptr;
  }

  // False tells the scan to stop altogether; a multiplex without signal still returns true.
  bool Receive(ts::ServiceInformationCollector* si, const std::function<bool()>& done,
               int timeout_ms) override {
    // Calls count from 1, and the one on the starting multiplex is included. The default
    // stop_at_receive of 0 therefore does not match.
    if (++receives == stop_at_receive) return false;
    if (tuned_ == nullptr) return true;
    // A new generator for each call, so every reception starts at the beginning of the stream.
    ts::TransportStreamGenerator generator(dvbfe::MultiplexConfig(line_up_, *tuned_));
    std::vector<uint8_t> piece(188 * 100);
    // A time-out of 1000 ms gives 16000 packets, that is 160 pieces of 100. done() is asked before
    // each piece, so reception ends early once the collector has enough.
    for (long budget = 16L * timeout_ms; budget > 0 && !done(); budget -= 100) {
      generator.Fill(piece.data(), 100);
      si->Feed(piece.data(), piece.size());
    }
    return true;
  }

  std::vector<uint32_t> tunes;
  std::set<uint32_t> dead;  // frequencies that do not lock
  int receives = 0;
  int stop_at_receive = 0;

 private:
  const Transmitter* Find(const std::string& name) {
    for (const Transmitter& t : line_up_) {
      if (t.name == name) return &t;
    }
    return nullptr;
  }

  std::vector<Transmitter> line_up_;
  // Points into line_up_, which must not grow or shrink after construction, or the pointer would
  // dangle. Null means no signal.
  const Transmitter* tuned_;
};

class Quiet : public NetworkScanProgress {
 public:
  void Position(int, int) override {}
  void Status(const std::string&) override {}
  void Tried(const FoundMultiplex& m) override { tried.push_back(m.multiplex.frequency_khz); }
  std::vector<uint32_t> tried;
};

// An empty name for a multiplex without services makes a comparison fail instead of reading past
// an empty list.
std::string FirstName(const FoundMultiplex& m) {
  return m.services.empty() ? std::string() : m.services[0].name;
}

TEST(NetworkScan, TerrestrialNetworkEachMultiplexConfirmed) {
  LineUpSource source("Crystal Palace PSB2");
  Quiet progress;
  NetworkScanOutcome out = RunNetworkScan(source, NetworkScanOptions(), progress);
  EXPECT_FALSE(out.stopped);
  EXPECT_FALSE(out.no_nit);
  EXPECT_EQ(out.network_name, "Zarvelon Terrestre");
  // Stops the test here on a mismatch, as the lines below index all five entries.
  ASSERT_EQ(out.multiplexes.size(), 5u);
  const char* names[] = {"Crystal Palace PSB1", "Crystal Palace PSB2", "Crystal Palace COM4",
                         "Crystal Palace PSB3", "Crystal Palace COM6"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(out.multiplexes[i].state, MultiplexState::kLocked) << i;
    EXPECT_EQ(FirstName(out.multiplexes[i]), names[i]) << i;
    EXPECT_TRUE(out.multiplexes[i].announced_actual);
  }
  EXPECT_TRUE(out.multiplexes[3].multiplex.t2);
  EXPECT_EQ(out.multiplexes[2].multiplex.frequency_khz, 529833u);
  // Without this the bandwidth would go unchecked; the announced width arrives in Hz.
  EXPECT_EQ(out.multiplexes[0].multiplex.bandwidth_hz, 8000000u);
  // The multiplex tuned first is not tuned again.
  EXPECT_EQ(source.tunes, (std::vector<uint32_t>{490000, 529833, 538000, 554167}));
  EXPECT_EQ(DescribeMultiplex(out.multiplexes[3].multiplex), "538.000 MHz 8 MHz DVB-T2");
}

TEST(NetworkScan, OtherNetworksUnlockedAndStopped) {
  {
    // NIT other adds the regional multiplex; one that does not lock keeps
    // the name the first multiplex's SDT other gave it.
    LineUpSource source("Crystal Palace PSB1");
    // The frequency of Crystal Palace COM4, third in the network's list.
    source.dead = {529833};
    Quiet progress;
    NetworkScanOptions options;
    // Also takes in the networks announced as NIT other; with the default options the same
    // transmitters give five multiplexes, not six.
    options.other = true;
    NetworkScanOutcome out = RunNetworkScan(source, options, progress);
    ASSERT_EQ(out.multiplexes.size(), 6u);
    const FoundMultiplex& regional = out.multiplexes[5];
    EXPECT_FALSE(regional.announced_actual);
    EXPECT_EQ(regional.network_name, "Zarvelon R\xC3\xA9gion");
    EXPECT_EQ(regional.multiplex.frequency_khz, 578000u);
    EXPECT_EQ(regional.state, MultiplexState::kLocked);
    EXPECT_EQ(out.multiplexes[2].state, MultiplexState::kNotLocked);
    EXPECT_EQ(FirstName(out.multiplexes[2]), "Crystal Palace COM4");
    // The report comes for each multiplex, the unlocked one included.
    EXPECT_EQ(progress.tried.size(), 6u);
  }
  {
    // Stopped while the third multiplex streams: the finds so far stay, the
    // rest is named from SDT other but not tried.
    LineUpSource source("Crystal Palace PSB1");
    // The first reception is PSB1, where the source starts, and the second PSB2, so the third
    // falls on COM4.
    source.stop_at_receive = 3;
    Quiet progress;
    NetworkScanOutcome out = RunNetworkScan(source, NetworkScanOptions(), progress);
    EXPECT_TRUE(out.stopped);
    ASSERT_EQ(out.multiplexes.size(), 5u);
    EXPECT_EQ(out.multiplexes[1].state, MultiplexState::kLocked);
    // It had locked before its reception was broken off, and that state is kept.
    EXPECT_EQ(out.multiplexes[2].state, MultiplexState::kLocked);
    EXPECT_EQ(out.multiplexes[3].state, MultiplexState::kNotTried);
    EXPECT_EQ(FirstName(out.multiplexes[4]), "Crystal Palace COM6");
    // PSB2 and COM4 only: the start needs no tune, and nothing is tuned after the stop.
    EXPECT_EQ(source.tunes.size(), 2u);
  }
}

TEST(NetworkScan, CableAndNoNetworkInformation) {
  LineUpSource cable("Kabel 354");
  Quiet progress;
  NetworkScanOptions options;
  options.other = true;
  NetworkScanOutcome out = RunNetworkScan(cable, options, progress);
  ASSERT_EQ(out.multiplexes.size(), 2u);
  // The literal is split because "d" is also a hex digit and would be read as part of the \xBC
  // escape.
  EXPECT_EQ(out.network_name,
            "Zarvelon Kabel S\xC3\xBC"
            "d");
  EXPECT_EQ(out.multiplexes[0].multiplex.kind, MultiplexKind::kCable);
  EXPECT_EQ(out.multiplexes[0].multiplex.frequency_khz, 354000u);
  EXPECT_EQ(out.multiplexes[1].multiplex.symbol_rate, 6900000u);
  EXPECT_EQ(DescribeMultiplex(out.multiplexes[1].multiplex), "346.000 MHz 6900 QAM-64");
  EXPECT_EQ(out.multiplexes[1].state, MultiplexState::kLocked);

  // This transmitter sends no NIT, so the scan has no list to follow: it sets no_nit and returns
  // no multiplexes.
  LineUpSource atsc("WZVA-DT 22");
  out = RunNetworkScan(atsc, NetworkScanOptions(), progress);
  EXPECT_TRUE(out.no_nit);
  EXPECT_TRUE(out.multiplexes.empty());
}

TEST(NetworkScan, SatelliteAnnouncements) {
  ts::NitTransport t;
  t.transport_stream_id = 3;
  t.original_network_id = 0x46;
  ts::SatelliteDelivery d;
  d.frequency_khz = 12380000;
  d.orbital_position = 8;  // 0.8 W
  d.east = false;
  d.polarisation = 1;
  d.dvb_s2 = true;
  d.modulation = 2;
  d.symbol_rate = 28000000;
  d.fec_inner = 4;
  t.satellite = d;
  std::optional<Multiplex> m = MultiplexOf(t);
  ASSERT_TRUE(m);
  // West positions are counted eastwards round the full circle in tenths of a degree: 3600 - 8 =
  // 3592. The description turns this back into 0.8W.
  EXPECT_EQ(m->orbital_position, 3592);
  EXPECT_EQ(DescribeMultiplex(*m), "12380 V 28000 (DVB-S2 8PSK 5/6) 0.8W");
  // With the satellite delivery gone the transport names no way to receive it, and the result is
  // empty.
  t.satellite.reset();
  EXPECT_FALSE(MultiplexOf(t));  // nothing to tune
}

}  // namespace
}  // namespace zv::host

namespace zv::host {
namespace {

// A source that answers a scripted NIT: the first multiplex at 19.2 E names
// one more there, one at 13.0 E and a cable one; only the first position
// and kind are tuned.
class ScriptedSatellite : public NetworkScanSource {
 public:
  // Every tune succeeds, so a multiplex that ends up untried was left out by the scan's own
  // choice.
  bool Tune(const Multiplex& m) override {
    tuned.push_back(m.frequency_khz);
    return true;
  }
  bool Receive(ts::ServiceInformationCollector* si, const std::function<bool()>& done,
               int) override {
    ts::GeneratorConfig config;
    // The stream has to carry the id that the NIT gives the tuned multiplex: 1 at the start, and
    // after the first tune 1 + 1 = 2, the entry for 12188 MHz.
    config.transport_stream_id = first ? 1 : static_cast<uint16_t>(tuned.size() + 1);
    first = false;
    auto sat = [](uint32_t khz, uint16_t position) {
      ts::SatelliteDelivery d;
      d.frequency_khz = khz;
      d.orbital_position = position;
      d.symbol_rate = 27500000;
      return ts::SatelliteDeliveryDescriptor(d);
    };
    ts::CableDelivery c;
    // The cable descriptor takes Hz, while the satellite ones above take kHz.
    c.frequency_hz = 346000000;
    config.nit_actual = {{1,
                          {'N'},
                          {{1, 1, sat(11954000, 192)},
                           {2, 1, sat(12188000, 192)},
                           {3, 1, sat(10971000, 130)},
                           {4, 1, ts::CableDeliveryDescriptor(c)}}}};
    ts::TransportStreamGenerator generator(config);
    std::vector<uint8_t> piece(188 * 100);
    // The time-out is ignored; at most 100 pieces of 100 packets are fed, which ends the loop even
    // if done() stays false.
    for (int n = 0; n < 100 && !done(); ++n) {
      generator.Fill(piece.data(), 100);
      si->Feed(piece.data(), piece.size());
    }
    return true;
  }
  std::vector<uint32_t> tuned;
  bool first = true;
};

TEST(NetworkScan, OnlyWhatTheFirstTuneReaches) {
  ScriptedSatellite source;
  Quiet progress;
  NetworkScanOutcome out = RunNetworkScan(source, NetworkScanOptions(), progress);
  ASSERT_EQ(out.multiplexes.size(), 4u);
  // 11954 MHz is missing because it is the multiplex received at the start. The one at 13.0 E
  // would need another dish position and the cable one another kind of tuner, so both are listed
  // but not tuned.
  EXPECT_EQ(source.tuned, (std::vector<uint32_t>{12188000}));
  EXPECT_EQ(out.multiplexes[1].state, MultiplexState::kLocked);
  EXPECT_EQ(out.multiplexes[2].state, MultiplexState::kNotTried);
  EXPECT_EQ(out.multiplexes[3].state, MultiplexState::kNotTried);
  EXPECT_EQ(out.multiplexes[3].multiplex.kind, MultiplexKind::kCable);
}

}  // namespace
}  // namespace zv::host
