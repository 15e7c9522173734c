// Zarvelon_VaviZARE: the FireWire D-VHS source plug-in. It has no tuner:
// the deck is worked by hand and the plug-in only captures. Every Start
// runs one capture session (capture_session.h) on the shared stream-thread
// handshake.
#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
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

namespace {

// Every export answers 0, the contract's failure, when its body throws.
template <typename Body>
int Guarded(const char* name, Body&& body) {
  return zv::GuardExport(name, 0, std::forward<Body>(body));
}

int Init(SourceContext* ctx) {
  g_ctx = ctx;  // the deck is looked for only when a stream starts
  return 1;
}

int Start() {
  g_stream.Start(g_ctx, StreamBody, nullptr);
  return 1;
}

int Stop() { return g_stream.Stop(); }

int GetDescription(char* description, char* usage, int* first, int* second, int* third) {
  if (description != nullptr)
    zv::CopyText(description, ZV_PLUGIN_TEXT_SIZE, "Firewire D-VHS Interface");
  if (usage != nullptr) zv::CopyText(usage, ZV_PLUGIN_TEXT_SIZE, "n/a");
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) *third = 0;
  return 1;
}

int GetSignalString(char* out) {
  if (out != nullptr) zv::CopyText(out, ZV_PLUGIN_TEXT_SIZE, "n/a");
  return 1;
}

int GetTunerString(char* out) {
  if (out != nullptr) zv::CopyText(out, ZV_PLUGIN_TEXT_SIZE, "n/a");
  return 1;
}

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) {
  return Guarded("VaviZARE: Zarvelon_Init", [&] { return Init(ctx); });
}

ZV_EXPORT_C int Zarvelon_Start(void) {
  return Guarded("VaviZARE: Zarvelon_Start", [&] { return Start(); });
}

ZV_EXPORT_C int Zarvelon_Stop(void) {
  return Guarded("VaviZARE: Zarvelon_Stop", [&] { return Stop(); });
}

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  return Guarded("VaviZARE: Zarvelon_GetDescription",
                 [&] { return GetDescription(description, usage, first, second, third); });
}

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  return Guarded("VaviZARE: Zarvelon_GetSignalString", [&] { return GetSignalString(out); });
}

ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  return Guarded("VaviZARE: Zarvelon_GetTunerString", [&] { return GetTunerString(out); });
}

ZV_EXPORT_C int Zarvelon_DeInit(void) { return Guarded("VaviZARE: Zarvelon_DeInit", Accept); }

ZV_EXPORT_C int Zarvelon_Tune(void) { return Guarded("VaviZARE: Zarvelon_Tune", Accept); }

ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext*, char*, int) {
  return Guarded("VaviZARE: Zarvelon_ParseCommandLine", Accept);
}

ZV_EXPORT_C int Zarvelon_TuneDialog(HWND) {
  return Guarded("VaviZARE: Zarvelon_TuneDialog", Accept);
}

ZV_EXPORT_C int Zarvelon_PIDManagement(void) {
  return Guarded("VaviZARE: Zarvelon_PIDManagement", Accept);
}

ZV_EXPORT_C int Zarvelon_IsPIDActive(void) {
  return Guarded("VaviZARE: Zarvelon_IsPIDActive", Accept);
}

ZV_EXPORT_C int Zarvelon_SetChannel(void) {
  return Guarded("VaviZARE: Zarvelon_SetChannel", Accept);
}

ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char*, int) {
  return Guarded("VaviZARE: Zarvelon_SendDiSEqC", Accept);
}

}  // extern "C"
