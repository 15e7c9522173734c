/*
 * Produces the test stream's bytes through a staging buffer that is refilled from the generator or
 * the file whenever it has been handed out. Open chooses the source and must succeed before the
 * first Read. Refill cuts the data at the packet limit and spoils sync bytes in place, so Read
 * only copies. The stream offset ties these steps together, and the end, once reached, is final.
 */
#include "plugins/testsource/test_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace zv::testsource {
namespace {
constexpr size_t kStagingPackets = 256;
}  // namespace

TestStream::TestStream(const TestSourceOptions& options)
    : options_(options),
      packet_size_(options.packet_size),
      staging_(kStagingPackets * 204),
      limit_(options.packets > 0 ? options.packets * static_cast<uint64_t>(options.packet_size)
                                 : UINT64_MAX) {}

TestStream::~TestStream() {
  if (file_ != nullptr) plat::CloseFile(file_);
}

bool TestStream::Open() {
  if (options_.file.empty()) {
    zv::ts::GeneratorConfig config;
    config.packet_size = packet_size_;
    config.seed = options_.seed;
    generator_ = std::make_unique<zv::ts::TransportStreamGenerator>(config);
    return true;
  }
  file_ = plat::OpenFileForRead(options_.file.c_str());
  return file_ != nullptr;
}

bool TestStream::Refill() {
  uint64_t start = offset_;
  staged_ = 0;
  taken_ = 0;
  if (generator_ != nullptr) {
    staged_ =
        generator_->Fill(staging_.data(), kStagingPackets) * static_cast<size_t>(packet_size_);
  } else {
    int n = plat::ReadFile(file_, staging_.data(), static_cast<int>(staging_.size()));
    staged_ = n > 0 ? static_cast<size_t>(n) : 0;
  }
  // With 10 packets of 188 bytes the limit is 1880, so a first fill of 48128 is cut to 1880 and
  // the next one to 0, which ends the stream.
  if (limit_ - start < staged_) staged_ = static_cast<size_t>(limit_ - start);
  // The sync byte follows the 4-byte prefix of 192-byte packets.
  uint64_t sync_offset = packet_size_ == 192 ? 4 : 0;
  const std::vector<uint64_t>& corrupt = options_.corrupt;
  // Relies on ascending packet numbers, since the cursor never goes back. Packet 300 of 188 bytes
  // lies at 56400, index 8272 of the second generated fill.
  while (next_corrupt_ < corrupt.size()) {
    uint64_t at = corrupt[next_corrupt_] * static_cast<uint64_t>(packet_size_) + sync_offset;
    if (at >= start + staged_) break;
    if (at >= start) staging_[static_cast<size_t>(at - start)] ^= 0xFF;
    ++next_corrupt_;
  }
  return staged_ > 0;
}

size_t TestStream::Read(uint8_t* out, size_t max) {
  size_t done = 0;
  while (done < max && !at_end_) {
    if (taken_ == staged_ && !Refill()) {
      at_end_ = true;
      break;
    }
    size_t n = std::min(max - done, staged_ - taken_);
    std::memcpy(out + done, staging_.data() + taken_, n);
    taken_ += n;
    done += n;
    offset_ += n;
  }
  return done;
}

}  // namespace zv::testsource
