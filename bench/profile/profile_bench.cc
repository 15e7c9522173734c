// The profile engine on one satellite file of 1 000 and of 100 000 muxes:
// a load that reads every key as the satellite loader does (Keys, then Get
// of each), and a save that sets every mux and writes the file. Prints the
// keys per second of each size and their ratio: 1.0 when time grows in
// proportion to the file, far above 1 when it grows faster.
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
  int variant = 0;
  for (auto _ : state) {
    zv::profile::ProfileFile file = zv::profile::ProfileFile::Load(path);
    ++variant;
    for (int n = 1; n <= muxes; ++n) file.Set("DVB", std::to_string(n), MuxLine(n, variant));
    file.Set("DVB", "0", std::to_string(muxes));
    benchmark::DoNotOptimize(file.Save());
  }
  state.SetItemsProcessed(state.iterations() * muxes);
}

BENCHMARK(BM_Load)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Save)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps the median items per second of every run.
class RateReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      auto it = run.counters.find("items_per_second");
      if (it != run.counters.end()) rates[run.benchmark_name()] = it->second;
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
  for (const char* what : {"BM_Load", "BM_Save"}) {
    std::string small, large;
    for (const auto& [name, rate] : reporter.rates) {
      if (name.rfind(std::string(what) + "/1000/", 0) == 0 || name == std::string(what) + "/1000") small = name;
      if (name.rfind(std::string(what) + "/100000", 0) == 0) large = name;
    }
    if (small.empty() || large.empty() || reporter.rates[large] <= 0) continue;
    std::printf("%s: %.0f keys/s at 1 000 muxes, %.0f keys/s at 100 000; ratio %.2f (1.0: linear)\n",
                what, reporter.rates[small], reporter.rates[large],
                reporter.rates[small] / reporter.rates[large]);
  }
  benchmark::Shutdown();
  return 0;
}
