// 20000 records into 200 satellites through WriteImportedSatellites against
// the same keys written one at a time, in the same run; prints the ratio.
//   Windows (Wine): the baseline writes each key with WritePrivateProfileStringA
//                   into files deleted first, as an import through the
//                   platform's profile functions does.
//   Linux: the baseline writes each key as the platform's per-key function
//          would: the file parsed, the key set and the file rewritten in
//          place (not flushed), once per key.
// WriteImportedSatellites flushes each file before it replaces the old one,
// which the baseline does not: on a busy disk its real time is mostly that.
// Natively it also times the whole import of a SatcoDX folder of 20000
// records (reading included). The mingw targets have no Google Benchmark:
// there the program times both writes itself (median of three runs each).
#if __has_include(<benchmark/benchmark.h>)
#include <benchmark/benchmark.h>

#include "bench/median_reporter.h"
// Each later split between Google Benchmark and the program's own timing tests this macro, so the
// benchmark functions and the matching half of main come and go together.
#define ZV_GOOGLE_BENCHMARK 1
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/import/import_run.h"
#include "sourcehelper/import/satellite_writer.h"
#include "base/profile.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

using zv::imp::ImportRecord;

constexpr int kSatellites = 200;
// Tied to the import table's size, so the run fills one whole table; 20000 records over 200
// satellites is 100 for each.
constexpr int kRecords = zv::imp::kImportTableSize;

// Agrees to each question and drops all messages, so nothing waits for input during a timed run.
// Failures are dropped too: they show only through WritesAgree or the count of kept records.
class Yes : public zv::imp::ImportSession {
 public:
  void Status(std::string_view) override {}
  bool Confirm(std::string_view) override { return true; }
  void Warn(std::string_view) override {}
  void Fail(std::string_view) override {}
};

// Neighbouring records go to different satellites, and the frequency falls as k rises, so the
// input is far from sorted order. Within one satellite the frequencies lie 200 * 97 = 19400 kHz
// apart, so no two of its lines share a frequency even when cut to MHz.
std::vector<ImportRecord> Records() {
  std::vector<ImportRecord> records(kRecords);
  for (int k = 0; k < kRecords; ++k) {
    ImportRecord& r = records[k];
    std::memset(&r, 0, sizeof r);
    r.nOrbitalCode = (k % kSatellites) * 17;
    r.nFrequencyKHz = 10700000 + (kRecords - k) * 97;
    r.nPolarisation = k % 2;
    r.nSymbolRate = 27500;
    r.nFEC = 3;
    // 200 is a multiple of 5, so k % 5 is the same for all records of one satellite: 40 satellites
    // hold only ADV records and 160 only DVB ones. The polarisation is likewise constant within a
    // satellite.
    r.nType = k % 5 == 0 ? zv::imp::MakeType(zv::imp::kSectionAdv, 8) : zv::imp::kSectionDvb;
    zv::imp::SetSatelliteName(r, "Satellite " + std::to_string(r.nOrbitalCode));
    zv::imp::SetMuxName(r, "Mux " + std::to_string(k));
  }
  return records;
}

std::string Folder(const char* name) {
  // The empty last part makes the path end in a separator, so callers can append a file name
  // directly.
  return (std::filesystem::temp_directory_path() / name / "").string();
}

void Clear(const std::string& folder) {
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
}

