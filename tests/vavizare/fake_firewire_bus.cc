/*
 * Plays the Linux FireWire character device in memory, so that capture code can run without
 * hardware. Ioctl acts on the node behind a descriptor and puts asynchronous outcomes into
 * events_, from which ReadEvent hands out one per call, oldest first. Stream data takes a second
 * path: MapBuffer provides the payload memory, FW_CDEV_IOC_QUEUE_ISO lines up slots in it, and
 * PlayInterrupt copies scripted packets into those slots. A client therefore has to map before it
 * queues, and start before packets flow. Counters and flags record what the client did, for tests
 * to check.
 */
#include "tests/vavizare/fake_firewire_bus.h"

#include <linux/firewire-cdev.h>
#include <linux/firewire-constants.h>

#include <algorithm>
#include <cstring>

#include "devices/avc/avc_protocol.h"

namespace zv::test {
namespace {

constexpr uint32_t kDeckNodeId = 0xFFC1;
// Handed out with the bus reset data in GET_INFO. A request sent with another generation fails, so
// the client has to pass on the value it was given.
constexpr uint32_t kGeneration = 3;

// The device interface carries user pointers as 64-bit integers, so they are turned back into
// addresses here.
uint8_t* Address(uint64_t pointer) { return reinterpret_cast<uint8_t*>(pointer); }

}  // namespace

std::vector<uint32_t> RomWithUnit(uint32_t spec_id) {
  return {
      0x04000000,  // bus info block of 4 quadlets
      0x31333934,           0, 0, 0,
      0x00020000,            // root directory, 2 entries
      0x0C0083C0,            // node capabilities
      0xD1000001,            // unit directory, one quadlet on
      0x00020000,            // unit directory, 2 entries
      0x12000000 | spec_id,  // specifier id
      0x13010001,            // version
  };
}

// The frame has room for four table entries. The first is the caller's and the rest are 0xFF,
// meaning empty.
std::vector<uint8_t> SubunitReply(uint8_t response, uint8_t first_entry) {
  return {response, 0xFF, 0x31, 0x07, first_entry, 0xFF, 0xFF, 0xFF};
}

std::vector<std::string> FakeFirewireBus::DeviceNodes() {
  std::vector<std::string> paths;
  for (const FakeNode& n : nodes) paths.push_back(n.path);
  return paths;
}

// The descriptor is the node's index added to kFirstFd, which lets Ioctl find the node again. A
// node marked as not opening is treated like an unknown path.
int FakeFirewireBus::Open(const std::string& path) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i].path != path || !nodes[i].opens) continue;
    ++opened;
    ++open_fds;
    return kFirstFd + static_cast<int>(i);
  }
  return -1;
}

void FakeFirewireBus::Close(int) { --open_fds; }

// An event is one block, the fixed struct followed directly by its data. The length check keeps a
// null data pointer, passed for events without data, out of the insert.
void FakeFirewireBus::QueueEvent(const void* head, size_t head_size, const uint8_t* data,
                                 size_t length) {
  std::vector<uint8_t> event(static_cast<const uint8_t*>(head),
                             static_cast<const uint8_t*>(head) + head_size);
  if (length > 0) event.insert(event.end(), data, data + length);
  events_.push_back(std::move(event));
}

// The closure goes back unchanged, since it is what lets the client match a response to its
// request.
void FakeFirewireBus::Respond(uint64_t closure, uint32_t rcode, const uint8_t* data,
                              size_t length) {
  fw_cdev_event_response r{};
  r.closure = closure;
  r.type = FW_CDEV_EVENT_RESPONSE;
  r.rcode = rcode;
  r.length = static_cast<uint32_t>(length);
  QueueEvent(&r, sizeof(r), data, length);
}

