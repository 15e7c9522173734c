// The service information a network scan reads: the network information
// table (NIT, actual 0x40 and other 0x41) with its delivery descriptors and
// network name, and the service description table (SDT, actual 0x42 and
// other 0x46) with the services' names and types.
//
// SectionReader cuts the sections out of the packets of one PID;
// TableAssembler gathers the sections of each table until every one of its
// current version is there; the Parse functions decode a complete table.
// Nothing here trusts a length it reads: a field that runs past its section
// or descriptor ends the loop it is in. Not thread-safe.
#ifndef ZARVELON_BASE_SI_TABLES_H_
#define ZARVELON_BASE_SI_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zv::ts {

inline constexpr uint16_t kNitPid = 0x0010;
inline constexpr uint8_t kNitActualTableId = 0x40;
inline constexpr uint8_t kNitOtherTableId = 0x41;

// The long-form header of a section whose length and CRC were checked.
struct LongSection {
  uint8_t table_id = 0;
  uint16_t extension = 0;  // table_id_extension: network_id, transport_stream_id, ...
  uint8_t version = 0;
  bool current = true;
  uint8_t number = 0;
  uint8_t last_number = 0;
  const uint8_t* body = nullptr;  // after last_section_number, before the CRC
  size_t body_size = 0;
};

enum class SectionCheck { kGood, kTooShort, kNotLongForm, kBadLength, kBadCrc };
SectionCheck ParseLongSection(const uint8_t* section, size_t size, LongSection* out);

// Satellite delivery descriptor (0x43).
struct SatelliteDelivery {
  uint32_t frequency_khz = 0;     // 8 BCD digits of 10 kHz
  uint16_t orbital_position = 0;  // tenths of a degree, 4 BCD digits
  bool east = true;               // west_east_flag
  int polarisation = 0;           // 0 horizontal, 1 vertical, 2 left, 3 right
  int roll_off = 0;               // DVB-S2: 0 0.35, 1 0.25, 2 0.20
  bool dvb_s2 = false;            // modulation_system
  int modulation = 0;             // 0 auto, 1 QPSK, 2 8PSK, 3 16QAM
  uint32_t symbol_rate = 0;       // symbols/s, 7 BCD digits of 100
  int fec_inner = 0;              // 0 undefined, 1 1/2, 2 2/3, 3 3/4, 4 5/6, 5 7/8,
                                  // 6 8/9, 7 3/5, 8 4/5, 9 9/10, 15 none
};

// Cable delivery descriptor (0x44).
struct CableDelivery {
  uint64_t frequency_hz = 0;  // 8 BCD digits of 100 Hz
  int fec_outer = 0;          // 0 undefined, 1 none, 2 RS(204/188)
  int modulation = 0;         // 0 undefined, 1 16-QAM, 2 32, 3 64, 4 128, 5 256-QAM
  uint32_t symbol_rate = 0;   // symbols/s, 7 BCD digits of 100
  int fec_inner = 0;          // as for satellite
};

// Terrestrial delivery descriptor (0x5A).
struct TerrestrialDelivery {
  uint64_t frequency_hz = 0;  // centre frequency, sent in units of 10 Hz
  uint32_t bandwidth_hz = 0;  // 8, 7, 6 or 5 MHz; 0 for a reserved code
  bool high_priority = true;
  bool time_slicing = false;  // the flags are sent inverted: 1 means not used
  bool mpe_fec = false;
  int constellation = 0;  // 0 QPSK, 1 16-QAM, 2 64-QAM
  int hierarchy = 0;      // 3-bit hierarchy_information
  int code_rate_hp = 0;   // 0 1/2, 1 2/3, 2 3/4, 3 5/6, 4 7/8
  int code_rate_lp = 0;
  int guard_interval = 0;     // 0 1/32, 1 1/16, 2 1/8, 3 1/4
  int transmission_mode = 0;  // 0 2k, 1 8k, 2 4k
  bool other_frequency = false;
};

// T2 delivery descriptor (extension descriptor 0x7F, tag extension 0x04).
struct T2Cell {
  uint16_t cell_id = 0;
  std::vector<uint64_t> frequencies_hz;  // one, or the TFS frequencies
};
struct T2Delivery {
  uint8_t plp_id = 0;
  uint16_t t2_system_id = 0;
  bool has_details = false;  // the fields below are sent only in the long form
  int siso_miso = 0;
  uint32_t bandwidth_hz = 0;  // 8, 7, 6, 5, 10 or 1.712 MHz; 0 reserved
  int guard_interval = 0;     // 0 1/32, 1 1/16, 2 1/8, 3 1/4, 4 1/128, 5 19/128, 6 19/256
  int transmission_mode = 0;  // 0 2k, 1 8k, 2 4k, 3 1k, 4 16k, 5 32k
  bool other_frequency = false;
  bool tfs = false;
  std::vector<T2Cell> cells;
};

struct NitTransport {
  uint16_t transport_stream_id = 0;
  uint16_t original_network_id = 0;
  std::optional<SatelliteDelivery> satellite;
  std::optional<CableDelivery> cable;
  std::optional<TerrestrialDelivery> terrestrial;
  std::optional<T2Delivery> t2;
  std::vector<uint16_t> service_ids;  // service_list_descriptor (0x41), when sent
};

