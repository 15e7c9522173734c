// A stand-in source plug-in with every export of the contract but
// Zarvelon_Tune: it initialises and takes any arguments, and cannot tune.
#include <cstring>

#include "zarvelon/platform_types.h"
#include "zarvelon/records.h"

ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_Init(SourceContext*) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_DeInit(void) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_Start(void) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_Stop(void) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_GetDescription(char* description, char* usage, int*, int*,
                                                    int* third) {
  if (description != nullptr) std::strcpy(description, "No tuner");
  if (usage != nullptr) std::strcpy(usage, "anything");
  if (third != nullptr) *third = 0;
  return 1;
}
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_ParseCommandLine(SourceContext*, char*, int) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_TuneDialog(HWND) { return 1; }
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_GetSignalString(char* out) {
  out[0] = '\0';
  return 1;
}
ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_GetTunerString(char* out) {
  out[0] = '\0';
  return 1;
}
