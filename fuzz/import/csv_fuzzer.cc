// DVB and DCII CSV files: the line reader, the fields and both line kinds.
// The input is split at its first NUL: the DVB file, then the DCII file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_file.h"
#include "fuzz/import/import_fuzz.h"
#include "platform/platform.h"
#include "sourcehelper/import/csv_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dvb_path = zv::fuzz::ScratchPath("csv_dvb");
  static const std::string dcii_path = zv::fuzz::ScratchPath("csv_dcii");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  zv::fuzz::WriteScratch(dvb_path, input.substr(0, split));
  zv::fuzz::WriteScratch(dcii_path,
                         split == std::string_view::npos ? std::string_view() : input.substr(split + 1));
  zv::imp::ImportTable table;
  HANDLE dvb = zv::plat::OpenFileForRead(dvb_path.c_str());
  HANDLE dcii = zv::plat::OpenFileForRead(dcii_path.c_str());
  if (dvb != nullptr) zv::imp::ReadDvbCsvFile(dvb, table);
  if (dcii != nullptr) zv::imp::ReadDciiCsvFile(dcii, table);
  if (dvb != nullptr) zv::plat::CloseFile(dvb);
  if (dcii != nullptr) zv::plat::CloseFile(dcii);
  zv::fuzz::CheckTable(table);
  const zv::imp::CsvFields fields(input.substr(0, split));
  if (fields.Count() > zv::imp::CsvFields::kMaxFields) std::abort();
  for (int k = -1; k <= fields.Count(); ++k) {
    if (fields[k].size() > zv::imp::CsvFields::kMaxFieldChars) std::abort();
  }
  return 0;
}
