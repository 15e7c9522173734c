// The AV/C and IEC 61883 pieces the FireWire capture path speaks: finding an
// AV/C unit in a configuration ROM, the SUBUNIT_INFO command and its answer
// over FCP, and the output plug control register (oPCR) of the deck.
//
// Platform-free, so it is tested on every target.
#ifndef ZARVELON_DEVICES_AVC_AVC_PROTOCOL_H_
#define ZARVELON_DEVICES_AVC_AVC_PROTOCOL_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv::avc {

inline constexpr uint64_t kFcpCommandAddress = 0xFFFFF0000B00ULL;
inline constexpr uint64_t kFcpResponseAddress = 0xFFFFF0000D00ULL;
inline constexpr uint32_t kFcpFrameRegion = 0x200;
inline constexpr uint64_t kOutputPlug0Address = 0xFFFFF0000904ULL;
inline constexpr uint32_t kAvcSpecifierId = 0x00A02D;

// Configuration ROM quadlets in host order (as FW_CDEV_IOC_GET_INFO gives
// them). True when a unit directory carries the AV/C specifier id. Bounds
// and loops of a malformed ROM are checked; it then reads as no unit.
bool HasAvcUnit(const uint32_t* rom, size_t quadlets);

// STATUS SUBUNIT_INFO, page 0, addressed to the unit.
std::array<uint8_t, 8> SubunitInfoCommand();

enum class SubunitInfoAnswer {
  kNotAnAnswer,  // not a response to SUBUNIT_INFO (another frame)
  kRejected,     // the unit answered, but not with IMPLEMENTED/STABLE
  kNoTape,
  kTape,  // a tape recorder/player subunit is listed
};
SubunitInfoAnswer ParseSubunitInfoResponse(const uint8_t* frame, size_t length);

// oPCR fields (IEC 61883-1).
struct OutputPlug {
  bool online = false;
  bool broadcast = false;
  int point_to_point = 0;  // 0..63
  int channel = 0;         // 0..63
  int data_rate = 0;       // 0 S100, 1 S200, 2 S400
  int overhead_id = 0;     // 0..15
  int payload = 0;         // quadlets, 0..1023
};
OutputPlug DecodeOutputPlug(uint32_t value);
uint32_t EncodeOutputPlug(const OutputPlug& plug);

// True when a connection already carries the plug's stream.
inline bool IsConnected(const OutputPlug& plug) {
  return plug.broadcast || plug.point_to_point > 0;
}

// Isochronous bandwidth units (the time of one quadlet at S1600) a plug's
// packets need: the overhead plus payload and three header quadlets at the
// plug's speed.
int BandwidthUnits(const OutputPlug& plug);

// Quadlets on the wire are big-endian.
uint32_t ReadBigEndian32(const uint8_t* bytes);
void WriteBigEndian32(uint32_t value, uint8_t* bytes);

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_AVC_PROTOCOL_H_
