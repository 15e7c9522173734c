// Zarvelon_Network: the source plug-in for network streams (RTP or plain
// UDP, multicast or unicast, and TCP). The exports read as the contract;
// the work is one call away in NetworkSource. No exception crosses an
// export: one that throws returns 0.
#include <utility>

#include "platform/guarded_export.h"
#include "plugins/network/network_source.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace {

zv::network::NetworkSource g_source({&SourceHelper_UDPMulticastTuneDialog,
                                     &SourceHelper_UDPUnicastTuneDialog,
                                     &SourceHelper_TCPTuneDialog});

template <typename Body>
int Guarded(const char* name, Body&& body) {
  return zv::GuardExport(name, 0, std::forward<Body>(body));
}

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) {
  return Guarded("Network: Zarvelon_Init", [&] { return g_source.Init(ctx); });
}

ZV_EXPORT_C int Zarvelon_DeInit(void) {
  return Guarded("Network: Zarvelon_DeInit", [&] { return g_source.DeInit(); });
}

ZV_EXPORT_C int Zarvelon_Start(void) {
  return Guarded("Network: Zarvelon_Start", [&] { return g_source.Start(); });
}

ZV_EXPORT_C int Zarvelon_Stop(void) {
  return Guarded("Network: Zarvelon_Stop", [&] { return g_source.Stop(); });
}

ZV_EXPORT_C int Zarvelon_Tune(void) {
  return Guarded("Network: Zarvelon_Tune", [&] { return g_source.Tune(); });
}

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  return Guarded("Network: Zarvelon_GetDescription", [&] {
    return zv::network::NetworkSource::GetDescription(description, usage, first, second, third);
  });
}

ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  return Guarded("Network: Zarvelon_ParseCommandLine",
                 [&] { return g_source.ParseCommandLine(ctx, args, quiet); });
}

ZV_EXPORT_C int Zarvelon_TuneDialog(HWND parent) {
  return Guarded("Network: Zarvelon_TuneDialog", [&] { return g_source.TuneDialog(parent); });
}

// No PIDs to manage and no channels: accepted and ignored.
ZV_EXPORT_C int Zarvelon_PIDManagement(void) { return 1; }
ZV_EXPORT_C int Zarvelon_IsPIDActive(void) { return 1; }
ZV_EXPORT_C int Zarvelon_SetChannel(void) { return 1; }

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  return Guarded("Network: Zarvelon_GetSignalString",
                 [&] { return g_source.GetSignalString(out); });
}

ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  return Guarded("Network: Zarvelon_GetTunerString", [&] { return g_source.GetTunerString(out); });
}

// No dish equipment behind a network stream: nothing is sent.
ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char*, int) { return 1; }

}  // extern "C"
