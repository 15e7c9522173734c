// The USB plug-in's settings file (Zarvelon_TTUSB20.ini), loaded from disk
// as the plug-in loads it. Invariants: a file with an error gives the empty
// settings (no backend) and names a line; parsing is deterministic; every
// input with a satellite names one that exists.
#include <cstddef>
#include <cstdint>
#include <string>

#include "devices/ttusb2acc/receiver_settings.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::string path = zv::fuzz::ScratchPath("receiver_settings");
  const std::string text(reinterpret_cast<const char*>(bytes), size);
  zv::fuzz::WriteScratch(path, text);
  zv::ttusb::SettingsResult loaded = zv::ttusb::LoadReceiverSettings(path);
  zv::ttusb::SettingsResult parsed = zv::ttusb::ParseReceiverSettings(text);
  // The file's errors are the text's, behind the file's name.
  ZV_FUZZ_CHECK(loaded.error == (parsed.error.empty() ? parsed.error : path + ": " + parsed.error));
  ZV_FUZZ_CHECK(loaded.settings.backend == parsed.settings.backend);
  if (!parsed.error.empty()) {
    ZV_FUZZ_CHECK(parsed.settings.backend == zv::ttusb::Backend::kNone);
    return 0;
  }
  const zv::ttusb::SimulationSettings& sim = parsed.settings.simulation;
  for (const zv::ttusb::InputSettings& input : sim.inputs) {
    if (!input.present || input.motor) continue;
    ZV_FUZZ_CHECK(sim.FindSatellite(input.satellite) != nullptr);
  }
  return 0;
}
