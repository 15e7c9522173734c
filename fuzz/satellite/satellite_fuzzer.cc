// The satellite files and their mux lines on arbitrary input. The first
// byte picks the loading dialog (bit 0: "DSS" section, bit 1: advanced);
// the rest is one satellite file.
// Invariants: the mux-line parsers keep their fields in range; a loaded
// entry is sane (position 0 to 1800, terminated texts, muxes sorted by
// frequency, a mux array exactly when there are muxes); saving and loading
// again gives the same satellite with the same number of muxes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/fuzz_file.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "zarvelon/records.h"

namespace {

template <size_t N>
bool Terminated(const char (&field)[N]) {
  return std::memchr(field, '\0', N) != nullptr;
}

void CheckMux(const MuxEntry& mux) {
  ZV_FUZZ_CHECK(Terminated(mux.szName));
  ZV_FUZZ_CHECK(Terminated(mux.szPolarity));
  ZV_FUZZ_CHECK(std::strlen(mux.szPolarity) <= 1);
  ZV_FUZZ_CHECK(std::strchr(mux.szName, ',') == nullptr);
  for (const char* p = mux.szPolarity; *p != '\0'; ++p) {
    ZV_FUZZ_CHECK(!(*p >= 'a' && *p <= 'z'));
  }
}

void CheckLines(std::string_view data) {
  size_t start = 0;
  while (start <= data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string_view::npos) end = data.size();
    const std::string_view line = data.substr(start, std::min<size_t>(end - start, 300));
    const MuxEntry main = zv::sat::ParseMainLine(line);
    CheckMux(main);
    ZV_FUZZ_CHECK(main.nCodeRate >= 0 && main.nCodeRate <= 5);
    // Values above 99999 are kHz or symbols/s: never left above that after it.
    ZV_FUZZ_CHECK(main.nFrequency <= 2147483 && main.nSymbolRate <= 2147483);
    CheckMux(zv::sat::ParseAdvancedLine(line));
    const std::string_view name = zv::sat::MuxName(line);
    ZV_FUZZ_CHECK(name.find(',') == std::string_view::npos);
    start = end + 1;
  }
}

int CheckTable(const HostContext& host, size_t file_size) {
  ZV_FUZZ_CHECK(host.nSatellites == 0 || host.nSatellites == 1);
  for (int k = host.nSatellites; k < ZV_MAX_SATELLITES; ++k) {
    ZV_FUZZ_CHECK(host.aSatellites[k].nPosition == -1);
  }
  if (host.nSatellites == 0) return -1;
  const SatelliteEntry& e = host.aSatellites[0];
  ZV_FUZZ_CHECK(e.nPosition >= 0 && e.nPosition <= 1800);
  ZV_FUZZ_CHECK(e.fWest == 0 || e.fWest == 1);
  ZV_FUZZ_CHECK(Terminated(e.szName) && e.szName[0] != '\0');
  ZV_FUZZ_CHECK(Terminated(e.szFileName));
  // At most 64 records of zeros per section beyond its lines.
  ZV_FUZZ_CHECK(e.nMuxes >= 0 && static_cast<size_t>(e.nMuxes) <= file_size + 2 * 64);
  ZV_FUZZ_CHECK((e.nMuxes > 0) == (e.pMuxes != nullptr));
  for (int k = 0; k < e.nMuxes; ++k) {
    CheckMux(e.pMuxes[k]);
    if (k > 0) ZV_FUZZ_CHECK(e.pMuxes[k - 1].nFrequency <= e.pMuxes[k].nFrequency);
  }
  return e.nMuxes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const std::string folder = zv::fuzz::ScratchPath("satellites") + "/";
  static std::unique_ptr<HostContext> host = [] {
    zv::plat::CreateDirectory(folder.substr(0, folder.size() - 1).c_str());
    auto fresh = std::make_unique<HostContext>();
    std::memset(fresh.get(), 0, sizeof(HostContext));
    return fresh;
  }();
  if (size == 0) return 0;
  const std::string_view file(reinterpret_cast<const char*>(bytes) + 1, size - 1);
  CheckLines(file);

  const int main_kind = (bytes[0] & 1) != 0 ? zv::sat::kKindDss : zv::sat::kKindDvb;
  host->fAdvanced = (bytes[0] & 2) != 0 ? 1 : 0;
  zv::fuzz::WriteScratch(folder + "0192.ini", file);
  zv::sat::ReleaseSatellites(*host);
  zv::sat::LoadSatellites(*host, folder, main_kind);
  const int muxes = CheckTable(*host, file.size());
  if (muxes < 0) return 0;

  const SatelliteEntry first = host->aSatellites[0];
  host->aSatellites[0].fDirty = 1;
  zv::sat::SaveDirtySatellites(*host, folder);
  zv::sat::ReleaseSatellites(*host);
  zv::sat::LoadSatellites(*host, folder, main_kind);
  ZV_FUZZ_CHECK(CheckTable(*host, file.size() + 64 * static_cast<size_t>(muxes)) == muxes);
  ZV_FUZZ_CHECK(host->aSatellites[0].nPosition == first.nPosition);
  ZV_FUZZ_CHECK(host->aSatellites[0].fWest == first.fWest);
  return 0;
}
