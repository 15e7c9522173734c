// Transport packet constants and header fields (ISO/IEC 13818-1), shared by
// the generator and the analyser.
#ifndef ZARVELON_BASE_TS_PACKET_H_
#define ZARVELON_BASE_TS_PACKET_H_

#include <cstddef>
#include <cstdint>

namespace zv::ts {

inline constexpr size_t kPacketSize = 188;
inline constexpr uint8_t kSyncByte = 0x47;

inline constexpr uint16_t kPatPid = 0x0000;
inline constexpr uint16_t kSdtPid = 0x0011;
inline constexpr uint16_t kNullPid = 0x1FFF;

inline constexpr uint8_t kPatTableId = 0x00;
inline constexpr uint8_t kPmtTableId = 0x02;
inline constexpr uint8_t kSdtActualTableId = 0x42;
inline constexpr uint8_t kSdtOtherTableId = 0x46;

// Longest section_length of the tables made and checked here.
inline constexpr size_t kMaxSectionLength = 1021;

inline uint16_t PacketPid(const uint8_t* p) {
  return static_cast<uint16_t>(((p[1] & 0x1F) << 8) | p[2]);
}
inline bool PayloadUnitStart(const uint8_t* p) { return (p[1] & 0x40) != 0; }
inline bool TransportError(const uint8_t* p) { return (p[1] & 0x80) != 0; }
// 1 payload only, 2 adaptation field only, 3 both; 0 is reserved.
inline int AdaptationFieldControl(const uint8_t* p) { return (p[3] >> 4) & 0x3; }
inline int ContinuityCounter(const uint8_t* p) { return p[3] & 0x0F; }

}  // namespace zv::ts

#endif  // ZARVELON_BASE_TS_PACKET_H_
