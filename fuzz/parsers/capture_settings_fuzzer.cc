// The FireWire plug-in's settings file (Zarvelon_VaviZARE.ini), loaded from
// disk as the plug-in loads it. Invariants: the file and its text parse
// alike; the sample size stays in 1..1024 packets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/avc/capture_settings.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::string path = zv::fuzz::ScratchPath("capture_settings");
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  zv::fuzz::WriteScratch(path, text);
  zv::avc::SettingsResult loaded = zv::avc::LoadCaptureSettings(path);
  zv::avc::SettingsResult parsed = zv::avc::ParseCaptureSettings(text);
  ZV_FUZZ_CHECK(loaded.error == parsed.error);
  ZV_FUZZ_CHECK(loaded.settings.source == parsed.settings.source);
  ZV_FUZZ_CHECK(loaded.settings.file == parsed.settings.file);
  ZV_FUZZ_CHECK(parsed.settings.sample_packets >= 1 && parsed.settings.sample_packets <= 1024);
  return 0;
}
