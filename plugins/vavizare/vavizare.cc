// Zarvelon_VaviZARE: the FireWire D-VHS source plug-in. It has no tuner:
// the deck is worked by hand and the plug-in only captures. Every Start
// runs one capture session (capture_session.h) on the shared stream-thread
// handshake.
#include "platform/bounded_text.h"
#include "plugins/common/stream_thread.h"
#include "plugins/vavizare/capture_session.h"
#include "zarvelon/plugin.h"

namespace {

SourceContext* g_ctx = nullptr;
zv::StreamThread g_stream;

void StreamBody(zv::StreamThread& thread, void*) {
  zv::vavizare::CaptureEnvironment env;
  env.settings_path = zv::vavizare::DefaultSettingsPath();
  zv::vavizare::RunCaptureSession(thread.context(), env);
}

// What the exports without work of their own share: reads nothing, 1.
int Accept() { return 1; }

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) {
  g_ctx = ctx;  // the deck is looked for only when a stream starts
  return 1;
}

ZV_EXPORT_C int Zarvelon_Start(void) {
  g_stream.Start(g_ctx, StreamBody, nullptr);
  return 1;
}

ZV_EXPORT_C int Zarvelon_Stop(void) { return g_stream.Stop(); }

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  if (description != nullptr)
    zv::CopyText(description, ZV_PLUGIN_TEXT_SIZE, "Firewire D-VHS Interface");
  if (usage != nullptr) zv::CopyText(usage, ZV_PLUGIN_TEXT_SIZE, "n/a");
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) *third = 0;
  return 1;
}

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  if (out != nullptr) zv::CopyText(out, ZV_PLUGIN_TEXT_SIZE, "n/a");
  return 1;
}

ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  if (out != nullptr) zv::CopyText(out, ZV_PLUGIN_TEXT_SIZE, "n/a");
  return 1;
}

ZV_EXPORT_C int Zarvelon_DeInit(void) { return Accept(); }
ZV_EXPORT_C int Zarvelon_Tune(void) { return Accept(); }
ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext*, char*, int) { return Accept(); }
ZV_EXPORT_C int Zarvelon_TuneDialog(HWND) { return Accept(); }
ZV_EXPORT_C int Zarvelon_PIDManagement(void) { return Accept(); }
ZV_EXPORT_C int Zarvelon_IsPIDActive(void) { return Accept(); }
ZV_EXPORT_C int Zarvelon_SetChannel(void) { return Accept(); }
ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char*, int) { return Accept(); }

}  // extern "C"
