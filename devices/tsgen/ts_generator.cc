/*
 * Builds the tables once in the constructor, as sections paired by index with their PIDs, and then
 * produces packets on demand. Fill drives NextPacket, which picks a null packet, a queued table
 * packet or a service's payload packet; StartCycle refills the queue when a cycle begins. The
 * packet count serves as the clock for PCR and arrival stamps, and continuity counters and the
 * random state persist between calls, so the stream does not depend on how it is split into Fill
 * calls.
 */
#include "devices/tsgen/ts_generator.h"

#include <algorithm>
#include <cstring>

namespace zv::ts {
namespace {

// The clock fields (PCR, 192-byte arrival stamps) advance as at 4 Mbit/s:
// one 188-byte packet is 10152 ticks of 27 MHz, 33.84 ticks of 90 kHz.
constexpr uint64_t kTicks27MHzPerPacket = 10152;
// Kept per 100 packets so that 33.84 stays a whole number; packet 50 gives 50 * 3384 / 100 = 1692.
constexpr uint64_t kTicks90kHzPer100Packets = 3384;
constexpr uint8_t kVideoStreamType = 0x02;  // MPEG-2 video
constexpr uint64_t kPesInterval = 16;       // payload packets per PES packet

bool HasSyncByte(uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    if (((value >> (8 * i)) & 0xFF) == kSyncByte) return true;
  }
  return false;
}

}  // namespace

TransportStreamGenerator::TransportStreamGenerator(const GeneratorConfig& config)
    : packet_size_(config.packet_size == 192 || config.packet_size == 204 ? config.packet_size
                                                                          : 188),
      config_(config) {
  size_t count = std::min(config.service_names.size(), kMaxServices);
  std::vector<ProgramEntry> programs;
  std::vector<ServiceEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    uint16_t number = static_cast<uint16_t>(i + 1);
    services_.push_back(Service{number});
    programs.push_back({number, PmtPid(i)});
    entries.push_back({number, config.provider_name, config.service_names[i]});
  }
  psi_sections_.push_back(BuildPat(config.transport_stream_id, 0, programs));
  psi_pids_.push_back(kPatPid);
  for (size_t i = 0; i < count; ++i) {
    psi_sections_.push_back(
        BuildPmt(services_[i].program_number, 0, kVideoStreamType, ElementaryPid(i)));
    psi_pids_.push_back(PmtPid(i));
  }
  for (Section& s : BuildSdt(config.transport_stream_id, config.original_network_id, 0, entries)) {
    psi_sections_.push_back(std::move(s));
    psi_pids_.push_back(kSdtPid);
  }
  auto add = [this](std::vector<Section> sections, uint16_t pid) {
    for (Section& s : sections) {
      si_sections_.push_back(std::move(s));
      si_pids_.push_back(pid);
    }
  };
  for (size_t i = 0; i < config.nit_actual.size() && i < 1; ++i) {
    const GeneratorConfig::Network& n = config.nit_actual[i];
    add(BuildNit(kNitActualTableId, n.network_id, 0, n.name, n.transports), kNitPid);
  }
  for (const GeneratorConfig::Network& n : config.nit_other) {
    add(BuildNit(kNitOtherTableId, n.network_id, 0, n.name, n.transports), kNitPid);
  }
  for (const GeneratorConfig::OtherTransport& t : config.sdt_other) {
    add(BuildSdt(t.transport_stream_id, t.original_network_id, 0, t.services, kSdtOtherTableId),
        kSdtPid);
  }
  pmt_cc_.assign(count, 0);
  random_ = config.seed * 2654435761u + 0x9E3779B9u;
  // Zero is a fixed point of the shifts and XORs in NextByte, so from it the payload would be all
  // zeros.
  if (random_ == 0) random_ = 1;
}

size_t TransportStreamGenerator::Fill(uint8_t* out, size_t max_packets) {
  if (out == nullptr) return 0;
  for (size_t n = 0; n < max_packets; ++n) {
    uint8_t* p = out + n * static_cast<size_t>(packet_size_);
    if (packet_size_ == 192) {
      // Arrival stamp at 27 MHz in the low 30 bits, as a capture device adds.
      uint64_t stamp = (packets_generated_ * kTicks27MHzPerPacket) & 0x3FFFFFFF;
      while (HasSyncByte(stamp, 4)) stamp = (stamp + 1) & 0x3FFFFFFF;
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(stamp >> (24 - 8 * i));
      p += 4;
    }
    NextPacket(p);
    if (packet_size_ == 204) {
      for (size_t i = kPacketSize; i < 204; ++i) p[i] = NextByte();  // parity stand-in
    }
    ++packets_generated_;
  }
  return max_packets;
}

