/*
 * Moves a byte stream from one producing thread to several consumer threads through a bounded
 * chain of fixed-size blocks. Positions are absolute byte counts, so put_ minus a reader's taken
 * is that reader's backlog, and one mutex guards these counts and both block lists. Put fills the
 * last block, each Run loop reads behind it, and blocks that the slowest reader has passed go to a
 * spare list that Stock also feeds. Copying, consuming and preparing spares happen outside the
 * mutex. The threads start in the constructor and are joined in Finish.
 */
#include "host/output_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

namespace zv::host {

// Capacity is rounded down to whole blocks: 2.5 MiB gives two blocks of 1 MiB, and a capacity of 0
// still gives one block of one byte.
OutputQueue::OutputQueue(size_t capacity, std::vector<Consumer> consumers)
    : block_size_(std::clamp<size_t>(capacity, 1, kPieceBytes)),
      max_blocks_(std::max<size_t>(1, capacity / block_size_)),
      // A small queue is never made to wait for a gathering it cannot hold.
      gather_(std::min(kGatherBytes, block_size_ * max_blocks_ / 4)) {
  for (Consumer& consume : consumers) {
    readers_.push_back(std::make_unique<Reader>());
    readers_.back()->consume = std::move(consume);
  }
  // Threads start only after every Reader exists, because Run walks readers_ and the vector must
  // not grow under it.
  for (auto& reader : readers_) {
    Reader* r = reader.get();
    r->thread = std::thread([this, r] { Run(r); });
  }
  stocker_ = std::thread([this] { Stock(); });
}

size_t OutputQueue::ReadyBlocksWanted() const {
  const size_t ready = std::max<size_t>(1, kReadyBytes / block_size_);
  // Spares never exceed what the queue may still take: with 1 MiB blocks, a limit of 40 and 20 in
  // use, 20 are wanted rather than 32.
  const size_t room = max_blocks_ > blocks_.size() ? max_blocks_ - blocks_.size() : 0;
  return std::min(ready, room);
}

void OutputQueue::Stock() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    stock_wanted_.wait(hold, [this] {
      return finishing_ || failed_ || spare_.size() < ReadyBlocksWanted();
    });
    if (finishing_ || failed_) return;
    // Allocation and page touching can be slow, so Put and the consumers are not held up by them.
    hold.unlock();
    uint8_t* block = new (std::nothrow) uint8_t[block_size_];
    if (block != nullptr) std::memset(block, 0, block_size_);  // its pages, now
    hold.lock();
    if (block == nullptr) {
      stock_wanted_.wait_for(hold, std::chrono::milliseconds(10));
      continue;
    }
    spare_.push_back(block);
    // Put may be waiting because its own allocation failed, and a new spare ends that wait.
    if (waiting_for_room_) room_.notify_one();
  }
}

OutputQueue::~OutputQueue() {
  // The threads must be joined before the blocks they use are deleted.
  Finish();
  for (uint8_t* block : blocks_) delete[] block;
  for (uint8_t* block : spare_) delete[] block;
}

uint64_t OutputQueue::OldestTaken() const {
  // Starting from put_ means that without consumers everything counts as taken.
  uint64_t oldest = put_;
  for (const auto& reader : readers_) oldest = std::min(oldest, reader->taken);
  return oldest;
}

void OutputQueue::ReleaseConsumedBlocks() {
  const uint64_t oldest = OldestTaken();
  // Only blocks wholly behind the slowest reader go: with 1 MiB blocks and first_block_ 3, the
  // front is released once oldest reaches 4 MiB. A partly filled last block ends beyond put_, so
  // it stays for Put to continue.
  while (!blocks_.empty() && (first_block_ + 1) * block_size_ <= oldest) {
    uint8_t* block = blocks_.front();
    blocks_.pop_front();
    ++first_block_;
    if (spare_.size() * block_size_ < kKeepBytes) {
      spare_.push_back(block);
    } else {
      delete[] block;
    }
  }
}

size_t OutputQueue::high_water() const {
  std::lock_guard<std::mutex> hold(lock_);
  return high_water_;
}

