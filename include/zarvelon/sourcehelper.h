/* Exports of Zarvelon_SourceHelper. Plug-ins import them by ordinal on
 * Windows (the number after each name); the host binds them by name. */
#ifndef ZARVELON_SOURCEHELPER_H_
#define ZARVELON_SOURCEHELPER_H_

#include <stdint.h>

#include "zarvelon/records.h"

#ifdef _WIN32
#include <commdlg.h>
typedef OPENFILENAMEA ZvOpenFileName;
#else
/* The Linux counterpart of OPENFILENAMEA: the fields the file-open dialog
 * reads and writes, with the same meanings. lpstrFilter is a list of
 * NUL-separated description/pattern pairs ending in an empty string;
 * patterns are separated by ';'. nFilterIndex counts from 1 and comes back
 * as the filter in use. Flags is kept for the caller and not read. */
typedef struct ZvOpenFileName {
  HWND hwndOwner;
  const char* lpstrFilter;
  int nFilterIndex;
  char* lpstrFile; /* in: initial name; out: the chosen path */
  int nMaxFile;
  char* lpstrInitialDir; /* in: folder to open; out: folder of the choice */
  const char* lpstrTitle;
  unsigned int Flags;
} ZvOpenFileName;
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZV_HELPER_API ZV_EXPORT_C

/* The channel/frequency conversions (14, 17, 23, 24) give 0 for a channel
 * or frequency (whole MHz) outside the plan; the QAM pair follows fHRC of
 * the attached HostContext. */

ZV_HELPER_API int SourceHelper_SetWorkerThreadPriorities(int which); /* 3 */
ZV_HELPER_API char* SourceHelper_ConvertPolarity(char* text);        /* 4 */
ZV_HELPER_API int SourceHelper_DVBSTuneDialog(HWND parent);          /* 5 */
ZV_HELPER_API HostContext* SourceHelper_Init(HostContext* ctx);      /* 6 */
/* Shows the file-open dialog. On a choice: 1, lpstrFile holds the path and
 * lpstrInitialDir its folder with the trailing separator ('\\' on Windows,
 * '/' on Linux), so the next dialog opens there; lpstrInitialDir must then
 * be a writable buffer of at least nMaxFile bytes (null: not remembered).
 * On cancel or failure: 0, nothing changed. */
ZV_HELPER_API int SourceHelper_myGetOpenFileName(ZvOpenFileName* ofn);                 /* 7 */
ZV_HELPER_API void SourceHelper_CheckContinuity(void);                                 /* 8 */
ZV_HELPER_API int SourceHelper_ReadLine(HANDLE file, char* line, int size);            /* 9 */
ZV_HELPER_API int SourceHelper_DVBTTuneDialog(HWND parent);                            /* 10 */
ZV_HELPER_API int SourceHelper_DSSTuneDialog(HWND parent);                             /* 11 */
ZV_HELPER_API int SourceHelper_ATSCTuneDialog(HWND parent);                            /* 12 */
ZV_HELPER_API int SourceHelper_DVBCTuneDialog(HWND parent);                            /* 13 */
ZV_HELPER_API int SourceHelper_GetFrequencyFromATSCChannel(int channel);               /* 14 */
ZV_HELPER_API int SourceHelper_ADVTuneDialog(HWND parent);                             /* 15 */
ZV_HELPER_API int SourceHelper_QAMTuneDialog(HWND parent);                             /* 16 */
ZV_HELPER_API int SourceHelper_GetFrequencyFromQAMChannel(int channel);                /* 17 */
/* Serial receiver control (see zarvelon/serial_receiver.h for the modules).
 * Init opens the port the selected module asks for (1; 0 after an error
 * message), DeInit closes it (always 1); the other four pass their
 * arguments to the module and give its result, 0 when it lacks the export. */
ZV_HELPER_API int SourceHelper_InitSerialControl(void);                  /* 18 */
ZV_HELPER_API int SourceHelper_DeInitSerialControl(void);                /* 19 */
ZV_HELPER_API int SourceHelper_TuneSerialControl(int n);                 /* 20 */
ZV_HELPER_API int SourceHelper_SetChannelSerialControl(int a, int b, int c); /* 21 */
/* Writes count bytes one at a time, each completed before the next;
 * returns count (0 when it is 0 or less). */
ZV_HELPER_API int SourceHelper_SendReceiverSerial(const unsigned char* data, int count); /* 22 */
ZV_HELPER_API int SourceHelper_GetQAMChannelFromFrequency(int mhz);                    /* 23 */
ZV_HELPER_API int SourceHelper_GetATSCChannelFromFrequency(int mhz);                   /* 24 */
ZV_HELPER_API void SourceHelper_ResetFirstTimeFlag(void);                              /* 25 */
ZV_HELPER_API int SourceHelper_DiSEqCPositionerDialog(HWND parent);                    /* 26 */
ZV_HELPER_API int SourceHelper_UDPMulticastTuneDialog(HWND parent);                    /* 27 */
/* Opens an import dialog modally over parent: kind 0 "Import SatcoDX", 1
 * "Import CSV", 2 "Import satellites.xml", 3 "Import scan tables". Returns 0;
 * any other kind opens nothing. */
ZV_HELPER_API int SourceHelper_ImportSatelliteList(HWND parent, int kind);              /* 29 */
ZV_HELPER_API int SourceHelper_GetZarvelonVersion(int* major, int* minor, int* build); /* 30 */
ZV_HELPER_API int SourceHelper_UDPUnicastTuneDialog(HWND parent);                      /* 31 */
ZV_HELPER_API int SourceHelper_StartSyncThread(SourceContext* ctx, int mode);          /* 32 */
ZV_HELPER_API int SourceHelper_StopSyncThread(void);                                   /* 33 */
ZV_HELPER_API int SourceHelper_SyncData(const void* data, int count);                  /* 34 */
ZV_HELPER_API int SourceHelper_GetSyncLossCount(int reset);                            /* 35 */
ZV_HELPER_API uint32_t SourceHelper_CRC_Calc(const unsigned char* data, int length);   /* 36 */
ZV_HELPER_API int SourceHelper_CRC_Check(const unsigned char* data, int length);       /* 37 */
ZV_HELPER_API int SourceHelper_CRC_Init(void);                                         /* 38 */
ZV_HELPER_API void SourceHelper_CalculateSwitchParameters(int frequency, int horizontal, int input,
                                                          int* lof, int* tone,
                                                          int* supply); /* 39 */
ZV_HELPER_API int SourceHelper_GetZarvelonEXEDirectory(HMODULE module, char* path,
                                                       int size); /* 40 */
/* The next received byte; otherwise waits 1 ms per count, counting
 * *poll_count down in place, and gives 0 with the count at 0 on time-out. */
ZV_HELPER_API int SourceHelper_ReceiveReceiverSerial(int* poll_count); /* 41 */
ZV_HELPER_API int SourceHelper_GetProfileName(void);                   /* 42 */
ZV_HELPER_API int SourceHelper_SerialControlStart(void);               /* 43 */
ZV_HELPER_API int SourceHelper_SerialControlStop(void);                /* 44 */
ZV_HELPER_API int SourceHelper_SerialControlGetSignal(void);           /* 45 */
ZV_HELPER_API int SourceHelper_TCPTuneDialog(HWND parent);             /* 46 */
ZV_HELPER_API int SourceHelper_ISDBTTuneDialog(HWND parent);             /* 47 */

#ifdef __cplusplus
}
#endif

#endif /* ZARVELON_SOURCEHELPER_H_ */
