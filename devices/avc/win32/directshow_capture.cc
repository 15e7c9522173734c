// The Windows paths: DirectShow. firewire-cdev exists only on Linux.
#include <objbase.h>

#include "devices/avc/capture_path.h"
#include "devices/avc/win32/capture_graph.h"

namespace zv::avc {
namespace {

IBaseFilter* TapeDevice(void*) { return ds::FindTapeCaptureFilter(); }

class DirectShowCapture : public CapturePath {
 public:
  CaptureResult Run(SourceContext* ctx, const volatile int* stop) override {
    CoInitialize(nullptr);
    ds::GraphOutcome outcome = ds::RunCaptureGraph(ctx, TapeDevice, nullptr, stop);
    CoUninitialize();
    CaptureResult result;
    // A graph or sink that could not be made has written its debug line.
    if (outcome == ds::GraphOutcome::kNoDevice) result.end = CaptureResult::End::kNoDevice;
    return result;
  }
};

}  // namespace

std::unique_ptr<CapturePath> CreateNativeCapturePath(CaptureSource source, const CaptureDevices&,
                                                     std::string* error) {
  if (source == CaptureSource::kDirectShow) return std::make_unique<DirectShowCapture>();
  *error = "firewire-cdev capture is not available on this system";
  return nullptr;
}

}  // namespace zv::avc
