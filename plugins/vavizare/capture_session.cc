#include "plugins/vavizare/capture_session.h"

#include "devices/avc/capture_settings.h"
#include "devices/avc/sample_sink.h"
#include "devices/avc/simulated_deck.h"
#include "platform/platform.h"
#include "sourcehelper/core/shared_word.h"

#ifdef _WIN32
#include "devices/avc/win32/capture_graph.h"
#else
#include "devices/avc/linux/firewire_deck.h"
#include "devices/avc/linux/firewire_system.h"
#endif

namespace zv::vavizare {
namespace {

// The missing deck is reported even when fQuiet is set.
void ReportNoDevice(SourceContext* ctx) {
  zv::plat::MessageBox(ctx->hParentWnd, kNoDeviceText, kCaption,
                       zv::plat::kMbOk | zv::plat::kMbIconError);
}

// Other failures of our own: a debug line, and a message unless fQuiet.
void ReportFailure(SourceContext* ctx, const std::string& text) {
  zv::plat::DebugPrintf("vavizare: %s\n", text.c_str());
  if (ctx->fQuiet == 0) {
    zv::plat::MessageBox(ctx->hParentWnd, text.c_str(), kCaption,
                         zv::plat::kMbOk | zv::plat::kMbIconError);
  }
}

void WaitForStop(SourceContext* ctx) {
  while (zv::LoadShared(&ctx->fStop) == 0) zv::plat::Sleep(10);
}

void RunSimulated(SourceContext* ctx, const zv::avc::CaptureSettings& settings) {
  zv::avc::SimulatedDeck deck(settings);
  std::string error;
  if (!deck.Open(&error)) {
    ReportFailure(ctx, "Simulated deck: " + error);
    return;
  }
  zv::avc::SampleSink sink(ctx);
  // At the end of the tape the deck falls silent, as a real one does; the
  // stream ends when the host stops it.
  if (deck.Play(&sink, &ctx->fStop)) WaitForStop(ctx);
}

#ifdef _WIN32
IBaseFilter* TapeDevice(void*) { return zv::avc::ds::FindTapeCaptureFilter(); }

void RunDirectShow(SourceContext* ctx) {
  CoInitialize(nullptr);
  zv::avc::ds::GraphOutcome outcome =
      zv::avc::ds::RunCaptureGraph(ctx, TapeDevice, nullptr, &ctx->fStop);
  if (outcome == zv::avc::ds::GraphOutcome::kNoDevice) ReportNoDevice(ctx);
  CoUninitialize();
}
#else
void RunFirewire(SourceContext* ctx, zv::avc::FirewireSystem* system) {
  zv::avc::FirewireDeck deck(system != nullptr ? system : &zv::avc::KernelFirewire());
  if (!deck.Find()) {
    ReportNoDevice(ctx);
    return;
  }
  std::string error;
  if (!deck.Connect(&error)) {
    ReportFailure(ctx, "Firewire capture: " + error);
    return;
  }
  zv::plat::DebugPrintf("vavizare: receiving from %s on channel %d\n", deck.device_path().c_str(),
                        deck.channel());
  zv::avc::SampleSink sink(ctx);
  if (!deck.Receive(&sink, &ctx->fStop, &error)) {
    zv::plat::DebugPrintf("vavizare: %s\n", error.c_str());
  }
  deck.Disconnect();
}
#endif

}  // namespace

std::string DefaultSettingsPath() {
  char module[1024] = {};
  int length = zv::plat::ModuleFileName(
      zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&RunCaptureSession)), module,
      static_cast<int>(sizeof(module)));
  std::string path(module, static_cast<size_t>(length > 0 ? length : 0));
  size_t slash = path.find_last_of("/\\");
  path = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  return path + zv::avc::kSettingsFileName;
}

void RunCaptureSession(SourceContext* ctx, const CaptureEnvironment& env) {
  zv::avc::SettingsResult loaded = zv::avc::LoadCaptureSettings(env.settings_path);
  if (!loaded.error.empty()) {
    ReportFailure(ctx, std::string(zv::avc::kSettingsFileName) + ": " + loaded.error);
    return;
  }
  switch (loaded.settings.source) {
    case zv::avc::CaptureSource::kSimulated:
      RunSimulated(ctx, loaded.settings);
      return;
    case zv::avc::CaptureSource::kDirectShow:
#ifdef _WIN32
      RunDirectShow(ctx);
#else
      ReportFailure(ctx, "DirectShow capture is not available on this system");
#endif
      return;
    case zv::avc::CaptureSource::kFirewire:
#ifdef _WIN32
      ReportFailure(ctx, "firewire-cdev capture is not available on this system");
#else
      RunFirewire(ctx, env.firewire);
#endif
      return;
  }
}

}  // namespace zv::vavizare
