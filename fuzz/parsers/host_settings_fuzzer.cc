// The reference host's settings file, loaded from disk as the host loads it.
// Invariant: what the host writes back reads back as itself (saving the
// settings twice gives the same file).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_file.h"
#include "host/host_settings.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::string path = zv::fuzz::ScratchPath("host_settings");
  zv::fuzz::WriteScratch(path, std::string(reinterpret_cast<const char*>(bytes), size));
  std::string text;
  ZV_FUZZ_CHECK(zv::plat::ReadWholeFile(path.c_str(), &text));
  auto first = std::make_unique<HostContext>();
  std::memset(first.get(), 0, sizeof(HostContext));
  zv::host::ApplyDefaultSettings(first.get());
  zv::host::ApplySettings(text, first.get());
  const std::string saved = zv::host::FormatSettings(*first);

  auto second = std::make_unique<HostContext>();
  std::memset(second.get(), 0, sizeof(HostContext));
  zv::host::ApplyDefaultSettings(second.get());
  zv::host::ApplySettings(saved, second.get());
  ZV_FUZZ_CHECK(zv::host::FormatSettings(*second) == saved);
  return 0;
}
