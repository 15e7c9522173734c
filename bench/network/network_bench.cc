// The network plug-in on the loopback interface, against a bare receive loop
// of the same kind of socket in the same run; prints the ratios at the end.
//   UDP: a burst of RTP datagrams sent as fast as the sender can
//   TCP: a stream written as fast as the connection takes it
//   RTP at 100 Mbit/s and 1 Gbit/s for one second: datagrams lost
// Every datagram and connection goes to 127.0.0.1.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/median_reporter.h"
#include "platform/platform.h"
#include "plugins/network/network_source.h"
#include "tests/core/host_record.h"
#include "tests/network/ts_stream.h"

namespace {

using zv::network::NetworkSource;
namespace plat = zv::plat;

constexpr uint32_t kLoopback = 0x7F000001;
constexpr int kPacketsPerDatagram = 7;
constexpr int kDatagrams = 20000;  // 26 MB of payload
constexpr size_t kTcpBytes = 256u << 20;

// Datagrams 0..count-1 with RTP headers, made once.
const std::vector<std::vector<uint8_t>>& Datagrams() {
  static const std::vector<std::vector<uint8_t>> all = [] {
    std::vector<std::vector<uint8_t>> d;
    for (int i = 0; i < kDatagrams; ++i) {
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

// Sends datagrams to port; rate_bits 0 sends as fast as possible, otherwise
// paced in slots of one millisecond. Returns how many were sent.
int SendDatagrams(int port, int count, double rate_bits) {
  plat::SocketHandle sender = plat::OpenUdpSender(kLoopback, nullptr);
  const auto& d = Datagrams();
  const double per_ms = rate_bits / 8.0 / static_cast<double>(d[0].size()) / 1000.0;
  uint64_t start = plat::MonotonicMs();
  int sent = 0;
  for (int i = 0; i < count; ++i) {
    const auto& datagram = d[static_cast<size_t>(i) % d.size()];
    if (rate_bits > 0) {
      while (static_cast<double>(i) >= per_ms * static_cast<double>(plat::MonotonicMs() - start + 1)) {
      }
    }
    if (plat::SendDatagram(sender, kLoopback, port, datagram.data(),
                           static_cast<int>(datagram.size()))) {
      ++sent;
    }
  }
  plat::CloseSocket(sender);
  return sent;
}

// The plug-in, started on a port or a connection, over a host record.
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

// Waits until the ring has full buffers or the stream ended; false on a
// time-out (data was lost on the way).
bool WaitForBuffers(zv::test::HostRecord& record, long long buffers, unsigned timeout_ms) {
  uint64_t deadline = plat::MonotonicMs() + timeout_ms;
  while (plat::MonotonicMs() < deadline) {
    int ready = record.BuffersReady();
    if (ready == -1000 || ready >= buffers) return true;
    std::this_thread::yield();
  }
  return false;
}

// What the ring fills from n packets: all but the ten dropped buffers and
// the synchroniser's search window, in whole buffers.
long long BuffersFor(long long packets) {
  long long left = packets - 10 * 174 - (8192 / 188 + 1);
  return left > 0 ? left / 174 : 0;
}

void BM_UdpBare(benchmark::State& state) {
  for (auto _ : state) {
    const int port = FreeUdpPort();
    plat::UdpReceiveOptions options;
    options.port = port;
    options.interface_address = kLoopback;
    options.receive_buffer = zv::network::kReceiveBufferBytes;
    plat::SocketHandle s = plat::OpenUdpReceiver(options, nullptr);
    std::vector<uint8_t> buffer(65536);
    std::atomic<int> received{0};
    std::thread reader([&] {
      while (received < kDatagrams) {
        if (plat::WaitReadable(s, 200) != 1) break;  // nothing for 200 ms: the rest was lost
        while (plat::SocketReceive(s, buffer.data(), static_cast<int>(buffer.size())) > 0) {
          ++received;
        }
      }
    });
    auto start = std::chrono::steady_clock::now();
    SendDatagrams(port, kDatagrams, 0);
    reader.join();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    state.counters["lost"] = kDatagrams - received;
    plat::CloseSocket(s);
  }
  state.SetBytesProcessed(state.iterations() * kDatagrams * kPacketsPerDatagram * 188);
}

void BM_UdpPlugin(benchmark::State& state) {
  for (auto _ : state) {
    const int port = FreeUdpPort();
    Plugin plugin("udp://127.0.0.1:" + std::to_string(port));
    plugin.source.Start();
    auto start = std::chrono::steady_clock::now();
    SendDatagrams(port, kDatagrams, 0);
    bool all = WaitForBuffers(plugin.record, BuffersFor(1LL * kDatagrams * kPacketsPerDatagram), 3000);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    plugin.source.Stop();
    state.counters["lost"] = static_cast<double>(kDatagrams - plugin.source.counts().datagrams);
    if (!all) state.SkipWithError("data lost on the way: the time is not comparable");
  }
  state.SetBytesProcessed(state.iterations() * kDatagrams * kPacketsPerDatagram * 188);
}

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
    // Reads as large as the plug-in's, into one buffer.
    std::vector<uint8_t> buffer(1u << 20);
    // The plug-in's pattern: wait, then read until nothing is left.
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

void BM_TcpPlugin(benchmark::State& state) {
  for (auto _ : state) {
    plat::SocketHandle listener = plat::ListenTcp(kLoopback, 0, nullptr);
    const int port = plat::BoundPort(listener);
    Plugin plugin("tcp://127.0.0.1:" + std::to_string(port));
    auto start = std::chrono::steady_clock::now();
    std::thread sender(SendTcp, listener);
    plugin.source.Start();  // connects; the sender accepts
    sender.join();
    // The sender closed: the stream thread ends once the synchroniser has
    // put everything into the ring.
    WaitForBuffers(plugin.record, 1LL << 40, 60000);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    plugin.source.Stop();
    plat::CloseSocket(listener);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(TcpStream().size()));
}

// One second of RTP at the given Mbit/s into the plug-in.
void BM_RtpRate(benchmark::State& state) {
  const double rate = static_cast<double>(state.range(0)) * 1e6;
  const int count = static_cast<int>(rate / 8.0 / static_cast<double>(Datagrams()[0].size()));
  for (auto _ : state) {
    const int port = FreeUdpPort();
    Plugin plugin("udp://127.0.0.1:" + std::to_string(port));
    plugin.source.Start();
    int sent = SendDatagrams(port, count, rate);
    plat::Sleep(200);  // the last datagrams on their way
    plugin.source.Stop();
    zv::network::ReceiveCounts counts = plugin.source.counts();
    state.counters["sent"] = sent;
    state.counters["lost"] = static_cast<double>(sent) - static_cast<double>(counts.datagrams);
    state.counters["rtp_gaps"] = static_cast<double>(counts.rtp_lost);
  }
}

BENCHMARK(BM_UdpBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_UdpPlugin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TcpBare)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_TcpPlugin)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(5);
BENCHMARK(BM_RtpRate)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  zv::plat::SetDebugSink([](const char*, void*) {}, nullptr);
  benchmark::Initialize(&argc, argv);
  zv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& m = reporter.medians;
  auto ratio = [&](const char* what, const char* base, const char* text) {
    if (m.count(what) && m.count(base) && m[what] > 0) {
      std::printf("ratio: %s %.2f\n", text, m[base] / m[what]);
    }
  };
  // Ratios of throughput (the inverse of the time per iteration).
  ratio("BM_UdpPlugin", "BM_UdpBare", "UDP plug-in into the ring / bare receive loop (aim >= 0.9):");
  ratio("BM_TcpPlugin", "BM_TcpBare", "TCP plug-in into the ring / bare receive loop (aim >= 0.9):");
  benchmark::Shutdown();
  return 0;
}
