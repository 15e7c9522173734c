// A stand-in serial receiver module, built in several variants (see
// CMakeLists.txt): ZV_MODULE_NAME is what GetReceiverName answers (absent:
// no such export; ZV_MODULE_NULL_NAME: it answers null), ZV_MODULE_TAG tells
// the variants apart in every result, ZV_MODULE_FULL adds the six other
// exports. A test sets the line it reports and reads what it was given.
#include "zarvelon/records.h"

namespace {
int g_line[5] = {9600, 8, 0, 0, 1};
SourceContext* g_source = nullptr;
int g_args[3] = {0, 0, 0};
}  // namespace

extern "C" {

ZV_EXPORT_C void TestModule_SetLine(int baud, int data_bits, int parity, int stop_bits, int dtr) {
  g_line[0] = baud;
  g_line[1] = data_bits;
  g_line[2] = parity;
  g_line[3] = stop_bits;
  g_line[4] = dtr;
}

// The source record and the arguments of the last call that had them.
ZV_EXPORT_C SourceContext* TestModule_LastSource(int* args) {
  for (int i = 0; i < 3; ++i) args[i] = g_args[i];
  return g_source;
}

#if defined(ZV_MODULE_NULL_NAME)
ZV_EXPORT_C const char* GetReceiverName(void) { return nullptr; }
#elif defined(ZV_MODULE_NAME)
ZV_EXPORT_C const char* GetReceiverName(void) { return ZV_MODULE_NAME; }
#endif

#ifdef ZV_MODULE_FULL
ZV_EXPORT_C void GetSerialParameters(int* baud, int* data_bits, int* parity, int* stop_bits,
                                     int* dtr) {
  *baud = g_line[0];
  *data_bits = g_line[1];
  *parity = g_line[2];
  *stop_bits = g_line[3];
  *dtr = g_line[4];
}

ZV_EXPORT_C int SetChannel(int a, int b, int c) {
  g_args[0] = a;
  g_args[1] = b;
  g_args[2] = c;
  return ZV_MODULE_TAG * 1000 + 1;
}

ZV_EXPORT_C int TuneReceiver(SourceContext* source, int n) {
  g_source = source;
  g_args[0] = n;
  return ZV_MODULE_TAG * 1000 + 2;
}

ZV_EXPORT_C int StartSerial(SourceContext* source) {
  g_source = source;
  return ZV_MODULE_TAG * 1000 + 3;
}

ZV_EXPORT_C int StopSerial(SourceContext* source) {
  g_source = source;
  return ZV_MODULE_TAG * 1000 + 4;
}

ZV_EXPORT_C int GetSignal(void) { return ZV_MODULE_TAG * 1000 + 5; }
#endif

}  // extern "C"
