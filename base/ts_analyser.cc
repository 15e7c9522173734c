/*
 * Counts packets and errors in a transport stream and decodes its PAT, PMT and SDT sections. Feed
 * cuts the bytes into packets, Packet does the counting and passes table payload to PsiPayload,
 * and Collect gathers it per PID until a section is whole and goes to Section, which checks the
 * CRC and picks the decoder. Results gather in summary_, which also steers the work: PMT PIDs are
 * collected only once a good PAT has put them in pmt_pids.
 */
#include "base/ts_analyser.h"

#include <algorithm>

#include "base/crc32.h"
#include "base/dvb_text.h"
#include "base/ts_packet.h"

namespace zv::ts {
namespace {

constexpr size_t kMaxSectionBytes = 3 + 4093;  // private sections may be this long
constexpr size_t kPidCount = 8192;

// Needs the first three bytes. The 12-bit length counts what follows them: 0xB0 0x0D gives 3 + 13
// = 16 bytes in all.
size_t SectionLength(const std::vector<uint8_t>& s) {
  return 3 + (static_cast<size_t>(s[1] & 0x0F) << 8 | s[2]);
}

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

StreamAnalyser::StreamAnalyser(int packet_size)
    : packet_size_(packet_size == 192 || packet_size == 204 ? static_cast<size_t>(packet_size)
                                                            : kPacketSize),
      pids_(kPidCount) {}

void StreamAnalyser::Feed(const uint8_t* data, size_t bytes) {
  if (data == nullptr) return;
  summary_.bytes += bytes;
  // Packet wants the sync byte first, so the 4-byte prefix is skipped; the 16 trailing bytes of a
  // 204-byte packet are simply never read.
  size_t prefix = packet_size_ == 192 ? 4 : 0;
  if (!partial_.empty()) {
    size_t take = std::min(bytes, packet_size_ - partial_.size());
    partial_.insert(partial_.end(), data, data + take);
    data += take;
    bytes -= take;
    // Still not a whole packet: the bytes stay in partial_ for the next call.
    if (partial_.size() < packet_size_) return;
    Packet(partial_.data() + prefix);
    partial_.clear();
  }
  for (; bytes >= packet_size_; data += packet_size_, bytes -= packet_size_) {
    Packet(data + prefix);
  }
  partial_.assign(data, data + bytes);
}

void StreamAnalyser::Packet(const uint8_t* p) {
  ++summary_.packets;
  if (p[0] != kSyncByte) {
    ++summary_.sync_errors;
    return;
  }
  uint16_t pid = PacketPid(p);
  ++summary_.pid_packets[pid];
  if (TransportError(p)) ++summary_.transport_errors;
  // Null packets are counted per PID, but their continuity counter means nothing.
  if (pid == kNullPid) return;
  bool in_order = CheckContinuity(p, pid);
  int control = AdaptationFieldControl(p);
  if ((control & 1) == 0 || !IsPsiPid(pid)) return;
  if (!in_order) {
    // What was collected of a section on this PID misses bytes.
    SectionBuffer& buffer = sections_[pid];
    if (buffer.collecting) ++summary_.psi_sections_incomplete;
    buffer = SectionBuffer();
  }
  size_t start = 4;
  // The adaptation field is its length byte plus that many bytes: a length of 7 puts the payload
  // at 4 + 1 + 7 = 12.
  if (control & 2) start += 1 + p[4];
  if (start >= kPacketSize) return;  // malformed adaptation length: no payload
  PsiPayload(pid, PayloadUnitStart(p), p + start, kPacketSize - start);
}

bool StreamAnalyser::CheckContinuity(const uint8_t* p, uint16_t pid) {
  PidState& state = pids_[pid];
  int control = AdaptationFieldControl(p);
  if ((control & 1) == 0) return true;  // no payload: the counter does not advance
  int cc = ContinuityCounter(p);
  // The discontinuity flag sits in the byte after the length, which exists only when the length is
  // above zero.
  bool discontinuity = (control & 2) && p[4] > 0 && (p[5] & 0x80);
  bool ok = true;
  if (state.last_cc >= 0 && !discontinuity) {
    if (cc == state.last_cc && !state.duplicate_seen) {
      state.duplicate_seen = true;  // one repeated packet is allowed
      return true;
    }
    // The counter has 4 bits, so 15 is followed by 0. After 5, 5 a third 5 lands here and counts
    // as an error.
    ok = cc == ((state.last_cc + 1) & 0x0F);
    if (!ok) ++summary_.continuity_errors;
  }
  state.last_cc = cc;
  state.duplicate_seen = false;
  return ok;
}

bool StreamAnalyser::IsPsiPid(uint16_t pid) const {
  if (pid == kPatPid || pid == kSdtPid) return true;
  for (const auto& [program, pmt_pid] : summary_.pmt_pids) {
    if (pmt_pid == pid) return true;
  }
  return false;
}

void StreamAnalyser::PsiPayload(uint16_t pid, bool unit_start, const uint8_t* data, size_t size) {
  SectionBuffer& buffer = sections_[pid];
  if (!unit_start) {
    if (buffer.collecting) Collect(pid, &buffer, data, size);
    return;
  }
  // A unit start begins with a pointer byte: that many bytes still belong to the previous section,
  // and the first new one follows them.
  size_t pointer = data[0];
  ++data;
  --size;
  if (pointer > size) {
    if (buffer.collecting) ++summary_.psi_sections_incomplete;
    buffer = SectionBuffer();
    return;
  }
  if (buffer.collecting) {
    Collect(pid, &buffer, data, pointer);
    if (buffer.collecting) {
      // The next unit starts before this section ended.
      ++summary_.psi_sections_incomplete;
      buffer = SectionBuffer();
    }
  }
  size_t at = pointer;
  while (at < size && data[at] != 0xFF) {  // 0xFF: stuffing up to the packet's end
    buffer.collecting = true;
    // Collect stops at the section's end, so the next section in the same payload starts at the
    // new offset.
    at += Collect(pid, &buffer, data + at, size - at);
    if (buffer.collecting) break;  // continues in the next packet
  }
}

size_t StreamAnalyser::Collect(uint16_t pid, SectionBuffer* buffer, const uint8_t* data,
                               size_t size) {
  size_t taken = 0;
  while (taken < size) {
    // The length is known only after three bytes, so the header is gathered first, even when a
    // packet boundary splits it.
    size_t need = buffer->bytes.size() < 3 ? 3 : SectionLength(buffer->bytes);
    if (need > kMaxSectionBytes) {
      ++summary_.psi_sections_incomplete;
      *buffer = SectionBuffer();
      return size;  // the rest of the unit cannot be trusted
    }
    size_t n = std::min(need - buffer->bytes.size(), size - taken);
    buffer->bytes.insert(buffer->bytes.end(), data + taken, data + taken + n);
    taken += n;
    if (buffer->bytes.size() >= 3 && buffer->bytes.size() == SectionLength(buffer->bytes)) {
      // The buffer is emptied before Section runs, so collecting is false again and PsiPayload can
      // tell a finished section from one that continues.
      std::vector<uint8_t> section = std::move(buffer->bytes);
      *buffer = SectionBuffer();
      Section(pid, section);
      return taken;
    }
  }
  return taken;
}

void StreamAnalyser::Section(uint16_t pid, const std::vector<uint8_t>& s) {
  if ((s[1] & 0x80) == 0) return;  // no CRC to check, no table of ours
  // A CRC run over a section including its own CRC field gives 0 when intact. Twelve bytes are the
  // 8-byte header plus the CRC; the decoders rely on this minimum when they subtract 4 from the
  // size.
  bool good = s.size() >= 12 && Crc32Mpeg2(s.data(), s.size()) == 0;
  ++(good ? summary_.psi_sections_good : summary_.psi_sections_bad);
  uint8_t table = s[0];
  if (pid == kPatPid && table == kPatTableId) {
    ++(good ? summary_.pat_good : summary_.pat_bad);
    if (good) Pat(s);
  } else if (pid == kSdtPid && (table == kSdtActualTableId || table == kSdtOtherTableId)) {
    ++(good ? summary_.sdt_good : summary_.sdt_bad);
    // The other transports' services are not this stream's.
    if (good && table == kSdtActualTableId) Sdt(s);
  } else if (table == kPmtTableId) {
    ++(good ? summary_.pmt_good : summary_.pmt_bad);
    if (good) Pmt(s);
  }
}

void StreamAnalyser::Pat(const std::vector<uint8_t>& s) {
  // IsPsiPid reads this map, so clearing it also ends the collecting of PMTs for programs no
  // longer listed.
  summary_.pmt_pids.clear();
  for (size_t at = 8; at + 4 <= s.size() - 4; at += 4) {
    uint16_t program = Read16(&s[at]);
    // Program 0 points to the network PID, not to a PMT.
    if (program != 0) summary_.pmt_pids[program] = Read16(&s[at + 2]) & 0x1FFF;
  }
}

void StreamAnalyser::Pmt(const std::vector<uint8_t>& s) {
  uint16_t program = Read16(&s[3]);
  size_t end = s.size() - 4;
  // The stream loop starts after the program descriptors, whose length is in bytes 10 and 11. Each
  // entry is 5 bytes plus its own descriptors.
  size_t at = 12 + (Read16(&s[10]) & 0x0FFF);
  std::vector<uint16_t> streams;
  while (at + 5 <= end) {
    streams.push_back(Read16(&s[at + 1]) & 0x1FFF);
    at += 5 + (Read16(&s[at + 3]) & 0x0FFF);
  }
  summary_.program_streams[program] = std::move(streams);
}

void StreamAnalyser::Sdt(const std::vector<uint8_t>& s) {
  size_t end = s.size() - 4;
  size_t at = 11;
  while (at + 5 <= end) {
    uint16_t service = Read16(&s[at]);
    // A descriptor loop length that runs past the section is cut at the CRC.
    size_t loop_end = std::min(end, at + 5 + (Read16(&s[at + 3]) & 0x0FFF));
    for (size_t d = at + 5; d + 2 <= loop_end; d += 2 + s[d + 1]) {
      size_t d_end = d + 2 + s[d + 1];
      if (s[d] != 0x48 || d_end > loop_end || s[d + 1] < 3) continue;
      size_t provider_length = s[d + 3];
      size_t name_at = d + 4 + provider_length;
      // The name's length byte follows the provider's text, and both texts must end inside the
      // descriptor. With a provider length of 3, the name length is at d + 7 and the name starts
      // at d + 8.
      if (name_at >= d_end || name_at + 1 + s[name_at] > d_end) continue;
      summary_.provider_names[service] = DvbTextToUtf8(&s[d + 4], provider_length);
      summary_.service_names[service] = DvbTextToUtf8(&s[name_at + 1], s[name_at]);
    }
    at = loop_end;
  }
}

}  // namespace zv::ts
