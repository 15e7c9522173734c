// Zarvelon_Network: the source plug-in for network streams (RTP or plain
// UDP, multicast or unicast, and TCP). The exports read as the contract;
// the work is one call away in NetworkSource.
#include "plugins/network/network_source.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace {

zv::network::NetworkSource g_source({&SourceHelper_UDPMulticastTuneDialog,
                                     &SourceHelper_UDPUnicastTuneDialog,
                                     &SourceHelper_TCPTuneDialog});

}  // namespace

extern "C" {

ZV_EXPORT_C int Zarvelon_Init(SourceContext* ctx) { return g_source.Init(ctx); }
ZV_EXPORT_C int Zarvelon_DeInit(void) { return g_source.DeInit(); }
ZV_EXPORT_C int Zarvelon_Start(void) { return g_source.Start(); }
ZV_EXPORT_C int Zarvelon_Stop(void) { return g_source.Stop(); }
ZV_EXPORT_C int Zarvelon_Tune(void) { return g_source.Tune(); }

ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int* first, int* second,
                                        int* third) {
  return zv::network::NetworkSource::GetDescription(description, usage, first, second, third);
}

ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  return g_source.ParseCommandLine(ctx, args, quiet);
}

ZV_EXPORT_C int Zarvelon_TuneDialog(HWND parent) { return g_source.TuneDialog(parent); }

// No PIDs to manage and no channels: accepted and ignored.
ZV_EXPORT_C int Zarvelon_PIDManagement(void) { return 1; }
ZV_EXPORT_C int Zarvelon_IsPIDActive(void) { return 1; }
ZV_EXPORT_C int Zarvelon_SetChannel(void) { return 1; }

ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) { return g_source.GetSignalString(out); }
ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) { return g_source.GetTunerString(out); }

// No dish equipment behind a network stream: nothing is sent.
ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char*, int) { return 1; }

}  // extern "C"
