// Zarvelon_TestSource: a source plug-in without hardware, for the reference
// host and the end-to-end tests. It streams a generated transport stream or
// a file through the helper's packet synchroniser, in chunks of random size,
// optionally with spoilt sync bytes and an end. Arguments: see
// test_source_options.h. It pretends there are two eligible devices, records
// every DiSEqC message it is given and every tuning, and answers Zarvelon_Tune
// from a table of transmitters (or with the result it is told), so the
// terrestrial and cable scans run against it.
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "plugins/common/plugin_exports.h"
#include "plugins/common/stream_thread.h"
#include "plugins/testsource/test_source_options.h"
#include "plugins/testsource/test_stream.h"
#include "zarvelon/sourcehelper.h"

namespace {

using zv::testsource::TestSourceOptions;

constexpr const char* kCaption = "Zarvelon Test Source";
constexpr char kUsage[] =
    "file=P packet=188|192|204 chunk=A-B corrupt=N packets=N seconds=S end=E rate=B tune=R "
    "transmitter=F,T,B,K delay=MS caps=N";
// The size includes the terminating zero, so GetDescription can copy the whole text into the
// host's buffer without cutting it.
static_assert(sizeof(kUsage) <= ZV_PLUGIN_TEXT_SIZE, "the usage text fits the host's buffer");
constexpr int kEligibleDevices = 2;
constexpr size_t kDiSEqCKept = 64;
constexpr size_t kTunesKept = 4096;

struct TestSource {
  SourceContext* ctx = nullptr;
  int device = -1;
  TestSourceOptions options;
  zv::StreamThread thread;
  std::mutex lock;  // guards what follows: the stream thread and the host read them
  uint64_t packets_sent = 0;
  bool failed = false;  // the stream ended as a failed source's does
  std::vector<std::string> diseqc;  // the last kDiSEqCKept messages, oldest first
  std::vector<std::string> tunes;   // the first kTunesKept tunings
};

TestSource g_source;

// A 32-bit xorshift step: it advances *state and returns the new value, so one seed gives one
// repeatable sequence. State 1 becomes 270369. Zero maps to itself, so the caller must start from
// another value.
uint32_t NextRandom(uint32_t* state) {
  *state ^= *state << 13;
  *state ^= *state >> 17;
  *state ^= *state << 5;
  return *state;
}

void StreamBody(zv::StreamThread& thread, void*) {
  SourceContext* ctx = thread.context();
  TestSourceOptions options;
  {
    std::lock_guard<std::mutex> guard(g_source.lock);
    options = g_source.options;
    g_source.packets_sent = 0;
    g_source.failed = false;
  }
  zv::testsource::TestStream stream(options);
  if (!stream.Open()) {
    zv::plat::DebugPrintf("testsource: cannot open %s\n", options.file.c_str());
    return;
  }
  SourceHelper_StartSyncThread(ctx, 0);
  std::vector<uint8_t> chunk(options.chunk_max);
  uint32_t random = options.seed * 2246822519u + 1;
  if (random == 0) random = 1;
  uint64_t start = zv::plat::MonotonicMs();
  uint64_t last_report = start;
  bool ended = false;
  while (!thread.StopRequested()) {
    uint64_t elapsed = zv::plat::MonotonicMs() - start;
    if (!ended && options.seconds > 0 && static_cast<double>(elapsed) >= options.seconds * 1000) {
      ended = true;
    }
    if (ended) {
      if (options.exit_at_end) {
        std::lock_guard<std::mutex> guard(g_source.lock);
        g_source.failed = options.fail_at_end;
        break;
      }
      zv::plat::Sleep(10);  // a finite stream idles until it is stopped
      continue;
    }
    if (options.rate > 0 && stream.bytes() * 8000 > options.rate * elapsed) {
      zv::plat::Sleep(1);
      continue;
    }
    uint32_t span = options.chunk_max - options.chunk_min + 1;
    size_t want = options.chunk_min + (span > 1 ? NextRandom(&random) % span : 0);
    size_t n = stream.Read(chunk.data(), want);
    if (n == 0) {
      ended = true;
      continue;
    }
    SourceHelper_SyncData(chunk.data(), static_cast<int>(n));
    if (options.report_ms > 0 && zv::plat::MonotonicMs() - last_report < options.report_ms) continue;
    last_report = zv::plat::MonotonicMs();
    std::lock_guard<std::mutex> guard(g_source.lock);
    g_source.packets_sent = stream.packets();
  }
  {
    std::lock_guard<std::mutex> guard(g_source.lock);
    g_source.packets_sent = stream.packets();
  }
  SourceHelper_StopSyncThread();
}

// Two upper-case digits for each byte with single blanks between and none at the end: the bytes E0
// 10 give "E0 10".
std::string Hex(const unsigned char* msg, int length) {
  std::string text;
  char byte[4];
  for (int i = 0; i < length; ++i) {
    zv::FormatText(byte, sizeof byte, "%02X", msg[i]);
    if (i > 0) text += ' ';
    text += byte;
  }
  return text;
}

}  // namespace