bool OutputQueue::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    uint8_t* block = nullptr;
    size_t at = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      at = static_cast<size_t>(put_ % block_size_);
      // Offset zero means the last block is full or none exists yet; otherwise blocks_.back() has
      // room left.
      if (at == 0) {
        // The next block: a spare one, a new one, or (the queue full, or
        // the memory short) the first one the consumers give back.
        for (;;) {
          if (failed_) return false;
          const size_t in_use = blocks_.size();
          if (in_use < max_blocks_) {
            if (!spare_.empty()) {
              block = spare_.back();
              spare_.pop_back();
              if (spare_.size() < ReadyBlocksWanted()) stock_wanted_.notify_one();
            } else {
              block = new (std::nothrow) uint8_t[block_size_];
            }
            if (block != nullptr) break;
            // The memory is short: wait for a block to come back.
            waiting_for_room_ = true;
            // The wait is timed so that the allocation is tried again even when no block comes
            // back.
            room_.wait_for(hold, std::chrono::milliseconds(10), [&] {
              return failed_ || blocks_.size() < in_use || !spare_.empty();
            });
          } else {
            waiting_for_room_ = true;
            room_.wait(hold, [&] { return failed_ || blocks_.size() < max_blocks_; });
          }
          waiting_for_room_ = false;
        }
        // Readers cannot reach this block yet, since put_ still ends before it.
        blocks_.push_back(block);
      } else {
        if (failed_) return false;
        block = blocks_.back();
      }
    }
    const size_t n = std::min(size, block_size_ - at);
    // Only this thread writes beyond put_, and the consumers read only
    // below it, so the copy needs no lock.
    std::memcpy(block + at, data, n);
    {
      std::lock_guard<std::mutex> hold(lock_);
      put_ += n;
      high_water_ = std::max(high_water_, static_cast<size_t>(put_ - OldestTaken()));
      // A consumer is woken by the first bytes (it then gathers for a
      // while) and once a gathering's worth is there.
      for (auto& reader : readers_) {
        // With a gathering of 256 KiB, a backlog going from 200 to 300 KiB wakes the reader; going
        // from 300 to 400 does not, as it was already woken.
        const uint64_t before = put_ - n - reader->taken, after = put_ - reader->taken;
        if (before == 0 || (before < gather_ && after >= gather_)) reader->data.notify_one();
      }
    }
    data += n;
    size -= n;
  }
  std::lock_guard<std::mutex> hold(lock_);
  return !failed_;
}

bool OutputQueue::Finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    // The threads can be joined only once, so a repeated call, such as the destructor's, just
    // reports the result.
    if (finished_) return !failed_;
    finished_ = true;
    finishing_ = true;
    for (auto& reader : readers_) reader->data.notify_one();
    stock_wanted_.notify_one();
  }
  // Joined without the lock, which the threads need in order to drain and leave.
  for (auto& reader : readers_) reader->thread.join();
  stocker_.join();
  std::lock_guard<std::mutex> hold(lock_);
  return !failed_;
}

void OutputQueue::Run(Reader* reader) {
  for (;;) {
    const uint8_t* from = nullptr;
    size_t n = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      auto pending = [&] { return put_ - reader->taken; };
      reader->data.wait(hold, [&] { return failed_ || finishing_ || pending() > 0; });
      if (!failed_ && !finishing_ && pending() < gather_) {
        reader->data.wait_for(hold, std::chrono::milliseconds(kGatherMs), [&] {
          return failed_ || finishing_ || pending() >= gather_;
        });
      }
      if (failed_) return;
      if (pending() == 0) {
        // Finishing ends the loop only at an empty backlog, whereas a failure ends it at once.
        if (finishing_) return;  // everything consumed
        continue;
      }
      // Blocks are given back only once every consumer has passed them,
      // so this one stays while it is read outside the lock.
      const uint64_t index = reader->taken / block_size_ - first_block_;
      const size_t at = static_cast<size_t>(reader->taken % block_size_);
      from = blocks_[static_cast<size_t>(index)] + at;
      // Stops at the block's end, because neighbouring blocks are not contiguous in memory.
      n = static_cast<size_t>(std::min<uint64_t>(pending(), block_size_ - at));
    }
    const bool ok = reader->consume(from, n);
    bool wake_poller = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      const size_t in_use = blocks_.size();
      reader->taken += n;
      ReleaseConsumedBlocks();
      if (!ok) {
        failed_ = true;
        for (auto& other : readers_) other->data.notify_one();
        stock_wanted_.notify_one();
      }
      // The producer is woken only if it waits and a block was really freed, or if it must learn
      // of the failure.
      wake_poller = waiting_for_room_ && (blocks_.size() < in_use || !ok);
    }
    if (wake_poller) room_.notify_one();
    if (!ok) return;
  }
}

}  // namespace zv::host
