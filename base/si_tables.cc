#include "base/si_tables.h"

#include <algorithm>

#include "base/crc32.h"
#include "base/dvb_text.h"
#include "base/ts_packet.h"

namespace zv::ts {
namespace {

constexpr uint8_t kSdtActual = 0x42;
constexpr uint8_t kSdtOther = 0x46;
constexpr size_t kLongestSection = 3 + 4093;  // the most a 12-bit length can say

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
uint32_t Get32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
uint16_t Length12(const uint8_t* p) { return static_cast<uint16_t>(((p[0] & 0x0F) << 8) | p[1]); }

// `digits` BCD digits from the top of `value`'s low 4*digits bits; a nibble
// above 9 counts as 9, so a broken field gives a large value, never a wrap.
uint64_t Bcd(uint64_t value, int digits) {
  uint64_t out = 0;
  for (int i = digits - 1; i >= 0; --i) {
    uint64_t d = (value >> (4 * i)) & 0xF;
    out = out * 10 + std::min<uint64_t>(d, 9);
  }
  return out;
}

// Calls f(tag, body, size) for each descriptor of a loop; a descriptor that
// runs past the loop ends it.
template <typename F>
void ForEachDescriptor(const uint8_t* p, size_t size, F f) {
  size_t i = 0;
  while (i + 2 <= size) {
    uint8_t tag = p[i];
    size_t length = p[i + 1];
    if (i + 2 + length > size) return;
    f(tag, p + i + 2, length);
    i += 2 + length;
  }
}

void DecodeTransportDescriptors(const uint8_t* p, size_t size, NitTransport* t) {
  ForEachDescriptor(p, size, [t](uint8_t tag, const uint8_t* body, size_t length) {
    switch (tag) {
      case 0x41:  // service_list_descriptor
        for (size_t k = 0; k + 3 <= length; k += 3) t->service_ids.push_back(Get16(body + k));
        break;
      case 0x43:
        if (!t->satellite) t->satellite = DecodeSatelliteDelivery(body, length);
        break;
      case 0x44:
        if (!t->cable) t->cable = DecodeCableDelivery(body, length);
        break;
      case 0x5A:
        if (!t->terrestrial) t->terrestrial = DecodeTerrestrialDelivery(body, length);
        break;
      case 0x7F:  // extension descriptor
        if (length >= 1 && body[0] == 0x04 && !t->t2)
          t->t2 = DecodeT2Delivery(body + 1, length - 1);
        break;
      default:
        break;
    }
  });
}

bool ParseNitSection(const LongSection& s, NitTable* out) {
  const uint8_t* p = s.body;
  size_t n = s.body_size;
  if (n < 2) return false;
  size_t network_length = std::min<size_t>(Length12(p), n - 2);
  ForEachDescriptor(p + 2, network_length, [out](uint8_t tag, const uint8_t* body, size_t length) {
    if (tag == 0x40 && out->network_name.empty()) out->network_name = DvbTextToUtf8(body, length);
  });
  size_t i = 2 + network_length;
  if (i + 2 > n) return true;
  size_t loop_end = std::min<size_t>(i + 2 + Length12(p + i), n);
  i += 2;
  while (i + 6 <= loop_end) {
    NitTransport t;
    t.transport_stream_id = Get16(p + i);
    t.original_network_id = Get16(p + i + 2);
    size_t length = Length12(p + i + 4);
    i += 6;
    if (i + length > loop_end) length = loop_end - i;
    DecodeTransportDescriptors(p + i, length, &t);
    i += length;
    out->transports.push_back(std::move(t));
  }
  return true;
}

bool ParseSdtSection(const LongSection& s, SdtTable* out) {
  const uint8_t* p = s.body;
  size_t n = s.body_size;
  if (n < 3) return false;
  out->original_network_id = Get16(p);
  size_t i = 3;
  while (i + 5 <= n) {
    SdtService service;
    service.service_id = Get16(p + i);
    service.eit_schedule = (p[i + 2] & 0x02) != 0;
    service.eit_present_following = (p[i + 2] & 0x01) != 0;
    service.running_status = p[i + 3] >> 5;
    service.scrambled = (p[i + 3] & 0x10) != 0;
    size_t length = Length12(p + i + 3);
    i += 5;
    if (i + length > n) length = n - i;
    ForEachDescriptor(p + i, length, [&service](uint8_t tag, const uint8_t* body, size_t size) {
      if (tag != 0x48 || size < 2 || service.service_type != 0) return;
      service.service_type = body[0];
      size_t provider = std::min<size_t>(body[1], size - 2);
      service.provider_name = DvbTextToUtf8(body + 2, provider);
      size_t at = 2 + provider;
      if (at < size) {
        size_t name = std::min<size_t>(body[at], size - at - 1);
        service.service_name = DvbTextToUtf8(body + at + 1, name);
      }
    });
    i += length;
    out->services.push_back(std::move(service));
  }
  return true;
}

template <typename Table, typename ParseOne>
bool ParseSections(const std::vector<std::vector<uint8_t>>& sections,
                   bool (*is_kind)(uint8_t, bool*), Table* out, ParseOne parse_one) {
  *out = Table();
  bool first = true;
  for (const std::vector<uint8_t>& bytes : sections) {
    LongSection s;
    bool actual = true;
    if (ParseLongSection(bytes.data(), bytes.size(), &s) != SectionCheck::kGood ||
        !is_kind(s.table_id, &actual)) {
      return false;
    }
    if (first) {
      out->actual = actual;
      out->version = s.version;
      first = false;
    }
    if (!parse_one(s, out)) return false;
  }
  return !first;
}

bool IsNit(uint8_t table_id, bool* actual) {
  *actual = table_id == kNitActualTableId;
  return table_id == kNitActualTableId || table_id == kNitOtherTableId;
}
bool IsSdt(uint8_t table_id, bool* actual) {
  *actual = table_id == kSdtActual;
  return table_id == kSdtActual || table_id == kSdtOther;
}

}  // namespace

SectionCheck ParseLongSection(const uint8_t* section, size_t size, LongSection* out) {
  if (size < 3) return SectionCheck::kTooShort;
  if ((section[1] & 0x80) == 0) return SectionCheck::kNotLongForm;
  size_t length = Length12(section + 1);
  if (length < 9 || 3 + length != size) return SectionCheck::kBadLength;
  if (Crc32Mpeg2(section, size) != 0) return SectionCheck::kBadCrc;  // the CRC leaves 0 behind it
  out->table_id = section[0];
  out->extension = Get16(section + 3);
  out->version = (section[5] >> 1) & 0x1F;
  out->current = (section[5] & 0x01) != 0;
  out->number = section[6];
  out->last_number = section[7];
  out->body = section + 8;
  out->body_size = size - 8 - 4;
  return SectionCheck::kGood;
}

std::optional<SatelliteDelivery> DecodeSatelliteDelivery(const uint8_t* b, size_t size) {
  if (size < 11) return std::nullopt;
  SatelliteDelivery d;
  d.frequency_khz = static_cast<uint32_t>(Bcd(Get32(b), 8) * 10);
  d.orbital_position = static_cast<uint16_t>(Bcd(Get16(b + 4), 4));
  d.east = (b[6] & 0x80) != 0;
  d.polarisation = (b[6] >> 5) & 0x3;
  d.dvb_s2 = (b[6] & 0x04) != 0;
  d.roll_off = d.dvb_s2 ? (b[6] >> 3) & 0x3 : 0;
  d.modulation = b[6] & 0x3;
  d.symbol_rate = static_cast<uint32_t>(Bcd(Get32(b + 7) >> 4, 7) * 100);
  d.fec_inner = b[10] & 0x0F;
  return d;
}

std::optional<CableDelivery> DecodeCableDelivery(const uint8_t* b, size_t size) {
  if (size < 11) return std::nullopt;
  CableDelivery d;
  d.frequency_hz = Bcd(Get32(b), 8) * 100;
  d.fec_outer = b[5] & 0x0F;
  d.modulation = b[6];
  d.symbol_rate = static_cast<uint32_t>(Bcd(Get32(b + 7) >> 4, 7) * 100);
  d.fec_inner = b[10] & 0x0F;
  return d;
}

std::optional<TerrestrialDelivery> DecodeTerrestrialDelivery(const uint8_t* b, size_t size) {
  if (size < 11) return std::nullopt;
  static constexpr uint32_t kBandwidths[8] = {8000000, 7000000, 6000000, 5000000, 0, 0, 0, 0};
  TerrestrialDelivery d;
  d.frequency_hz = static_cast<uint64_t>(Get32(b)) * 10;
  d.bandwidth_hz = kBandwidths[b[4] >> 5];
  d.high_priority = (b[4] & 0x10) != 0;
  d.time_slicing = (b[4] & 0x08) == 0;
  d.mpe_fec = (b[4] & 0x04) == 0;
  d.constellation = b[5] >> 6;
  d.hierarchy = (b[5] >> 3) & 0x7;
  d.code_rate_hp = b[5] & 0x7;
  d.code_rate_lp = b[6] >> 5;
  d.guard_interval = (b[6] >> 3) & 0x3;
  d.transmission_mode = (b[6] >> 1) & 0x3;
  d.other_frequency = (b[6] & 0x01) != 0;
  return d;
}

std::optional<T2Delivery> DecodeT2Delivery(const uint8_t* b, size_t size) {
  if (size < 3) return std::nullopt;
  static constexpr uint32_t kBandwidths[16] = {8000000, 7000000,  6000000,
                                               5000000, 10000000, 1712000};
  T2Delivery d;
  d.plp_id = b[0];
  d.t2_system_id = Get16(b + 1);
  if (size < 5) return d;
  d.has_details = true;
  d.siso_miso = b[3] >> 6;
  d.bandwidth_hz = kBandwidths[(b[3] >> 2) & 0x0F];
  d.guard_interval = b[4] >> 5;
  d.transmission_mode = (b[4] >> 2) & 0x7;
  d.other_frequency = (b[4] & 0x02) != 0;
  d.tfs = (b[4] & 0x01) != 0;
  size_t i = 5;
  while (i + 2 <= size) {
    T2Cell cell;
    cell.cell_id = Get16(b + i);
    i += 2;
    if (d.tfs) {
      if (i >= size) break;
      size_t loop = b[i++];
      for (size_t k = 0; k + 4 <= loop && i + 4 <= size; k += 4, i += 4) {
        cell.frequencies_hz.push_back(static_cast<uint64_t>(Get32(b + i)) * 10);
      }
    } else {
      if (i + 4 > size) break;
      cell.frequencies_hz.push_back(static_cast<uint64_t>(Get32(b + i)) * 10);
      i += 4;
    }
    if (i >= size) {
      d.cells.push_back(std::move(cell));
      break;
    }
    size_t subcells = b[i++];
    i += std::min(subcells, size - i);  // transposers are not tuned by a scan
    d.cells.push_back(std::move(cell));
  }
  return d;
}

bool ParseNit(const std::vector<std::vector<uint8_t>>& sections, NitTable* out) {
  return ParseSections(sections, IsNit, out, [](const LongSection& s, NitTable* t) {
    t->network_id = s.extension;
    return ParseNitSection(s, t);
  });
}

bool ParseSdt(const std::vector<std::vector<uint8_t>>& sections, SdtTable* out) {
  return ParseSections(sections, IsSdt, out, [](const LongSection& s, SdtTable* t) {
    t->transport_stream_id = s.extension;
    return ParseSdtSection(s, t);
  });
}

void SectionReader::Packet(const uint8_t* p, std::vector<std::vector<uint8_t>>* sections) {
  if (p[0] != kSyncByte || TransportError(p)) return;
  int afc = AdaptationFieldControl(p);
  if (afc == 0 || afc == 2) return;  // no payload, and no counter step
  int cc = ContinuityCounter(p);
  if (last_cc_ >= 0 && cc == last_cc_) return;  // a repeated packet
  bool lost = last_cc_ >= 0 && cc != ((last_cc_ + 1) & 0x0F);
  last_cc_ = cc;
  if (lost) Drop();
  size_t at = 4;
  if (afc == 3) at += 1 + static_cast<size_t>(p[4]);
  if (at >= kPacketSize) return;
  const uint8_t* data = p + at;
  size_t size = kPacketSize - at;
  if (!PayloadUnitStart(p)) {
    // Only a section already begun continues here; nothing new starts.
    if (!buffer_.empty()) Take(data, size, false, sections);
    return;
  }
  size_t pointer = data[0];
  if (1 + pointer > size) {
    Drop();
    return;
  }
  if (!buffer_.empty()) Take(data + 1, pointer, false, sections);
  Drop();  // a section the unit start cut short
  Take(data + 1 + pointer, size - 1 - pointer, true, sections);
}

void SectionReader::Drop() {
  if (!buffer_.empty()) ++dropped_;
  buffer_.clear();
}

void SectionReader::Take(const uint8_t* data, size_t size, bool may_start,
                         std::vector<std::vector<uint8_t>>* sections) {
  size_t i = 0;
  while (i < size) {
    if (buffer_.empty()) {
      // After a whole section only another may follow, and only in a packet
      // that starts one; stuffing ends the packet's sections.
      if (!may_start || data[i] == 0xFF) return;
    }
    size_t want = buffer_.size() < 3 ? 3 : 3 + Length12(buffer_.data() + 1);
    size_t take = std::min(want - buffer_.size(), size - i);
    buffer_.insert(buffer_.end(), data + i, data + i + take);
    i += take;
    if (buffer_.size() < 3) return;
    size_t whole = 3 + Length12(buffer_.data() + 1);
    if (whole > kLongestSection) {
      Drop();
      return;
    }
    if (buffer_.size() == whole) {
      sections->push_back(std::move(buffer_));
      buffer_.clear();
    }
  }
}

TableAssembler::Result TableAssembler::Add(const std::vector<uint8_t>& bytes, Key* key_out) {
  LongSection s;
  if (ParseLongSection(bytes.data(), bytes.size(), &s) != SectionCheck::kGood) {
    ++bad_sections_;
    return Result::kBadSection;
  }
  if (!s.current) return Result::kIgnored;
  if (s.number > s.last_number) {
    ++bad_sections_;
    return Result::kBadSection;
  }
  Key key{s.table_id, s.extension, 0};
  if (s.table_id == kSdtActual || s.table_id == kSdtOther) {
    if (s.body_size < 2) {
      ++bad_sections_;
      return Result::kBadSection;
    }
    key.original_network_id = Get16(s.body);
  }
  if (key_out != nullptr) *key_out = key;
  Table& t = tables_[key];
  if (t.version != s.version || t.sections.size() != static_cast<size_t>(s.last_number) + 1) {
    // A new version, or one whose section count changed: start the table again.
    t.version = s.version;
    t.sections.assign(static_cast<size_t>(s.last_number) + 1, {});
    t.missing = t.sections.size();
    t.complete = false;
  }
  std::vector<uint8_t>& slot = t.sections[s.number];
  if (!slot.empty()) return slot == bytes ? Result::kRepeat : Result::kPart;
  slot = bytes;
  if (--t.missing != 0) return Result::kPart;
  t.complete = true;
  return Result::kComplete;
}

std::vector<std::vector<uint8_t>> TableAssembler::Complete(const Key& key) const {
  auto it = tables_.find(key);
  if (it == tables_.end() || !it->second.complete) return {};
  return it->second.sections;
}

void ServiceInformationCollector::Feed(const uint8_t* bytes, size_t size) {
  size_t i = 0;
  if (!partial_.empty()) {
    size_t take = std::min(kPacketSize - partial_.size(), size);
    partial_.insert(partial_.end(), bytes, bytes + take);
    i = take;
    if (partial_.size() < kPacketSize) return;
    Packet(partial_.data());
    partial_.clear();
  }
  for (; i + kPacketSize <= size; i += kPacketSize) Packet(bytes + i);
  partial_.assign(bytes + i, bytes + size);
}

void ServiceInformationCollector::Packet(const uint8_t* p) {
  uint16_t pid = PacketPid(p);
  if (pid != kNitPid && pid != kSdtPid) return;
  std::vector<std::vector<uint8_t>> sections;
  (pid == kNitPid ? nit_reader_ : sdt_reader_).Packet(p, &sections);
  for (const std::vector<uint8_t>& section : sections) {
    TableAssembler::Key key{};
    TableAssembler::Result result = assembler_.Add(section, &key);
    if (result != TableAssembler::Result::kBadSection &&
        result != TableAssembler::Result::kIgnored && key.table_id == kNitActualTableId &&
        section[6] == 0) {
      ++nit_actual_rounds_;
    }
    if (result != TableAssembler::Result::kComplete) continue;
    std::vector<std::vector<uint8_t>> whole = assembler_.Complete(key);
    if (key.table_id == kNitActualTableId || key.table_id == kNitOtherTableId) {
      NitTable nit;
      if (!ParseNit(whole, &nit)) continue;
      if (nit.actual) {
        nit_actual_ = std::move(nit);
      } else {
        nit_other_[nit.network_id] = std::move(nit);
      }
    } else if (key.table_id == kSdtActual || key.table_id == kSdtOther) {
      SdtTable sdt;
      if (!ParseSdt(whole, &sdt)) continue;
      if (sdt.actual) {
        sdt_actual_ = std::move(sdt);
      } else {
        sdt_other_[{sdt.original_network_id, sdt.transport_stream_id}] = std::move(sdt);
      }
    }
  }
}

}  // namespace zv::ts
