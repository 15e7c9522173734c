// A FireWire bus in memory behind the FirewireSystem seam: device nodes with
// configuration ROMs, a deck that answers SUBUNIT_INFO over FCP and keeps an
// oPCR[0], an isochronous resource manager, and a receive context that plays
// out a script of synthesized isochronous packets.
#ifndef ZARVELON_TESTS_VAVIZARE_FAKE_FIREWIRE_BUS_H_
#define ZARVELON_TESTS_VAVIZARE_FAKE_FIREWIRE_BUS_H_

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "devices/avc/linux/firewire_system.h"
#include "tests/vavizare/iso_packets.h"

namespace zv::test {

struct FakeNode {
  std::string path;
  bool opens = true;
  std::vector<uint32_t> rom;           // host order, as GET_INFO gives it
  bool answers_fcp = true;             // false: the deck never answers
  std::vector<uint8_t> subunit_reply;  // the FCP frame it writes back
  uint32_t output_plug = 0;            // oPCR[0]
  // A value another controller writes into the plug just before our first
  // compare-swap (0: none), so the first lock misses.
  uint32_t foreign_plug_write = 0;
};

// ROM with a unit directory whose specifier id is spec_id.
std::vector<uint32_t> RomWithUnit(uint32_t spec_id);
// SUBUNIT_INFO answers: STABLE with a tape subunit (0x20 = type 4, id 0),
// STABLE with only a monitor (0x00), or REJECTED.
std::vector<uint8_t> SubunitReply(uint8_t response, uint8_t first_entry);

class FakeFirewireBus : public zv::avc::FirewireSystem {
 public:
  std::vector<FakeNode> nodes;
  // Played out once reception starts, into the queued packets in order; an
  // interrupt comes at every packet queued with the interrupt flag. When the
  // script is done *stop_when_done is set. A packet with no queued room is
  // lost, as on the wire.
  std::vector<IsoPacket> script;
  int irm_channel = 9;  // what the resource manager hands out; -1 refuses
  volatile int* stop_when_done = nullptr;

  // What the deck under test did.
  int opened = 0;
  int open_fds = 0;
  int responses_sent = 0;
  int locks = 0;
  int resources_allocated = 0;
  int resources_released = 0;
  int resource_bandwidth = 0;
  int packets_overrun = 0;
  uint32_t context_header_size = 0;
  int context_channel = -1;
  bool started = false;
  bool stopped = false;
  bool mapped = false;
  std::vector<uint32_t> queued_controls;  // every control word queued

  FakeNode& node(int fd) { return nodes[static_cast<size_t>(fd - kFirstFd)]; }

  std::vector<std::string> DeviceNodes() override;
  int Open(const std::string& path) override;
  void Close(int fd) override;
  int Ioctl(int fd, unsigned long request, void* arg) override;
  long ReadEvent(int fd, void* buffer, size_t size, int timeout_ms) override;
  uint8_t* MapBuffer(int fd, size_t size) override;
  void UnmapBuffer(uint8_t* address, size_t size) override;

 private:
  static constexpr int kFirstFd = 100;
  void QueueEvent(const void* head, size_t head_size, const uint8_t* data, size_t length);
  void Respond(uint64_t closure, uint32_t rcode, const uint8_t* data, size_t length);
  bool PlayInterrupt();

  struct QueuedPacket {
    size_t offset;  // of its payload in the mapped buffer
    uint32_t control;
  };
  std::deque<std::vector<uint8_t>> events_;
  std::vector<uint8_t> payload_buffer_;
  std::deque<QueuedPacket> queue_;
  size_t next_script_ = 0;
};

}  // namespace zv::test

#endif  // ZARVELON_TESTS_VAVIZARE_FAKE_FIREWIRE_BUS_H_
