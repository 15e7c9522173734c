// Hands the taken stream from the host's polling thread to a thread of its
// own that analyses and writes it, through a bounded byte ring.
//
// The source never waits for the host: while the poller is busy with a
// slow write (a file whose pages the system is flushing, a terminal) the
// ring of SourceContext fills up and buffers are lost. With the queue the
// poller only copies; the writes and the analysis run beside it, and a
// stall of the output is absorbed by the queue's capacity. When the queue
// is full the poller waits for room, and what the source delivers meanwhile
// is counted as lost by the ring reader, as before.
#ifndef ZARVELON_HOST_OUTPUT_QUEUE_H_
#define ZARVELON_HOST_OUTPUT_QUEUE_H_

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace zv::host {

class OutputQueue {
 public:
  // Receives the bytes in order, on the queue's thread; returning false
  // (a write failed) ends the taking: later Puts return false.
  using Consumer = std::function<bool(const uint8_t* data, size_t size)>;

  OutputQueue(size_t capacity, Consumer consumer);
  ~OutputQueue();  // Finish()
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;

  // Copies size bytes in, waiting while the queue is full. False once the
  // consumer has refused (the bytes are then dropped).
  bool Put(const uint8_t* data, size_t size);
  // Waits until every byte put has been consumed and ends the thread. True
  // when the consumer took everything.
  bool Finish();

 private:
  void Run();

  const Consumer consumer_;
  // Not cleared: its pages are touched only as far as the stream fills it.
  const size_t capacity_;
  std::unique_ptr<uint8_t[]> ring_;
  std::mutex lock_;
  std::condition_variable room_, data_;
  size_t head_ = 0;  // where the next byte is put
  size_t used_ = 0;
  bool finishing_ = false;
  bool failed_ = false;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace zv::host

#endif  // ZARVELON_HOST_OUTPUT_QUEUE_H_
