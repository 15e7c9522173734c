#include "sourcehelper/core/packet_sync.h"

#include <algorithm>
#include <cstring>

#include "base/shared_word.h"

namespace zv::core {
namespace {

// The first position i holding the sync byte, and for it the smallest
// spacing s >= packet_size, such that i + s and i + 2s hold it too.
bool FindRhythm(const uint8_t* window, int sync_byte, int packet_size, int* spacing,
                int* position) {
  if (packet_size < 1) return false;
  for (int i = 0; i < kSearchWindow; ++i) {
    if (window[i] != sync_byte) continue;
    // Beyond i + 2s = window end no spacing can match.
    for (int s = packet_size; i + 2 * s < kSearchWindow; ++s) {
      if (window[i + s] == sync_byte && window[i + 2 * s] == sync_byte) {
        *spacing = s;
        *position = i;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

PacketSync::PacketSync(SourceContext* ring, int sync_byte, int packet_size, SyncObserver observer,
                       ByteSource* source)
    : writer_(ring),
      sync_byte_(sync_byte),
      packet_size_(packet_size),
      observer_(observer),
      source_(source) {}

void PacketSync::Run() {
  // A fill left from an earlier run (or never set by the host) must not
  // decide where packets go.
  writer_.Restart();
  for (;;) {
    if (spacing_ == 0 && !Search()) return;
    switch (FillBuffer()) {
      case Step::kEnd:
        return;
      case Step::kLost:
        break;
      case Step::kFull:
        if (!FinishBuffer()) return;
        break;
    }
  }
}

bool PacketSync::Search() {
  for (;;) {
    if (!ReadExact(window_, kSearchWindow)) return false;
    int spacing = 0;
    int i = 0;
    if (!FindRhythm(window_, sync_byte_, packet_size_, &spacing, &i)) continue;
    // To the start of the first packet beyond the window; when a packet
    // starts exactly at the window's end this skips that whole packet.
    int skip = ((kSearchWindow - i) / spacing + 1) * spacing + i - kSearchWindow;
    if (!Discard(skip)) return false;
    spacing_ = spacing;
    if (observer_.synced != nullptr) observer_.synced(spacing);
    return true;
  }
}

PacketSync::Step PacketSync::FillBuffer() {
  BufferDescriptor& desc = writer_.Current();
  uint8_t* buffer = desc.pData;
  const int size = packet_size_;
  const int tail = spacing_ - size;
  int fill = desc.nFill;
  for (;;) {
    if (discard_ > 0 && ahead_size_ > 0) {
      int n = std::min(discard_, ahead_size_);
      ahead_ += n;
      ahead_size_ -= n;
      discard_ -= n;
    }
    if (fill + size > kFillLimit) {
      // The last packet's tail still belongs to this buffer's reading.
      if (discard_ > 0) {
        if (!Discard(discard_)) return Step::kEnd;
        discard_ = 0;
      }
      return Step::kFull;
    }
    if (discard_ > 0 || ahead_size_ < size) {
      // The bytes the rest of this buffer takes, packets and tails, and the
      // first byte of the packet after them, which decides whether the full
      // buffer is handed over; as far as the buffer's room allows.
      int packets = (kFillLimit - fill) / size;
      int want = std::min(kFillLimit - fill, discard_ + packets * spacing_ + 1);
      if (!ReadBlock(buffer, fill, want)) return Step::kEnd;
      continue;
    }
    while (ahead_size_ >= size && fill + size <= kFillLimit) {
      if (ahead_[0] != sync_byte_) {
        LoseSync();
        return Step::kLost;
      }
      if (ahead_ != buffer + fill) std::memmove(buffer + fill, ahead_, size);
      fill += size;
      ahead_ += size;
      ahead_size_ -= size;
      if (tail > 0) {
        int n = std::min(tail, ahead_size_);
        ahead_ += n;
        ahead_size_ -= n;
        if (n < tail) {
          discard_ = tail - n;
          break;
        }
      }
    }
    desc.nFill = fill;
  }
}

bool PacketSync::FinishBuffer() {
  if (dropped_ < kDroppedBuffers) {
    writer_.Discard();
    ++dropped_;
    return true;
  }
  Step next = ReadNextPacket();
  if (next == Step::kLost) return true;
  writer_.Deliver(writer_.Current().nFill);
  writer_.Discard();  // the next buffer is filled from its start
  return next != Step::kEnd;
}

PacketSync::Step PacketSync::ReadNextPacket() {
  // A good first byte hands the buffer over whatever follows it; only a bad
  // one needs the whole packet, since at the end of the stream a part of
  // one is no packet.
  if (ahead_size_ > 0 && ahead_[0] == sync_byte_) return Step::kFull;
  if (ahead_size_ < packet_size_) {
    // A full buffer has no room for another packet, and the next buffer may
    // still be the host's: the packet waits in the window.
    if (ahead_size_ > 0 && ahead_ != window_) std::memmove(window_, ahead_, ahead_size_);
    ahead_ = window_;
    while (ahead_size_ < packet_size_) {
      int n = source_->Read(window_ + ahead_size_, kSearchWindow - ahead_size_);
      if (n <= 0) return Step::kEnd;
      ahead_size_ += n;
    }
  }
  if (ahead_[0] != sync_byte_) {
    LoseSync();
    return Step::kLost;
  }
  return Step::kFull;
}

void PacketSync::LoseSync() {
  AddShared(observer_.loss_count, 1);
  spacing_ = 0;
  writer_.Discard();
  dropped_ = 1;  // the abandoned buffer is the first one dropped
  ahead_ += packet_size_;
  ahead_size_ -= packet_size_;
}

bool PacketSync::ReadExact(uint8_t* dest, int size) {
  int got = std::min(size, ahead_size_);
  if (got > 0) {
    // The read-ahead bytes may stand in the window that is read into.
    std::memmove(dest, ahead_, got);
    ahead_ += got;
    ahead_size_ -= got;
  }
  while (got < size) {
    int n = source_->Read(dest + got, size - got);
    if (n <= 0) return false;
    got += n;
  }
  return true;
}

bool PacketSync::Discard(int size) {
  int n = std::min(size, ahead_size_);
  ahead_ += n;
  ahead_size_ -= n;
  size -= n;
  while (size > 0) {
    n = source_->Read(window_, std::min(size, kSearchWindow));
    if (n <= 0) return false;
    size -= n;
  }
  return true;
}

bool PacketSync::ReadBlock(uint8_t* buffer, int fill, int want) {
  uint8_t* at = buffer + fill;
  if (ahead_size_ > 0 && ahead_ != at) std::memmove(at, ahead_, ahead_size_);
  ahead_ = at;
  int n = source_->Read(at + ahead_size_, want - ahead_size_);
  if (n <= 0) return false;
  ahead_size_ += n;
  return true;
}

}  // namespace zv::core
