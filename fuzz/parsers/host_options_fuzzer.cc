// The reference host's command line: the input is split at NUL bytes into
// arguments. Invariants: a refused line says why; an accepted one names
// only dialogs the host can open, and plug-in arguments only when given.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "host/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  std::vector<std::string> words(1, "zarvelon-host");
  std::string word;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(bytes[i]);
    }
  }
  if (size > 0) words.push_back(word);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);

  zv::host::HostOptions options;
  std::string error;
  const bool ok =
      zv::host::ParseHostOptions(static_cast<int>(words.size()), argv.data(), &options, &error);
  if (!ok) {
    ZV_FUZZ_CHECK(!error.empty());
    return 0;
  }
  for (const std::string& dialog : options.dialogs) {
    ZV_FUZZ_CHECK(dialog == "tune" || zv::host::DialogExport(dialog) != nullptr);
  }
  if (!options.has_args) ZV_FUZZ_CHECK(options.args.empty());
  ZV_FUZZ_CHECK(options.seconds >= 0);
  return 0;
}
