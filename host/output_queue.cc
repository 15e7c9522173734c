#include "host/output_queue.h"

#include <algorithm>
#include <cstring>

namespace zv::host {

OutputQueue::OutputQueue(size_t capacity, Consumer consumer)
    : consumer_(std::move(consumer)),
      capacity_(capacity > 0 ? capacity : 1),
      ring_(new uint8_t[capacity_]) {
  thread_ = std::thread([this] { Run(); });
}

OutputQueue::~OutputQueue() { Finish(); }

bool OutputQueue::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    size_t at = 0, n = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      room_.wait(hold, [this] { return failed_ || used_ < capacity_; });
      if (failed_) return false;
      at = head_;
      // The free span up to the ring's end; the rest goes round next time.
      n = std::min({size, capacity_ - used_, capacity_ - head_});
    }
    // Only this thread writes the free part, and the consumer reads only
    // the used part, so the copy needs no lock.
    std::memcpy(ring_.get() + at, data, n);
    {
      std::lock_guard<std::mutex> hold(lock_);
      head_ = (head_ + n) % capacity_;
      used_ += n;
    }
    data_.notify_one();
    data += n;
    size -= n;
  }
  std::lock_guard<std::mutex> hold(lock_);
  return !failed_;
}

bool OutputQueue::Finish() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (finished_) return !failed_;
    finished_ = true;
    finishing_ = true;
  }
  data_.notify_one();
  thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  return !failed_;
}

void OutputQueue::Run() {
  for (;;) {
    size_t at = 0, n = 0;
    {
      std::unique_lock<std::mutex> hold(lock_);
      data_.wait(hold, [this] { return used_ > 0 || finishing_; });
      if (used_ == 0) return;  // finishing, and everything consumed
      at = (head_ + capacity_ - used_) % capacity_;
      n = std::min(used_, capacity_ - at);
    }
    bool ok = consumer_(ring_.get() + at, n);
    {
      std::lock_guard<std::mutex> hold(lock_);
      used_ -= n;
      if (!ok) {
        failed_ = true;
        used_ = 0;
      }
    }
    room_.notify_one();
    if (!ok) return;
  }
}

}  // namespace zv::host
