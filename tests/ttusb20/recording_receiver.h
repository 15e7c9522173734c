// A receiver for the plug-in's tests: it records every device call, in
// order, together with the pauses and message boxes the platform hooks
// see, and answers with what the test scripts.
#ifndef ZARVELON_TESTS_TTUSB20_RECORDING_RECEIVER_H_
#define ZARVELON_TESTS_TTUSB20_RECORDING_RECEIVER_H_

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devices/ttusb2acc/receiver.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#include "platform/platform.h"

namespace zv::ttusb20::test {

struct Script {
  std::mutex lock;
  std::vector<std::string> log;
  // Answers of ReadState, taken in turn; the last one repeats.
  struct State {
    bool ok = true;
    bool locked = true;
    uint16_t snr = 125;
    bool relative = false;  // the driver's relative measure, mapped
  };
  std::deque<State> states{State{}};
  // Each read returns the next packets of a numbered stream (see Packet).
  int packets_per_read = 531;
  uint32_t next_packet = 0;
  int empty_reads = 0;       // reads that return nothing first
  int full_reads_left = -1;  // reads that still return packets; -1 for no end
  std::vector<int> read_sizes;
  // Called at each ReadState, outside the lock.
  std::function<void()> on_state;

  void Add(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    log.push_back(line);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> guard(lock);
    return log;
  }
  void Clear() {
    std::lock_guard<std::mutex> guard(lock);
    log.clear();
  }
};

// Packet n of the numbered stream: PID 0x100, payload of the number's six
// base-64 digits plus one (never the sync value), then zeros.
inline void Packet(uint32_t n, uint8_t* p) {
  std::memset(p, 0, 188);
  p[0] = 0x47;
  p[1] = 0x01;
  p[2] = 0x00;
  p[3] = static_cast<uint8_t>(0x10 | (n & 0x0F));
  for (int d = 0; d < 6; ++d) p[4 + d] = static_cast<uint8_t>(((n >> (6 * d)) & 0x3F) + 1);
}
inline uint32_t PacketNumber(const uint8_t* p) {
  uint32_t n = 0;
  for (int d = 0; d < 6; ++d) n |= static_cast<uint32_t>(p[4 + d] - 1) << (6 * d);
  return n;
}

class RecordingReceiver : public zv::ttusb::Receiver {
 public:
  RecordingReceiver(std::shared_ptr<Script> script, int type, uint32_t status)
      : script_(std::move(script)), type_(type), status_(status) {}
  ~RecordingReceiver() override { script_->Add("close"); }

  int FrontendType() override { return type_; }
  uint32_t StatusWord() override { return status_; }
  void SetChannel(const zv::ttusb::TuneRequest& r) override {
    char line[128];
    std::snprintf(line, sizeof line, "channel %u %u %u tone=%d %dV", r.frequency_khz, r.symbol_rate,
                  r.lnb_khz, r.tone ? 1 : 0, r.voltage);
    script_->Add(line);
  }
  bool ReadState(zv::ttusb::SignalState* state) override {
    Script::State s;
    {
      std::lock_guard<std::mutex> guard(script_->lock);
      s = script_->states.front();
      if (script_->states.size() > 1) script_->states.pop_front();
      script_->log.push_back("state");
    }
    if (script_->on_state) script_->on_state();
    state->locked = s.locked;
    state->snr_tenths = s.snr;
    state->snr_relative = s.relative;
    return s.ok;
  }
  void SendDiSEqC(const uint8_t* bytes, int length, int burst) override {
    std::string line = "diseqc";
    char hex[8];
    for (int i = 0; i < length; ++i) {
      std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
      line += hex;
    }
    script_->Add(line + " burst=" + std::to_string(burst));
  }
  void EnableIsoStream(int bandwidth) override { script_->Add("iso " + std::to_string(bandwidth)); }
  void RecordOnOff(bool on) override { script_->Add(on ? "record on" : "record off"); }
  int Read(uint8_t* buffer, int size) override {
    std::lock_guard<std::mutex> guard(script_->lock);
    script_->read_sizes.push_back(size);
    script_->log.push_back("read");
    if (script_->empty_reads > 0) {
      --script_->empty_reads;
      return 0;
    }
    if (script_->full_reads_left == 0) return 0;
    if (script_->full_reads_left > 0) --script_->full_reads_left;
    int n = std::min(script_->packets_per_read, size / 188);
    for (int i = 0; i < n; ++i) Packet(script_->next_packet++, buffer + i * 188);
    return n * 188;
  }

 private:
  std::shared_ptr<Script> script_;
  int type_;
  uint32_t status_;
};

struct ReceiverSpec {
  int type = zv::ttusb::kFrontendDvbS;
  uint32_t status = 0;
  bool opens = true;
};

class RecordingBackend : public zv::ttusb::ReceiverBackend {
 public:
  RecordingBackend(std::shared_ptr<Script> script, std::vector<ReceiverSpec> receivers)
      : script_(std::move(script)), receivers_(std::move(receivers)) {}
  int Count() override { return static_cast<int>(receivers_.size()); }
  std::unique_ptr<zv::ttusb::Receiver> Open(int index) override {
    script_->Add("open " + std::to_string(index));
    if (!receivers_[static_cast<size_t>(index)].opens) return nullptr;
    const ReceiverSpec& r = receivers_[static_cast<size_t>(index)];
    return std::make_unique<RecordingReceiver>(script_, r.type, r.status);
  }

 private:
  std::shared_ptr<Script> script_;
  std::vector<ReceiverSpec> receivers_;
};

}  // namespace zv::ttusb20::test

#endif  // ZARVELON_TESTS_TTUSB20_RECORDING_RECEIVER_H_
