// Scan files of the Linux DVB tools; the first line names the file, whose
// end gives the orbital position.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/dvb_text.h"
#include "fuzz/import/import_fuzz.h"
#include "sourcehelper/import/scan_tables.h"
#include "sourcehelper/import/transponder_mapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\n');
  const std::string_view name = input.substr(0, end);
  const std::string_view text =
      end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  const int code = zv::imp::PositionCodeOfName(name);
  if (code < -1 || code > 3600) std::abort();
  zv::imp::ImportTable table;
  zv::imp::ReadScanTable(text, code < 0 ? 192 : code, zv::ts::Utf8ToLatin1(name), table);
  zv::fuzz::CheckTable(table);
  return 0;
}
