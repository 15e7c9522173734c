// The private-profile parser on arbitrary files. The input is the file,
// then, after NUL bytes, a section, a key and a value to write.
// Invariants: reads stay within their length; an untouched file serialises
// to a fixed point; what is set reads back the same in memory and after a
// reload of the serialised bytes; names that are refused change nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/profile.h"
#include "fuzz/fuzz_file.h"

namespace {

std::vector<std::string_view> Fields(std::string_view data) {
  std::vector<std::string_view> fields;
  for (int i = 0; i < 3; ++i) {
    size_t nul = data.rfind('\0');
    if (nul == std::string_view::npos) break;
    fields.insert(fields.begin(), data.substr(nul + 1));
    data = data.substr(0, nul);
  }
  fields.insert(fields.begin(), data);
  return fields;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using zv::profile::ProfileFile;
  static const std::string path = zv::fuzz::ScratchPath("profile");
  std::vector<std::string_view> fields =
      Fields(std::string_view(reinterpret_cast<const char*>(bytes), size));

  zv::fuzz::WriteScratch(path, fields[0]);
  ProfileFile file = ProfileFile::Load(path);
  ZV_FUZZ_CHECK(file.Exists());
  const std::string first = file.Serialize();
  zv::fuzz::WriteScratch(path, first);
  ProfileFile again = ProfileFile::Load(path);
  ZV_FUZZ_CHECK(again.Serialize() == first);

  // Every key of the first section reads alike in both, and within bounds.
  std::string section = fields.size() > 1 ? std::string(fields[1]) : "A";
  for (const std::string& key : file.Keys(section)) {
    std::string value = file.Get(section, key);
    ZV_FUZZ_CHECK(again.Get(section, key) == value);
    ZV_FUZZ_CHECK(file.Get(section, key, 3).size() <= 3);
    ZV_FUZZ_CHECK(value.compare(0, 3, file.Get(section, key, 3)) == 0);
  }

  if (fields.size() < 3) return 0;
  std::string key(fields[2]);
  std::string value = fields.size() > 3 ? std::string(fields[3]) : std::string();
  const std::string before = file.Serialize();
  if (!file.Set(section, key, value)) {
    ZV_FUZZ_CHECK(file.Serialize() == before);
    ZV_FUZZ_CHECK(!file.Changed());
    return 0;
  }
  const std::string written = file.Get(section, key);
  ZV_FUZZ_CHECK(written.find_first_of("\r\n") == std::string::npos);
  zv::fuzz::WriteScratch(path, file.Serialize());
  ProfileFile reloaded = ProfileFile::Load(path);
  ZV_FUZZ_CHECK(reloaded.Get(section, key) == written);
  ZV_FUZZ_CHECK(reloaded.Serialize() == file.Serialize());
  reloaded.Remove(section, key);
  ZV_FUZZ_CHECK(reloaded.Get(section, key).empty());
  return 0;
}
