// SimulatedDeck: a D-VHS deck without hardware. It plays a file of 188-byte
// transport packets (or a generated stream) out as 192-byte source packets,
// sample_packets of them to a sample, into a SampleSink: paced at the
// configured bit rate, or as fast as the sink takes them.
//
// Each source packet header carries a running 25-bit time stamp, as a deck's
// would (the sink drops it). A file whose length is not a multiple of 188
// plays its whole packets; the fragment is counted and logged.
//
// Runs on the plug-in's stream thread; not thread-safe.
#ifndef ZARVELON_DEVICES_AVC_SIMULATED_DECK_H_
#define ZARVELON_DEVICES_AVC_SIMULATED_DECK_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/avc/capture_settings.h"
#include "devices/avc/sample_sink.h"
#include "zarvelon/platform_types.h"

namespace zv::ts {
class TransportStreamGenerator;
}

namespace zv::avc {

class SimulatedDeck {
 public:
  explicit SimulatedDeck(const CaptureSettings& settings);
  ~SimulatedDeck();
  SimulatedDeck(const SimulatedDeck&) = delete;
  SimulatedDeck& operator=(const SimulatedDeck&) = delete;

  // Opens the file (when one is set). On failure *error says why.
  bool Open(std::string* error);

  // Plays until *stop is non-zero or the tape ends. Returns true when the
  // tape ended (every packet played), false when stopped first.
  bool Play(SampleSink* sink, const volatile int* stop);

  uint64_t packets_played() const { return packets_played_; }
  uint64_t fragment_bytes() const { return fragment_bytes_; }

 private:
  // Fills sample_ with up to sample_packets source packets; returns the
  // count, 0 at the end of the tape.
  size_t NextSample();
  size_t ReadFilePackets(size_t wanted);
  void WaitForSchedule(uint64_t start_ms, const volatile int* stop);

  CaptureSettings settings_;
  HANDLE file_ = nullptr;
  std::unique_ptr<zv::ts::TransportStreamGenerator> generator_;
  std::vector<uint8_t> sample_;
  std::vector<uint8_t> staging_;  // 188-byte packets read from the file
  size_t staged_ = 0;             // bytes in staging_ not yet played
  bool file_ended_ = false;
  uint64_t packets_played_ = 0;
  uint64_t fragment_bytes_ = 0;
};

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_SIMULATED_DECK_H_
