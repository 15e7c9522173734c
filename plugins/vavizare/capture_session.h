// One run of the FireWire plug-in's stream: read the settings beside the
// plug-in, take the capture path they name (devices/avc/capture_path.h),
// deliver into the host's ring until fStop. Runs on the stream thread, between the handshake's
// entry and exit steps.
#ifndef ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_
#define ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_

#include <string>

#include "devices/avc/capture_path.h"
#include "zarvelon/records.h"

namespace zv::vavizare {

inline constexpr char kCaption[] = "Firewire D-VHS Interface";
inline constexpr char kNoDeviceText[] = "Unable to locate Firewire Capture Device";

struct CaptureEnvironment {
  std::string settings_path;        // the settings file to read
  zv::avc::CaptureDevices devices;  // the system's own when empty
};

// The settings file beside this plug-in's module.
std::string DefaultSettingsPath();

void RunCaptureSession(SourceContext* ctx, const CaptureEnvironment& env);

}  // namespace zv::vavizare

#endif  // ZARVELON_PLUGINS_VAVIZARE_CAPTURE_SESSION_H_
