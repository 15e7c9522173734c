// FirewireDeck: a D-VHS deck on the FireWire bus, reached through
// firewire-cdev (linux/firewire-cdev.h) behind the FirewireSystem seam.
//
//   Find()     opens each /dev/fw* in turn, keeps the first node whose
//              configuration ROM has an AV/C unit (specifier id 0x00A02D)
//              and whose SUBUNIT_INFO answer over FCP lists a tape subunit.
//   Connect()  reads the deck's oPCR[0]; overlays the existing connection's
//              channel, or, when none exists, takes a channel and bandwidth
//              from the isochronous resource manager; then raises the plug's
//              point-to-point count with a compare-swap lock.
//   Receive()  runs an isochronous receive context on that channel whose
//              header size carries both CIP quadlets, assembles 192-byte
//              source packets and hands the whole ones of each batch of
//              isochronous packets to the sink as one sample, until *stop.
//              Data block counter jumps are counted and logged. After a bus
//              reset the point-to-point connection is restored.
//   Disconnect() lowers the count again and gives the resources back.
//
// Used by the plug-in's stream thread only.
#ifndef ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_DECK_H_
#define ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_DECK_H_

#include <cstdint>
#include <string>
#include <vector>

#include "devices/avc/avc_protocol.h"
#include "devices/avc/cip.h"
#include "devices/avc/linux/firewire_system.h"
#include "devices/avc/sample_sink.h"

namespace zv::avc {

class FirewireDeck {
 public:
  // Isochronous packets per batch (one sample each) and queued in all.
  static constexpr int kBatchPackets = 32;
  static constexpr int kQueuedPackets = 256;
  // Payload room per packet after the stripped CIP quadlets. Not a multiple
  // of the 24-byte data block, so a packet the hardware had to cut shows up
  // as malformed instead of passing as whole blocks.
  static constexpr int kPacketRoom = 2048;
  // Headers kept per packet: iso header, time stamp, two CIP quadlets.
  static constexpr int kHeaderSize = 16;
  // How long one asynchronous transaction may take before it counts as lost.
  static constexpr int kTransactionTimeoutMs = 1000;

  explicit FirewireDeck(FirewireSystem* system);
  ~FirewireDeck();
  FirewireDeck(const FirewireDeck&) = delete;
  FirewireDeck& operator=(const FirewireDeck&) = delete;

  bool Find();
  bool Connect(std::string* error);
  bool Receive(SampleSink* sink, const volatile int* stop, std::string* error);
  void Disconnect();

  const std::string& device_path() const { return path_; }
  int channel() const { return channel_; }
  const SourcePacketAssembler::Stats& stats() const { return assembler_.stats(); }

 private:
  struct Response {
    bool done = false;
    uint32_t rcode = 0;
    std::vector<uint8_t> data;
  };

  bool OpenNode(const std::string& path);
  bool HasTapeSubunit();
  void CloseNode();
  // One asynchronous request to the deck; true when answered with
  // RCODE_COMPLETE within the time-out. The answer's payload in *data.
  bool Transaction(uint32_t tcode, uint64_t offset, const uint8_t* payload, uint32_t length,
                   std::vector<uint8_t>* data);
  bool ReadOutputPlug(uint32_t* value);
  bool LockOutputPlug(uint32_t expected, uint32_t wanted, uint32_t* found);
  // Moves the point-to-point count by delta (+1 or -1), keeping the channel.
  bool AdjustConnection(int delta);
  bool AllocateResources(const OutputPlug& plug);
  void ReleaseResources();
  // Reads and handles one event; false when reading failed.
  bool PumpEvent(int timeout_ms);
  void HandleRequest(const uint8_t* event, size_t size);
  void HandleIsoInterrupt(const uint8_t* event, size_t size);
  bool QueueSlots(int first, int count);
  bool WaitFor(const bool* flag);

  FirewireSystem* system_;
  int fd_ = -1;
  std::string path_;
  uint32_t generation_ = 0;
  uint32_t node_id_ = 0;
  std::vector<uint8_t> event_;
  uint64_t next_closure_ = 1;
  uint64_t pending_closure_ = 0;
  Response response_;
  // FCP answers that arrived while a SUBUNIT_INFO was outstanding.
  bool fcp_waiting_ = false;
  bool fcp_answered_ = false;
  SubunitInfoAnswer fcp_answer_ = SubunitInfoAnswer::kNotAnAnswer;
  // Isochronous resources from the resource manager.
  bool resource_pending_ = false;
  bool resource_done_ = false;
  int resource_channel_ = -1;
  uint32_t resource_handle_ = 0;
  bool resource_held_ = false;
  bool connected_ = false;
  int channel_ = -1;
  bool bus_reset_ = false;
  // Reception.
  uint32_t context_handle_ = 0;
  uint8_t* buffer_ = nullptr;
  int next_slot_ = 0;
  SampleSink* sink_ = nullptr;
  SourcePacketAssembler assembler_;
};

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_LINUX_FIREWIRE_DECK_H_
