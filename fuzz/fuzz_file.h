// A scratch file per fuzzing process: the parsers under test read files
// through the platform layer, so each input is written to disk first.
#ifndef ZARVELON_FUZZ_FUZZ_FILE_H_
#define ZARVELON_FUZZ_FUZZ_FILE_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace zv::fuzz {

inline std::string ScratchPath(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr && folder[0] != '\0' ? folder : "/tmp") + "/zv_fuzz_" +
         name + "_" + std::to_string(getpid());
}

// Plain write, no sync: the fuzzer runs thousands of inputs a second.
inline void WriteScratch(const std::string& path, std::string_view bytes) {
  HANDLE file = plat::CreateFileForWrite(path.c_str());
  if (file == nullptr || !plat::WriteFile(file, bytes.data(), static_cast<int>(bytes.size()))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::abort();
  }
  plat::CloseFile(file);
}

// A broken invariant: libFuzzer keeps the input that caused it.
#define ZV_FUZZ_CHECK(condition)                                                         \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

}  // namespace zv::fuzz

#endif  // ZARVELON_FUZZ_FUZZ_FILE_H_