int FakeFirewireBus::Ioctl(int fd, unsigned long request, void* arg) {
  FakeNode& n = node(fd);
  switch (request) {
    case FW_CDEV_IOC_GET_INFO: {
      auto* info = static_cast<fw_cdev_get_info*>(arg);
      // Copies no more than the caller has room for but then reports the full size, so a caller
      // can see that its buffer was too small. Sizes are in bytes, four to a quadlet.
      size_t bytes = std::min<size_t>(info->rom_length, n.rom.size() * 4);
      std::memcpy(Address(info->rom), n.rom.data(), bytes);
      info->rom_length = static_cast<uint32_t>(n.rom.size() * 4);
      // Written to the address the caller supplied, so bus_reset must point to room for the whole
      // struct.
      fw_cdev_event_bus_reset reset{};
      reset.node_id = kDeckNodeId;
      reset.generation = kGeneration;
      std::memcpy(Address(info->bus_reset), &reset, sizeof(reset));
      return 0;
    }
    case FW_CDEV_IOC_ALLOCATE:
      static_cast<fw_cdev_allocate*>(arg)->handle = 1;
      return 0;
    case FW_CDEV_IOC_DEALLOCATE:
      return 0;
    case FW_CDEV_IOC_SEND_RESPONSE:
      ++responses_sent;
      return 0;
    case FW_CDEV_IOC_SEND_REQUEST: {
      auto* r = static_cast<fw_cdev_send_request*>(arg);
      if (r->generation != kGeneration) return -1;
      // A command leads to two events in this order: the completion of the write, then the deck's
      // answer as a separate write to the response address. With answers_fcp off, the write still
      // completes but no answer follows, as with a deck that stays silent.
      if (r->tcode == TCODE_WRITE_BLOCK_REQUEST && r->offset == zv::avc::kFcpCommandAddress) {
        Respond(r->closure, RCODE_COMPLETE, nullptr, 0);
        if (n.answers_fcp) {
          fw_cdev_event_request2 answer{};
          answer.type = FW_CDEV_EVENT_REQUEST2;
          answer.tcode = TCODE_WRITE_BLOCK_REQUEST;
          answer.offset = zv::avc::kFcpResponseAddress;
          answer.source_node_id = kDeckNodeId;
          answer.generation = kGeneration;
          answer.handle = 7;
          answer.length = static_cast<uint32_t>(n.subunit_reply.size());
          QueueEvent(&answer, sizeof(answer), n.subunit_reply.data(), n.subunit_reply.size());
        }
        return 0;
      }
      if (r->offset != zv::avc::kOutputPlug0Address) {
        Respond(r->closure, RCODE_ADDRESS_ERROR, nullptr, 0);
        return 0;
      }
      uint8_t quadlet[4];
      if (r->tcode == TCODE_READ_QUADLET_REQUEST) {
        zv::avc::WriteBigEndian32(n.output_plug, quadlet);
      } else if (r->tcode == TCODE_LOCK_COMPARE_SWAP && r->length == 8) {
        ++locks;
        // Another controller changing the plug between the client's read and its lock. It applies
        // once and is then cleared, so the first swap meets a changed value and a retry with the
        // fresh value can succeed.
        if (n.foreign_plug_write != 0) {
          n.output_plug = n.foreign_plug_write;
          n.foreign_plug_write = 0;
        }
        const uint8_t* operands = Address(r->data);
        // The old value is saved before the swap because a lock answers with what was there
        // before. The client sees success when that equals the value it expected. The operands are
        // the expected quadlet, then the new one.
        zv::avc::WriteBigEndian32(n.output_plug, quadlet);
        if (zv::avc::ReadBigEndian32(operands) == n.output_plug) {
          n.output_plug = zv::avc::ReadBigEndian32(operands + 4);
        }
      } else {
        Respond(r->closure, RCODE_TYPE_ERROR, nullptr, 0);
        return 0;
      }
      Respond(r->closure, RCODE_COMPLETE, quadlet, sizeof(quadlet));
      return 0;
    }
    case FW_CDEV_IOC_ALLOCATE_ISO_RESOURCE: {
      auto* r = static_cast<fw_cdev_allocate_iso_resource*>(arg);
      r->handle = 21;
      fw_cdev_event_iso_resource e{};
      e.closure = r->closure;
      e.handle = r->handle;
      e.bandwidth = static_cast<int32_t>(r->bandwidth);
      // The channels field is a bit mask: with irm_channel 5, the request is granted if bit 5 is
      // set. A negative irm_channel refuses every request. The ioctl returns 0 either way; a
      // refusal shows up as a DEALLOCATED event with channel -1.
      if (irm_channel >= 0 && ((r->channels >> irm_channel) & 1) != 0) {
        e.type = FW_CDEV_EVENT_ISO_RESOURCE_ALLOCATED;
        e.channel = irm_channel;
        ++resources_allocated;
        resource_bandwidth = static_cast<int>(r->bandwidth);
      } else {
        e.type = FW_CDEV_EVENT_ISO_RESOURCE_DEALLOCATED;
        e.channel = -1;
      }
      QueueEvent(&e, sizeof(e), nullptr, 0);
      return 0;
    }
    case FW_CDEV_IOC_DEALLOCATE_ISO_RESOURCE:
      ++resources_released;
      return 0;
    case FW_CDEV_IOC_CREATE_ISO_CONTEXT: {
      auto* c = static_cast<fw_cdev_create_iso_context*>(arg);
      if (c->type != FW_CDEV_ISO_CONTEXT_RECEIVE) return -1;
      context_header_size = c->header_size;
      context_channel = static_cast<int>(c->channel);
      c->handle = 5;
      return 0;
    }
    case FW_CDEV_IOC_QUEUE_ISO: {
      auto* q = static_cast<fw_cdev_queue_iso*>(arg);
      if (payload_buffer_.empty()) return -1;
      // The payload address must lie in the mapped buffer and is kept as an offset. Packets follow
      // one another without gaps, so two of 192 bytes queued at offset 0 get offsets 0 and 192.
      size_t offset = static_cast<size_t>(Address(q->data) - payload_buffer_.data());
      const auto* controls = reinterpret_cast<const uint32_t*>(Address(q->packets));
      for (size_t i = 0; i < q->size / sizeof(uint32_t); ++i) {
        uint32_t control = controls[i];
        queued_controls.push_back(control);
        queue_.push_back({offset, control});
        offset += control & 0xFFFF;  // the payload length field
      }
      return 0;
    }
    case FW_CDEV_IOC_START_ISO:
      started = true;
      return 0;
    case FW_CDEV_IOC_STOP_ISO:
      stopped = true;
      return 0;
    default:
      return -1;
  }
}

