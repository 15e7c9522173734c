#include "base/psi_sections.h"

#include <algorithm>

#include "base/crc32.h"

namespace zv::ts {
namespace {

void Put16(Section* s, uint16_t v) {
  s->push_back(static_cast<uint8_t>(v >> 8));
  s->push_back(static_cast<uint8_t>(v));
}

// Long-form section header up to last_section_number. flags are the top
// four bits of byte 1 (section_syntax_indicator and the reserved bits);
// section_length is filled in by Finish.
Section StartSection(uint8_t table_id, uint8_t flags, uint16_t extension, uint8_t version,
                     uint8_t number, uint8_t last_number) {
  Section s = {table_id, flags, 0x00};
  Put16(&s, extension);
  // The two top bits are reserved and set; version wraps at 32. Version 5 gives 0xC1 | 0x0A =
  // 0xCB.
  s.push_back(static_cast<uint8_t>(0xC1 | ((version & 0x1F) << 1)));  // current_next = 1
  s.push_back(number);
  s.push_back(last_number);
  return s;
}

// Must be the last step, on a section that already has its three leading bytes. The length goes in
// before the CRC is computed, because the CRC covers it. A PAT with one program is 12 bytes on
// entry: length = 12 - 3 + 4 = 13, and the finished section has 16 bytes.
void Finish(Section* s) {
  size_t length = s->size() - 3 + 4;  // after the length field, with the CRC
  (*s)[1] = static_cast<uint8_t>(((*s)[1] & 0xF0) | ((length >> 8) & 0x0F));
  (*s)[2] = static_cast<uint8_t>(length);
  uint32_t crc = Crc32Mpeg2(s->data(), s->size());
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<uint8_t>(crc >> shift));
}

std::vector<uint8_t> ServiceDescriptor(const ServiceEntry& service) {
  // descriptor_length is one byte: tag-free body = type + 2 lengths + names.
  std::string provider = service.provider_name.substr(0, 120);
  std::string name = service.service_name.substr(0, 255 - 3 - provider.size());
  std::vector<uint8_t> d = {0x48, static_cast<uint8_t>(3 + provider.size() + name.size()),
                            service.service_type,
                            static_cast<uint8_t>(provider.size())};
  d.insert(d.end(), provider.begin(), provider.end());
  d.push_back(static_cast<uint8_t>(name.size()));
  d.insert(d.end(), name.begin(), name.end());
  return d;
}

uint32_t ToBcd(uint64_t value, int digits) {
  uint32_t out = 0;
  for (int i = 0; i < digits; ++i) {
    out |= static_cast<uint32_t>(value % 10) << (4 * i);
    value /= 10;
  }
  return out;
}

void Put32(std::vector<uint8_t>* s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s->push_back(static_cast<uint8_t>(v >> shift));
}

}  // namespace

std::vector<Section> BuildNit(uint8_t table_id, uint16_t network_id, uint8_t version,
                              const std::vector<uint8_t>& network_name,
                              const std::vector<NitTransportEntry>& transports) {
  std::vector<uint8_t> name = {0x40, static_cast<uint8_t>(std::min<size_t>(network_name.size(), 255))};
  name.insert(name.end(), network_name.begin(), network_name.begin() + name[1]);
  // 5 header bytes after the length field, the two loop lengths, the CRC.
  constexpr size_t kLoopRoom = kMaxSectionLength - 5 - 4 - 4 - 16;
  std::vector<std::vector<uint8_t>> loops(1);
  for (const NitTransportEntry& t : transports) {
    std::vector<uint8_t> entry;
    Put16(&entry, t.transport_stream_id);
    Put16(&entry, t.original_network_id);
    Put16(&entry, static_cast<uint16_t>(0xF000 | (t.descriptors.size() & 0x0FFF)));
    entry.insert(entry.end(), t.descriptors.begin(), t.descriptors.end());
    if (!loops.back().empty() && loops.back().size() + entry.size() + name.size() > kLoopRoom) {
      loops.emplace_back();
    }
    loops.back().insert(loops.back().end(), entry.begin(), entry.end());
  }
  std::vector<Section> sections;
  uint8_t last = static_cast<uint8_t>(std::min<size_t>(loops.size() - 1, 255));
  for (size_t n = 0; n <= last; ++n) {
    Section s = StartSection(table_id, 0xF0, network_id, version, static_cast<uint8_t>(n), last);
    // The name goes in the first section only, as the table's descriptors.
    const std::vector<uint8_t> none;
    const std::vector<uint8_t>& descriptors = n == 0 ? name : none;
    Put16(&s, static_cast<uint16_t>(0xF000 | descriptors.size()));
    s.insert(s.end(), descriptors.begin(), descriptors.end());
    Put16(&s, static_cast<uint16_t>(0xF000 | loops[n].size()));
    s.insert(s.end(), loops[n].begin(), loops[n].end());
    Finish(&s);
    sections.push_back(std::move(s));
  }
  return sections;
}

