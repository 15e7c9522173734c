// The service information of a network scan: the bytes are read three ways,
// as a transport stream through the collector, as one section through the
// NIT and SDT parsers, and as text and delivery descriptors. Whatever the
// bytes, nothing is read outside them and decoded names are valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/dvb_text.h"
#include "base/si_tables.h"

namespace {

void CheckUtf8(const std::string& s) {
  // Decoding what was encoded gives no replacement that was not there.
  std::u32string points = zv::ts::Utf8ToCodePoints(s);
  if (zv::ts::CodePointsToUtf8(points) != s) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::ts::ServiceInformationCollector si;
  // Fed in two pieces so that a packet is cut between the calls.
  si.Feed(data, size / 2);
  si.Feed(data + size / 2, size - size / 2);
  if (si.nit_actual()) {
    CheckUtf8(si.nit_actual()->network_name);
  }
  if (si.sdt_actual()) {
    for (const zv::ts::SdtService& s : si.sdt_actual()->services) CheckUtf8(s.service_name);
  }

  std::vector<uint8_t> section(data, data + size);
  zv::ts::NitTable nit;
  if (zv::ts::ParseNit({section}, &nit)) CheckUtf8(nit.network_name);
  zv::ts::SdtTable sdt;
  if (zv::ts::ParseSdt({section}, &sdt)) {
    for (const zv::ts::SdtService& s : sdt.services) CheckUtf8(s.provider_name);
  }

  CheckUtf8(zv::ts::DvbTextToUtf8(data, size));
  if (zv::ts::DvbTextToLatin1(data, size).size() > 3 * size) std::abort();
  zv::ts::DecodeSatelliteDelivery(data, size);
  zv::ts::DecodeCableDelivery(data, size);
  zv::ts::DecodeTerrestrialDelivery(data, size);
  zv::ts::DecodeT2Delivery(data, size);
  return 0;
}
