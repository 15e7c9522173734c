// Synchroniser and CRC throughput, each against its baselines in the same
// run; prints the ratios at the end.
//   sync / bare pipe hand-over of the same chunks between two threads
//   sync / a reading of one exact pipe read per packet
//   CRC / ISA-L's crc32_ieee at 188 bytes, 4 KiB and 1 MiB (the best
//   library; CRC-32/MPEG-2 is ~crc32_ieee(0, ...)), CRC / zlib crc32,
//   CRC / the byte-wise table loop
#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef ZV_BENCH_ISAL
#include <isa-l/crc.h>
#endif

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/crc32.h"
#include "base/shared_word.h"
#include "bench/median_reporter.h"
#include "platform/platform.h"
#include "tests/core/host_record.h"

namespace {

constexpr int kChunk = 65536;
constexpr size_t kStreamBytes = 64u << 20;

const std::vector<uint8_t>& Stream() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> s(kStreamBytes / 188 * 188);
    std::mt19937 rng(1);
    for (auto& b : s) b = static_cast<uint8_t>(rng());
    for (size_t at = 0; at < s.size(); at += 188) s[at] = 0x47;
    return s;
  }();
  return bytes;
}

void BM_Sync(benchmark::State& state) {
  zv::test::HostRecord rec;
  const auto& s = Stream();
  for (auto _ : state) {
    SourceHelper_StartSyncThread(&rec.source(), 0);
    for (size_t at = 0; at < s.size(); at += kChunk) {
      SourceHelper_SyncData(s.data() + at,
                            static_cast<int>(std::min<size_t>(kChunk, s.size() - at)));
    }
    SourceHelper_StopSyncThread();
  }
  state.SetBytesProcessed(state.iterations() * s.size());
}

// A reader thread on the other end of a pipe of the same capacity, handing
// the bytes over into the same ring of 256 host buffers (the same memory the
// synchroniser fills), and stopped the same way: the writer closes its end
// and polls for the reader's flag at the synchroniser's stop period.
constexpr unsigned kStopPollMs = 10;
constexpr int kPackedBytes = 174 * 188;  // what the synchroniser puts in a buffer

struct PipeRun {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  volatile int done = 0;
  SourceContext* ring = nullptr;
  HostContext* host = nullptr;
  uint64_t sum = 0;
};

// Block reads, one host buffer after the other.
unsigned BareReader(void* arg) {
  auto* run = static_cast<PipeRun*>(arg);
  int index = 0;
  for (;;) {
    uint8_t* buffer = run->ring->aBuffers[index].pData;
    int fill = 0;
    while (fill < kPackedBytes) {
      int n = zv::plat::PipeRead(run->read_end, buffer + fill, kPackedBytes - fill);
      if (n <= 0) {
        zv::StoreShared(&run->done, 1);
        return 0;
      }
      fill += n;
    }
    run->sum += buffer[0];
    index = (index + 1) % ZV_BUFFER_COUNT;
  }
}

// The literal reading: one exact read per packet, the pipe byte count taken
// down under its lock after every read, the sync byte checked.
unsigned PacketReader(void* arg) {
  auto* run = static_cast<PipeRun*>(arg);
  int index = 0;
  int fill = 0;
  for (;;) {
    uint8_t* packet = run->ring->aBuffers[index].pData + fill;
    int got = 0;
    while (got < 188) {
      int n = zv::plat::PipeRead(run->read_end, packet + got, 188 - got);
      if (n <= 0) {
        zv::StoreShared(&run->done, 1);
        return 0;
      }
      zv_lock_enter(&run->host->csPipeBytes);
      run->host->nPipeBytes -= n;
      zv_lock_leave(&run->host->csPipeBytes);
      got += n;
    }
    if (packet[0] != 0x47) run->sum += 1;
    fill += 188;
    if (fill == kPackedBytes) {
      fill = 0;
      index = (index + 1) % ZV_BUFFER_COUNT;
    }
  }
}

template <zv::plat::ThreadProc kReader>
void BM_Pipe(benchmark::State& state) {
  zv::test::HostRecord rec;
  const auto& s = Stream();
  for (auto _ : state) {
    PipeRun run;
    run.ring = &rec.source();
    run.host = &rec.host();
    zv_lock_init(&rec.host().csPipeBytes);
    zv::plat::CreatePipe(&run.read_end, &run.write_end, 15728640);
    HANDLE t = zv::plat::CreateSuspendedThread(kReader, &run);
    zv::plat::ResumeThread(t);
    zv::plat::ReleaseThreadHandle(t);
    for (size_t at = 0; at < s.size(); at += kChunk) {
      zv::plat::PipeWrite(run.write_end, s.data() + at,
                          static_cast<int>(std::min<size_t>(kChunk, s.size() - at)));
    }
    zv::plat::ClosePipe(run.write_end);
    while (zv::LoadShared(&run.done) == 0) zv::plat::Sleep(kStopPollMs);
    zv::plat::ClosePipe(run.read_end);
    zv_lock_delete(&rec.host().csPipeBytes);
    benchmark::DoNotOptimize(run.sum);
  }
  state.SetBytesProcessed(state.iterations() * s.size());
}