void TransportStreamGenerator::StartCycle() {
  pending_psi_.clear();
  next_psi_ = 0;
  for (size_t i = 0; i < psi_sections_.size(); ++i) {
    uint16_t pid = psi_pids_[i];
    // Counters belong to PIDs, not tables: the SDT and SDT other share one. The PAT is at index 0
    // and the PMTs follow, so section i takes PMT counter i - 1.
    uint8_t* cc = pid == kPatPid ? &pat_cc_ : pid == kSdtPid ? &sdt_cc_ : &pmt_cc_[i - 1];
    PacketiseSection(psi_sections_[i], pid, cc, &pending_psi_);
  }
  // The count is tested before it is raised, so cycles 0, 8 and 16 carry these tables and a scan
  // finds them in the very first one.
  if (cycles_++ % kServiceInformationCycles == 0) {
    for (size_t i = 0; i < si_sections_.size(); ++i) {
      PacketiseSection(si_sections_[i], si_pids_[i], si_pids_[i] == kNitPid ? &nit_cc_ : &sdt_cc_,
                       &pending_psi_);
    }
  }
}

void TransportStreamGenerator::NextPacket(uint8_t* p) {
  int interval = config_.null_packet_interval;
  // Counting from 1, an interval of 10 makes packets 10, 20 and 30 null. They return before
  // cycle_position_ moves, so they stretch a cycle rather than use up its places.
  if (interval > 0 && (packets_generated_ + 1) % static_cast<uint64_t>(interval) == 0) {
    NullPacket(p);
    return;
  }
  if (cycle_position_ == 0) StartCycle();
  if (next_psi_ < pending_psi_.size()) {
    std::memcpy(p, pending_psi_[next_psi_++].data(), kPacketSize);
  } else if (services_.empty()) {
    NullPacket(p);
  } else {
    PayloadPacket(&services_[next_service_], p);
    next_service_ = (next_service_ + 1) % services_.size();
  }
  // A cycle ends after kCycle packets or once the queue is sent, whichever is later: 60 queued
  // packets make a cycle of 60. Ending earlier would let StartCycle clear packets whose continuity
  // counters have already advanced.
  if (++cycle_position_ >= kCycle && next_psi_ == pending_psi_.size()) cycle_position_ = 0;
}

// The service must be an element of services_, because its index, and so its PID, comes from
// pointer subtraction. A starting packet spends 8 bytes on the adaptation field and 9 on the PES
// header, leaving 188 - 4 - 17 = 167 payload bytes.
void TransportStreamGenerator::PayloadPacket(Service* service, uint8_t* p) {
  uint16_t pid = ElementaryPid(static_cast<size_t>(service - services_.data()));
  bool start = service->payload_packets % kPesInterval == 0;
  p[0] = kSyncByte;
  p[1] = static_cast<uint8_t>((start ? 0x40 : 0x00) | (pid >> 8));
  p[2] = static_cast<uint8_t>(pid);
  p[3] = static_cast<uint8_t>((start ? 0x30 : 0x10) | service->cc);
  service->cc = static_cast<uint8_t>((service->cc + 1) & 0x0F);
  ++service->payload_packets;
  size_t at = 4;
  if (start) {
    // Adaptation field with a PCR (base at 90 kHz, no extension), nudged off
    // values whose bytes would look like a sync byte.
    uint64_t base = (packets_generated_ * kTicks90kHzPer100Packets / 100) & 0x1FFFFFFFFull;
    while (HasSyncByte(base >> 1, 4)) base = (base + 2) & 0x1FFFFFFFFull;
    // The nudge adds 2 because the check looks at base without its lowest bit, which is sent in
    // the seventh byte here: as that byte is 0x7E or 0xFE, it cannot be 0x47.
    const uint8_t adaptation[] = {7,
                                  0x10,
                                  static_cast<uint8_t>(base >> 25),
                                  static_cast<uint8_t>(base >> 17),
                                  static_cast<uint8_t>(base >> 9),
                                  static_cast<uint8_t>(base >> 1),
                                  static_cast<uint8_t>(((base & 1) << 7) | 0x7E),
                                  0x00};
    std::memcpy(p + at, adaptation, sizeof adaptation);
    at += sizeof adaptation;
    // PES header of an unbounded video PES packet without time stamps.
    const uint8_t pes[] = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00};
    std::memcpy(p + at, pes, sizeof pes);
    at += sizeof pes;
  }
  for (; at < kPacketSize; ++at) p[at] = NextByte();
}

void TransportStreamGenerator::NullPacket(uint8_t* p) {
  p[0] = kSyncByte;
  p[1] = 0x1F;
  p[2] = 0xFF;
  p[3] = 0x10;
  std::memset(p + 4, 0xFF, kPacketSize - 4);
}

uint8_t TransportStreamGenerator::NextByte() {
  random_ ^= random_ << 13;
  random_ ^= random_ >> 17;
  random_ ^= random_ << 5;
  uint8_t b = static_cast<uint8_t>(random_ >> 11);
  // Replaces 0x47 by its complement 0xB8, which leaves the random state untouched.
  return b == kSyncByte ? static_cast<uint8_t>(~b) : b;
}

}  // namespace zv::ts
