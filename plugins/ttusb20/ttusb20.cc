// Zarvelon_TTUSB20: the source plug-in for the USB 2.0 DVB-S receiver. The
// work is in UsbSource; the exports are the shared ones
// (plugins/common/plugin_exports.h). The receiver backend comes from
// "Zarvelon_TTUSB20.ini" beside the plug-in
// (devices/ttusb2acc/receiver_settings.h), read by the first Init.
#include <string>

#include "devices/ttusb2acc/backend_factory.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#include "platform/data_folders.h"
#include "platform/platform.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/ttusb20/usb_source.h"
#include "zarvelon/sourcehelper.h"

namespace {

std::string SettingsPath() {
  return zv::plat::SettingsFileOf(
      zv::plat::ModuleFolder(zv::plat::ModuleOfAddress(reinterpret_cast<const void*>(&SettingsPath))),
      zv::ttusb::kSettingsFileName);
}

class Ttusb20Plugin final : public zv::ttusb20::UsbSource {
 public:
  Ttusb20Plugin() : UsbSource(&SourceHelper_DVBSTuneDialog) {}

  int Init(SourceContext* ctx) override {
    if (ctx == nullptr) return 0;
    if (!zv::ttusb::HasBackend()) {
      std::string error;
      if (!zv::ttusb::InstallBackendFromFile(SettingsPath(), &error)) {
        zv::plat::DebugPrintf("TTUSB20: %s\n", error.c_str());
      }
    }
    return UsbSource::Init(ctx);
  }
};

zv::plugin::Source& ThePlugin() {
  static Ttusb20Plugin source;
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("TTUSB20", ThePlugin())
