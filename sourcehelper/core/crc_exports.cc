// The CRC exports of the helper library, over the one CRC-32/MPEG-2 of base/.
#include "base/crc32.h"
#include "platform/guarded_export.h"
#include "zarvelon/sourcehelper.h"

namespace {

uint32_t CrcCalc(const unsigned char* data, int length) {
  if (data == nullptr || length <= 0) return zv::kCrcInitial;
  return zv::Crc32Mpeg2(data, static_cast<size_t>(length));
}

int CrcCheck(const unsigned char* data, int length) {
  return SourceHelper_CRC_Calc(data, length) == 0 ? 1 : 0;
}

// The table is constant data; there is nothing to prepare.
int CrcInit() { return 1; }

}  // namespace

extern "C" {

uint32_t SourceHelper_CRC_Calc(const unsigned char* data, int length) {
  return zv::GuardExport("SourceHelper_CRC_Calc", zv::kCrcInitial,
                         [&] { return CrcCalc(data, length); });
}

int SourceHelper_CRC_Check(const unsigned char* data, int length) {
  return zv::GuardExport("SourceHelper_CRC_Check", 0, [&] { return CrcCheck(data, length); });
}

int SourceHelper_CRC_Init(void) {
  return zv::GuardExport("SourceHelper_CRC_Init", 0, [&] { return CrcInit(); });
}

}  // extern "C"
