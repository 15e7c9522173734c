// A stand-in plug-in without Zarvelon_SendDiSEqC.
#include "zarvelon/platform_types.h"

ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_Start(void) { return 1; }
