#include "sourcehelper/serial/serial_channel.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "base/shared_word.h"

namespace zv::serial {
namespace {

// What the reading thread takes from the port in one read, at most.
constexpr int kChunk = 512;
// How long the thread rests when the port reports a failure (device gone)
// before it looks again.
constexpr unsigned kFailedPortRestMs = 10;

}  // namespace

struct SerialChannel::State {
  // Guards ring, write_pos, read_pos and ring_open.
  std::mutex ring_lock;
  unsigned char ring[kRingSize] = {};
  int write_pos = 0;  // advanced by the reading thread
  int read_pos = 0;   // advanced by ReceiveByte
  bool ring_open = false;

  // Guards port against a write while the channel closes.
  std::mutex port_lock;
  HANDLE port = nullptr;

  std::atomic<bool> stop{false};
  std::atomic<bool> started{false};
  std::atomic<bool> done{true};
  int* running = nullptr;  // fSerialThreadRunning of the host

  bool open = false;  // host thread only
};

namespace {

using Channel = SerialChannel::State;

// A whole millisecond: the poll count is a time-out in milliseconds, and a
// platform sleep may end a little early.
void SleepOneMillisecond() {
  auto start = std::chrono::steady_clock::now();
  do {
    plat::Sleep(1);
  } while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1));
}

void SetRunning(Channel& ch, int value) {
  if (ch.running != nullptr) StoreShared(ch.running, value);
}

// Free room in the ring: one slot always stays empty, so a full ring is
// never mistaken for an empty one.
int Room(Channel& ch) {
  std::lock_guard<std::mutex> hold(ch.ring_lock);
  return (ch.read_pos - ch.write_pos - 1 + kRingSize) % kRingSize;
}

void Store(Channel& ch, const unsigned char* bytes, int n) {
  std::lock_guard<std::mutex> hold(ch.ring_lock);
  for (int i = 0; i < n; ++i) {
    ch.ring[ch.write_pos] = bytes[i];
    ch.write_pos = (ch.write_pos + 1) % kRingSize;
  }
}

// Takes what the port holds while the ring has room. When it has none the
// rest stays in the port's own queue until the consumer makes room, so a
// slow module loses nothing. Returns the bytes taken.
int Drain(Channel& ch) {
  unsigned char chunk[kChunk];
  int taken = 0;
  while (!ch.stop.load(std::memory_order_acquire)) {
    int room = Room(ch);
    if (room == 0) {
      plat::Sleep(1);
      continue;
    }
    int n = plat::SerialRead(ch.port, chunk, room < kChunk ? room : kChunk);
    if (n <= 0) break;
    Store(ch, chunk, n);
    taken += n;
  }
  return taken;
}

unsigned ReadingThread(void* arg) {
  Channel& ch = *static_cast<Channel*>(arg);
  {
    std::lock_guard<std::mutex> hold(ch.ring_lock);
    ch.write_pos = 0;
    ch.read_pos = 0;
  }
  SetRunning(ch, 1);
  ch.started.store(true, std::memory_order_release);
  while (!ch.stop.load(std::memory_order_acquire)) {
    plat::SerialWaitResult result = plat::SerialWait(ch.port);
    if (result == plat::SerialWaitResult::kWoken) break;
    int taken = Drain(ch);
    if (result == plat::SerialWaitResult::kFailed && taken == 0) plat::Sleep(kFailedPortRestMs);
  }
  SetRunning(ch, 0);
  ch.done.store(true, std::memory_order_release);
  return 0;
}

}  // namespace

SerialChannel::SerialChannel() : state_(std::make_unique<State>()) {}

SerialChannel::~SerialChannel() { Close(); }

bool SerialChannel::Open(const char* port_name, const plat::SerialLine& line, int* running) {
  Channel& ch = *state_;
  if (ch.open) return false;
  HANDLE port = plat::OpenSerialPort(port_name, line);
  if (port == nullptr) return false;
  {
    std::lock_guard<std::mutex> hold(ch.ring_lock);
    std::memset(ch.ring, 0, sizeof ch.ring);
    ch.write_pos = 0;
    ch.read_pos = 0;
    ch.ring_open = true;
  }
  {
    std::lock_guard<std::mutex> hold(ch.port_lock);
    ch.port = port;
  }
  ch.running = running;
  SetRunning(ch, 0);
  ch.stop.store(false, std::memory_order_release);
  ch.started.store(false, std::memory_order_release);
  ch.done.store(false, std::memory_order_release);
  HANDLE thread = plat::CreateSuspendedThread(ReadingThread, &ch);
  if (thread == nullptr) {
    ch.done.store(true, std::memory_order_release);
    {
      std::lock_guard<std::mutex> hold(ch.port_lock);
      plat::CloseSerialPort(ch.port);
      ch.port = nullptr;
    }
    std::lock_guard<std::mutex> hold(ch.ring_lock);
    ch.ring_open = false;
    return false;
  }
  plat::SetThreadPriority(thread, plat::kPriorityIdle);
  plat::ResumeThread(thread);
  plat::ReleaseThreadHandle(thread);
  // A reply to the module's first command must not be discarded by a
  // thread that starts late, and the host sees the flag set on return.
  while (!ch.started.load(std::memory_order_acquire)) plat::Sleep(1);
  ch.open = true;
  return true;
}

void SerialChannel::Close() {
  Channel& ch = *state_;
  if (!ch.open) return;
  ch.stop.store(true, std::memory_order_release);
  plat::SerialWake(ch.port);
  // The thread uses the port to the end: close it only after.
  while (!ch.done.load(std::memory_order_acquire)) plat::Sleep(1);
  {
    std::lock_guard<std::mutex> hold(ch.port_lock);
    plat::CloseSerialPort(ch.port);
    ch.port = nullptr;
  }
  {
    std::lock_guard<std::mutex> hold(ch.ring_lock);
    ch.ring_open = false;
    ch.write_pos = 0;
    ch.read_pos = 0;
  }
  ch.running = nullptr;
  ch.open = false;
}

bool SerialChannel::IsOpen() const { return state_->open; }

int SerialChannel::Send(const unsigned char* data, int count) {
  if (data == nullptr || count <= 0) return 0;
  Channel& ch = *state_;
  std::lock_guard<std::mutex> hold(ch.port_lock);
  if (ch.port != nullptr) plat::SerialWrite(ch.port, data, count);
  return count;
}

int SerialChannel::BytesWaiting() {
  Channel& ch = *state_;
  std::lock_guard<std::mutex> hold(ch.ring_lock);
  return ch.ring_open ? (ch.write_pos - ch.read_pos + kRingSize) % kRingSize : 0;
}

int SerialChannel::ReceiveByte(int* poll_count) {
  if (poll_count == nullptr) return 0;
  Channel& ch = *state_;
  for (;;) {
    bool open;
    {
      std::lock_guard<std::mutex> hold(ch.ring_lock);
      if (ch.ring_open && ch.read_pos != ch.write_pos) {
        int byte = ch.ring[ch.read_pos];
        ch.read_pos = (ch.read_pos + 1) % kRingSize;
        return byte;
      }
      open = ch.ring_open;
    }
    // Nothing can arrive on a closed channel: an endless wait would hang.
    if (!open && *poll_count <= 0) {
      *poll_count = 0;
      return 0;
    }
    SleepOneMillisecond();
    // Wraps past the most negative count instead of overflowing.
    *poll_count = static_cast<int>(static_cast<unsigned>(*poll_count) - 1u);
    if (*poll_count == 0) return 0;
  }
}

}  // namespace zv::serial
