// The AV/C pieces the FireWire path reads from a device: a configuration
// ROM, a SUBUNIT_INFO response frame and the output plug register. The
// first byte says how the rest is read. Invariants: no read outside the
// input (the sanitizers watch); a plug register decodes, encodes and
// decodes to the same fields, and its bandwidth is positive.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/avc/avc_protocol.h"
#include "fuzz/fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = bytes[0] % 3;
  const uint8_t* rest = bytes + 1;
  const size_t length = size - 1;
  if (mode == 0) {
    // Quadlets in host order, as the kernel hands the ROM over; an exact
    // allocation so that a read past the end is seen.
    std::vector<uint32_t> rom(length / 4);
    if (!rom.empty()) std::memcpy(rom.data(), rest, rom.size() * 4);
    const bool avc = zv::avc::HasAvcUnit(rom.data(), rom.size());
    ZV_FUZZ_CHECK(avc == zv::avc::HasAvcUnit(rom.data(), rom.size()));
    if (rom.empty()) ZV_FUZZ_CHECK(!avc);
  } else if (mode == 1) {
    std::vector<uint8_t> frame(rest, rest + length);
    const auto answer = zv::avc::ParseSubunitInfoResponse(frame.data(), frame.size());
    if (frame.size() < 4) ZV_FUZZ_CHECK(answer == zv::avc::SubunitInfoAnswer::kNotAnAnswer);
  } else {
    for (size_t at = 0; at + 4 <= length; at += 4) {
      const uint32_t value = zv::avc::ReadBigEndian32(rest + at);
      const zv::avc::OutputPlug plug = zv::avc::DecodeOutputPlug(value);
      const zv::avc::OutputPlug again = zv::avc::DecodeOutputPlug(zv::avc::EncodeOutputPlug(plug));
      ZV_FUZZ_CHECK(again.online == plug.online && again.broadcast == plug.broadcast &&
                    again.point_to_point == plug.point_to_point && again.channel == plug.channel &&
                    again.data_rate == plug.data_rate && again.overhead_id == plug.overhead_id &&
                    again.payload == plug.payload);
      ZV_FUZZ_CHECK(zv::avc::BandwidthUnits(plug) > 0);
      uint8_t wire[4];
      zv::avc::WriteBigEndian32(value, wire);
      ZV_FUZZ_CHECK(std::memcmp(wire, rest + at, 4) == 0);
    }
  }
  return 0;
}
