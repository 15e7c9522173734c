// Imports one helper function by name, as a plug-in must not: the checker
// of the plug-ins' import tables has to reject this module.
#include "zarvelon/platform_types.h"

extern "C" int SourceHelper_GetZarvelonVersion(int* major, int* minor, int* build);

ZV_EXTERN_C ZV_EXPORT_C int ZvByNameImporterVersion() {
  int major = 0, minor = 0, build = 0;
  SourceHelper_GetZarvelonVersion(&major, &minor, &build);
  return major;
}
