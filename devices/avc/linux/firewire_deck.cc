/*
 * Finds a tape deck among the firewire nodes, joins its output plug and streams its isochronous
 * packets into a sink. Requests go out by ioctl on one descriptor, and their answers come back as
 * events, which PumpEvent sorts into members such as response_ and fcp_answered_ for WaitFor to
 * check. Since WaitFor pumps events of every type, isochronous batches keep reaching the sink
 * while a transaction is outstanding. Find must succeed before Connect, and Connect before
 * Receive, as each relies on the open node or the channel the earlier step left behind.
 */
#include "devices/avc/linux/firewire_deck.h"

#include <linux/firewire-cdev.h>
#include <linux/firewire-constants.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "base/shared_word.h"
#include "platform/platform.h"

namespace zv::avc {
namespace {

constexpr uint32_t kClientAbiVersion = 4;  // request2 events
constexpr size_t kRomQuadlets = 256;
// Roomy enough for an interrupt event that covers all 256 queued packets, whose headers take 256 *
// 16 = 4096 bytes.
constexpr size_t kEventBufferSize = 16384;
constexpr int kLockAttempts = 4;
// Channel 63 is the broadcast channel; any other will do.
constexpr uint64_t kAnyChannel = 0x7FFFFFFFFFFFFFFFULL;

// The cdev structs carry user pointers as 64-bit integers, whatever the pointer size of the
// process.
uint64_t Pointer(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Checked before an event is copied into its struct, so that a short read never supplies stale
// bytes left in event_ by an earlier one.
template <typename T>
bool Fits(size_t size) {
  return size >= sizeof(T);
}

}  // namespace

// The assembler gets room for a full batch: 32 * 2048 / 192 = 341 source packets, plus one for the
// division's remainder.
FirewireDeck::FirewireDeck(FirewireSystem* system)
    : system_(system),
      event_(kEventBufferSize),
      // A batch of packets holds at most kPacketRoom bytes each.
      assembler_(static_cast<size_t>(kBatchPackets) * kPacketRoom / kSourcePacketSize + 1) {}

// Disconnect talks to the deck through fd_, so it has to come before the node is closed.
FirewireDeck::~FirewireDeck() {
  Disconnect();
  CloseNode();
}

// On success the node stays open in fd_ for the later calls; a node that fails the tape check is
// closed before the next is tried.
bool FirewireDeck::Find() {
  for (const std::string& path : system_->DeviceNodes()) {
    if (!OpenNode(path)) continue;
    if (HasTapeSubunit()) return true;
    CloseNode();
  }
  return false;
}

// GET_INFO fills the ROM copy and also the current generation and node id, which Transaction and
// HandleRequest need from the first request on. On failure fd_ is back at -1.
bool FirewireDeck::OpenNode(const std::string& path) {
  fd_ = system_->Open(path);
  if (fd_ < 0) return false;
  std::vector<uint32_t> rom(kRomQuadlets, 0);
  fw_cdev_event_bus_reset reset{};
  fw_cdev_get_info info{};
  info.version = kClientAbiVersion;
  info.rom_length = static_cast<uint32_t>(rom.size() * sizeof(uint32_t));
  info.rom = Pointer(rom.data());
  info.bus_reset = Pointer(&reset);
  if (system_->Ioctl(fd_, FW_CDEV_IOC_GET_INFO, &info) < 0) {
    CloseNode();
    return false;
  }
  // rom_length comes back from the kernel in bytes, so it is turned into quadlets and capped at
  // what the vector holds.
  size_t quadlets = std::min<size_t>(info.rom_length / 4, rom.size());
  if (!HasAvcUnit(rom.data(), quadlets)) {
    CloseNode();
    return false;
  }
  path_ = path;
  generation_ = reset.generation;
  node_id_ = reset.node_id;
  return true;
}

void FirewireDeck::CloseNode() {
  if (fd_ >= 0) system_->Close(fd_);
  fd_ = -1;
}

// The response region is claimed before the command goes out, otherwise the deck's answer would
// have nowhere to land. The command's write acknowledgement and the FCP answer are separate
// events, hence two waits, each with its own time-out.
bool FirewireDeck::HasTapeSubunit() {
  // Answers arrive as writes to our FCP response register, which every
  // client may share.
  fw_cdev_allocate region{};
  region.offset = kFcpResponseAddress;
  region.length = kFcpFrameRegion;
  region.region_end = kFcpResponseAddress + kFcpFrameRegion;
  if (system_->Ioctl(fd_, FW_CDEV_IOC_ALLOCATE, &region) < 0) return false;
  // Set before sending, because the FCP answer may be read while Transaction is still waiting for
  // the write to be acknowledged. The second wait then returns at once.
  fcp_waiting_ = true;
  fcp_answered_ = false;
  std::array<uint8_t, 8> command = SubunitInfoCommand();
  bool answered = Transaction(TCODE_WRITE_BLOCK_REQUEST, kFcpCommandAddress, command.data(),
                              static_cast<uint32_t>(command.size()), nullptr) &&
                  WaitFor(&fcp_answered_);
  fcp_waiting_ = false;
  fw_cdev_deallocate release{region.handle};
  system_->Ioctl(fd_, FW_CDEV_IOC_DEALLOCATE, &release);
  return answered && fcp_answer_ == SubunitInfoAnswer::kTape;
}

bool FirewireDeck::Transaction(uint32_t tcode, uint64_t offset, const uint8_t* payload,
                               uint32_t length, std::vector<uint8_t>* data) {
  fw_cdev_send_request request{};
  request.tcode = tcode;
  request.length = length;
  request.offset = offset;
  // The closure ties an answer to its request. Numbers start at 1, so 0 in pending_closure_ means
  // that nothing is outstanding, and an answer arriving after its time-out no longer matches.
  request.closure = next_closure_++;
  request.data = Pointer(payload);
  // Node ids hold only within one bus generation; a request carrying an old one fails instead of
  // reaching the wrong node.
  request.generation = generation_;
  pending_closure_ = request.closure;
  response_ = Response{};
  if (system_->Ioctl(fd_, FW_CDEV_IOC_SEND_REQUEST, &request) < 0) return false;
  bool done = WaitFor(&response_.done);
  pending_closure_ = 0;
  if (!done || response_.rcode != RCODE_COMPLETE) return false;
  if (data != nullptr) *data = std::move(response_.data);
  return true;
}

// The flag must be a member that PumpEvent sets. The deadline covers the whole wait, not each
// event: if an unrelated event arrives after 300 ms, the next read gets the remaining 700 ms.
bool FirewireDeck::WaitFor(const bool* flag) {
  uint64_t deadline = zv::plat::MonotonicMs() + kTransactionTimeoutMs;
  while (!*flag) {
    uint64_t now = zv::plat::MonotonicMs();
    if (now >= deadline) return false;
    if (!PumpEvent(static_cast<int>(deadline - now))) return false;
  }
  return true;
}

// Handles at most one event. A time-out, an unknown type or a truncated event still returns true,
// so false means only that the descriptor could not be read.
bool FirewireDeck::PumpEvent(int timeout_ms) {
  long got = system_->ReadEvent(fd_, event_.data(), event_.size(), timeout_ms);
  if (got < 0) return false;
  size_t size = static_cast<size_t>(got);
  if (size < sizeof(fw_cdev_event_common)) return true;  // time-out
  fw_cdev_event_common common;
  std::memcpy(&common, event_.data(), sizeof(common));
  switch (common.type) {
    case FW_CDEV_EVENT_RESPONSE: {
      if (!Fits<fw_cdev_event_response>(size)) break;
      fw_cdev_event_response r;
      std::memcpy(&r, event_.data(), sizeof(r));
      if (r.closure != pending_closure_ || pending_closure_ == 0) break;
      // The length the event states is capped at the bytes really read, so the copy stays inside
      // event_.
      size_t length = std::min<size_t>(r.length, size - sizeof(r));
      const uint8_t* data = event_.data() + sizeof(r);
      response_.rcode = r.rcode;
      response_.data.assign(data, data + length);
      response_.done = true;
      break;
    }
    case FW_CDEV_EVENT_REQUEST:
    case FW_CDEV_EVENT_REQUEST2:
      HandleRequest(event_.data(), size);
      break;
    case FW_CDEV_EVENT_BUS_RESET: {
      if (!Fits<fw_cdev_event_bus_reset>(size)) break;
      fw_cdev_event_bus_reset reset;
      std::memcpy(&reset, event_.data(), sizeof(reset));
      // Transactions after this point use the new generation. Reconnecting is left to Receive
      // through bus_reset_, since a transaction started here would re-enter PumpEvent.
      generation_ = reset.generation;
      node_id_ = reset.node_id;
      bus_reset_ = true;
      break;
    }
    case FW_CDEV_EVENT_ISO_RESOURCE_ALLOCATED:
    case FW_CDEV_EVENT_ISO_RESOURCE_DEALLOCATED: {
      if (!Fits<fw_cdev_event_iso_resource>(size) || !resource_pending_) break;
      fw_cdev_event_iso_resource r;
      std::memcpy(&r, event_.data(), sizeof(r));
      if (r.handle != resource_handle_) break;
      // A deallocation event during a pending request means refusal and is recorded as channel -1,
      // which AllocateResources tests.
      resource_channel_ = common.type == FW_CDEV_EVENT_ISO_RESOURCE_ALLOCATED ? r.channel : -1;
      resource_done_ = true;
      break;
    }
    case FW_CDEV_EVENT_ISO_INTERRUPT:
      HandleIsoInterrupt(event_.data(), size);
      break;
    default:
      break;
  }
  return true;
}

// Handles a write to the FCP response region, in either event layout. The kernel gets its reply
// first, and only then is the frame judged, so frames of no interest are answered too.
void FirewireDeck::HandleRequest(const uint8_t* event, size_t size) {
  uint32_t handle = 0;
  uint64_t offset = 0;
  uint32_t length = 0;
  uint32_t source = 0;
  size_t header = 0;
  fw_cdev_event_common common;
  std::memcpy(&common, event, sizeof(common));
  if (common.type == FW_CDEV_EVENT_REQUEST2) {
    if (!Fits<fw_cdev_event_request2>(size)) return;
    fw_cdev_event_request2 r;
    std::memcpy(&r, event, sizeof(r));
    handle = r.handle;
    offset = r.offset;
    length = r.length;
    source = r.source_node_id;
    header = sizeof(r);
  } else {
    if (!Fits<fw_cdev_event_request>(size)) return;
    fw_cdev_event_request r;
    std::memcpy(&r, event, sizeof(r));
    handle = r.handle;
    offset = r.offset;
    length = r.length;
    source = node_id_;  // the old event does not say; the region is ours
    header = sizeof(r);
  }
  // Every request must be answered, or the kernel keeps it pending.
  fw_cdev_send_response answer{};
  answer.rcode = RCODE_COMPLETE;
  answer.handle = handle;
  system_->Ioctl(fd_, FW_CDEV_IOC_SEND_RESPONSE, &answer);
  if (!fcp_waiting_ || offset != kFcpResponseAddress || source != node_id_) return;
  size_t available = std::min<size_t>(length, size - header);
  SubunitInfoAnswer parsed = ParseSubunitInfoResponse(event + header, available);
  // fcp_answered_ stays false here, so HasTapeSubunit goes on waiting for the final answer until
  // its deadline.
  if (parsed == SubunitInfoAnswer::kNotAnAnswer) return;  // INTERIM or another frame
  fcp_answer_ = parsed;
  fcp_answered_ = true;
}

bool FirewireDeck::ReadOutputPlug(uint32_t* value) {
  std::vector<uint8_t> data;
  if (!Transaction(TCODE_READ_QUADLET_REQUEST, kOutputPlug0Address, nullptr, 4, &data) ||
      data.size() < 4) {
    return false;
  }
  *value = ReadBigEndian32(data.data());
  return true;
}

// Sends the expected and the wanted value, four big-endian bytes each, and gets the register's
// former content back. True means only that the deck answered; the swap took place only if *found
// equals expected.
bool FirewireDeck::LockOutputPlug(uint32_t expected, uint32_t wanted, uint32_t* found) {
  uint8_t operands[8];
  WriteBigEndian32(expected, operands);
  WriteBigEndian32(wanted, operands + 4);
  std::vector<uint8_t> data;
  if (!Transaction(TCODE_LOCK_COMPARE_SWAP, kOutputPlug0Address, operands, 8, &data) ||
      data.size() < 4) {
    return false;
  }
  *found = ReadBigEndian32(data.data());
  return true;
}

// The ioctl merely starts the request; the outcome arrives as an event. On success the channel is
// in channel_ and the resources stay held until ReleaseResources.
bool FirewireDeck::AllocateResources(const OutputPlug& plug) {
  fw_cdev_allocate_iso_resource request{};
  request.closure = next_closure_++;
  request.channels = kAnyChannel;
  request.bandwidth = static_cast<uint32_t>(BandwidthUnits(plug));
  resource_pending_ = true;
  resource_done_ = false;
  // Its event carries the handle the ioctl writes back.
  if (system_->Ioctl(fd_, FW_CDEV_IOC_ALLOCATE_ISO_RESOURCE, &request) < 0) {
    resource_pending_ = false;
    return false;
  }
  // The event is read no earlier than in the WaitFor below, so the handle is known by the time
  // PumpEvent compares it.
  resource_handle_ = request.handle;
  resource_held_ = true;
  bool done = WaitFor(&resource_done_);
  resource_pending_ = false;
  if (!done) {
    ReleaseResources();
    return false;
  }
  if (resource_channel_ < 0) {
    resource_held_ = false;  // refused: the kernel has already freed the handle
    return false;
  }
  channel_ = resource_channel_;
  return true;
}

// Does nothing when no resources are held, so error paths and Disconnect may both call it.
void FirewireDeck::ReleaseResources() {
  if (!resource_held_) return;
  fw_cdev_deallocate release{resource_handle_};
  system_->Ioctl(fd_, FW_CDEV_IOC_DEALLOCATE_ISO_RESOURCE, &release);
  resource_held_ = false;
}

// Reads the plug, works out the new value and swaps it in only if the plug is unchanged. Say the
// count is read as 1 and another controller raises it to 2 first: the lock reports 2, and the next
// round tries 3. After four lost races it gives up. Resources taken before a failure stay held
// until Disconnect.
bool FirewireDeck::AdjustConnection(int delta) {
  uint32_t current = 0;
  if (!ReadOutputPlug(&current)) return false;
  for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
    OutputPlug plug = DecodeOutputPlug(current);
    OutputPlug wanted = plug;
    if (delta > 0) {
      if (!IsConnected(plug)) {
        // Resources may already be held from an earlier round of this loop, and are then used
        // again.
        if (!resource_held_ && !AllocateResources(plug)) return false;
        wanted.channel = channel_;
      } else if (plug.channel != channel_) {
        // Another controller connected the plug first (perhaps while we
        // asked the resource manager): overlay its connection instead.
        ReleaseResources();
        channel_ = plug.channel;
      }
      // The count has six bits, so 63 is its highest value and one more would not fit.
      if (wanted.point_to_point == 63) return false;
      wanted.point_to_point += 1;
    } else {
      // With no connection left there is nothing to lower, and the count must not drop below zero.
      if (wanted.point_to_point == 0) return true;
      wanted.point_to_point -= 1;
    }
    uint32_t found = 0;
    if (!LockOutputPlug(current, EncodeOutputPlug(wanted), &found)) return false;
    if (found == current) return true;
    current = found;  // someone changed it meanwhile: try again on its value
  }
  return false;
}

bool FirewireDeck::Connect(std::string* error) {
  if (fd_ < 0) {
    *error = "no deck";
    return false;
  }
  if (!AdjustConnection(+1)) {
    *error = "the deck's output plug could not be connected";
    return false;
  }
  // Records that one count on the plug is ours, so that Disconnect lowers it exactly when it was
  // raised.
  connected_ = true;
  return true;
}

// The plug is let go before the resources, so the channel is not offered to others while our
// connection still stands. A second call finds both flags cleared and changes nothing.
void FirewireDeck::Disconnect() {
  if (fd_ < 0) return;
  if (connected_) AdjustConnection(-1);
  connected_ = false;
  ReleaseResources();
}

// Hands count slots, starting at first, to the kernel for filling, split where the ring ends:
// first 240 with count 32 becomes slots 240 to 255, then 0 to 15.
bool FirewireDeck::QueueSlots(int first, int count) {
  // One control word per packet; the slots of one call must be contiguous.
  uint32_t controls[kQueuedPackets];
  while (count > 0) {
    int run = std::min(count, kQueuedPackets - first);
    for (int i = 0; i < run; ++i) {
      int slot = first + i;
      uint32_t control =
          FW_CDEV_ISO_PAYLOAD_LENGTH(kPacketRoom) | FW_CDEV_ISO_HEADER_LENGTH(kHeaderSize);
      // The last slot of each batch raises the interrupt: slots 31, 63 and so on up to 255, eight
      // per lap.
      if ((slot + 1) % kBatchPackets == 0) control |= FW_CDEV_ISO_INTERRUPT;
      controls[i] = control;
    }
    fw_cdev_queue_iso queue{};
    queue.packets = Pointer(controls);
    queue.data = Pointer(buffer_ + static_cast<size_t>(first) * kPacketRoom);
    queue.size = static_cast<uint32_t>(run * sizeof(uint32_t));
    queue.handle = context_handle_;
    if (system_->Ioctl(fd_, FW_CDEV_IOC_QUEUE_ISO, &queue) < 0) return false;
    first = (first + run) % kQueuedPackets;
    count -= run;
  }
  return true;
}

// Feeds the finished packets to the assembler, passes on what became whole, then queues the same
// slots again. next_slot_ is the oldest queued slot, and packets complete in ring order: with
// next_slot_ 240, packet 20 lies in slot 260 % 256 = 4.
void FirewireDeck::HandleIsoInterrupt(const uint8_t* event, size_t size) {
  if (buffer_ == nullptr || sink_ == nullptr || !Fits<fw_cdev_event_iso_interrupt>(size)) return;
  fw_cdev_event_iso_interrupt interrupt;
  std::memcpy(&interrupt, event, sizeof(interrupt));
  size_t header_bytes = std::min<size_t>(interrupt.header_length, size - sizeof(interrupt));
  int packets = static_cast<int>(header_bytes / kHeaderSize);
  const uint8_t* headers = event + sizeof(interrupt);
  for (int i = 0; i < packets; ++i) {
    const uint8_t* h = headers + static_cast<size_t>(i) * kHeaderSize;
    int slot = (next_slot_ + i) % kQueuedPackets;
    // data_length counts the bytes after the iso header, CIP quadlets too.
    size_t data_length = (size_t{h[0]} << 8) | h[1];
    // A packet too short for its CIP header is skipped, but its slot still counts in packets and
    // is queued again below.
    if (data_length < static_cast<size_t>(kCipHeaderSize)) continue;
    // A packet longer than its room is cut to 2048 bytes, which is 85 data blocks of 24 and 8
    // bytes over.
    size_t payload = std::min<size_t>(data_length - kCipHeaderSize, kPacketRoom);
    assembler_.Add(h + 8, buffer_ + static_cast<size_t>(slot) * kPacketRoom, payload);
  }
  // The sink would deliver an empty buffer for an empty sample, so a batch without a whole source
  // packet is not passed on.
  if (assembler_.sample_size() > 0) {
    sink_->Take(assembler_.sample(), static_cast<long>(assembler_.sample_size()));
    assembler_.TakeSample();
  }
  if (uint64_t lost = assembler_.TakeNewDiscontinuities()) {
    zv::plat::DebugPrintf("vavizare: data block counter discontinuity (%llu, %llu in all)\n",
                          static_cast<unsigned long long>(lost),
                          static_cast<unsigned long long>(assembler_.stats().discontinuities));
  }
  // Queueing lets the hardware overwrite the slots, so it has to wait until their data has been
  // used.
  QueueSlots(next_slot_, packets);
  next_slot_ = (next_slot_ + packets) % kQueuedPackets;
}

// Returns true when *stop ended reception and false with *error set otherwise. Slots are queued
// before the context starts, so that the first packets have somewhere to go.
bool FirewireDeck::Receive(SampleSink* sink, const volatile int* stop, std::string* error) {
  fw_cdev_create_iso_context create{};
  create.type = FW_CDEV_ISO_CONTEXT_RECEIVE;
  create.header_size = kHeaderSize;
  create.channel = static_cast<uint32_t>(channel_);
  create.closure = next_closure_++;
  if (system_->Ioctl(fd_, FW_CDEV_IOC_CREATE_ISO_CONTEXT, &create) < 0) {
    *error = "no isochronous receive context";
    return false;
  }
  context_handle_ = create.handle;
  size_t buffer_size = static_cast<size_t>(kQueuedPackets) * kPacketRoom;
  buffer_ = system_->MapBuffer(fd_, buffer_size);
  if (buffer_ == nullptr) {
    *error = "the receive buffer could not be mapped";
    return false;
  }
  sink_ = sink;
  next_slot_ = 0;
  bool ok = QueueSlots(0, kQueuedPackets);
  fw_cdev_start_iso start{};
  // A cycle of -1 starts reception at once instead of at a given bus cycle.
  start.cycle = -1;
  start.tags = FW_CDEV_ISO_CONTEXT_MATCH_ALL_TAGS;
  start.handle = context_handle_;
  if (ok) ok = system_->Ioctl(fd_, FW_CDEV_IOC_START_ISO, &start) >= 0;
  if (!ok) *error = "isochronous reception could not start";
  while (ok && zv::LoadShared(stop) == 0) {
    // The short wait bounds how long a stop goes unnoticed on a silent bus.
    if (!PumpEvent(10)) {
      *error = "the device went away";
      ok = false;
      break;
    }
    if (bus_reset_) {
      // After a reset the deck drops point-to-point connections nobody
      // restores; the resource manager's part the kernel restores itself.
      bus_reset_ = false;
      uint32_t value = 0;
      // The count is raised only if the plug reads as unconnected; raising it on a connection that
      // survived could count us twice. If reconnecting fails, connected_ turns false and
      // Disconnect leaves the count alone.
      if (ReadOutputPlug(&value) && !IsConnected(DecodeOutputPlug(value))) {
        connected_ = AdjustConnection(+1);
      }
    }
  }
  // Reached after a failed start too. The context is stopped before its buffer is unmapped, and
  // the cleared pointers make HandleIsoInterrupt ignore interrupts still waiting to be read.
  fw_cdev_stop_iso halt{context_handle_};
  system_->Ioctl(fd_, FW_CDEV_IOC_STOP_ISO, &halt);
  system_->UnmapBuffer(buffer_, buffer_size);
  buffer_ = nullptr;
  sink_ = nullptr;
  return ok;
}

}  // namespace zv::avc
