// CRC-32/MPEG-2 (generator 0x04C11DB7, most significant bit first, initial
// value 0xFFFFFFFF, no reflection, no final inversion).
#ifndef ZARVELON_BASE_CRC32_H_
#define ZARVELON_BASE_CRC32_H_

#include <cstddef>
#include <cstdint>

namespace zv {

inline constexpr uint32_t kCrcInitial = 0xFFFFFFFFu;

// Continues crc over size bytes. Equal to the byte-wise table method
// crc = (crc << 8) ^ table[(crc >> 24) ^ b], sixteen bytes per step.
uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc = kCrcInitial);

// The same by tables alone: what runs on processors without carry-less
// multiplication, and on the tail the folding leaves.
uint32_t Crc32Mpeg2Tables(const uint8_t* data, size_t size, uint32_t crc = kCrcInitial);

}  // namespace zv

#endif  // ZARVELON_BASE_CRC32_H_
