// Loading a large "DVBT.lst" (200 000 lines of one frequency, so every line
// is read and none added after the first) through the list-file module,
// against the same lines read one byte per system call with the helper's
// line reader (SourceHelper_ReadLine's) and cut into fields the same way,
// in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "base/list_file.h"
#include "base/text.h"
#include "bench/median_reporter.h"
#include "platform/platform.h"
#include "sourcehelper/core/services.h"
#include "sourcehelper/terrestrial/channel_lists.h"
#include "zarvelon/records.h"

namespace {

constexpr int kLines = 200000;

const std::string& Folder() {
  static const std::string folder = [] {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "zv_lists_bench";
    std::filesystem::create_directories(path);
    std::string text;
    for (int k = 0; k < kLines; ++k) text += "474000\t2\t0\tthe same mux, line " + std::to_string(k) + "\r\n";
    zv::plat::ReplaceFileAtomically((path / "DVBT.lst").string().c_str(), text);
    return path.string();
  }();
  return folder;
}

void BM_ListModule(benchmark::State& state) {
  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  zv::terr::ListFile file;
  for (auto _ : state) {
    zv::terr::LoadDVBTMuxes(*host, Folder(), file);
    benchmark::DoNotOptimize(host->nDVBTMuxCount);
  }
}

// The old way: the reader of SourceHelper_ReadLine takes a byte per call.
void BM_OneByteReads(benchmark::State& state) {
  const std::string path = Folder() + "/DVBT.lst";
  for (auto _ : state) {
    HANDLE handle = zv::plat::OpenFileForRead(path.c_str());
    char line[256];
    int frequencies = 0;
    while (zv::core::ReadLine(handle, line, sizeof line) > 0) {
      int frequency = 0;
      if (zv::ReadDecimal(zv::lists::SplitFields(line)[0], zv::Overflow::kNoNumber, &frequency)) {
        ++frequencies;
      }
    }
    zv::plat::CloseFile(handle);
    benchmark::DoNotOptimize(frequencies);
  }
}

BENCHMARK(BM_ListModule)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_OneByteReads)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  zv::plat::SetDebugSink([](const char*, void*) {}, nullptr);
  benchmark::Initialize(&argc, argv);
  zv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& m = reporter.medians;
  if (m.count("BM_ListModule") && m.count("BM_OneByteReads") && m["BM_ListModule"] > 0) {
    std::printf("ratio: list module / one byte per read (aim >= 5): %.1f\n",
                m["BM_OneByteReads"] / m["BM_ListModule"]);
  }
  std::error_code ignored;
  std::filesystem::remove_all(Folder(), ignored);
  benchmark::Shutdown();
  return 0;
}