// The writer's keys, one write each, in the writer's order.
void WritePerKey(const std::vector<ImportRecord>& sorted, const std::string& folder) {
#if defined(_WIN32)
  auto write = [](const std::string& path, const char* section, const std::string& key,
                  const std::string& value) {
    // The path must be a full one: the profile functions look for a bare file name in the Windows
    // directory.
    WritePrivateProfileStringA(section, key.c_str(), value.c_str(), path.c_str());
  };
#else
  auto write = [](const std::string& path, const char* section, const std::string& key,
                  const std::string& value) {
    // The cost of a key grows with the keys already in the file. A satellite here takes 103 writes
    // (two SATTYPE keys, 100 lines, one count), so a run makes 20600 parses and rewrites.
    zv::profile::ProfileFile file = zv::profile::ProfileFile::Load(path);
    file.Set(section, key, value);
    const std::string bytes = file.Serialize();
    HANDLE out = zv::plat::CreateFileForWrite(path.c_str());
    if (out == nullptr) return;
    zv::plat::WriteFile(out, bytes.data(), static_cast<int>(bytes.size()));
    zv::plat::CloseFile(out);
  };
#endif
  // Each pass takes the run [first, last) of one orbital code. The records must come sorted by
  // code: a code that came back in a later run would have its file deleted and begun again.
  for (size_t first = 0; first < sorted.size();) {
    size_t last = first;
    while (last < sorted.size() && sorted[last].nOrbitalCode == sorted[first].nOrbitalCode) ++last;
    char code[16];
    // Code 17 gives "0017", which serves both as the file name and as the value of SATTYPE key 1.
    zv::FormatText(code, sizeof code, "%04d", sorted[first].nOrbitalCode);
    const std::string path = folder + code + ".ini";
    zv::plat::DeleteFile(path.c_str());
    write(path, "SATTYPE", "1", code);
    write(path, "SATTYPE", "2", sorted[first].szSatelliteName);
    int dvb = 0, adv = 0;
    char line[256];
    for (size_t k = first; k < last; ++k) {
      const ImportRecord& r = sorted[k];
      if (zv::imp::SectionOf(r.nType) == zv::imp::kSectionAdv) {
        // The division cuts kHz down to whole MHz. The literal 8 repeats the value Records passes
        // to MakeType, and must change with it or WritesAgree fails.
        zv::FormatText(line, sizeof line, "%d,%s,%d,%d,%d,%s", r.nFrequencyKHz / 1000,
                       r.nPolarisation ? "H" : "V", r.nSymbolRate, r.nFEC, 8, r.szName);
        write(path, "ADV", std::to_string(++adv), line);
      } else {
        // Record 1 has code 17 and 10700000 + 19999 * 97 = 12639903 kHz, so its line begins
        // "12639,H,27500,34,". It is the highest frequency of its satellite and so gets key 100.
        zv::FormatText(line, sizeof line, "%d,%s,%d,34,%s", r.nFrequencyKHz / 1000,
                       r.nPolarisation ? "H" : "V", r.nSymbolRate, r.szName);
        write(path, "DVB", std::to_string(++dvb), line);
      }
    }
    // Key 0 holds the number of lines, known only once the group is done. A section without lines
    // gets no key at all.
    if (dvb > 0) write(path, "DVB", "0", std::to_string(dvb));
    if (adv > 0) write(path, "ADV", "0", std::to_string(adv));
    first = last;
  }
}

void WriteImported(const std::string& folder) {
  // Built inside the timed call, as in WriteBaseline, so both sides carry the same cost for making
  // the records.
  std::vector<ImportRecord> records = Records();
  Yes yes;
  zv::imp::WriteImportedSatellites(yes, records, folder);
}

void WriteBaseline(const std::string& folder) {
  std::vector<ImportRecord> records = Records();
  // Sorting is part of the baseline's time. Equal code and frequency would keep their input order.
  std::stable_sort(records.begin(), records.end(), [](const ImportRecord& a, const ImportRecord& b) {
    return a.nOrbitalCode != b.nOrbitalCode ? a.nOrbitalCode < b.nOrbitalCode
                                            : a.nFrequencyKHz < b.nFrequencyKHz;
  });
  WritePerKey(records, folder);
}

// Both ways leave files with the same keys and values.
bool WritesAgree() {
  const std::string a = Folder("zv_import_bench_a"), b = Folder("zv_import_bench_b");
  Clear(a);
  Clear(b);
  WriteImported(a);
  WriteBaseline(b);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(a)) {
    const std::string name = entry.path().filename().string();
    const auto x = zv::profile::ProfileFile::Load(a + name);
    const auto y = zv::profile::ProfileFile::Load(b + name);
    for (const char* section : {"SATTYPE", "DVB", "ADV"}) {
      const auto keys = x.Keys(section);
      // Comparing the key lists first catches a key present on one side only. A mismatch returns
      // before the clean-up, so both folders stay on disk.
      if (keys != y.Keys(section)) return false;
      for (const std::string& key : keys) {
        if (x.Get(section, key) != y.Get(section, key)) return false;
      }
    }
    ++files;
  }
  std::filesystem::remove_all(a);
  std::filesystem::remove_all(b);
  // Without this count an empty folder would pass, as the loop would compare nothing.
  return files == kSatellites;
}