struct NitTable {
  bool actual = true;
  uint16_t network_id = 0;
  uint8_t version = 0;
  std::string network_name;  // UTF-8
  std::vector<NitTransport> transports;
};

struct SdtService {
  uint16_t service_id = 0;
  int service_type = 0;  // 0 when the service sends no service descriptor
  bool eit_schedule = false;
  bool eit_present_following = false;
  int running_status = 0;
  bool scrambled = false;     // free_CA_mode
  std::string provider_name;  // UTF-8
  std::string service_name;   // UTF-8
};

struct SdtTable {
  bool actual = true;
  uint16_t transport_stream_id = 0;
  uint16_t original_network_id = 0;
  uint8_t version = 0;
  std::vector<SdtService> services;
};

// Descriptor decoders; each returns nullopt for a descriptor too short for
// its fixed fields. `body` excludes the tag and length bytes.
std::optional<SatelliteDelivery> DecodeSatelliteDelivery(const uint8_t* body, size_t size);
std::optional<CableDelivery> DecodeCableDelivery(const uint8_t* body, size_t size);
std::optional<TerrestrialDelivery> DecodeTerrestrialDelivery(const uint8_t* body, size_t size);
// `body` starts after the tag extension byte.
std::optional<T2Delivery> DecodeT2Delivery(const uint8_t* body, size_t size);

// The sections of one complete table, in section_number order, each checked.
// Returns false when a section is not of the table's kind.
bool ParseNit(const std::vector<std::vector<uint8_t>>& sections, NitTable* out);
bool ParseSdt(const std::vector<std::vector<uint8_t>>& sections, SdtTable* out);

// Cuts whole sections out of the transport packets of one PID: sections
// that span packets, several in one packet, stuffing after the last. A
// continuity error, or a new unit start while a section is still short,
// throws the cut section away.
class SectionReader {
 public:
  // `packet` is 188 bytes of the reader's PID; whole sections are appended.
  void Packet(const uint8_t* packet, std::vector<std::vector<uint8_t>>* sections);
  uint64_t dropped() const { return dropped_; }

 private:
  void Take(const uint8_t* data, size_t size, bool may_start,
            std::vector<std::vector<uint8_t>>* sections);
  void Drop();

  int last_cc_ = -1;
  std::vector<uint8_t> buffer_;  // the section begun so far
  uint64_t dropped_ = 0;
};

// Gathers sections per table (table id, extension and, for the SDT, the
// original network) until all of the current version are there. A new
// version starts the table again; a section whose CRC fails, or that is
// announced for the next version only, is not taken.
class TableAssembler {
 public:
  struct Key {
    uint8_t table_id;
    uint16_t extension;
    uint16_t original_network_id;  // SDT only; 0 for the NIT
    bool operator<(const Key& o) const {
      return std::tie(table_id, extension, original_network_id) <
             std::tie(o.table_id, o.extension, o.original_network_id);
    }
  };
  enum class Result { kBadSection, kIgnored, kPart, kRepeat, kComplete };

  // kComplete once per table and version, when its last missing section came.
  Result Add(const std::vector<uint8_t>& section, Key* key = nullptr);

  // The sections of a complete table; empty when it is not complete.
  std::vector<std::vector<uint8_t>> Complete(const Key& key) const;
  uint64_t bad_sections() const { return bad_sections_; }

 private:
  struct Table {
    uint8_t version = 0xFF;
    std::vector<std::vector<uint8_t>> sections;  // by section number; empty = missing
    size_t missing = 0;
    bool complete = false;
  };
  std::map<Key, Table> tables_;
  uint64_t bad_sections_ = 0;
};

// Everything a network scan reads from one multiplex: the NIT and SDT
// sections on their PIDs, assembled and decoded as each table completes.
class ServiceInformationCollector {
 public:
  // Any number of bytes of 188-byte packets; a packet cut between two calls
  // is joined.
  void Feed(const uint8_t* bytes, size_t size);

  const std::optional<NitTable>& nit_actual() const { return nit_actual_; }
  const std::map<uint16_t, NitTable>& nit_other() const { return nit_other_; }  // by network_id
  const std::optional<SdtTable>& sdt_actual() const { return sdt_actual_; }
  // By (original_network_id, transport_stream_id).
  const std::map<std::pair<uint16_t, uint16_t>, SdtTable>& sdt_other() const { return sdt_other_; }
  uint64_t bad_sections() const { return assembler_.bad_sections(); }
  // How often the first section of NIT actual came: the network's tables
  // go round about once for each.
  uint64_t nit_actual_rounds() const { return nit_actual_rounds_; }

 private:
  void Packet(const uint8_t* p);

  SectionReader nit_reader_;
  SectionReader sdt_reader_;
  TableAssembler assembler_;
  std::vector<uint8_t> partial_;
  std::optional<NitTable> nit_actual_;
  std::map<uint16_t, NitTable> nit_other_;
  std::optional<SdtTable> sdt_actual_;
  std::map<std::pair<uint16_t, uint16_t>, SdtTable> sdt_other_;
  uint64_t nit_actual_rounds_ = 0;
};

}  // namespace zv::ts

#endif  // ZARVELON_BASE_SI_TABLES_H_
