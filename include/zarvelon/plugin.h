/* The source plug-in contract: the fourteen exports every plug-in has,
 * bound by name by the host (and two of them by the helper library). */
#ifndef ZARVELON_PLUGIN_H_
#define ZARVELON_PLUGIN_H_

#include "zarvelon/records.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*Zarvelon_Init_t)(SourceContext* ctx);
typedef int (*Zarvelon_DeInit_t)(void);
typedef int (*Zarvelon_Start_t)(void);
typedef int (*Zarvelon_Stop_t)(void);
/* 1 locked, -1 an analogue signal was found, 0 nothing usable. */
typedef int (*Zarvelon_Tune_t)(void);
typedef int (*Zarvelon_GetDescription_t)(char* description, char* usage, int* first, int* second,
                                         int* third);
typedef int (*Zarvelon_ParseCommandLine_t)(SourceContext* ctx, char* args, int quiet);
typedef int (*Zarvelon_TuneDialog_t)(HWND parent);
/* The PID and channel functions read none of their arguments. */
typedef int (*Zarvelon_PIDManagement_t)(void);
typedef int (*Zarvelon_IsPIDActive_t)(void);
typedef int (*Zarvelon_SetChannel_t)(void);
typedef int (*Zarvelon_GetSignalString_t)(char* out);
typedef int (*Zarvelon_GetTunerString_t)(char* out);
typedef int (*Zarvelon_SendDiSEqC_t)(unsigned char* msg, int length);

/* Texts a plug-in writes hold at most 127 characters and the terminator. */
#define ZV_PLUGIN_TEXT_SIZE 128

/* A stream thread that ends because its source failed (a connection
 * reset, an adapter unplugged) leaves its signal text starting with this,
 * the reason after it; one that ends at the source's own end (a file's
 * end, a sender that closed) does not. The reference host tells the two
 * apart by it. */
#define ZV_STREAM_FAILED_PREFIX "Stream failed: "

/* The exports themselves. A plug-in's definitions are compiled against
 * these, so one that differs from the contract does not build. */
#define ZV_PLUGIN_API ZV_EXPORT_C
ZV_PLUGIN_API int Zarvelon_Init(SourceContext* ctx);
ZV_PLUGIN_API int Zarvelon_DeInit(void);
ZV_PLUGIN_API int Zarvelon_Start(void);
ZV_PLUGIN_API int Zarvelon_Stop(void);
ZV_PLUGIN_API int Zarvelon_Tune(void);
ZV_PLUGIN_API int Zarvelon_GetDescription(char* description, char* usage, int* first,
                                          int* second, int* third);
ZV_PLUGIN_API int Zarvelon_ParseCommandLine(SourceContext* ctx, char* args, int quiet);
ZV_PLUGIN_API int Zarvelon_TuneDialog(HWND parent);
ZV_PLUGIN_API int Zarvelon_PIDManagement(void);
ZV_PLUGIN_API int Zarvelon_IsPIDActive(void);
ZV_PLUGIN_API int Zarvelon_SetChannel(void);
ZV_PLUGIN_API int Zarvelon_GetSignalString(char* out);
ZV_PLUGIN_API int Zarvelon_GetTunerString(char* out);
ZV_PLUGIN_API int Zarvelon_SendDiSEqC(unsigned char* msg, int length);

#ifdef __cplusplus
}
#endif

#endif /* ZARVELON_PLUGIN_H_ */
