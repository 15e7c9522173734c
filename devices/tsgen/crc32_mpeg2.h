// CRC-32/MPEG-2 of PSI sections: generator 0x04C11DB7, initial value
// 0xFFFFFFFF, most significant bit first, no reflection, no final inversion.
// A section that ends with its own CRC field gives 0 over all its bytes.
#ifndef ZARVELON_DEVICES_TSGEN_CRC32_MPEG2_H_
#define ZARVELON_DEVICES_TSGEN_CRC32_MPEG2_H_

#include <cstddef>
#include <cstdint>

namespace zv::ts {

uint32_t Crc32Mpeg2(const uint8_t* data, size_t length, uint32_t crc = 0xFFFFFFFFu);

}  // namespace zv::ts

#endif  // ZARVELON_DEVICES_TSGEN_CRC32_MPEG2_H_
