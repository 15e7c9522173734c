// LoadSatellites on 512 satellites of 300 muxes against the same load with
// every key read on its own, in the same run; prints the ratio at the end.
//   Linux: the baseline parses the file once per key (what the platform's
//          per-key profile reading amounts to).
//   Windows (Wine): the baseline reads each key with GetPrivateProfileStringA.
// The mingw targets have no Google Benchmark: there the program times both
// loads itself (median of three runs each) and prints the same ratio line.
#if __has_include(<benchmark/benchmark.h>)
#include "bench/median_reporter.h"
#define ZV_GOOGLE_BENCHMARK 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/profile.h"
#include "bench/satellite/satellite_load.h"
#include "sourcehelper/satellite/satellite_table.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using zv::bench::KeyReader;

struct Data {
  std::string folder;
  std::unique_ptr<HostContext> host{new HostContext};
  Data() {
    folder = (std::filesystem::temp_directory_path() / "zv_satellite_bench" / "").string();
    std::filesystem::remove_all(folder);
    zv::bench::WriteSatelliteFiles(folder);
    std::memset(host.get(), 0, sizeof(HostContext));
    zv::sat::ReleaseSatellites(*host);
  }
  ~Data() {
    zv::sat::ReleaseSatellites(*host);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

Data& TheData() {
  static Data data;
  return data;
}

KeyReader PerKeyReader() {
#if defined(_WIN32)
  return [](const std::string& path, const char* section, const char* key, int max) {
    char value[256];
    const DWORD n = GetPrivateProfileStringA(section, key, "", value, static_cast<DWORD>(max + 1),
                                             path.c_str());
    return std::string(value, n);
  };
#else
  return [](const std::string& path, const char* section, const char* key, int max) {
    return zv::profile::ProfileFile::Load(path).Get(section, key, static_cast<size_t>(max));
  };
#endif
}

#if defined(ZV_GOOGLE_BENCHMARK)
void BM_LoadSatellites(benchmark::State& state) {
  Data& d = TheData();
  for (auto _ : state) {
    zv::sat::ReleaseSatellites(*d.host);
    zv::sat::LoadSatellites(*d.host, d.folder, zv::sat::kKindDvb);
    benchmark::DoNotOptimize(d.host->aSatellites[0].pMuxes);
  }
  state.SetItemsProcessed(state.iterations() * zv::bench::kSatellites * zv::bench::kMuxes);
}

void BM_PerKeyReads(benchmark::State& state) {
  Data& d = TheData();
  const KeyReader read = PerKeyReader();
  for (auto _ : state) {
    zv::sat::ReleaseSatellites(*d.host);
    zv::bench::LoadPerKey(*d.host, d.folder, read);
    benchmark::DoNotOptimize(d.host->aSatellites[0].pMuxes);
  }
  state.SetItemsProcessed(state.iterations() * zv::bench::kSatellites * zv::bench::kMuxes);
}

BENCHMARK(BM_LoadSatellites)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(3);
BENCHMARK(BM_PerKeyReads)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(3);

#else
// Median wall time of three runs of fn, in milliseconds.
template <typename Fn>
double MedianMs(Fn fn) {
  double ms[3];
  for (double& m : ms) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  std::sort(ms, ms + 3);
  return ms[1];
}
#endif

// Both loads build the same table, so the comparison is of like with like.
bool LoadsAgree() {
  Data& d = TheData();
  zv::sat::ReleaseSatellites(*d.host);
  zv::sat::LoadSatellites(*d.host, d.folder, zv::sat::kKindDvb);
  auto fast = std::make_unique<HostContext>();
  std::memcpy(fast.get(), d.host.get(), sizeof(HostContext));
  std::memset(d.host->aSatellites, 0, sizeof d.host->aSatellites);  // keeps fast's arrays
  for (SatelliteEntry& e : d.host->aSatellites) e.nPosition = -1;
  zv::bench::LoadPerKey(*d.host, d.folder, PerKeyReader());
  const bool same =
      zv::bench::SameTables(*fast, *d.host) && fast->nSatellites == zv::bench::kSatellites;
  for (SatelliteEntry& e : fast->aSatellites) {
    if (e.nPosition != -1) std::free(e.pMuxes);
  }
  return same;
}

// What the ratio is against, printed with it.
#if defined(_WIN32)
constexpr const char* kBaseline = "baseline: GetPrivateProfileStringA per key, the Win32 profile API";
#else
constexpr const char* kBaseline =
    "baseline: the whole file parsed once per key, this bench's stand-in for a per-key API; "
    "the Win32 profile API is the baseline of satellite_bench.exe under Wine";
#endif

}  // namespace

int main(int argc, char** argv) {
  zv::plat::SetDebugSink([](const char*, void*) {}, nullptr);
  if (!LoadsAgree()) {
    std::fprintf(stderr, "the two loads differ\n");
    return 1;
  }
#if !defined(ZV_GOOGLE_BENCHMARK)
  (void)argc;
  (void)argv;
  Data& d = TheData();
  const KeyReader read = PerKeyReader();
  const double fast = MedianMs([&] {
    zv::sat::ReleaseSatellites(*d.host);
    zv::sat::LoadSatellites(*d.host, d.folder, zv::sat::kKindDvb);
  });
  const double per_key = MedianMs([&] {
    zv::sat::ReleaseSatellites(*d.host);
    zv::bench::LoadPerKey(*d.host, d.folder, read);
  });
  std::printf("LoadSatellites %.1f ms, per-key reads %.1f ms (%d satellites x %d muxes)\n", fast,
              per_key, zv::bench::kSatellites, zv::bench::kMuxes);
  std::printf("ratio: LoadSatellites / per-key reads (aim >= 10): %.1f (%s)\n", per_key / fast,
              kBaseline);
  return 0;
#else
  benchmark::Initialize(&argc, argv);
  zv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& m = reporter.medians;
  if (m.count("BM_LoadSatellites") && m.count("BM_PerKeyReads") && m["BM_LoadSatellites"] > 0) {
    std::printf("ratio: LoadSatellites / per-key reads (aim >= 10): %.1f (%s)\n",
                m["BM_PerKeyReads"] / m["BM_LoadSatellites"], kBaseline);
  }
  benchmark::Shutdown();
  return 0;
#endif
}
