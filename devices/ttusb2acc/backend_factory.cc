/*
 * Maps a settings value to a backend object and hands the one made from a settings file to the
 * device library. Installing runs on failure too, with null, so an earlier backend does not stay
 * in place.
 */
#include "devices/ttusb2acc/backend_factory.h"

#include "devices/ttusb2acc/simulated/simulated_receiver.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#ifndef _WIN32
#include "devices/ttusb2acc/linuxdvb/linux_dvb_receiver.h"
#endif

namespace zv::ttusb {

std::unique_ptr<ReceiverBackend> CreateBackend(const ReceiverSettings& settings,
                                               std::string* error) {
  switch (settings.backend) {
    case Backend::kSimulated:
      return std::make_unique<SimulatedBackend>(settings);
    case Backend::kLinuxDvb:
#ifdef _WIN32
      *error = "backend=linuxdvb exists only on Linux; on Windows use backend=simulated";
      return nullptr;
#else
      return std::make_unique<LinuxDvbBackend>();
#endif
    case Backend::kNone:
      break;
  }
  *error = "no backend chosen";
  return nullptr;
}

bool InstallBackendFromFile(const std::string& path, std::string* error) {
  SettingsResult loaded = LoadReceiverSettings(path);
  if (!loaded.error.empty()) {
    InstallBackend(nullptr);
    *error = loaded.error;  // names the path once
    return false;
  }
  std::unique_ptr<ReceiverBackend> backend = CreateBackend(loaded.settings, error);
  // Taken before the move, which leaves the pointer null.
  bool made = backend != nullptr;
  InstallBackend(std::move(backend));
  // CreateBackend's messages lack the path, unlike those of a failed load, so it is put in front
  // here.
  if (!made) *error = path + ": " + *error;
  return made;
}

}  // namespace zv::ttusb
