#include "plugins/vavizare/capture_session.h"

#include <memory>

#include "devices/avc/capture_settings.h"
#include "platform/data_folders.h"
#include "platform/platform.h"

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

}  // namespace

std::string DefaultSettingsPath() {
  return zv::plat::SettingsFileOf(zv::plat::ModuleFolder(zv::plat::ModuleOfAddress(
                                      reinterpret_cast<const void*>(&RunCaptureSession))),
                                  zv::avc::kSettingsFileName);
}

void RunCaptureSession(SourceContext* ctx, const CaptureEnvironment& env) {
  zv::avc::SettingsResult loaded = zv::avc::LoadCaptureSettings(env.settings_path);
  if (!loaded.error.empty()) {
    ReportFailure(ctx, std::string(zv::avc::kSettingsFileName) + ": " + loaded.error);
    return;
  }
  std::string error;
  std::unique_ptr<zv::avc::CapturePath> path =
      zv::avc::CreateCapturePath(loaded.settings, env.devices, &error);
  if (path == nullptr) {
    ReportFailure(ctx, error);
    return;
  }
  // The flag goes in by address, so a stop raised during the run can still be seen.
  zv::avc::CaptureResult result = path->Run(ctx, &ctx->fStop);
  // An end that is neither of these two returns without a message.
  if (result.end == zv::avc::CaptureResult::End::kNoDevice) ReportNoDevice(ctx);
  if (result.end == zv::avc::CaptureResult::End::kFailed) ReportFailure(ctx, result.error);
}

}  // namespace zv::vavizare
