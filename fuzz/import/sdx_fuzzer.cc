// SatcoDX files: the line reader and the fixed-column records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_file.h"
#include "fuzz/import/import_fuzz.h"
#include "platform/platform.h"
#include "sourcehelper/import/sdx_reader.h"

// Writes each input to this process's scratch file, reads it back through the SatcoDX reader into
// a fresh table, and checks the records kept. The path is static, so every input overwrites the
// same file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = zv::fuzz::ScratchPath("sdx");
  zv::fuzz::WriteScratch(path, std::string_view(reinterpret_cast<const char*>(data), size));
  HANDLE file = zv::plat::OpenFileForRead(path.c_str());
  if (file == nullptr) return 0;
  zv::imp::ImportTable table;
  zv::imp::ReadSdxFile(file, table);
  zv::plat::CloseFile(file);
  zv::fuzz::CheckTable(table);
  return 0;
}
