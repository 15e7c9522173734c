// Shared pieces of the end-to-end tests: the generated stream as the test
// source makes it, and where the synchroniser starts delivering it.
#ifndef ZARVELON_TESTS_HOST_END_TO_END_H_
#define ZARVELON_TESTS_HOST_END_TO_END_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#endif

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

inline std::string Slurp(const std::string& path) {
  std::string text;
  zv::plat::ReadWholeFile(path.c_str(), &text);
  return text;
}

struct HostRun {
  int code = -1;
  std::string out, err;
  std::vector<uint8_t> ts;
};

// Runs the host in bin/ (the tests' working folder) with the settings file
// base.ini and its output in base.out, base.err and, with output set,
// base.ts; all of them are gone afterwards.
inline HostRun RunHost(const std::string& base, const std::string& args, bool output) {
  std::string command =
#ifdef _WIN32
      "zarvelon-host.exe"
#else
      "./zarvelon-host"
#endif
      " --settings " +
      base + ".ini --no-status " + (output ? "-o " + base + ".ts " : "") + args + " > " + base +
      ".out 2> " + base + ".err";
  int status = std::system(command.c_str());
  HostRun run;
#ifdef _WIN32
  run.code = status;
#else
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  run.out = Slurp(base + ".out");
  run.err = Slurp(base + ".err");
  std::string ts = Slurp(base + ".ts");
  run.ts.assign(ts.begin(), ts.end());
  for (const char* ext : {".ini", ".out", ".err", ".ts"}) {
    zv::plat::DeleteFile((base + ext).c_str());
  }
  return run;
}

}  // namespace zv::e2e

#endif  // ZARVELON_TESTS_HOST_END_TO_END_H_
