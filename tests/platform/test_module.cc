// Loaded by platform_test: one export to look up, one to leave missing.
#include "zarvelon/platform_types.h"

ZV_EXTERN_C ZV_EXPORT_C int ZvTestModuleAnswer(int x) { return x * 3 + 1; }
