// The profile engine on one satellite file of 1 000, 100 000 and 400 000
// muxes: a load that reads every key as the satellite loader does (Keys,
// then Get of each); a save that sets every mux and makes the file's bytes
// (Serialize), in memory; and, timed apart, the atomic write of those bytes
// (its fsync is the disk's time, not the engine's). Each runs with
// repetitions; prints the median keys per second of each size and the
// per-key cost of the larger sizes against 1 000 muxes (the baseline of the
// same run): 1.0 when time grows in proportion to the file (aim <= 1.5).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/profile.h"
#include "platform/platform.h"

namespace {

std::string Folder() {
  static const std::string folder = [] {
    std::filesystem::path f = std::filesystem::temp_directory_path() / "zv_profile_bench";
    std::filesystem::create_directories(f);
    return f.string() + "/";
  }();
  return folder;
}

std::string MuxLine(int n, int variant) {
  return std::to_string(10700 + n % 2000) + (n % 2 ? ",V," : ",H,") +
         std::to_string(22000 + variant) + ",56,Mux " + std::to_string(n);
}

// A satellite file with `muxes` muxes in [DVB].
std::string MakeFile(int muxes) {
  std::string path = Folder() + std::to_string(muxes) + ".ini";
  std::string text = "[SATTYPE]\r\n1=0192\r\n2=Bench Sat\r\n[DVB]\r\n0=" + std::to_string(muxes) + "\r\n";
  for (int n = 1; n <= muxes; ++n) text += std::to_string(n) + "=" + MuxLine(n, 0) + "\r\n";
  zv::plat::ReplaceFileAtomically(path.c_str(), text);
  return path;
}

void BM_Load(benchmark::State& state) {
  const int muxes = static_cast<int>(state.range(0));
  const std::string path = MakeFile(muxes);
  for (auto _ : state) {
    zv::profile::ProfileFile file = zv::profile::ProfileFile::Load(path);
    size_t total = 0;
    for (const std::string& key : file.Keys("DVB")) total += file.Get("DVB", key).size();
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * muxes);
}

void BM_Save(benchmark::State& state) {
  const int muxes = static_cast<int>(state.range(0));
  const std::string path = MakeFile(muxes);
  zv::profile::ProfileFile file = zv::profile::ProfileFile::Load(path);
  int variant = 0;
  for (auto _ : state) {
    ++variant;
    for (int n = 1; n <= muxes; ++n) file.Set("DVB", std::to_string(n), MuxLine(n, variant));
    file.Set("DVB", "0", std::to_string(muxes));
    benchmark::DoNotOptimize(file.Serialize());
  }
  state.SetItemsProcessed(state.iterations() * muxes);
}

// The write Save does, apart: the bytes to a new file, flushed to the disk,
// renamed over the old one.
void BM_SaveWrite(benchmark::State& state) {
  const int muxes = static_cast<int>(state.range(0));
  const std::string path = MakeFile(muxes);
  const std::string bytes = zv::profile::ProfileFile::Load(path).Serialize();
  for (auto _ : state) benchmark::DoNotOptimize(zv::plat::ReplaceFileAtomically(path.c_str(), bytes));
  state.SetItemsProcessed(state.iterations() * muxes);
}

BENCHMARK(BM_Load)->Arg(1000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_Save)->Arg(1000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)
    ->MinTime(0.3)->Repetitions(5);
BENCHMARK(BM_SaveWrite)->Arg(1000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)
    ->Iterations(3)->Repetitions(3);

// Keeps the median items per second of every benchmark run with
// repetitions (by its name without the aggregate's suffix).
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates[run.run_name.str()] = it->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* what : {"BM_Load", "BM_Save", "BM_SaveWrite"}) {
    auto rate = [&](int muxes) {
      const std::string prefix = std::string(what) + "/" + std::to_string(muxes) + "/";
      for (const auto& [name, r] : reporter.rates) {
        if (name.rfind(prefix, 0) == 0) return r;
      }
      return 0.0;
    };
    const double small = rate(1000);
    if (small <= 0) continue;
    std::printf("%s: %.0f keys/s at 1 000 muxes (the baseline)", what, small);
    for (int muxes : {100000, 400000}) {
      const double large = rate(muxes);
      if (large > 0) {
        std::printf("; %.0f at %d, per-key cost %.2f", large, muxes, small / large);
      }
    }
    std::printf(" (1.0: linear; aim <= 1.5%s)\n",
                std::string(what) == "BM_SaveWrite" ? ", the disk's part" : "");
  }
  benchmark::Shutdown();
  return 0;
}