#if defined(ZV_GOOGLE_BENCHMARK)
void BM_WriteImportedSatellites(benchmark::State& state) {
  const std::string folder = Folder("zv_import_bench_a");
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied off the clock, so that each iteration creates its files rather than replacing those
    // of the last one.
    Clear(folder);
    state.ResumeTiming();
    WriteImported(folder);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_PerKeyWrites(benchmark::State& state) {
  const std::string folder = Folder("zv_import_bench_b");
  for (auto _ : state) {
    state.PauseTiming();
    Clear(folder);
    state.ResumeTiming();
    WriteBaseline(folder);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The whole SatcoDX import: 20000 lines read, sorted and written.
void BM_WholeSatcoDxImport(benchmark::State& state) {
  const std::string input = Folder("zv_import_bench_sdx");
  const std::string folder = Folder("zv_import_bench_c");
  Clear(input);
  {
    // The inner scope closes the stream, so the whole list is on file before the import reads it.
    std::ofstream out(input + "list.sdx", std::ios::binary);
    for (const ImportRecord& r : Records()) {
      char line[96];
      // The fields sit in fixed columns. The widths are minimums, so a longer value would shift
      // all that follow it; the line takes 77 characters with its line end, within the 96 of the
      // buffer.
      zv::FormatText(line, sizeof line, "SDXLINE103%-18s DVBS%09d%d%-8s%04d%-14s%05d%d\r\n",
                     r.szSatelliteName, r.nFrequencyKHz, r.nPolarisation, "Channel",
                     r.nOrbitalCode, "", r.nSymbolRate, r.nFEC);
      out << line;
    }
  }
  zv::imp::ImportRequest request;
  request.path = input;
  for (auto _ : state) {
    state.PauseTiming();
    Clear(folder);
    state.ResumeTiming();
    Yes yes;
    const auto summary = zv::imp::RunImport(request, yes, folder);
    // A run that dropped records would have done less work, and its time would not count.
    if (summary.records_kept != kRecords) state.SkipWithError("records lost");
  }
  std::filesystem::remove_all(input);
}

BENCHMARK(BM_WriteImportedSatellites)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
// One iteration per repetition, as a pass is slow. Repetitions are needed in all three, since
// MedianReporter keeps only the median aggregate, and the shared unit lets main divide the times.
BENCHMARK(BM_PerKeyWrites)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_WholeSatcoDxImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

#else
template <typename Fn>
double MedianMs(Fn fn, const std::string& folder) {
  double ms[3];
  for (double& m : ms) {
    Clear(folder);
    const auto start = std::chrono::steady_clock::now();
    fn(folder);
    m = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  // The middle of three sorted times, so a single slow run does not count.
  std::sort(ms, ms + 3);
  return ms[1];
}
#endif

// What the ratio is against, printed with it.
#if defined(_WIN32)
constexpr const char* kBaseline = "baseline: WritePrivateProfileStringA per key, the Win32 profile API";
#else
constexpr const char* kBaseline =
    "baseline: the file parsed, the key set and the file rewritten once per key, this bench's "
    "stand-in for a per-key API; the Win32 profile API is the baseline of import_bench.exe under "
    "Wine";
#endif

}  // namespace

int main(int argc, char** argv) {
  // Checked before any timing in both builds: a ratio between writes with different results would
  // mean nothing.
  if (!WritesAgree()) {
    std::fprintf(stderr, "the two writes differ\n");
    return 1;
  }
#if !defined(ZV_GOOGLE_BENCHMARK)
  (void)argc;
  (void)argv;
  const double fast = MedianMs(WriteImported, Folder("zv_import_bench_a"));
  const double per_key = MedianMs(WriteBaseline, Folder("zv_import_bench_b"));
  std::filesystem::remove_all(Folder("zv_import_bench_a"));
  std::filesystem::remove_all(Folder("zv_import_bench_b"));
  std::printf("WriteImportedSatellites %.1f ms, WritePrivateProfileStringA per key %.1f ms "
              "(%d records, %d satellites)\n",
              fast, per_key, kRecords, kSatellites);
  // The figure is the baseline's time over the writer's, a ratio of speeds: 2000 ms against 50 ms
  // prints 40.0.
  std::printf("ratio: WriteImportedSatellites / per-key writes (aim >= 20): %.1f (%s)\n",
              per_key / fast, kBaseline);
  return 0;
#else
  benchmark::Initialize(&argc, argv);
  zv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* name : {"zv_import_bench_a", "zv_import_bench_b", "zv_import_bench_c"}) {
    std::filesystem::remove_all(Folder(name));
  }
  auto& m = reporter.medians;
  // A benchmark filter on the command line can leave either name out. The count comes first
  // because operator[] would insert a zero for a missing name.
  if (m.count("BM_WriteImportedSatellites") && m.count("BM_PerKeyWrites") &&
      m["BM_WriteImportedSatellites"] > 0) {
    std::printf("ratio: WriteImportedSatellites / per-key writes (aim >= 20): %.1f (%s)\n",
                m["BM_PerKeyWrites"] / m["BM_WriteImportedSatellites"], kBaseline);
  }
  if (m.count("BM_WholeSatcoDxImport")) {
    // The median is in the benchmark's own unit, so this text relies on the kMillisecond set at
    // its registration.
    std::printf("whole SatcoDX import of %d records: %.0f ms (aim < 1000; no baseline)\n", kRecords,
                m["BM_WholeSatcoDxImport"]);
  }
  benchmark::Shutdown();
  return 0;
#endif
}
