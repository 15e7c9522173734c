// Turns received datagrams into the transport-stream bytes they carry.
//
// Whether a stream is RTP is decided once, from its first datagrams, and
// kept: plain UDP cut at any size starts a datagram with a byte whose top
// bits are 10 now and then, so the first bits alone cannot tell. A stream is
// RTP when a datagram has a plausible header (version 2, a payload type
// that carries transport streams, a payload starting with 0x47) and the next
// one continues it (the same source, a sequence number just after it); the
// first datagram waits for that answer. Anything else makes the stream a
// plain byte stream: every datagram passes as it is, whatever its size, and
// the synchroniser finds the packets.
//
// RTP datagrams lose their header, CSRCs, extension and padding, and are
// put back into sequence order: a datagram that comes early waits (up to
// kHeldDatagrams of them) for the ones before it; a gap that is not filled
// by then, or when the stream pauses (Flush), counts its datagrams as lost.
// RTP payloads that are not a whole number of 188-, 192- or 204-byte packets
// are counted; their bytes still go on, for the synchroniser to realign.
//
// Used by one thread (the stream thread). Allocates only when constructed.
#ifndef ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_
#define ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zv::network {

struct ReceiveCounts {
  uint64_t datagrams = 0;  // received, RTP or not
  uint64_t bytes = 0;      // of them, as received
  uint64_t rtp_lost = 0;   // RTP datagrams that never came in time
  uint64_t rtp_late = 0;   // RTP datagrams that came after their turn, or twice (dropped)
  uint64_t reordered = 0;  // RTP gaps that a late datagram filled
  uint64_t partial = 0;    // RTP payloads that are not whole packets
  uint64_t malformed = 0;  // datagrams of an RTP stream without a usable header (dropped)
};

// Room for bytes that is not cleared, so what is never used is never
// touched (a stream thread's start costs no page faults for it).
class ByteRoom {
 public:
  ByteRoom() = default;
  explicit ByteRoom(size_t size) { resize(size); }
  void resize(size_t size) {
    bytes_.reset(new uint8_t[size]);
    size_ = size;
  }
  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0;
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
  int payload_type = 0;
  uint16_t sequence = 0;
  uint32_t ssrc = 0;
  size_t payload_offset = 0;
  size_t payload_size = 0;
};
bool ParseRtp(const uint8_t* data, size_t size, RtpHeader* header);
// A header a transport-stream sender would write: it parses, its payload
// type is MP2T (33) or a dynamic one (96 to 127), and its payload begins
// with a sync byte.
bool PlausibleRtp(const uint8_t* data, size_t size, RtpHeader* header);
bool WholePackets(size_t size);

class DatagramUnpacker {
 public:
  static constexpr int kHeldDatagrams = 16;
  static constexpr size_t kMaxDatagram = 65536;
  enum class Form { kUndecided, kRtp, kPlain };

  explicit DatagramUnpacker(PayloadSink* sink);

  void Push(const uint8_t* data, size_t size);
  // Gives up on every open gap: the held datagrams go on in order. A first
  // datagram still waiting for the decision goes on as RTP (its header was
  // plausible); the decision stays open.
  void Flush();
  bool holding() const { return held_count_ > 0 || first_size_ > 0; }
  Form form() const { return form_; }
  const ReceiveCounts& counts() const { return counts_; }

 private:
  struct Held {
    bool used = false;
    uint16_t sequence = 0;
    ByteRoom payload;
    size_t size = 0;
  };
  void Decide(const uint8_t* data, size_t size);
  void PushRtp(const uint8_t* data, size_t size);
  void Emit(const uint8_t* data, size_t size);
  void DrainInOrder();
  void SkipToFirstHeld();

  PayloadSink* sink_;
  ReceiveCounts counts_;
  Form form_ = Form::kUndecided;
  ByteRoom first_;  // the datagram waiting for the decision
  size_t first_size_ = 0;
  bool started_ = false;
  uint16_t expected_ = 0;
  uint32_t ssrc_ = 0;
  std::vector<Held> held_;  // slot = sequence % kHeldDatagrams * 2
  int held_count_ = 0;
};

}  // namespace zv::network

#endif  // ZARVELON_PLUGINS_NETWORK_DATAGRAM_UNPACKER_H_
