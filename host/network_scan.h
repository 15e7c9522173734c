// The network scan: from one tuned multiplex, read the network information
// table (NIT actual, and NIT other when asked), which lists the network's
// multiplexes with their tuning parameters, and the service description
// table; then tune each announced multiplex to confirm its lock and read
// its own SDT. The engine drives the source through NetworkScanSource, so
// it runs against a plug-in in the host and against generated streams in
// tests. One thread.
#ifndef ZARVELON_HOST_NETWORK_SCAN_H_
#define ZARVELON_HOST_NETWORK_SCAN_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/si_tables.h"

namespace zv::host {

enum class MultiplexKind { kSatellite, kTerrestrial, kCable };

// One multiplex to tune, as a delivery descriptor announces it. Codes are
// the descriptors' own (base/si_tables.h).
struct Multiplex {
  MultiplexKind kind = MultiplexKind::kTerrestrial;
  uint32_t frequency_khz = 0;  // the downlink for a satellite, the centre otherwise
  uint32_t symbol_rate = 0;    // symbols/s, satellite and cable
  int polarisation = 0;        // satellite: 0 H, 1 V, 2 L, 3 R
  int orbital_position = 0;    // satellite: tenths of a degree, east 0..1800, west as 3600 - x
  bool dvb_s2 = false;
  int modulation = 0;  // satellite 0 auto 1 QPSK 2 8PSK 3 16QAM; cable 0..5
  int roll_off = 0;
  int fec_inner = 0;
  bool t2 = false;            // terrestrial: announced by a T2 delivery descriptor
  uint32_t bandwidth_hz = 0;  // terrestrial
  uint16_t transport_stream_id = 0;
  uint16_t original_network_id = 0;
};

// The multiplex a NIT transport announces; nullopt without a delivery
// descriptor (or with one that names no frequency).
std::optional<Multiplex> MultiplexOf(const ts::NitTransport& transport);

struct FoundService {
  uint16_t service_id = 0;
  int service_type = 0;
  std::string name;      // UTF-8
  std::string provider;  // UTF-8
};

// kNotTried: the scan was stopped first, or the multiplex is of another
// kind or orbital position than the one tuned first.
enum class MultiplexState { kLocked, kNotLocked, kNotTried };

struct FoundMultiplex {
  Multiplex multiplex;
  MultiplexState state = MultiplexState::kNotTried;
  bool announced_actual = true;  // in the first multiplex's NIT actual, else in NIT other
  uint16_t network_id = 0;
  std::string network_name;  // UTF-8
  // From the multiplex's own SDT when it locked, else what the first
  // multiplex's SDT other said of it.
  std::vector<FoundService> services;
};

// The source as the scan drives it. Receive streams into `si` until `done`
// returns true or `timeout_ms` pass; it returns false when the user stopped
// the scan.
class NetworkScanSource {
 public:
  virtual ~NetworkScanSource() = default;
  virtual bool Tune(const Multiplex& multiplex) = 0;  // true when it locked
  virtual bool Receive(ts::ServiceInformationCollector* si, const std::function<bool()>& done,
                       int timeout_ms) = 0;
};

class NetworkScanProgress {
 public:
  virtual ~NetworkScanProgress() = default;
  // `done` of `total` multiplexes; total is 0 while the tables are read.
  virtual void Position(int done, int total) = 0;
  virtual void Status(const std::string& text) = 0;
  virtual void Tried(const FoundMultiplex& multiplex) = 0;
};

struct NetworkScanOptions {
  bool other = false;             // also the multiplexes of NIT other
  int tables_timeout_ms = 12000;  // the NIT is sent at least every ten seconds
  int sdt_timeout_ms = 4000;      // the SDT actual every two
};

struct NetworkScanOutcome {
  bool stopped = false;  // by the user; what was found so far is kept
  bool no_nit = false;   // the first multiplex sent no NIT actual in time
  uint16_t network_id = 0;
  std::string network_name;
  std::vector<FoundMultiplex> multiplexes;  // in the NIT's order, actual first
};

// The first multiplex must be tuned already.
NetworkScanOutcome RunNetworkScan(NetworkScanSource& source, const NetworkScanOptions& options,
                                  NetworkScanProgress& progress);

// "11954 H 27500 (DVB-S2 8PSK 3/4) 19.2E", "490.000 MHz 8 MHz DVB-T",
// "346.000 MHz 6900 QAM-64": for people.
std::string DescribeMultiplex(const Multiplex& m);

}  // namespace zv::host

#endif  // ZARVELON_HOST_NETWORK_SCAN_H_
