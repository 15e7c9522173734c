// Builds the PSI/SI sections of the generated stream (PAT, PMT, SDT) with
// their CRC, and cuts a section into transport packets.
#ifndef ZARVELON_BASE_PSI_SECTIONS_H_
#define ZARVELON_BASE_PSI_SECTIONS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/si_tables.h"
#include "base/ts_packet.h"

namespace zv::ts {

using Section = std::vector<uint8_t>;
using Packet = std::array<uint8_t, kPacketSize>;

struct ProgramEntry {
  uint16_t program_number;
  uint16_t pmt_pid;
};

// Names as the stream carries them: plain ASCII, or text behind a table
// selector (base/dvb_text.h).
struct ServiceEntry {
  uint16_t service_id;
  std::string provider_name;
  std::string service_name;
  uint8_t service_type = 0x01;  // digital television
};

// A transport of the NIT with its descriptors already coded.
struct NitTransportEntry {
  uint16_t transport_stream_id;
  uint16_t original_network_id;
  std::vector<uint8_t> descriptors;
};

Section BuildPat(uint16_t transport_stream_id, uint8_t version,
                 const std::vector<ProgramEntry>& programs);

// One elementary stream per program, which also carries the PCR.
Section BuildPmt(uint16_t program_number, uint8_t version, uint8_t stream_type, uint16_t es_pid);

// SDT actual with a service descriptor per service (digital television). The
// services are spread over as many sections as they need; names longer than a
// descriptor can hold are cut.
std::vector<Section> BuildSdt(uint16_t transport_stream_id, uint16_t original_network_id,
                              uint8_t version, const std::vector<ServiceEntry>& services,
                              uint8_t table_id = kSdtActualTableId);

// NIT actual (0x40) or other (0x41) of one network, with its name (coded
// DVB text) and transports spread over as many sections as they need.
std::vector<Section> BuildNit(uint8_t table_id, uint16_t network_id, uint8_t version,
                              const std::vector<uint8_t>& network_name,
                              const std::vector<NitTransportEntry>& transports);

// Delivery descriptors, tag and length included. Values are coded as the
// decoders of base/si_tables.h read them (BCD where the table uses it).
std::vector<uint8_t> SatelliteDeliveryDescriptor(const SatelliteDelivery& d);
std::vector<uint8_t> CableDeliveryDescriptor(const CableDelivery& d);
std::vector<uint8_t> TerrestrialDeliveryDescriptor(const TerrestrialDelivery& d);
// The long form with one cell of one frequency, or the short form when
// has_details is false.
std::vector<uint8_t> T2DeliveryDescriptor(const T2Delivery& d);

// Appends the packets that carry one section on a PID: the first starts the
// unit with pointer_field 0, the last is stuffed with 0xFF. *cc is the PID's
// continuity counter, advanced per packet.
void PacketiseSection(const Section& section, uint16_t pid, uint8_t* cc, std::vector<Packet>* out);

}  // namespace zv::ts

#endif  // ZARVELON_BASE_PSI_SECTIONS_H_
