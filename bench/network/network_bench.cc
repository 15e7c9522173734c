// The network plug-in on the loopback interface against a bare receiver of
// the same kind of socket, in the same run; prints each ratio with its
// baseline and its aim at the end (min, median and max of the repetitions).
//
//   UDP CPU: RTP at 40 Mbit/s and 1 Gbit/s from a paced sender; the time of
//     an iteration is the CPU the receiving side used (the process's, less
//     the sender's and the main thread's). Baseline: a bare loop (wait, then
//     recvfrom until nothing is left, datagrams thrown away). Aim: the
//     plug-in, synchroniser included, at most 1.5 times the bare loop.
//   TCP: 256 MB written flat out; the time is until the last byte is taken
//     off the ring by a host-like reader (plug-in) or read (bare loop of
//     1 MB recv calls). Aim: the plug-in's rate at least 0.9 of the loop's.
//   Four senders flat out (plain UDP, together about 10 Gbit/s where the
//     machine allows): datagrams lost. Aim: no more than the bare loop.
// Every datagram and connection goes to 127.0.0.1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "base/delivery_ring_reader.h"
#include "platform/platform.h"
#include "plugins/network/network_source.h"
#include "tests/core/host_record.h"
#include "tests/network/ts_stream.h"

namespace {

using zv::network::NetworkSource;
namespace plat = zv::plat;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kPacketsPerDatagram = 7;
constexpr size_t kTcpBytes = 256u << 20;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double ProcessCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// RTP datagrams of seven packets, made once.
const std::vector<std::vector<uint8_t>>& RtpDatagrams() {
  static const std::vector<std::vector<uint8_t>> all = [] {
    std::vector<std::vector<uint8_t>> d;
    for (int i = 0; i < 4096; ++i) {
      d.push_back(zv::test::RtpDatagram(static_cast<uint16_t>(i),
                                        zv::test::NumberedPackets(i * kPacketsPerDatagram,
                                                                  kPacketsPerDatagram)));
    }
    return d;
  }();
  return all;
}

const std::vector<uint8_t>& TcpStream() {
  static const std::vector<uint8_t> bytes = zv::test::NumberedPackets(0, kTcpBytes / 188);
  return bytes;
}

int FreeUdpPort() {
  plat::UdpReceiveOptions options;
  options.interface_address = kLoopback;
  plat::SocketHandle s = plat::OpenUdpReceiver(options, nullptr);
  int port = plat::BoundPort(s);
  plat::CloseSocket(s);
  return port;
}

// Sends count RTP datagrams at rate_bits per second, paced in slots of a
// millisecond (sequence numbers run on across the set). Returns the sender
// thread's CPU seconds.
double SendPaced(int port, int count, double rate_bits) {
  const double start_cpu = ThreadCpuSeconds();
  plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
  const auto& d = RtpDatagrams();
  const double per_ms = rate_bits / 8.0 / static_cast<double>(d[0].size()) / 1000.0;
  const uint64_t start = plat::MonotonicMs();
  for (int i = 0; i < count; ++i) {
    while (static_cast<double>(i) >= per_ms * static_cast<double>(plat::MonotonicMs() - start + 1)) {
      plat::Sleep(1);
    }
    std::vector<uint8_t> datagram = d[static_cast<size_t>(i) % d.size()];
    datagram[2] = static_cast<uint8_t>(i >> 8);
    datagram[3] = static_cast<uint8_t>(i);
    plat::SendDatagram(sender, kLoopback, port, datagram.data(), static_cast<int>(datagram.size()));
  }
  plat::CloseSocket(sender);
  return ThreadCpuSeconds() - start_cpu;
}

// The plug-in over a host record, tuned to args.
struct Plugin {
  explicit Plugin(const std::string& args) : source({nullptr, nullptr, nullptr}) {
    source.Init(&record.source());
    record.source().fQuiet = 1;
    record.source().fNoTuneDialog = 1;
    std::vector<char> text(args.begin(), args.end());
    text.push_back('\0');
    source.ParseCommandLine(&record.source(), text.data(), 1);
    source.TuneDialog(nullptr);
    source.Tune();
  }
  zv::test::HostRecord record;
  NetworkSource source;
};

// A bare receiver: wait, then recvfrom until nothing is left. Counts
// datagrams until stop is set and the socket is empty.
void BareLoop(plat::SocketHandle s, const std::atomic<bool>& stop, std::atomic<long long>* received) {
  std::vector<uint8_t> buffer(65536);
  while (!stop.load()) {
    if (plat::WaitReadable(s, 50) != 1) continue;
    while (plat::SocketReceive(s, buffer.data(), static_cast<int>(buffer.size())) > 0) ++*received;
  }
}

plat::SocketHandle BareSocket(int port) {
  plat::UdpReceiveOptions options;
  options.port = port;
  options.interface_address = kLoopback;
  options.receive_buffer = zv::network::kReceiveBufferBytes;
  return plat::OpenUdpReceiver(options, nullptr);
}

// One second of RTP at range(0) Mbit/s; the iteration's time is the CPU the
// receiving side used.
void RunRateCpu(benchmark::State& state, bool plugin) {
  const double rate = static_cast<double>(state.range(0)) * 1e6;
  const int count = static_cast<int>(rate / 8.0 / static_cast<double>(RtpDatagrams()[0].size()));
  for (auto _ : state) {
    const int port = FreeUdpPort();
    std::unique_ptr<Plugin> p;
    plat::SocketHandle bare = plat::kNoSocket;
    std::atomic<bool> stop{false};
    std::atomic<long long> received{0};
    std::thread bare_thread;
    // The host record and its ring are the host's, made before the count.
    if (plugin) p = std::make_unique<Plugin>("udp://127.0.0.1:" + std::to_string(port));
    const double main_before = ThreadCpuSeconds();
    const double process_before = ProcessCpuSeconds();
    if (plugin) {
      p->source.Start();
    } else {
      bare = BareSocket(port);
      bare_thread = std::thread(BareLoop, bare, std::cref(stop), &received);
    }
    double sender_cpu = 0;
    std::thread sender([&] { sender_cpu = SendPaced(port, count, rate); });
    sender.join();
    plat::Sleep(100);  // the last datagrams on their way
    if (plugin) {
      p->source.Stop();
      received = static_cast<long long>(p->source.counts().datagrams);
    } else {
      stop = true;
      bare_thread.join();
      plat::CloseSocket(bare);
    }
    const double cpu = ProcessCpuSeconds() - process_before - sender_cpu -
                       (ThreadCpuSeconds() - main_before);
    state.SetIterationTime(std::max(cpu, 1e-6));
    state.counters["lost"] = static_cast<double>(count - received.load());
  }
}
void BM_UdpCpuBare(benchmark::State& state) { RunRateCpu(state, false); }
void BM_UdpCpuPlugin(benchmark::State& state) { RunRateCpu(state, true); }

void SendTcp(plat::SocketHandle listener) {
  plat::SocketHandle peer = plat::AcceptTcp(listener, 5000);
  const auto& s = TcpStream();
  for (size_t at = 0; at < s.size(); at += 65536) {
    plat::SendAll(peer, s.data() + at, static_cast<int>(std::min<size_t>(65536, s.size() - at)));
  }
  plat::CloseSocket(peer);
}

void BM_TcpBare(benchmark::State& state) {
  for (auto _ : state) {
    plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
    const int port = plat::BoundPort(listener);
    auto start = std::chrono::steady_clock::now();
    std::thread sender(SendTcp, listener);
    plat::SocketHandle s = plat::ConnectTcp("127.0.0.1", port, 5000, nullptr, nullptr);
    std::vector<uint8_t> buffer(1u << 20);
    size_t total = 0;
    bool open = true;
    while (open && plat::WaitReadable(s, 1000) == 1) {
      for (;;) {
        int n = plat::SocketReceive(s, buffer.data(), static_cast<int>(buffer.size()));
        if (n == plat::kReceiveNothing) break;
        if (n <= 0) {
          open = false;
          break;
        }
        total += static_cast<size_t>(n);
      }
    }
    sender.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (total != TcpStream().size()) state.SkipWithError("short stream");
    plat::CloseSocket(s);
    plat::CloseSocket(listener);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TcpStream().size()));
}

