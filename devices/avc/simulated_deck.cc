/*
 * Plays a transport stream, from a file or from a generator when no file is named, into a sink as
 * samples of time-stamped source packets. Open must succeed before Play, as it picks the origin
 * and sizes the staging buffer. Play then loops: NextSample stages plain packets and wraps them,
 * the sink takes the sample, and packets_played_ moves on to drive the time stamps, the
 * generator's limit and the pacing.
 */
#include "devices/avc/simulated_deck.h"

#include <cstring>

#include "base/shared_word.h"
#include "devices/avc/avc_protocol.h"
#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"

namespace zv::avc {
namespace {

// 24.576 MHz cycle-timer ticks per transport packet at a nominal rate; only
// the counting matters to a receiver here.
constexpr uint32_t kTicksPerPacket = 3072;
// Keeps the stamp to 25 bits, so it wraps: packet 10923 gives 33555456, which becomes 1024.
constexpr uint32_t kTimeStampMask = 0x1FFFFFF;

}  // namespace

SimulatedDeck::SimulatedDeck(const CaptureSettings& settings) : settings_(settings) {
  sample_.resize(static_cast<size_t>(settings_.sample_packets) * kSourcePacketSize);
}

SimulatedDeck::~SimulatedDeck() {
  if (file_ != nullptr) zv::plat::CloseFile(file_);
}

bool SimulatedDeck::Open(std::string* error) {
  staging_.resize(static_cast<size_t>(settings_.sample_packets) * kTransportPacketSize);
  if (settings_.file.empty()) {
    zv::ts::GeneratorConfig config;
    config.packet_size = kTransportPacketSize;
    generator_ = std::make_unique<zv::ts::TransportStreamGenerator>(config);
    return true;
  }
  file_ = zv::plat::OpenFileForRead(settings_.file.c_str());
  if (file_ == nullptr) {
    *error = "cannot open " + settings_.file;
    return false;
  }
  return true;
}

// wanted must not exceed settings_.sample_packets, the number staging_ has room for. Once
// file_ended_ is set the file is not read again, so the call after the last packets returns 0 and
// Play finishes.
size_t SimulatedDeck::ReadFilePackets(size_t wanted) {
  // The platform may return fewer bytes than asked; keep reading until the
  // packets are whole or the file ends.
  size_t need = wanted * kTransportPacketSize;
  while (!file_ended_ && staged_ < need) {
    int got =
        zv::plat::ReadFile(file_, staging_.data() + staged_, static_cast<int>(need - staged_));
    if (got <= 0) {
      file_ended_ = true;
      break;
    }
    staged_ += static_cast<size_t>(got);
  }
  size_t packets = staged_ / kTransportPacketSize;
  if (file_ended_ && staged_ % kTransportPacketSize != 0) {
    fragment_bytes_ = staged_ % kTransportPacketSize;
    zv::plat::DebugPrintf("vavizare: simulated deck: %u bytes after the last whole packet\n",
                          static_cast<unsigned>(fragment_bytes_));
    // The fragment is taken off so that only whole packets remain staged and it is reported once.
    staged_ -= fragment_bytes_;
  }
  return packets;
}

size_t SimulatedDeck::NextSample() {
  size_t wanted = static_cast<size_t>(settings_.sample_packets);
  // A generated_packets of 0 means no limit; otherwise the last sample shrinks to what is left.
  if (generator_ != nullptr && settings_.generated_packets != 0) {
    uint64_t left = settings_.generated_packets - packets_played_;
    if (left < wanted) wanted = static_cast<size_t>(left);
  }
  if (wanted == 0) return 0;
  const uint8_t* packets = nullptr;
  size_t count = 0;
  if (generator_ != nullptr) {
    count = generator_->Fill(staging_.data(), wanted);
    packets = staging_.data();
  } else {
    count = ReadFilePackets(wanted);
    packets = staging_.data();
  }
  for (size_t i = 0; i < count; ++i) {
    uint8_t* out = sample_.data() + i * kSourcePacketSize;
    uint32_t stamp =
        static_cast<uint32_t>((packets_played_ + i) * kTicksPerPacket) & kTimeStampMask;
    WriteBigEndian32(stamp, out);
    std::memcpy(out + kSourcePacketHeaderSize, packets + i * kTransportPacketSize,
                kTransportPacketSize);
  }
  if (generator_ == nullptr) {
    size_t used = count * kTransportPacketSize;
    std::memmove(staging_.data(), staging_.data() + used, staged_ - used);
    staged_ -= used;
  }
  return count;
}

// Waits until the packets played so far are due. At 1504 kbit/s, 1000 packets of 1504 bits are due
// 1000 ms after the start. Working from the total keeps rounding and late wake-ups from adding up.
// bitrate_kbps must not be 0.
void SimulatedDeck::WaitForSchedule(uint64_t start_ms, const volatile int* stop) {
  // bytes * 8 / kbit/s = milliseconds since the start of play.
  uint64_t due = start_ms + packets_played_ * kTransportPacketSize * 8 /
                                static_cast<uint64_t>(settings_.bitrate_kbps);
  while (zv::LoadShared(stop) == 0) {
    uint64_t now = zv::plat::MonotonicMs();
    if (now >= due) return;
    uint64_t wait = due - now;
    // Sleeping at most 10 ms at a time lets a stop take effect quickly.
    zv::plat::Sleep(static_cast<unsigned>(wait < 10 ? wait : 10));
  }
}

// Returns true when the material ran out and false when *stop ended it.
bool SimulatedDeck::Play(SampleSink* sink, const volatile int* stop) {
  uint64_t start_ms = zv::plat::MonotonicMs();
  while (zv::LoadShared(stop) == 0) {
    size_t count = NextSample();
    if (count == 0) return true;
    sink->Take(sample_.data(), static_cast<long>(count * kSourcePacketSize));
    // Counted after NextSample, which stamps from the old total, and before the wait, which needs
    // the new one.
    packets_played_ += count;
    if (settings_.realtime) WaitForSchedule(start_ms, stop);
  }
  return false;
}

}  // namespace zv::avc
