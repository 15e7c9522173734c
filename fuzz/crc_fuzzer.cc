// CRC-32/MPEG-2 by every method the processor has against the table, on
// arbitrary bytes: the first input byte picks the offset into the input (so
// every alignment comes up), the next four the register to continue from.
// Invariant: every method gives the table's register, whole and when the
// input is cut in two at any point.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/crc32.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 5) return 0;
  uint32_t start = 0;
  std::memcpy(&start, bytes + 1, 4);
  const size_t offset = 5 + bytes[0] % 64;
  if (offset > size) return 0;
  const uint8_t* data = bytes + offset;
  const size_t length = size - offset;
  const uint32_t expected = zv::Crc32Mpeg2Tables(data, length, start);
  const size_t cut = length == 0 ? 0 : bytes[0] * length / 255;
  for (zv::CrcMethod method : zv::CrcMethodsAvailable()) {
    ZV_FUZZ_CHECK(zv::Crc32Mpeg2With(method, data, length, start) == expected);
    const uint32_t first = zv::Crc32Mpeg2With(method, data, cut, start);
    ZV_FUZZ_CHECK(zv::Crc32Mpeg2With(method, data + cut, length - cut, first) == expected);
  }
  ZV_FUZZ_CHECK(zv::Crc32Mpeg2(data, length, start) == expected);
  return 0;
}