// The plug-in with a host-like reader taking the ring (TCP waits for it).
void BM_TcpPlugin(benchmark::State& state) {
  for (auto _ : state) {
    plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
    const int port = plat::BoundPort(listener);
    Plugin plugin("tcp://127.0.0.1:" + std::to_string(port));
    zv::DeliveryRingReader reader(&plugin.record.source(), zv::test::HostRecord::kBufferBytes);
    reader.Reset();
    std::vector<uint8_t> copy(zv::test::HostRecord::kBufferBytes);
    auto take = [&](const uint8_t* data, size_t size) {
      std::memcpy(copy.data(), data, size);
      return true;
    };
    auto start = std::chrono::steady_clock::now();
    std::thread sender(SendTcp, listener);
    plugin.source.Start();
    const uint64_t deadline = plat::MonotonicMs() + 120000;
    while (plat::MonotonicMs() < deadline) {
      const uint64_t before = reader.buffers_taken();
      if (!reader.Poll(take)) break;
      if (reader.buffers_taken() == before) plat::Sleep(1);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    sender.join();
    plugin.source.Stop();
    if (reader.buffers_lost() > 0) state.SkipWithError("buffers lost");
    if (reader.bytes_taken() + 400000 < TcpStream().size()) state.SkipWithError("short stream");
    plat::CloseSocket(listener);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TcpStream().size()));
}

