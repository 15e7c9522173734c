#include "plugins/network/datagram_unpacker.h"

#include <cstring>

namespace zv::network {
namespace {

// Slots cover twice the held count, so a datagram up to that far ahead has
// a slot of its own.
constexpr int kSlots = DatagramUnpacker::kHeldDatagrams * 2;

uint16_t Distance(uint16_t from, uint16_t to) { return static_cast<uint16_t>(to - from); }

}  // namespace

bool ParseRtp(const uint8_t* data, size_t size, RtpHeader* header) {
  if (size < 12 || (data[0] >> 6) != 2) return false;
  size_t offset = 12 + 4u * (data[0] & 0x0F);
  if ((data[0] & 0x10) != 0) {  // header extension: 4 bytes and its words
    if (offset + 4 > size) return false;
    offset += 4 + 4u * ((static_cast<size_t>(data[offset + 2]) << 8) | data[offset + 3]);
  }
  size_t end = size;
  if ((data[0] & 0x20) != 0) {  // padding: its count is the last byte
    size_t padding = data[size - 1];
    if (padding == 0 || padding > end) return false;
    end -= padding;
  }
  if (offset > end) return false;
  header->payload_type = data[1] & 0x7F;
  header->sequence = static_cast<uint16_t>((data[2] << 8) | data[3]);
  header->ssrc = (static_cast<uint32_t>(data[8]) << 24) | (static_cast<uint32_t>(data[9]) << 16) |
                 (static_cast<uint32_t>(data[10]) << 8) | data[11];
  header->payload_offset = offset;
  header->payload_size = end - offset;
  return true;
}

bool PlausibleRtp(const uint8_t* data, size_t size, RtpHeader* header) {
  if (!ParseRtp(data, size, header)) return false;
  const int type = header->payload_type;
  return (type == 33 || (type >= 96 && type <= 127)) && header->payload_size > 0 &&
         data[header->payload_offset] == 0x47;
}

bool WholePackets(size_t size) { return size % 188 == 0 || size % 192 == 0 || size % 204 == 0; }

DatagramUnpacker::DatagramUnpacker(PayloadSink* sink)
    : sink_(sink), first_(kMaxDatagram), held_(kSlots) {
  for (Held& slot : held_) slot.payload.resize(kMaxDatagram);
}

void DatagramUnpacker::Emit(const uint8_t* data, size_t size) {
  if (!WholePackets(size)) ++counts_.partial;
  if (size > 0) sink_->Take(data, size);
}

void DatagramUnpacker::Push(const uint8_t* data, size_t size) {
  ++counts_.datagrams;
  counts_.bytes += size;
  if (size > kMaxDatagram) size = kMaxDatagram;  // the receive buffer's size: never more
  switch (form_) {
    case Form::kPlain:
      if (size > 0) sink_->Take(data, size);
      return;
    case Form::kRtp:
      PushRtp(data, size);
      return;
    case Form::kUndecided:
      Decide(data, size);
      return;
  }
}

void DatagramUnpacker::Decide(const uint8_t* data, size_t size) {
  if (size == 0) return;  // says nothing either way
  RtpHeader rtp;
  if (!PlausibleRtp(data, size, &rtp)) {
    form_ = Form::kPlain;
    if (first_size_ > 0) sink_->Take(first_.data(), first_size_);
    first_size_ = 0;
    sink_->Take(data, size);
    return;
  }
  if (first_size_ == 0) {
    std::memcpy(first_.data(), data, size);
    first_size_ = size;
    return;
  }
  RtpHeader first;
  ParseRtp(first_.data(), first_size_, &first);
  const uint16_t ahead = Distance(first.sequence, rtp.sequence);
  const bool continues = first.ssrc == rtp.ssrc && ahead != 0 &&
                         (ahead < kSlots || ahead > 0x10000 - kSlots);
  if (!continues) {
    // Two headers that do not belong together: the older one goes on as the
    // RTP it looked like, the newer one waits for its successor.
    const size_t first_size = first_size_;
    first_size_ = 0;
    PushRtp(first_.data(), first_size);
    std::memcpy(first_.data(), data, size);
    first_size_ = size;
    return;
  }
  form_ = Form::kRtp;
  const size_t first_size = first_size_;
  first_size_ = 0;
  if (ahead < kSlots) {
    PushRtp(first_.data(), first_size);
    PushRtp(data, size);
  } else {  // the two came the wrong way round
    PushRtp(data, size);
    PushRtp(first_.data(), first_size);
  }
}

void DatagramUnpacker::PushRtp(const uint8_t* data, size_t size) {
  RtpHeader rtp;
  if (!ParseRtp(data, size, &rtp)) {
    ++counts_.malformed;
    return;
  }
  const uint8_t* payload = data + rtp.payload_offset;
  if (!started_ || rtp.ssrc != ssrc_) {
    // A new sender (or the same one restarted): its numbering starts here.
    Flush();
    started_ = true;
    ssrc_ = rtp.ssrc;
    expected_ = rtp.sequence;
  }
  uint16_t ahead = Distance(expected_, rtp.sequence);
  if (ahead == 0) {
    if (held_count_ > 0) ++counts_.reordered;
    Emit(payload, rtp.payload_size);
    ++expected_;
    DrainInOrder();
    return;
  }
  if (ahead >= 0x8000) {  // behind: its turn has passed, or a repeat
    ++counts_.rtp_late;
    return;
  }
  if (ahead >= kSlots) {
    // Too far ahead to wait for the gap: everything before it is lost.
    Flush();
    counts_.rtp_lost += Distance(expected_, rtp.sequence);
    expected_ = rtp.sequence;
    Emit(payload, rtp.payload_size);
    ++expected_;
    return;
  }
  Held& slot = held_[rtp.sequence % kSlots];
  if (slot.used) {
    ++counts_.rtp_late;  // the same datagram again
    return;
  }
  slot.used = true;
  slot.sequence = rtp.sequence;
  slot.size = rtp.payload_size;
  std::memcpy(slot.payload.data(), payload, rtp.payload_size);
  ++held_count_;
  if (held_count_ >= kHeldDatagrams) {
    SkipToFirstHeld();
    DrainInOrder();
  }
}

void DatagramUnpacker::DrainInOrder() {
  while (held_count_ > 0) {
    Held& slot = held_[expected_ % kSlots];
    if (!slot.used || slot.sequence != expected_) return;
    Emit(slot.payload.data(), slot.size);
    slot.used = false;
    --held_count_;
    ++expected_;
  }
}

void DatagramUnpacker::SkipToFirstHeld() {
  uint16_t nearest = 0xFFFF;
  for (const Held& slot : held_) {
    if (slot.used && Distance(expected_, slot.sequence) < nearest) {
      nearest = Distance(expected_, slot.sequence);
    }
  }
  if (nearest == 0xFFFF) return;
  counts_.rtp_lost += nearest;
  expected_ = static_cast<uint16_t>(expected_ + nearest);
}

void DatagramUnpacker::Flush() {
  if (first_size_ > 0) {
    const size_t first_size = first_size_;
    first_size_ = 0;  // PushRtp may flush again
    PushRtp(first_.data(), first_size);
  }
  while (held_count_ > 0) {
    SkipToFirstHeld();
    DrainInOrder();
  }
}

}  // namespace zv::network
