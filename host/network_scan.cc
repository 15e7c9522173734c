/*
 * Finds the multiplexes that a network announces and visits them to list their services.
 * RunNetworkScan reads the tables of the multiplex that the source is already tuned to, collects
 * the announced transports without duplicates, works out which of them the source can reach, and
 * tunes those one after another, waiting for each one's SDT. Tuning and receiving are left to the
 * NetworkScanSource, and a false from its Receive is taken as a stop. What was collected up to a
 * stop is still returned.
 */
#include "host/network_scan.h"

#include <cstdio>
#include <set>
#include <utility>

namespace zv::host {
namespace {

constexpr uint64_t kOtherRounds = 2;

std::vector<FoundService> ServicesOf(const ts::SdtTable& sdt) {
  std::vector<FoundService> out;
  for (const ts::SdtService& s : sdt.services) {
    out.push_back({s.service_id, s.service_type, s.service_name, s.provider_name});
  }
  return out;
}

// Two announcements of one multiplex: the same transport, or the same
// place on the dial.
bool SameMultiplex(const Multiplex& a, const Multiplex& b) {
  // Equal identifiers are enough, even when the announced frequencies differ. Otherwise kind and
  // frequency decide, and for a satellite also polarisation and position: 11954 MHz horizontal and
  // 11954 MHz vertical are two multiplexes.
  if (a.original_network_id == b.original_network_id &&
      a.transport_stream_id == b.transport_stream_id) {
    return true;
  }
  if (a.kind != b.kind || a.frequency_khz != b.frequency_khz) return false;
  return a.kind != MultiplexKind::kSatellite ||
         (a.polarisation == b.polarisation && a.orbital_position == b.orbital_position);
}

// The first announcement of a multiplex stays and later ones are dropped, so the order of calls
// matters: the actual network is collected before the others, and its entries win and come first.
void Collect(const ts::NitTable& nit, bool actual, std::vector<FoundMultiplex>* out) {
  for (const ts::NitTransport& t : nit.transports) {
    std::optional<Multiplex> m = MultiplexOf(t);
    if (!m) continue;
    bool known = false;
    for (const FoundMultiplex& f : *out) known = known || SameMultiplex(f.multiplex, *m);
    if (known) continue;
    FoundMultiplex f;
    f.multiplex = *m;
    f.announced_actual = actual;
    f.network_id = nit.network_id;
    f.network_name = nit.network_name;
    out->push_back(std::move(f));
  }
}

}  // namespace

// Takes the first delivery present, in the order satellite, cable, terrestrial, T2. Without one,
// or with a frequency that comes to 0 kHz, there is nothing to tune and the result is empty;
// Collect then skips the transport.
std::optional<Multiplex> MultiplexOf(const ts::NitTransport& t) {
  Multiplex m;
  m.transport_stream_id = t.transport_stream_id;
  m.original_network_id = t.original_network_id;
  if (t.satellite) {
    const ts::SatelliteDelivery& d = *t.satellite;
    m.kind = MultiplexKind::kSatellite;
    m.frequency_khz = d.frequency_khz;
    m.symbol_rate = d.symbol_rate;
    m.polarisation = d.polarisation;
    // Positions become tenths of a degree counted eastwards, 0 to 3599: 0.8 degrees west is 8 and
    // gives 3600 - 8 = 3592. The outer remainder turns a west position of 0 into 0 instead of
    // 3600.
    m.orbital_position = d.east ? d.orbital_position : (3600 - d.orbital_position % 3600) % 3600;
    m.dvb_s2 = d.dvb_s2;
    m.modulation = d.modulation;
    m.roll_off = d.roll_off;
    m.fec_inner = d.fec_inner;
  } else if (t.cable) {
    const ts::CableDelivery& d = *t.cable;
    m.kind = MultiplexKind::kCable;
    // Whole kilohertz, the rest is cut off: 346500000 Hz gives 346500.
    m.frequency_khz = static_cast<uint32_t>(d.frequency_hz / 1000);
    m.symbol_rate = d.symbol_rate;
    m.modulation = d.modulation;
    m.fec_inner = d.fec_inner;
  } else if (t.terrestrial) {
    m.kind = MultiplexKind::kTerrestrial;
    m.frequency_khz = static_cast<uint32_t>(t.terrestrial->frequency_hz / 1000);
    m.bandwidth_hz = t.terrestrial->bandwidth_hz;
  } else if (t.t2 && !t.t2->cells.empty() && !t.t2->cells[0].frequencies_hz.empty()) {
    // Of a T2 announcement only the first frequency of the first cell is used; the condition above
    // makes sure that both exist.
    m.kind = MultiplexKind::kTerrestrial;
    m.t2 = true;
    m.frequency_khz = static_cast<uint32_t>(t.t2->cells[0].frequencies_hz[0] / 1000);
    m.bandwidth_hz = t.t2->bandwidth_hz;
  } else {
    return std::nullopt;
  }
  if (m.frequency_khz == 0) return std::nullopt;
  return m;
}

// The source must be tuned to the first multiplex before this is called, since the first Receive
// comes before any Tune.
NetworkScanOutcome RunNetworkScan(NetworkScanSource& source, const NetworkScanOptions& options,
                                  NetworkScanProgress& progress) {
  NetworkScanOutcome outcome;
  progress.Position(0, 0);
  progress.Status("reading the network information");

  // The tables of the multiplex tuned first. With NIT other asked for, the
  // wait goes on for two more rounds of NIT actual: the other networks'
  // tables are sent in the same rounds, if not in every one.
  ts::ServiceInformationCollector first;
  uint64_t complete_round = 0;
  auto tables_done = [&]() {
    if (!first.nit_actual() || !first.sdt_actual()) return false;
    if (!options.other) return true;
    // Remembers the round in which both tables were first there, with 0 for not yet. If that is
    // round 1, the wait ends at round 3.
    if (complete_round == 0) complete_round = first.nit_actual_rounds();
    return first.nit_actual_rounds() >= complete_round + kOtherRounds;
  };
  if (!source.Receive(&first, tables_done, options.tables_timeout_ms)) {
    outcome.stopped = true;
  }
  if (!first.nit_actual()) {
    // A stop before the NIT arrived is not reported as a missing NIT; that is kept for a wait that
    // ended by itself.
    outcome.no_nit = !outcome.stopped;
    return outcome;
  }
  const ts::NitTable& nit = *first.nit_actual();
  outcome.network_id = nit.network_id;
  outcome.network_name = nit.network_name;
  Collect(nit, true, &outcome.multiplexes);
  if (options.other) {
    for (const auto& [id, other] : first.nit_other()) Collect(other, false, &outcome.multiplexes);
  }

  // The source tunes what the multiplex tuned first is: the same kind and,
  // for a satellite, the same orbital position (another one needs another
  // dish or input, which a scan cannot choose).
  const std::optional<ts::SdtTable>& first_sdt = first.sdt_actual();
  // Starts as the first entry of the list. The loop replaces it when an entry carries the
  // identifiers of the SDT received, as that entry is the multiplex really tuned.
  const Multiplex* reference =
      outcome.multiplexes.empty() ? nullptr : &outcome.multiplexes[0].multiplex;
  for (const FoundMultiplex& f : outcome.multiplexes) {
    if (first_sdt && first_sdt->original_network_id == f.multiplex.original_network_id &&
        first_sdt->transport_stream_id == f.multiplex.transport_stream_id) {
      reference = &f.multiplex;
    }
  }
  // A copy for the lambda to compare with. The default multiplex is never compared, because
  // without entries the loop below does not run.
  const Multiplex tuned_first = reference != nullptr ? *reference : Multiplex();
  auto tunable = [&tuned_first](const Multiplex& m) {
    return m.kind == tuned_first.kind && (m.kind != MultiplexKind::kSatellite ||
                                          m.orbital_position == tuned_first.orbital_position);
  };

  const int total = static_cast<int>(outcome.multiplexes.size());
  for (int i = 0; i < total; ++i) {
    // The reference stays good through the whole pass, as nothing is added to the vector any more.
    FoundMultiplex& f = outcome.multiplexes[static_cast<size_t>(i)];
    progress.Position(i, total);
    const Multiplex& m = f.multiplex;
    // An SDT other from the first multiplex can name the services of one that is never tuned. A
    // multiplex's own SDT, when received, replaces them.
    auto other_sdt = first.sdt_other().find({m.original_network_id, m.transport_stream_id});
    if (other_sdt != first.sdt_other().end()) f.services = ServicesOf(other_sdt->second);
    // After a stop the loop goes on without tuning, so the remaining entries still get the
    // services known from SDT other.
    if (outcome.stopped) continue;
    const std::optional<ts::SdtTable>& here = first.sdt_actual();
    if (here && here->original_network_id == m.original_network_id &&
        here->transport_stream_id == m.transport_stream_id) {
      // The multiplex tuned first: its tables are read already.
      f.state = MultiplexState::kLocked;
      f.services = ServicesOf(*here);
      progress.Tried(f);
      continue;
    }
    // Another kind or orbital position: the state stays as it was, neither locked nor failed, and
    // the entry is still reported.
    if (!tunable(m)) {
      progress.Tried(f);
      continue;
    }
    progress.Status(DescribeMultiplex(m));
    if (!source.Tune(m)) {
      f.state = MultiplexState::kNotLocked;
      progress.Tried(f);
      continue;
    }
    // Locked even if no SDT comes in time; the services from SDT other, if there were some, then
    // remain.
    f.state = MultiplexState::kLocked;
    ts::ServiceInformationCollector own;
    bool went_on = source.Receive(
        &own, [&own]() { return own.sdt_actual().has_value(); }, options.sdt_timeout_ms);
    if (own.sdt_actual()) f.services = ServicesOf(*own.sdt_actual());
    progress.Tried(f);
    // Set only after Tried, so the multiplex during which the stop came is still reported.
    if (!went_on) outcome.stopped = true;
  }
  progress.Position(total, total);
  return outcome;
}

// A satellite multiplex of 11954000 kHz, polarisation 0, symbol rate 27500000, modulation 1,
// fec_inner 3 and position 192 gives "11954 H 27500 (DVB-S QPSK 3/4) 19.2E".
std::string DescribeMultiplex(const Multiplex& m) {
  char text[160];
  if (m.kind == MultiplexKind::kSatellite) {
    static const char* const kPolarity = "HVLR";
    static const char* const kModulation[] = {"auto", "QPSK", "8PSK", "16QAM"};
    static const char* const kRates[] = {"auto", "1/2", "2/3", "3/4", "5/6",
                                         "7/8",  "8/9", "3/5", "4/5", "9/10"};
    // Values outside the table read as "none". Polarisation and modulation are masked with 3
    // below, which keeps them inside their four entries.
    const char* rate = m.fec_inner >= 0 && m.fec_inner <= 9 ? kRates[m.fec_inner] : "none";
    // Undoes the eastward count of MultiplexOf: 3592 is above 1800, so it becomes 8 and prints as
    // "0.8W".
    int position = m.orbital_position <= 1800 ? m.orbital_position : 3600 - m.orbital_position;
    std::snprintf(text, sizeof text, "%u %c %u (%s %s %s) %d.%d%c", m.frequency_khz / 1000,
                  kPolarity[m.polarisation & 3], m.symbol_rate / 1000,
                  m.dvb_s2 ? "DVB-S2" : "DVB-S", kModulation[m.modulation & 3], rate, position / 10,
                  position % 10, m.orbital_position <= 1800 ? 'E' : 'W');
  } else if (m.kind == MultiplexKind::kCable) {
    static const char* const kQam[] = {"auto", "QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"};
    // The remainder is padded to three digits, so 346050 kHz reads "346.050 MHz" and not "346.50".
    std::snprintf(text, sizeof text, "%u.%03u MHz %u %s", m.frequency_khz / 1000,
                  m.frequency_khz % 1000, m.symbol_rate / 1000,
                  m.modulation >= 0 && m.modulation <= 5 ? kQam[m.modulation] : "QAM");
  } else {
    std::snprintf(text, sizeof text, "%u.%03u MHz %u MHz %s", m.frequency_khz / 1000,
                  m.frequency_khz % 1000, m.bandwidth_hz / 1000000, m.t2 ? "DVB-T2" : "DVB-T");
  }
  return text;
}

}  // namespace zv::host