namespace {

// Picks a pretended device by counting nDeviceSkip down in the host's own structure. A skip of 1
// takes device 1 and leaves 0; a skip of 2 uses up both devices and fails with 0.
int Init(SourceContext* ctx) {
  g_source.ctx = ctx;
  g_source.device = -1;
  // Pass over nDeviceSkip of the eligible devices, as a real plug-in does.
  for (int d = 0; d < kEligibleDevices; ++d) {
    if (ctx->nDeviceSkip > 0) {
      --ctx->nDeviceSkip;
      continue;
    }
    g_source.device = d;
    break;
  }
  if (g_source.device < 0) {
    zv::plat::DebugString("testsource: no device left after the skip\n");
    return 0;
  }
  return 1;
}

// Does not end the stream thread, so a running stream needs Stop first. Afterwards Start does
// nothing and Tune works with frequency 0 and bandwidth -1.
int DeInit() {
  g_source.ctx = nullptr;
  return 1;
}

// Answers 1 even without a context, in which case no thread is started.
int Start() {
  if (g_source.ctx == nullptr) return 1;
  g_source.thread.Start(g_source.ctx, &StreamBody, nullptr);
  return 1;
}

// StreamBody looks for the request once per pass, and its own sleeps last 1 or 10 ms, so they add
// little to the wait.
int Stop() { return g_source.thread.Stop(); }

// Decides and records the answer under the lock, then waits and reports with the lock released.
// Otherwise a long delay or an open message box would block the status calls and the stream
// thread's counter.
int Tune() {
  int result = 0;
  unsigned delay = 0;
  {
    std::lock_guard<std::mutex> guard(g_source.lock);
    const TestSourceOptions& o = g_source.options;
    const int frequency = g_source.ctx != nullptr ? g_source.ctx->nFrequency : 0;
    const int bandwidth = g_source.ctx != nullptr ? g_source.ctx->nBandwidth : -1;
    result = zv::testsource::TuneAnswer(o, frequency, bandwidth);
    delay = o.delay_ms;
    // A full log drops new tunings, unlike the DiSEqC log, which drops the oldest. Frequency
    // 506000, bandwidth 2, quiet 1 and result 1 are kept as "506000 2 1 1"; four int values and
    // their blanks need at most 48 characters with the terminator.
    if (g_source.tunes.size() < kTunesKept) {
      const int quiet = g_source.ctx != nullptr ? g_source.ctx->fQuiet : 0;
      char line[64];
      zv::FormatText(line, sizeof line, "%d %d %d %d", frequency, bandwidth, quiet, result);
      g_source.tunes.push_back(line);
    }
  }
  if (delay > 0) zv::plat::Sleep(delay);
  // Only 1 counts as a lock here: the analogue answer -1 also brings up a message, with its own
  // text, unless the host asked for quiet.
  if (result != 1 && g_source.ctx != nullptr && !g_source.ctx->fQuiet) {
    zv::plat::MessageBox(g_source.ctx->hParentWnd,
                         result == -1 ? "Only an analogue signal was found." : "No signal.",
                         kCaption, zv::plat::kMbOk | zv::plat::kMbIconError);
  }
  return result;
}

// Each output is optional. The capability bits come from the current options, so they can change
// after ParseCommandLine; before any arguments they are the default 0x22.
int GetDescription(char* description, char* usage, int* first, int* second, int* third) {
  if (description != nullptr) zv::CopyText(description, ZV_PLUGIN_TEXT_SIZE, kCaption);
  if (usage != nullptr) zv::CopyText(usage, ZV_PLUGIN_TEXT_SIZE, kUsage);
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) {
    std::lock_guard<std::mutex> guard(g_source.lock);
    *third = static_cast<int>(g_source.options.caps);
  }
  return 1;
}

// Parses into a local object and stores it only on success, so a bad argument leaves the previous
// options and tune log in force. Tune sees the new options at its next call.
int ParseCommandLine(SourceContext*, char* args, int quiet) {
  TestSourceOptions options;
  std::string error;
  if (!zv::testsource::ParseTestSourceOptions(args, &options, &error)) {
    zv::plat::DebugPrintf("testsource: bad argument %s\n", error.c_str());
    if (!quiet) {
      char text[256];
      zv::FormatText(text, sizeof text, "Bad argument \"%s\".\nUsage: %s", error.c_str(), kUsage);
      zv::plat::MessageBox(nullptr, text, kCaption, zv::plat::kMbOk | zv::plat::kMbIconError);
    }
    return 0;
  }
  std::lock_guard<std::mutex> guard(g_source.lock);
  g_source.options = options;
  // The tune log belongs to one set of arguments. The DiSEqC log is kept across them.
  g_source.tunes.clear();
  return 1;
}