std::vector<uint8_t> SatelliteDeliveryDescriptor(const SatelliteDelivery& d) {
  std::vector<uint8_t> out = {0x43, 11};
  Put32(&out, ToBcd(d.frequency_khz / 10, 8));
  Put16(&out, static_cast<uint16_t>(ToBcd(d.orbital_position, 4)));
  out.push_back(static_cast<uint8_t>((d.east ? 0x80 : 0) | ((d.polarisation & 3) << 5) |
                                     (d.dvb_s2 ? ((d.roll_off & 3) << 3) | 0x04 : 0) |
                                     (d.modulation & 3)));
  Put32(&out, (ToBcd(d.symbol_rate / 100, 7) << 4) | (d.fec_inner & 0x0F));
  return out;
}

std::vector<uint8_t> CableDeliveryDescriptor(const CableDelivery& d) {
  std::vector<uint8_t> out = {0x44, 11};
  Put32(&out, ToBcd(d.frequency_hz / 100, 8));
  Put16(&out, static_cast<uint16_t>(0xFFF0 | (d.fec_outer & 0x0F)));
  out.push_back(static_cast<uint8_t>(d.modulation));
  Put32(&out, (ToBcd(d.symbol_rate / 100, 7) << 4) | (d.fec_inner & 0x0F));
  return out;
}

std::vector<uint8_t> TerrestrialDeliveryDescriptor(const TerrestrialDelivery& d) {
  int bandwidth = d.bandwidth_hz == 7000000 ? 1 : d.bandwidth_hz == 6000000 ? 2
                  : d.bandwidth_hz == 5000000 ? 3 : 0;
  std::vector<uint8_t> out = {0x5A, 11};
  Put32(&out, static_cast<uint32_t>(d.frequency_hz / 10));
  out.push_back(static_cast<uint8_t>((bandwidth << 5) | (d.high_priority ? 0x10 : 0) |
                                     (d.time_slicing ? 0 : 0x08) | (d.mpe_fec ? 0 : 0x04) | 0x03));
  out.push_back(static_cast<uint8_t>(((d.constellation & 3) << 6) | ((d.hierarchy & 7) << 3) |
                                     (d.code_rate_hp & 7)));
  out.push_back(static_cast<uint8_t>(((d.code_rate_lp & 7) << 5) | ((d.guard_interval & 3) << 3) |
                                     ((d.transmission_mode & 3) << 1) | (d.other_frequency ? 1 : 0)));
  Put32(&out, 0xFFFFFFFF);
  return out;
}

std::vector<uint8_t> T2DeliveryDescriptor(const T2Delivery& d) {
  std::vector<uint8_t> out = {0x7F, 0, 0x04, d.plp_id};
  Put16(&out, d.t2_system_id);
  if (d.has_details) {
    static constexpr uint32_t kBandwidths[] = {8000000, 7000000, 6000000, 5000000, 10000000, 1712000};
    int bandwidth = 0;
    for (int i = 0; i < 6; ++i) {
      if (kBandwidths[i] == d.bandwidth_hz) bandwidth = i;
    }
    out.push_back(static_cast<uint8_t>(((d.siso_miso & 3) << 6) | (bandwidth << 2) | 0x03));
    out.push_back(static_cast<uint8_t>(((d.guard_interval & 7) << 5) |
                                       ((d.transmission_mode & 7) << 2) |
                                       (d.other_frequency ? 2 : 0)));  // one frequency a cell
    for (const T2Cell& cell : d.cells) {
      Put16(&out, cell.cell_id);
      Put32(&out, static_cast<uint32_t>((cell.frequencies_hz.empty() ? 0 : cell.frequencies_hz[0]) / 10));
      out.push_back(0);  // no subcells
    }
  }
  out[1] = static_cast<uint8_t>(out.size() - 2);
  return out;
}

