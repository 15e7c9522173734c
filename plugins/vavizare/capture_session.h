// One run of the FireWire plug-in's stream: read the settings beside the
// plug-in, take the capture path they name, deliver into the host's ring
// until fStop. Runs on the stream thread, between the handshake's entry and
// exit steps.
#ifndef ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_
#define ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_

#include <string>

#include "zarvelon/records.h"

namespace zv::avc {
class FirewireSystem;
}

namespace zv::vavizare {

inline constexpr char kCaption[] = "Firewire D-VHS Interface";
inline constexpr char kNoDeviceText[] = "Unable to locate Firewire Capture Device";

struct CaptureEnvironment {
  std::string settings_path;  // the settings file to read
#ifndef _WIN32
  zv::avc::FirewireSystem* firewire = nullptr;  // the kernel's when null
#endif
};

// The settings file beside this plug-in's module.
std::string DefaultSettingsPath();

void RunCaptureSession(SourceContext* ctx, const CaptureEnvironment& env);

}  // namespace zv::vavizare

#endif  // ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_
