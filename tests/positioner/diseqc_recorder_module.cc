// A stand-in plug-in for the positioner tests: hands every DiSEqC message
// it is sent to the observer the test installed.
#include "zarvelon/platform_types.h"

using DiSEqCObserver = void (*)(const unsigned char* msg, int length, void* user);

namespace {
DiSEqCObserver g_observer = nullptr;
void* g_user = nullptr;
}  // namespace

ZV_EXTERN_C ZV_EXPORT_C int Zarvelon_SendDiSEqC(unsigned char* msg, int length) {
  if (g_observer != nullptr) g_observer(msg, length, g_user);
  return 1;
}

ZV_EXTERN_C ZV_EXPORT_C void DiSEqCRecorder_SetObserver(DiSEqCObserver observer, void* user) {
  g_observer = observer;
  g_user = user;
}