// Four senders flat out, each count plain datagrams of seven packets.
void RunFourSenders(benchmark::State& state, bool plugin) {
  constexpr int kSenders = 4;
  constexpr int kEach = 150000;  // 200 MB from each
  const std::vector<uint8_t> datagram = zv::test::NumberedPackets(0, kPacketsPerDatagram);
  for (auto _ : state) {
    const int port = FreeUdpPort();
    std::unique_ptr<Plugin> p;
    plat::SocketHandle bare = plat::kNoSocket;
    std::atomic<bool> stop{false};
    std::atomic<long long> received{0};
    std::thread bare_thread;
    if (plugin) {
      p = std::make_unique<Plugin>("udp://127.0.0.1:" + std::to_string(port));
      p->source.Start();
    } else {
      bare = BareSocket(port);
      bare_thread = std::thread(BareLoop, bare, std::cref(stop), &received);
    }
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> senders;
    for (int k = 0; k < kSenders; ++k) {
      senders.emplace_back([&] {
        plat::SocketHandle s = plat::OpenUdpSender(kLoopback, nullptr);
        for (int i = 0; i < kEach; ++i) {
          plat::SendDatagram(s, kLoopback, port, datagram.data(), static_cast<int>(datagram.size()));
        }
        plat::CloseSocket(s);
      });
    }
    for (std::thread& t : senders) t.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    plat::Sleep(200);
    if (plugin) {
      p->source.Stop();
      received = static_cast<long long>(p->source.counts().datagrams);
    } else {
      stop = true;
      bare_thread.join();
      plat::CloseSocket(bare);
    }
    const double sent = static_cast<double>(kSenders) * kEach;
    const double lost_share = (sent - static_cast<double>(received.load())) / sent;
    // The time is the share lost (in "seconds"), so the medians compare.
    state.SetIterationTime(std::max(lost_share, 1e-9));
    state.counters["lost_%"] = lost_share * 100;
    state.counters["Gbit/s_sent"] = sent * static_cast<double>(datagram.size()) * 8 / seconds / 1e9;
  }
}
void BM_FourSendersBare(benchmark::State& state) { RunFourSenders(state, false); }
void BM_FourSendersPlugin(benchmark::State& state) { RunFourSenders(state, true); }

BENCHMARK(BM_UdpCpuBare)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_UdpCpuPlugin)->Arg(40)->Arg(1000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TcpBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TcpPlugin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_FourSendersBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_FourSendersPlugin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3);

// Keeps every repetition's time by run name, for min, median and max.
class SpreadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        times[name].push_back(r.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  zv::plat::SetDebugSink([](const char*, void*) {}, nullptr);
  benchmark::Initialize(&argc, argv);
  SpreadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  // ratio = what / base of the medians; the spread is that of what's
  // repetitions over the base's median.
  auto ratio = [&](const std::string& what, const std::string& base, bool inverse,
                   const char* text) {
    auto w = t.find(what), b = t.find(base);
    if (w == t.end() || b == t.end() || w->second.empty() || b->second.empty()) return;
    const double mb = Median(b->second);
    auto r = [&](double x) { return inverse ? mb / x : x / mb; };
    std::vector<double> all;
    for (double x : w->second) all.push_back(r(x));
    std::sort(all.begin(), all.end());
    std::printf("ratio: %s %.2f (min %.2f, max %.2f)\n", text, r(Median(w->second)), all.front(),
                all.back());
  };
  ratio("BM_UdpCpuPlugin/40", "BM_UdpCpuBare/40", false,
        "UDP CPU at 40 Mbit/s, plug-in / bare recvfrom loop (aim <= 1.5):");
  ratio("BM_UdpCpuPlugin/1000", "BM_UdpCpuBare/1000", false,
        "UDP CPU at 1 Gbit/s, plug-in / bare recvfrom loop (aim <= 1.5):");
  ratio("BM_TcpPlugin", "BM_TcpBare", true,
        "TCP rate, plug-in into a host-like ring reader / bare 1 MB recv loop (aim >= 0.9):");
  ratio("BM_FourSendersPlugin", "BM_FourSendersBare", false,
        "four senders flat out, share lost by the plug-in / by the bare recvfrom loop (aim <= 1.0):");
  benchmark::Shutdown();
  return 0;
}
