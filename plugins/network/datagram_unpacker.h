// Turns received datagrams into the transport-stream bytes they carry.
// RTP (version 2) datagrams lose their header, CSRCs, extension and
// padding, and are put back into sequence order: a datagram that comes
// early waits (up to kHeldDatagrams of them) for the ones before it; a gap
// that is not filled by then, or when the stream pauses (Flush), counts its
// datagrams as lost. Datagrams without RTP pass as they are. Datagrams whose
// payload is not a whole number of 188-, 192- or 204-byte packets are
// counted; their bytes still go on, for the synchroniser to realign.
//
// Used by one thread (the stream thread). Allocates only when constructed.
#ifndef ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_
#define ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv::network {

struct ReceiveCounts {
  uint64_t datagrams = 0;  // received, RTP or not
  uint64_t bytes = 0;      // of them, as received
  uint64_t rtp_lost = 0;   // RTP datagrams that never came in time
  uint64_t rtp_late = 0;   // RTP datagrams that came after their turn, or twice (dropped)
  uint64_t reordered = 0;  // RTP gaps that a late datagram filled
  uint64_t partial = 0;    // payloads that are not whole packets
  uint64_t malformed = 0;  // RTP datagrams whose header runs past the end (dropped)
};

// Where the payload bytes go; the unpacker never holds on to the pointer.
class PayloadSink {
 public:
  virtual ~PayloadSink() = default;
  virtual void Take(const uint8_t* data, size_t size) = 0;
};

// The bytes of an RTP datagram after its header; false when it is not RTP
// version 2 or its header does not fit.
struct RtpHeader {
  uint16_t sequence = 0;
  uint32_t ssrc = 0;
  size_t payload_offset = 0;
  size_t payload_size = 0;
};
bool ParseRtp(const uint8_t* data, size_t size, RtpHeader* header);
// A datagram is RTP when its first two bits say version 2 (a transport
// packet starts with 0x47, version 1).
inline bool LooksLikeRtp(const uint8_t* data, size_t size) {
  return size > 0 && (data[0] >> 6) == 2;
}
bool WholePackets(size_t size);

class DatagramUnpacker {
 public:
  static constexpr int kHeldDatagrams = 16;
  static constexpr size_t kMaxDatagram = 65536;

  explicit DatagramUnpacker(PayloadSink* sink);

  void Push(const uint8_t* data, size_t size);
  // Gives up on every open gap: the held datagrams go on in order.
  void Flush();
  bool holding() const { return held_count_ > 0; }
  const ReceiveCounts& counts() const { return counts_; }

 private:
  struct Held {
    bool used = false;
    uint16_t sequence = 0;
    std::vector<uint8_t> payload;
    size_t size = 0;
  };
  void Emit(const uint8_t* data, size_t size);
  void DrainInOrder();
  void SkipToFirstHeld();

  PayloadSink* sink_;
  ReceiveCounts counts_;
  bool started_ = false;
  uint16_t expected_ = 0;
  uint32_t ssrc_ = 0;
  std::vector<Held> held_;  // slot = sequence % kHeldDatagrams * 2
  int held_count_ = 0;
};

}  // namespace zv::network

#endif  // ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_