int GetSignalString(char* out) {
  if (out == nullptr) return 1;
  std::lock_guard<std::mutex> guard(g_source.lock);
  zv::FormatText(out, ZV_PLUGIN_TEXT_SIZE, "%sTest source %llu packets",
                 g_source.failed ? ZV_STREAM_FAILED_PREFIX : "",
                 static_cast<unsigned long long>(g_source.packets_sent));
  return 1;
}

int GetTunerString(char* out) {
  if (out == nullptr) return 1;
  std::lock_guard<std::mutex> guard(g_source.lock);
  const TestSourceOptions& o = g_source.options;
  if (o.file.empty()) {
    zv::FormatText(out, ZV_PLUGIN_TEXT_SIZE, "Device %d: generated %d-byte packets",
                   g_source.device, o.packet_size);
  } else {
    zv::FormatText(out, ZV_PLUGIN_TEXT_SIZE, "Device %d: file %s", g_source.device, o.file.c_str());
  }
  return 1;
}

int SendDiSEqC(const unsigned char* msg, int length) {
  if (msg == nullptr || length <= 0) return 1;
  std::string hex = Hex(msg, length);
  zv::plat::DebugPrintf("testsource: DiSEqC %s\n", hex.c_str());
  std::lock_guard<std::mutex> guard(g_source.lock);
  if (g_source.diseqc.size() == kDiSEqCKept) g_source.diseqc.erase(g_source.diseqc.begin());
  g_source.diseqc.push_back(hex);
  return 1;
}

// The result is the number of messages, not of characters, and is the same when the text is cut or
// out is null. A message of n bytes takes 3n characters with its line end, so 64 messages of 4
// bytes need 768 and the terminator.
int GetDiSEqCLog(char* out, int size) {
  std::lock_guard<std::mutex> guard(g_source.lock);
  std::string text;
  for (const std::string& m : g_source.diseqc) text += m + "\n";
  if (out != nullptr && size > 0) zv::CopyText(out, static_cast<size_t>(size), text);
  return static_cast<int>(g_source.diseqc.size());
}

// Reading leaves the log as it is; a successful ParseCommandLine empties it.
int GetTuneLog(char* out, int size) {
  std::lock_guard<std::mutex> guard(g_source.lock);
  std::string text;
  for (const std::string& t : g_source.tunes) text += t + "\n";
  if (out != nullptr && size > 0) zv::CopyText(out, static_cast<size_t>(size), text);
  return static_cast<int>(g_source.tunes.size());
}

// The contract's calls on the one test source.
class TestSourcePlugin final : public zv::plugin::Source {
 public:
  int Init(SourceContext* ctx) override { return ::Init(ctx); }
  int DeInit() override { return ::DeInit(); }
  int Start() override { return ::Start(); }
  int Stop() override { return ::Stop(); }
  int Tune() override { return ::Tune(); }
  int GetDescription(char* description, char* usage, int* first, int* second, int* third) override {
    return ::GetDescription(description, usage, first, second, third);
  }
  int ParseCommandLine(SourceContext* ctx, char* args, int quiet) override {
    return ::ParseCommandLine(ctx, args, quiet);
  }
  // Its own texts: figures read under the source's lock as they are asked for.
  int GetSignalString(char* out) override { return ::GetSignalString(out); }
  int GetTunerString(char* out) override { return ::GetTunerString(out); }
  int SendDiSEqC(const unsigned char* msg, int length) override {
    return ::SendDiSEqC(msg, length);
  }
};

zv::plugin::Source& ThePlugin() {
  static TestSourcePlugin source;
  return source;
}

}  // namespace

ZV_SOURCE_PLUGIN_EXPORTS("testsource", ThePlugin())

extern "C" {

// For tests: the kept DiSEqC messages, oldest first, one hex line each
// ("E0 31 6B 00\n"), cut to size. Returns how many are kept.
ZV_EXPORT_C int TestSource_GetDiSEqCLog(char* out, int size) {
  return zv::plugin::GuardedCall("testsource: TestSource_GetDiSEqCLog",
                                 [&] { return GetDiSEqCLog(out, size); });
}

// For tests: the tunings since the last arguments, one line each, oldest
// first: "nFrequency nBandwidth fQuiet result\n", cut to size. Returns how
// many; the first 4096 are kept.
ZV_EXPORT_C int TestSource_GetTuneLog(char* out, int size) {
  return zv::plugin::GuardedCall("testsource: TestSource_GetTuneLog",
                                 [&] { return GetTuneLog(out, size); });
}

}  // extern "C"
