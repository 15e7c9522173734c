// The packet synchroniser's reading loop (ReadPipeThread): finds the packet
// rhythm in a byte stream, checks every packet's first byte and fills the
// delivery ring of a SourceContext.
//
// The stream is read in large blocks straight into the host's buffer and
// checked there, packet by packet; bytes read ahead of a sync loss go to the
// fresh search. The results (ring contents, counts, debug lines) are those
// of reading one packet at a time.
//
// A full buffer is handed over only once the first byte of the packet after
// it has been checked: bytes inserted into or lost from its last packet show
// there first, and the buffer is then abandoned like any other. A full
// buffer with no whole packet after it at the end of the stream is delivered.
#ifndef ZARVELON_SOURCEHELPER_CORE_PACKET_SYNC_H_
#define ZARVELON_SOURCEHELPER_CORE_PACKET_SYNC_H_

#include <cstdint>

#include "base/delivery_ring_writer.h"
#include "zarvelon/records.h"

namespace zv::core {

// Where the loop's bytes come from. Read blocks until at least one byte is
// there and returns how many arrived (at most size); 0 means the stream has
// ended.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual int Read(uint8_t* buffer, int size) = 0;
};

inline constexpr int kSearchWindow = 8192;
inline constexpr int kFillLimit = ZV_SYNC_FILL_LIMIT;
// Full buffers thrown away after the start and after every sync loss.
inline constexpr int kDroppedBuffers = 10;

// What the loop reports; the host's record gets the loss count.
struct SyncObserver {
  volatile int* loss_count;               // nSyncLossCount
  void (*synced)(int spacing) = nullptr;  // once per acquisition of sync
};

class PacketSync {
 public:
  // REQUIRES: ring's buffers hold kFillLimit bytes each. sync_byte and
  // packet_size as in HostContext; a packet size below 1 never syncs.
  PacketSync(SourceContext* ring, int sync_byte, int packet_size, SyncObserver observer,
             ByteSource* source);

  // Runs until the source ends. A partly filled buffer is not delivered.
  void Run();

 private:
  enum class Step { kEnd, kLost, kFull };

  bool Search();
  Step FillBuffer();
  // Drops or delivers the full buffer; false once the stream has ended.
  bool FinishBuffer();
  // Reads the packet after a full buffer into the window and checks its
  // first byte: kFull when it is good, kLost, or kEnd when no whole packet
  // follows.
  Step ReadNextPacket();
  // Counts a loss at the read-ahead packet and abandons the buffer.
  void LoseSync();
  // Reads exactly size bytes into dest, taking read-ahead bytes first.
  bool ReadExact(uint8_t* dest, int size);
  bool Discard(int size);
  // Moves the read-ahead bytes to the fill position and reads after them, at
  // most up to want bytes in all.
  bool ReadBlock(uint8_t* buffer, int fill, int want);

  DeliveryRingWriter writer_;
  int sync_byte_;
  int packet_size_;
  SyncObserver observer_;
  ByteSource* source_;

  int spacing_ = 0;           // 0 while searching
  int dropped_ = 0;           // full buffers thrown away since start or last loss
  int discard_ = 0;           // bytes of the last packet's tail still to skip
  uint8_t* ahead_ = nullptr;  // read-ahead bytes, inside the current buffer
  int ahead_size_ = 0;
  uint8_t window_[kSearchWindow];
};

}  // namespace zv::core

#endif  // ZARVELON_SOURCEHELPER_CORE_PACKET_SYNC_H_
