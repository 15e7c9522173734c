// Zarvelon_VaviZARE: the FireWire D-VHS source plug-in. It has no tuner:
// the deck is worked by hand and the plug-in only captures. Every Start
// runs one capture session (capture_session.h) on the shared stream-thread
// handshake.
#include "platform/bounded_text.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/common/stream_thread.h"
#include "plugins/vavizare/capture_session.h"

namespace {

class VaviZareSource final : public zv::plugin::Source {
 public:
  int Init(SourceContext* ctx) override {
    ctx_ = ctx;  // the deck is looked for only when a stream starts
    return 1;
  }
  int Start() override {
    stream_.Start(ctx_, StreamBody, nullptr);
    return 1;
  }
  int Stop() override { return stream_.Stop(); }
  int GetDescription(char* description, char* usage, int* first, int* second, int* third) override {
    if (description != nullptr)
      zv::CopyText(description, ZV_PLUGIN_TEXT_SIZE, "Firewire D-VHS Interface");
    if (usage != nullptr) zv::CopyText(usage, ZV_PLUGIN_TEXT_SIZE, "n/a");
    if (first != nullptr) *first = 0;
    if (second != nullptr) *second = 8192;
    if (third != nullptr) *third = 0;
    return 1;
  }

 private:
  static void StreamBody(zv::StreamThread& thread, void*) {
    zv::vavizare::CaptureEnvironment env;
    env.settings_path = zv::vavizare::DefaultSettingsPath();
    zv::vavizare::RunCaptureSession(thread.context(), env);
  }

  SourceContext* ctx_ = nullptr;
  zv::StreamThread stream_;
};

zv::plugin::Source& ThePlugin() {
  static VaviZareSource source;
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("VaviZARE", ThePlugin())