Section BuildPat(uint16_t transport_stream_id, uint8_t version,
                 const std::vector<ProgramEntry>& programs) {
  Section s = StartSection(kPatTableId, 0xB0, transport_stream_id, version, 0, 0);
  for (const ProgramEntry& p : programs) {
    Put16(&s, p.program_number);
    // A PID has 13 bits; the three reserved bits above it are set, so PID 0x0100 is written as
    // 0xE100.
    Put16(&s, static_cast<uint16_t>(0xE000 | (p.pmt_pid & 0x1FFF)));
  }
  Finish(&s);
  return s;
}

Section BuildPmt(uint16_t program_number, uint8_t version, uint8_t stream_type, uint16_t es_pid) {
  Section s = StartSection(kPmtTableId, 0xB0, program_number, version, 0, 0);
  Put16(&s, static_cast<uint16_t>(0xE000 | (es_pid & 0x1FFF)));  // PCR_PID
  Put16(&s, 0xF000);                                             // program_info_length 0
  s.push_back(stream_type);
  Put16(&s, static_cast<uint16_t>(0xE000 | (es_pid & 0x1FFF)));
  Put16(&s, 0xF000);  // ES_info_length 0
  Finish(&s);
  return s;
}

std::vector<Section> BuildSdt(uint16_t transport_stream_id, uint16_t original_network_id,
                              uint8_t version, const std::vector<ServiceEntry>& services,
                              uint8_t table_id) {
  // Service loops grouped so that every section stays within the length limit:
  // 8 header bytes after the length field, 3 more fixed, 4 of CRC.
  constexpr size_t kLoopRoom = kMaxSectionLength - 8 - 3 - 4;
  std::vector<std::vector<uint8_t>> loops(1);
  for (const ServiceEntry& service : services) {
    std::vector<uint8_t> d = ServiceDescriptor(service);
    std::vector<uint8_t> entry = {static_cast<uint8_t>(service.service_id >> 8),
                                  static_cast<uint8_t>(service.service_id), 0xFC,
                                  static_cast<uint8_t>(0x80 | ((d.size() >> 8) & 0x0F)),
                                  static_cast<uint8_t>(d.size())};  // running, not scrambled
    entry.insert(entry.end(), d.begin(), d.end());
    if (loops.back().size() + entry.size() > kLoopRoom) loops.emplace_back();
    loops.back().insert(loops.back().end(), entry.begin(), entry.end());
  }
  std::vector<Section> sections;
  uint8_t last = static_cast<uint8_t>(std::min<size_t>(loops.size() - 1, 255));
  for (size_t n = 0; n <= last; ++n) {
    Section s = StartSection(table_id, 0xF0, transport_stream_id, version,
                             static_cast<uint8_t>(n), last);
    Put16(&s, original_network_id);
    s.push_back(0xFF);
    s.insert(s.end(), loops[n].begin(), loops[n].end());
    Finish(&s);
    sections.push_back(std::move(s));
  }
  return sections;
}

void PacketiseSection(const Section& section, uint16_t pid, uint8_t* cc, std::vector<Packet>* out) {
  size_t offset = 0;
  bool first = true;
  // The test of first makes an empty section yield one packet as well.
  while (offset < section.size() || first) {
    Packet p;
    p.fill(0xFF);
    p[0] = kSyncByte;
    p[1] = static_cast<uint8_t>((first ? 0x40 : 0x00) | ((pid >> 8) & 0x1F));
    p[2] = static_cast<uint8_t>(pid);
    // Payload only. The counter is written before it advances, so on return *cc is the value for
    // the next packet on this PID.
    p[3] = static_cast<uint8_t>(0x10 | (*cc & 0x0F));
    *cc = static_cast<uint8_t>((*cc + 1) & 0x0F);
    size_t at = 4;
    if (first) p[at++] = 0x00;  // pointer_field
    // The pointer byte leaves 183 bytes in the first packet and 184 in later ones. A section of
    // 200 bytes goes out as 183 + 17, and the second packet keeps 167 bytes of 0xFF from the fill.
    size_t n = std::min(section.size() - offset, kPacketSize - at);
    std::copy_n(section.begin() + static_cast<std::ptrdiff_t>(offset), n, p.begin() + at);
    offset += n;
    first = false;
    out->push_back(p);
  }
}

}  // namespace zv::ts
