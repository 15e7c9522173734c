// CRC-32/MPEG-2 (generator 0x04C11DB7, most significant bit first, initial
// value 0xFFFFFFFF, no reflection, no final inversion).
#ifndef ZARVELON_BASE_CRC32_H_
#define ZARVELON_BASE_CRC32_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zv {

inline constexpr uint32_t kCrcInitial = 0xFFFFFFFFu;

// Continues crc over size bytes. Equal to the byte-wise table method
// crc = (crc << 8) ^ table[(crc >> 24) ^ b], by the widest carry-less
// folding the processor has (chosen once, at the first call).
uint32_t Crc32Mpeg2(const uint8_t* data, size_t size, uint32_t crc = kCrcInitial);

// The same by tables alone: what runs on processors without carry-less
// multiplication, and on the tail the folding leaves.
uint32_t Crc32Mpeg2Tables(const uint8_t* data, size_t size, uint32_t crc = kCrcInitial);

// The ways of computing it, narrowest first; kTables runs everywhere.
enum class CrcMethod { kTables, kFold128, kFold256, kFold512 };

// The methods this processor (and its system) can run, kTables first;
// Crc32Mpeg2 uses the last.
const std::vector<CrcMethod>& CrcMethodsAvailable();
const char* CrcMethodName(CrcMethod method);
// One method, for tests and benchmarks. REQUIRES: it is available.
uint32_t Crc32Mpeg2With(CrcMethod method, const uint8_t* data, size_t size,
                        uint32_t crc = kCrcInitial);

}  // namespace zv

#endif  // ZARVELON_BASE_CRC32_H_
