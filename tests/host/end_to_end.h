// Shared pieces of the end-to-end tests: the generated stream as the test
// source makes it, and where the synchroniser starts delivering it.
#ifndef ZARVELON_TESTS_HOST_END_TO_END_H_
#define ZARVELON_TESTS_HOST_END_TO_END_H_

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"

namespace zv::e2e {

// The 188-byte packets 0..count-1 of the test source's generated stream.
inline std::vector<uint8_t> GeneratedPackets(int packet_size, uint32_t seed, uint64_t count) {
  zv::ts::GeneratorConfig config;
  config.packet_size = packet_size;
  config.seed = seed;
  zv::ts::TransportStreamGenerator generator(config);
  std::vector<uint8_t> raw(static_cast<size_t>(count) * static_cast<size_t>(packet_size));
  generator.Fill(raw.data(), static_cast<size_t>(count));
  std::vector<uint8_t> out(static_cast<size_t>(count) * 188);
  size_t prefix = packet_size == 192 ? 4 : 0;
  for (size_t n = 0; n < count; ++n) {
    std::memcpy(&out[n * 188], &raw[n * static_cast<size_t>(packet_size) + prefix], 188);
  }
  return out;
}

constexpr uint64_t kPacketsPerBuffer = 174;
constexpr uint64_t kDroppedBuffers = 10;

// The first packet the search reads after an 8192-byte window that begins
// at a packet start (or at the prefix of a 192-byte packet).
inline uint64_t PacketAfterWindow(int packet_size) {
  uint64_t i = packet_size == 192 ? 4 : 0, d = static_cast<uint64_t>(packet_size);
  return (8192 - i) / d + 1;
}

// The first packet the host receives after the synchroniser starts.
inline uint64_t FirstDelivered(int packet_size) {
  return PacketAfterWindow(packet_size) + kDroppedBuffers * kPacketsPerBuffer;
}

inline std::string BinFolder() {
  char path[1024];
  int n = zv::plat::ModuleFileName(nullptr, path, sizeof path);
  std::string s(path, n > 0 ? static_cast<size_t>(n) : 0);
  return s.substr(0, s.find_last_of("/\\") + 1);
}

inline std::string LibraryPath(const char* name) {
#ifdef _WIN32
  return BinFolder() + name + ".dll";
#else
  return BinFolder() + "lib" + name + ".so";
#endif
}

}  // namespace zv::e2e

#endif  // ZARVELON_TESTS_HOST_END_TO_END_H_
