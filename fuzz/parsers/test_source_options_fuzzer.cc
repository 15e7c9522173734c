// The test source's options ("file=... packet=188 chunk=1000-9000 ...").
// Invariants: a refused line changes nothing; an accepted one has a packet
// size of 188, 192 or 204, chunks in 1..1048576 with the least first, and
// the packets to spoil in ascending order; parsing what was accepted again
// gives the same options.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "plugins/testsource/test_source_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::string text(reinterpret_cast<const char*>(bytes), size);
  text = text.substr(0, text.find('\0'));
  zv::testsource::TestSourceOptions options;
  std::string error;
  if (!zv::testsource::ParseTestSourceOptions(text.c_str(), &options, &error)) {
    // A refused line leaves the options as they were.
    const zv::testsource::TestSourceOptions fresh;
    ZV_FUZZ_CHECK(options.file == fresh.file && options.packet_size == fresh.packet_size &&
                  options.corrupt == fresh.corrupt && options.rate == fresh.rate);
    return 0;
  }
  ZV_FUZZ_CHECK(options.packet_size == 188 || options.packet_size == 192 ||
                options.packet_size == 204);
  ZV_FUZZ_CHECK(options.chunk_min >= 1 && options.chunk_min <= options.chunk_max &&
                options.chunk_max <= zv::testsource::kMaxChunk);
  ZV_FUZZ_CHECK(std::is_sorted(options.corrupt.begin(), options.corrupt.end()));
  ZV_FUZZ_CHECK(options.seconds >= 0 && options.seconds <= 1e7);
  zv::testsource::TestSourceOptions again;
  ZV_FUZZ_CHECK(zv::testsource::ParseTestSourceOptions(text.c_str(), &again, &error));
  ZV_FUZZ_CHECK(again.file == options.file && again.packet_size == options.packet_size &&
                again.chunk_min == options.chunk_min && again.corrupt == options.corrupt &&
                again.rate == options.rate && again.packets == options.packets);
  return 0;
}
