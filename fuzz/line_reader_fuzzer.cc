// SourceHelper_ReadLine and the CSV line reader on arbitrary files, with a
// buffer size taken from the first input byte. Invariants: every result is
// terminated within the buffer and equals its length; no line holds a line
// end; all lines together are the file without its CR and LF bytes; at the
// end of the file a read returns 0.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "sourcehelper/core/services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::string path = zv::fuzz::ScratchPath("lines");
  if (size < 1) return 0;
  // Sizes below 3 hold no character: such a read never moves on.
  const int buffer_size = 3 + bytes[0] % 300;
  const bool csv = (bytes[0] & 0x80) != 0 && bytes[0] % 2 == 0;
  std::string contents(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  zv::fuzz::WriteScratch(path, contents);

  HANDLE file = zv::plat::OpenFileForRead(path.c_str());
  ZV_FUZZ_CHECK(file != nullptr);
  std::vector<char> line(static_cast<size_t>(buffer_size) + 1);
  std::string joined;
  // Each read takes at least one byte until the end: size reads suffice.
  for (size_t i = 0; i <= contents.size(); ++i) {
    line[static_cast<size_t>(buffer_size)] = '\x5A';
    int n = csv ? zv::core::ReadCsvLine(file, line.data(), buffer_size)
                : zv::core::ReadLine(file, line.data(), buffer_size);
    ZV_FUZZ_CHECK(n >= 0 && n <= buffer_size - 2);
    ZV_FUZZ_CHECK(line[static_cast<size_t>(n)] == '\0');
    ZV_FUZZ_CHECK(line[static_cast<size_t>(buffer_size)] == '\x5A');
    ZV_FUZZ_CHECK(std::memchr(line.data(), '\r', static_cast<size_t>(n)) == nullptr);
    ZV_FUZZ_CHECK(std::memchr(line.data(), '\n', static_cast<size_t>(n)) == nullptr);
    joined.append(line.data(), static_cast<size_t>(n));
  }
  ZV_FUZZ_CHECK(zv::core::ReadLine(file, line.data(), buffer_size) == 0);
  zv::plat::CloseFile(file);

  std::string expected;
  for (char c : contents) {
    if (c != '\r' && c != '\n') expected += c;
  }
  // A NUL byte inside a line is stored like any other byte.
  ZV_FUZZ_CHECK(joined == expected);
  return 0;
}
