// The Linux paths: firewire-cdev. DirectShow exists only on Windows.
#include "devices/avc/capture_path.h"
#include "devices/avc/linux/firewire_deck.h"
#include "devices/avc/linux/firewire_system.h"
#include "devices/avc/sample_sink.h"
#include "platform/platform.h"

namespace zv::avc {
namespace {

class FirewireCapture : public CapturePath {
 public:
  explicit FirewireCapture(FirewireSystem* system) : system_(system) {}

  CaptureResult Run(SourceContext* ctx, const volatile int* stop) override {
    FirewireDeck deck(system_);
    CaptureResult result;
    if (!deck.Find()) {
      result.end = CaptureResult::End::kNoDevice;
      return result;
    }
    std::string error;
    if (!deck.Connect(&error)) {
      result.end = CaptureResult::End::kFailed;
      result.error = "Firewire capture: " + error;
      return result;
    }
    zv::plat::DebugPrintf("vavizare: receiving from %s on channel %d\n", deck.device_path().c_str(),
                          deck.channel());
    SampleSink sink(ctx);
    // A reception that breaks off ends the stream like a stop; the host sees
    // the end marker and the reason goes to the debug channel.
    if (!deck.Receive(&sink, stop, &error)) zv::plat::DebugPrintf("vavizare: %s\n", error.c_str());
    deck.Disconnect();
    return result;
  }

 private:
  FirewireSystem* system_;
};

}  // namespace

std::unique_ptr<CapturePath> CreateNativeCapturePath(CaptureSource source,
                                                     const CaptureDevices& devices,
                                                     std::string* error) {
  if (source == CaptureSource::kFirewire) {
    return std::make_unique<FirewireCapture>(devices.firewire != nullptr ? devices.firewire
                                                                         : &KernelFirewire());
  }
  *error = "DirectShow capture is not available on this system";
  return nullptr;
}

}  // namespace zv::avc
