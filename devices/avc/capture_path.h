// The seam between the FireWire plug-in and what captures: one CapturePath
// per stream run, made by CreateCapturePath from the settings. Paths: the
// simulated deck on every target, DirectShow on Windows (win32/), the
// kernel's firewire-cdev interface on Linux (linux/). Each hands its samples
// to a SampleSink, so the host's ring is filled the same way by all.
//
// Run is called on the plug-in's stream thread only.
#ifndef ZARVELON_DEVICES_AVC_CAPTURE_PATH_H_
#define ZARVELON_DEVICES_AVC_CAPTURE_PATH_H_

#include <memory>
#include <string>

#include "devices/avc/capture_settings.h"
#include "zarvelon/records.h"

namespace zv::avc {

class FirewireSystem;

// How a run ended. kEnded: it captured until *stop (or ended on its own
// after a debug line, such as a sink the graph would not take); kNoDevice:
// no deck was found; kFailed: error says why, for the user.
struct CaptureResult {
  enum class End { kEnded, kNoDevice, kFailed };
  End end = End::kEnded;
  std::string error;
};

class CapturePath {
 public:
  virtual ~CapturePath() = default;
  // Delivers the deck's samples into ctx's ring until *stop is non-zero.
  virtual CaptureResult Run(SourceContext* ctx, const volatile int* stop) = 0;
};

// What a path uses in place of the system's own devices (tests).
struct CaptureDevices {
  FirewireSystem* firewire = nullptr;  // firewire-cdev: the kernel's when null
};

// The path the settings name. Null with *error set when this platform has no
// such path: never the simulation in its place.
std::unique_ptr<CapturePath> CreateCapturePath(const CaptureSettings& settings,
                                               const CaptureDevices& devices, std::string* error);

// The platform's own paths (win32/ or linux/): DirectShow or firewire-cdev,
// or null with *error set for the other one.
std::unique_ptr<CapturePath> CreateNativeCapturePath(CaptureSource source,
                                                     const CaptureDevices& devices,
                                                     std::string* error);

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_CAPTURE_PATH_H_
