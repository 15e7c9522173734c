// satellites.xml documents through the platform's XML parser.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/import/import_fuzz.h"
#include "sourcehelper/import/satellites_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zv::imp::ImportTable table;
  std::string error;
  const bool ok = zv::imp::ReadSatellitesXml(
      std::string_view(reinterpret_cast<const char*>(data), size), table, &error);
  if (!ok && error.empty()) std::abort();  // a refusal always says why
  zv::fuzz::CheckTable(table);
  return 0;
}
