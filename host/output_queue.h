// Hands the taken stream from the host's polling thread to threads of its
// own (the writer, the analysis), through one bounded queue of blocks that
// every one of them reads in order.
//
// The source never waits for the host: while the poller is busy the ring of
// SourceContext fills up and buffers are lost. With the queue the poller
// only copies; each consumer runs on its own thread beside it, so the
// analysis never holds up the writes nor the writes the analysis, and a
// stall of the output (a disk whose pages the system is flushing, a slow
// pipe) is absorbed by the queue. The queue is made of blocks of up to
// kPieceBytes, taken as the backlog grows and given back as soon as every
// consumer is done with them, so its memory is what the backlog needs (the
// last kKeepBytes of blocks are kept for reuse); a thread of its own keeps
// blocks ready ahead of a growing backlog. A consumer is handed at
// most one block's bytes at a time. When the queue holds its capacity the
// poller waits for room, and what the source delivers meanwhile is counted
// as lost by the ring reader.
#ifndef ZARVELON_HOST_OUTPUT_QUEUE_H_
#define ZARVELON_HOST_OUTPUT_QUEUE_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zv::host {

class OutputQueue {
 public:
  // Receives the bytes in order, on a thread of its own; returning false
  // (a write failed) ends the taking: later Puts return false.
  using Consumer = std::function<bool(const uint8_t* data, size_t size)>;

  // The largest block, and so the most a consumer is handed at once: large
  // sequential writes, room given back every block.
  static constexpr size_t kPieceBytes = size_t{1} << 20;
  // Blocks done with are kept for reuse up to this much; the rest go back
  // to the system.
  static constexpr size_t kKeepBytes = size_t{64} << 20;
  // Blocks made ready ahead of the poller, their pages touched, so that a
  // growing backlog never has the poller wait for the system's memory.
  static constexpr size_t kReadyBytes = size_t{32} << 20;
  // A consumer waits for this much (a quarter of a smaller queue) before it
  // is handed less than a block, unless the bytes have waited kGatherMs (so
  // a slow stream still flows).
  static constexpr size_t kGatherBytes = size_t{256} << 10;
  static constexpr unsigned kGatherMs = 20;

  // capacity: the most bytes the queue holds (whole blocks of
  // min(capacity, kPieceBytes) bytes).
  OutputQueue(size_t capacity, std::vector<Consumer> consumers);
  ~OutputQueue();  // Finish()
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Copies size bytes in, waiting while the queue is full. False once a
  // consumer has refused (the bytes are then dropped).
  bool Put(const uint8_t* data, size_t size);
  // Waits until every consumer has taken every byte put and ends the
  // threads. True when every consumer took everything.
  bool Finish();

  // The most bytes that stood in the queue at once.
  size_t high_water() const;

 private:
  struct Reader {
    Consumer consume;
    uint64_t taken = 0;  // bytes consumed, counted from the start
    std::condition_variable data;
    std::thread thread;
  };
  void Run(Reader* reader);
  void Stock();  // the thread that keeps kReadyBytes of spare blocks
  uint64_t OldestTaken() const;  // REQUIRES: lock_ held
  void ReleaseConsumedBlocks();  // REQUIRES: lock_ held
  size_t ReadyBlocksWanted() const;  // REQUIRES: lock_ held

  const size_t block_size_;
  const size_t max_blocks_;
  const size_t gather_;
  mutable std::mutex lock_;
  std::condition_variable room_;
  bool waiting_for_room_ = false;
  // The blocks in use, the first holding the stream's bytes from
  // first_block_ * block_size_ on; the writer fills the last.
  std::deque<uint8_t*> blocks_;
  uint64_t first_block_ = 0;
  std::vector<uint8_t*> spare_;  // done with, kept for reuse
  uint64_t put_ = 0;             // bytes put, counted from the start
  size_t high_water_ = 0;
  bool finishing_ = false;
  bool failed_ = false;
  bool finished_ = false;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::condition_variable stock_wanted_;
  std::thread stocker_;
};

}  // namespace zv::host

#endif  // ZARVELON_HOST_OUTPUT_QUEUE_H_
