#include "devices/avc/capture_path.h"

#include "base/shared_word.h"
#include "devices/avc/sample_sink.h"
#include "devices/avc/simulated_deck.h"
#include "platform/platform.h"

namespace zv::avc {
namespace {

class SimulatedCapture : public CapturePath {
 public:
  explicit SimulatedCapture(const CaptureSettings& settings) : settings_(settings) {}

  CaptureResult Run(SourceContext* ctx, const volatile int* stop) override {
    SimulatedDeck deck(settings_);
    CaptureResult result;
    std::string error;
    if (!deck.Open(&error)) {
      result.end = CaptureResult::End::kFailed;
      result.error = "Simulated deck: " + error;
      return result;
    }
    SampleSink sink(ctx);
    // At the end of the tape the deck falls silent, as a real one does; the
    // stream ends when the host stops it.
    if (deck.Play(&sink, stop)) {
      while (zv::LoadShared(stop) == 0) zv::plat::Sleep(10);
    }
    return result;
  }

 private:
  CaptureSettings settings_;
};

}  // namespace

std::unique_ptr<CapturePath> CreateCapturePath(const CaptureSettings& settings,
                                               const CaptureDevices& devices, std::string* error) {
  if (settings.source == CaptureSource::kSimulated) {
    return std::make_unique<SimulatedCapture>(settings);
  }
  return CreateNativeCapturePath(settings.source, devices, error);
}

}  // namespace zv::avc
