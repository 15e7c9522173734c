// A deterministic MPEG-2 transport stream for simulated devices and tests:
// PAT, one PMT and one video-like elementary stream per service, an SDT with
// the service names, correct CRCs and continuity counters throughout.
//
// Layout: every cycle of kCycle packets begins with the PAT, then each PMT,
// then the SDT; the rest of the cycle carries the services' payload packets
// in turn (and null packets when asked for). Program i (from 0) has number
// i + 1, PMT PID 0x0100 + i and elementary PID 0x0200 + i. Every 16th
// payload packet of a PID starts a PES packet and carries a PCR.
//
// No byte outside a packet's sync byte position has the sync value 0x47 in
// the payload, the 192-byte prefix or the 204-byte parity stand-in, so a
// synchroniser that searches for the packet rhythm finds it at once, also
// when it starts searching in the middle of a packet.
//
// Not thread-safe; one generator per stream.
#ifndef ZARVELON_DEVICES_TSGEN_TS_GENERATOR_H_
#define ZARVELON_DEVICES_TSGEN_TS_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/psi_sections.h"

namespace zv::ts {

struct GeneratorConfig {
  int packet_size = 188;  // 188, 192 (4-byte prefix first) or 204 (16 parity bytes)
  uint16_t transport_stream_id = 1;
  uint16_t original_network_id = 1;
  std::string provider_name = "Zarvelon";
  std::vector<std::string> service_names = {"Zarvelon Test 1"};  // one PMT + one video-like
                                                                 // payload PID per service
  uint32_t seed = 1;  // payload bytes are deterministic per seed
  // Every nth packet is a null packet (PID 0x1FFF); 0 for none.
  int null_packet_interval = 0;

  // Service information for network scans, sent only when given: the NIT
  // of this network and of others, and the SDTs of other transports. Names
  // are coded DVB text (base/dvb_text.h).
  struct Network {
    uint16_t network_id = 0;
    std::vector<uint8_t> name;
    std::vector<NitTransportEntry> transports;
  };
  struct OtherTransport {
    uint16_t transport_stream_id = 0;
    uint16_t original_network_id = 0;
    std::vector<ServiceEntry> services;
  };
  std::vector<Network> nit_actual;  // at most one
  std::vector<Network> nit_other;
  std::vector<OtherTransport> sdt_other;
};

class TransportStreamGenerator {
 public:
  // Packets per PSI cycle: at 4 Mbit/s about 19 ms, well within the 100 ms
  // repetition that receivers expect of the PAT.
  static constexpr uint64_t kCycle = 50;
  // Services beyond this many are left out (the PAT must fit one section).
  static constexpr size_t kMaxServices = 128;
  // The NIT and the other transports' SDTs go out every this many cycles
  // (about six times a second at 4 Mbit/s), as broadcasters space them.
  static constexpr uint64_t kServiceInformationCycles = 8;

  explicit TransportStreamGenerator(const GeneratorConfig& config);

  // Writes whole packets (packet_size bytes each) and returns the count written.
  size_t Fill(uint8_t* out, size_t max_packets);
  uint64_t packets_generated() const { return packets_generated_; }

  // The packet size actually used: packet_size when it is 188, 192 or 204,
  // else 188.
  int packet_size() const { return packet_size_; }
  size_t service_count() const { return services_.size(); }
  static uint16_t PmtPid(size_t service) { return static_cast<uint16_t>(0x0100 + service); }
  static uint16_t ElementaryPid(size_t service) { return static_cast<uint16_t>(0x0200 + service); }

 private:
  struct Service {
    uint16_t program_number;
    uint8_t cc = 0;
    uint64_t payload_packets = 0;
  };

  void StartCycle();
  void NextPacket(uint8_t* p);  // 188 bytes
  void PayloadPacket(Service* service, uint8_t* p);
  void NullPacket(uint8_t* p);
  uint8_t NextByte();  // deterministic, never the sync value

  int packet_size_;
  GeneratorConfig config_;
  std::vector<Service> services_;
  std::vector<Section> psi_sections_;  // PAT, PMTs, SDT sections, in cycle order
  std::vector<uint16_t> psi_pids_;
  std::vector<Section> si_sections_;  // NIT and SDT other, in cycle order
  std::vector<uint16_t> si_pids_;
  uint8_t nit_cc_ = 0;
  uint64_t cycles_ = 0;
  uint8_t pat_cc_ = 0;
  uint8_t sdt_cc_ = 0;
  std::vector<uint8_t> pmt_cc_;
  std::vector<Packet> pending_psi_;
  size_t next_psi_ = 0;
  uint64_t cycle_position_ = 0;
  size_t next_service_ = 0;
  uint32_t random_;
  uint64_t packets_generated_ = 0;
};

}  // namespace zv::ts

#endif  // ZARVELON_DEVICES_TSGEN_TS_GENERATOR_H_