// Plays scripted packets until one lands in a slot whose interrupt flag is set, then queues one
// event with the headers of the packets stored on the way. If the script ends first, it returns
// false, and the headers gathered so far are dropped.
bool FakeFirewireBus::PlayInterrupt() {
  std::vector<uint8_t> headers;
  bool interrupt = false;
  while (!interrupt && next_script_ < script.size()) {
    const IsoPacket& p = script[next_script_++];
    // A packet that finds no queued slot is lost and counted; it is not tried again once slots are
    // queued.
    if (queue_.empty()) {
      ++packets_overrun;
      continue;
    }
    QueuedPacket slot = queue_.front();
    queue_.pop_front();
    size_t room = slot.control & 0xFFFF;
    size_t stored = std::min(room, p.payload.size());
    if (stored > 0) std::memcpy(payload_buffer_.data() + slot.offset, p.payload.data(), stored);
    // The length covers the 8-byte CIP header and the full payload, even where the slot had room
    // for less. A 192-byte payload gives 200.
    uint32_t data_length = static_cast<uint32_t>(8 + p.payload.size());
    // Four bytes of packet header, four of time stamp and eight of CIP header. For a length of 200
    // on channel 5, the first quadlet is 0x00C845A0.
    uint8_t h[16];
    // data_length, tag 1, channel, tcode 0xA, sy 0; then the time stamp.
    zv::avc::WriteBigEndian32(
        (data_length << 16) | (1u << 14) | (static_cast<uint32_t>(context_channel) << 8) | 0xA0, h);
    zv::avc::WriteBigEndian32(0x1234, h + 4);
    std::memcpy(h + 8, p.cip.data(), 8);
    headers.insert(headers.end(), h, h + 16);
    interrupt = (slot.control & FW_CDEV_ISO_INTERRUPT) != 0;
  }
  if (!interrupt) return false;
  fw_cdev_event_iso_interrupt e{};
  e.type = FW_CDEV_EVENT_ISO_INTERRUPT;
  e.header_length = static_cast<uint32_t>(headers.size());
  QueueEvent(&e, sizeof(e), headers.data(), headers.size());
  return true;
}

// Waiting events go out first, and the script moves on when none are left and reception is
// running. Once the script has run out without another interrupt, the stop flag is set so that the
// client's loop can end. A return of 0 means no event, given at once without waiting for a
// timeout.
long FakeFirewireBus::ReadEvent(int, void* buffer, size_t size, int) {
  if (events_.empty() && started && !stopped) {
    if (!PlayInterrupt() && next_script_ >= script.size() && stop_when_done != nullptr) {
      *stop_when_done = 1;
    }
  }
  if (events_.empty()) return 0;
  std::vector<uint8_t> event = std::move(events_.front());
  events_.pop_front();
  // An event longer than the caller's buffer is cut, and the rest is lost because the event has
  // already been removed.
  size_t n = std::min(size, event.size());
  std::memcpy(buffer, event.data(), n);
  return static_cast<long>(n);
}

// The returned memory belongs to payload_buffer_ and is zero-filled. A second call may move it, so
// slots should be queued against the latest mapping.
uint8_t* FakeFirewireBus::MapBuffer(int, size_t size) {
  payload_buffer_.assign(size, 0);
  mapped = true;
  return payload_buffer_.data();
}

// Clears the flag and keeps the memory, so a test can see that the client unmapped.
void FakeFirewireBus::UnmapBuffer(uint8_t*, size_t) { mapped = false; }

}  // namespace zv::test