const std::vector<uint8_t>& Mebibyte() {
  static const std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b(1 << 20);
    std::mt19937 rng(2);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }();
  return bytes;
}

// The CRC over every piece of range(0) bytes of the first 1 MiB (at most
// 64 KiB of them, so that every size reads from the same cache level).
template <typename Crc>
void CrcOverPieces(benchmark::State& state, Crc crc) {
  const auto& b = Mebibyte();
  const size_t piece = static_cast<size_t>(state.range(0));
  const size_t span = std::max<size_t>(piece, 65536) / piece * piece;
  for (auto _ : state) {
    for (size_t at = 0; at < span; at += piece) benchmark::DoNotOptimize(crc(b.data() + at, piece));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(span));
}

void BM_Crc(benchmark::State& state) {
  CrcOverPieces(state, [](const uint8_t* p, size_t n) { return zv::Crc32Mpeg2(p, n); });
}

#ifdef ZV_BENCH_ISAL
uint32_t IsalMpeg2(const uint8_t* p, size_t n) { return ~crc32_ieee(0, p, n); }

void BM_CrcIsal(benchmark::State& state) { CrcOverPieces(state, IsalMpeg2); }
#endif

void BM_CrcZlib(benchmark::State& state) {
  const auto& b = Mebibyte();
  for (auto _ : state) benchmark::DoNotOptimize(crc32(0L, b.data(), static_cast<uInt>(b.size())));
  state.SetBytesProcessed(state.iterations() * b.size());
}

void BM_CrcBytewise(benchmark::State& state) {
  static uint32_t table[256];
  for (uint32_t v = 0; v < 256; ++v) {
    uint32_t r = v << 24;
    for (int bit = 0; bit < 8; ++bit) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    table[v] = r;
  }
  const auto& b = Mebibyte();
  for (auto _ : state) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t x : b) crc = (crc << 8) ^ table[(crc >> 24) ^ x];
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(state.iterations() * b.size());
}

BENCHMARK(BM_Sync)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_Pipe<BareReader>)
    ->Name("BM_BarePipe")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_Pipe<PacketReader>)
    ->Name("BM_PacketReads")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5);
BENCHMARK(BM_Crc)->Arg(188)->Arg(4096)->Arg(1 << 20)->Repetitions(5);
#ifdef ZV_BENCH_ISAL
BENCHMARK(BM_CrcIsal)->Arg(188)->Arg(4096)->Arg(1 << 20)->Repetitions(5);
#endif
BENCHMARK(BM_CrcZlib)->Repetitions(5);
BENCHMARK(BM_CrcBytewise)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  zv::plat::SetDebugSink([](const char*, void*) {}, nullptr);
  benchmark::Initialize(&argc, argv);
  std::printf("crc method: %s\n", zv::CrcMethodName(zv::CrcMethodsAvailable().back()));
#ifdef ZV_BENCH_ISAL
  // The peer must compute the same thing, or its figures mean nothing.
  const auto& mib = Mebibyte();
  for (size_t n : {size_t{188}, size_t{4096}, mib.size()}) {
    if (IsalMpeg2(mib.data(), n) != zv::Crc32Mpeg2(mib.data(), n)) {
      std::printf("ISA-L's crc32_ieee disagrees at %zu bytes\n", n);
      return 1;
    }
  }
#else
  std::printf("ISA-L not found: no CRC peer (install libisal-dev)\n");
#endif
  zv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& m = reporter.medians;
  auto ratio = [&](const char* what, const char* base, const char* text) {
    if (m.count(what) && m.count(base) && m[what] > 0) {
      std::printf("ratio: %s %.2f\n", text, m[base] / m[what]);
    }
  };
  // Ratios of throughput (the inverse of the time per iteration).
  ratio("BM_Sync", "BM_BarePipe", "sync / bare pipe hand-over (aim >= 0.9):");
  ratio("BM_Sync", "BM_PacketReads", "sync / one read per packet (aim >= 10):");
  // No reading of this pipe beats the bare hand-over: this bounds the line above.
  ratio("BM_BarePipe", "BM_PacketReads", "bare pipe / one read per packet (bound):");
#ifdef ZV_BENCH_ISAL
  for (const char* size : {"188", "4096", "1048576"}) {
    const std::string ours = std::string("BM_Crc/") + size, peer = std::string("BM_CrcIsal/") + size;
    const std::string text = std::string("crc / ISA-L crc32_ieee at ") + size + " bytes (aim >= 0.9):";
    ratio(ours.c_str(), peer.c_str(), text.c_str());
  }
#endif
  ratio("BM_Crc/1048576", "BM_CrcZlib", "crc / zlib crc32 at 1 MiB (aim >= 1.0):");
  ratio("BM_Crc/1048576", "BM_CrcBytewise", "crc / byte-wise table at 1 MiB:");
  benchmark::Shutdown();
  return 0;
}
