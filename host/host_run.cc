#include "host/host_run.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/delivery_ring_reader.h"
#include "base/ts_analyser.h"
#include "base/ts_packet.h"
#include "host/host_import.h"
#include "host/host_libraries.h"
#include "host/host_scan.h"
#include "host/host_settings.h"
#include "host/output_queue.h"
#include "host/serial_control.h"
#include "host/stream_report.h"
#include "host/terminal.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::host {
namespace {

// Each buffer holds a whole synchroniser fill (32806 bytes) and a whole
// converted FireWire sample.
constexpr size_t kBufferSize = 65536;
// The wait between polls. A fast source fills the 256 buffers of the ring
// in a few milliseconds, so while buffers arrive the host polls again at
// once, and after an empty poll it waits a millisecond; only once the
// source has been quiet for a while (kQuietPolls empty polls in a row) does
// it wait the longer interval, so an idle host never spins.
constexpr unsigned kBusyPollMs = 1;
constexpr unsigned kQuietPollMs = 5;
constexpr unsigned kQuietPolls = 200;
// Between the polling thread and the writes: eight times the ring's 256
// buffers of synchroniser fills.
constexpr size_t kQueueBytes = size_t{64} << 20;
constexpr uint64_t kStatusIntervalMs = 250;
constexpr size_t kTextSize = ZV_PLUGIN_TEXT_SIZE;

void Say(const char* format, const std::string& text) {
  std::fprintf(stderr, format, text.c_str());
  std::fflush(stderr);
}

// The records and buffers the host owns, alive until after the last call
// into either library.
struct HostRecords {
  std::unique_ptr<HostContext> ctx = std::make_unique<HostContext>();
  std::vector<uint8_t> memory = std::vector<uint8_t>(kBufferSize * ZV_BUFFER_COUNT);

  HostRecords() {
    HostContext* c = ctx.get();
    for (SatelliteEntry& s : c->aSatellites) s.nPosition = -1;
    c->nCurrentSatellite = -1;
    c->nCurrentMux = -1;
    c->nHighlightedMux = -1;
    c->nHighlightedSatellite = -1;
    c->nSelectedATSCMux = -1;
    c->nSelectedDVBTMux = -1;
    c->nSelectedRecentStream = -1;
    c->SourceContext.nQAMMode = -1;
    for (int i = 0; i < ZV_BUFFER_COUNT; ++i) {
      c->SourceContext.aBuffers[i].pData = memory.data() + static_cast<size_t>(i) * kBufferSize;
    }
    zv_lock_init(&c->SourceContext.csBufferCount);
    zv_lock_init(&c->SourceContext.csByteCount);
  }
  ~HostRecords() {
    zv_lock_delete(&ctx->SourceContext.csBufferCount);
    zv_lock_delete(&ctx->SourceContext.csByteCount);
  }
};

std::string SettingsPath(const HostOptions& options) {
  return options.settings.empty() ? plat::ModuleFolder(nullptr) + "zarvelon-host.ini"
                                  : options.settings;
}

void ListExports(const HelperLibrary& helper, const SourcePlugin& plugin) {
  for (const std::string& name : HelperExportNames()) {
    std::printf("%-44s %s\n", name.c_str(), HasExport(helper.module, name) ? "yes" : "missing");
  }
  for (const std::string& name : PluginExportNames()) {
    std::printf("%-44s %s\n", name.c_str(), HasExport(plugin.module, name) ? "yes" : "missing");
  }
}

// The output file, stdout or nothing.
class Output {
 public:
  bool Open(const std::string& path) {
    if (path.empty()) return true;
    if (path == "-") {
      SetStdoutBinary();
      file_ = stdout;
      return true;
    }
    file_ = std::fopen(path.c_str(), "wb");
    owned_ = file_ != nullptr;
    return file_ != nullptr;
  }
  bool Write(const uint8_t* data, size_t size) {
    return file_ == nullptr || size == 0 || std::fwrite(data, 1, size, file_) == size;
  }
  bool Close() {
    bool ok = file_ == nullptr || std::fflush(file_) == 0;
    if (owned_ && std::fclose(file_) != 0) ok = false;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

// The dialogs that tune, as against the positioner's.
bool IsTuneDialog(const std::string& name) {
  return name == "dvbs" || name == "dss" || name == "adv";
}

// What was asked of the dish, after a failed tune.
std::string DishSuffix(const SourceContext& sc) {
  std::string dish = FormatDish(sc);
  return dish.empty() ? std::string() : " (" + dish + ")";
}

// Everything from Zarvelon_Init on; the libraries are loaded and attached.
class Session {
 public:
  Session(const HostOptions& options, HostRecords* records, const HelperLibrary& helper,
          const SourcePlugin& plugin, SerialControl* serial)
      : options_(options),
        ctx_(records->ctx.get()),
        helper_(helper),
        plugin_(plugin),
        serial_(serial) {}

  int Run() {
    SourceContext* sc = &ctx_->SourceContext;
    if (plugin_.Init(sc) == 0) {
      Say("zarvelon-host: %s: Zarvelon_Init failed (no device)\n", options_.plugin);
      return kExitInitFailed;
    }
    if (!options_.scan_system.empty()) {
      const int code = RunScanCommand(options_, ctx_, plugin_, HostListFolder());
      plugin_.DeInit();
      return code;
    }
    int code = Tune();
    if (code == kExitOk && !options_.no_stream) code = Stream();
    if (code == kExitOk && options_.no_stream) {
      serial_->Start();
      serial_->SignalAndStop();
    }
    serial_->DeInit();
    plugin_.DeInit();
    return code;
  }

 private:
  int Tune() {
    SourceContext* sc = &ctx_->SourceContext;
    bool tune_dialog = false;
    const char* network_mode = nullptr;
    if (options_.has_args) {
      // The plug-in may rewrite the text in place: give it room.
      std::vector<char> args(options_.args.size() + 1024, '\0');
      std::memcpy(args.data(), options_.args.data(), options_.args.size());
      if (plugin_.ParseCommandLine(sc, args.data(), options_.quiet ? 1 : 0) == 0) {
        char usage[kTextSize] = "";
        plugin_.GetDescription(nullptr, usage, nullptr, nullptr, nullptr);
        Say("zarvelon-host: the plug-in refused its arguments; usage: %s\n", usage);
        return kExitArguments;
      }
      // The arguments may say what the source can do.
      int third = 0;
      plugin_.GetDescription(nullptr, nullptr, nullptr, nullptr, &third);
      ctx_->dwSourceCaps = static_cast<uint32_t>(third);
    }
    // A helper tune dialog the user was shown answers the request: the
    // plug-in is not asked for its own dialog after it (unless "tune" was
    // asked for too), and its Cancel cancels the tuning.
    bool helper_tuned = false;
    for (const std::string& name : options_.dialogs) {
      if (name == "tune") {
        tune_dialog = true;
        continue;
      }
      const char* export_name = DialogExport(name);
      if (const int kind = ImportDialogKind(name); kind >= 0) {
        auto import = reinterpret_cast<int (*)(HWND, int)>(
            plat::FindExport(helper_.module, export_name));
        if (import == nullptr) {
          Say("zarvelon-host: the helper has no %s; dialog skipped\n", export_name);
        } else {
          std::fprintf(stderr, "zarvelon-host: %s(%d) returned %d\n", export_name, kind,
                       import(nullptr, kind));
        }
        continue;
      }
      DialogFunction dialog = FindDialog(helper_, export_name);
      if (dialog == nullptr) {
        Say("zarvelon-host: the helper has no %s; dialog skipped\n", export_name);
        continue;
      }
      const int result = dialog(nullptr);
      std::fprintf(stderr, "zarvelon-host: %s returned %d\n", export_name, result);
      if (result == 1 && NetworkModeWord(name) != nullptr) network_mode = NetworkModeWord(name);
      // What a tune dialog chose, for people and tests driving it.
      if (result == 1 && NetworkModeWord(name) != nullptr) {
        std::fprintf(stderr, "zarvelon-host: stream %s port %d interface %s\n", sc->szAddress,
                     sc->nPort, sc->szInterface[0] != '\0' ? sc->szInterface : "(any)");
      }
      if (result == 1 && IsTuneDialog(name)) {
        std::fprintf(stderr,
                     "zarvelon-host: tune %d MHz, polarity %d, symbol rate %d, LNB %d MHz, "
                     "22kHz %d, DiSEqC input %d\n",
                     sc->nFrequency, sc->nPolarity, sc->nSymbolRate, sc->nLNBFrequency, sc->f22kHz,
                     sc->nDiSEqCInput);
      }
      if (!IsTuneDialog(name)) continue;
      if (result == 0) {
        Say("zarvelon-host: %s\n", "tuning cancelled");
        return kExitCancelled;
      }
      helper_tuned = true;
    }
    // A network dialog's choice, without arguments of the user's: the
    // plug-in is told the mode and streams what the dialog chose, without a
    // dialog of its own. A plug-in that is no network source refuses the
    // word quietly and goes on as before.
    bool given_mode = false;
    if (!options_.has_args && network_mode != nullptr) {
      std::vector<char> word(network_mode, network_mode + std::strlen(network_mode) + 1);
      given_mode = plugin_.ParseCommandLine(sc, word.data(), 1) == 1;
    }
    if (!helper_tuned || tune_dialog) {
      sc->fNoTuneDialog = (options_.has_args || given_mode) && !tune_dialog ? 1 : 0;
      if (plugin_.TuneDialog(sc->hParentWnd) == 0) {
        Say("zarvelon-host: %s\n", "tuning cancelled");
        return kExitCancelled;
      }
    }
    // The external receiver is tuned first: the source takes its output.
    serial_->InitAndTune();
    int locked = plugin_.Tune();
    if (locked != 1) {
      Say("zarvelon-host: %s\n",
          (locked == -1 ? std::string("only an analogue signal was found")
                        : std::string("not locked: no usable signal")) +
              DishSuffix(*sc));
      return kExitNotLocked;
    }
    return kExitOk;
  }

  std::string Text(Zarvelon_GetSignalString_t get) {
    char text[kTextSize] = "";
    get(text);
    text[kTextSize - 1] = '\0';
    return text;
  }

  int Stream() {
    SourceContext* sc = &ctx_->SourceContext;
    Output output;
    if (!output.Open(options_.output)) {
      Say("zarvelon-host: cannot write %s\n", options_.output);
      return kExitOutput;
    }
    zv::ts::StreamAnalyser analyser;
    // The analysis and the writes run on the queue's thread, so that the
    // polling thread only copies.
    OutputQueue queue(kQueueBytes, [&](const uint8_t* data, size_t size) {
      analyser.Feed(data, size);
      return output.Write(data, size);
    });
    const uint64_t limit = options_.packets * zv::ts::kPacketSize;
    uint64_t written = 0;
    bool write_failed = false;
    auto sink = [&](const uint8_t* data, size_t size) {
      size_t n = size;
      if (limit != 0 && written + n > limit) n = static_cast<size_t>(limit - written);
      if (!queue.Put(data, n)) write_failed = true;
      written += n;
      return !write_failed && (limit == 0 || written < limit);
    };
    DeliveryRingReader reader(sc, kBufferSize);
    reader.Reset();
    bool status = options_.status == 1 || (options_.status == -1 && StderrIsTerminal());
    CatchInterrupt();
    serial_->Start();
    plugin_.Start();
    uint64_t start = plat::MonotonicMs();
    uint64_t last_status = start;
    uint64_t last_bytes = 0;
    bool limit_reached = false;
    bool source_ended = false;
    unsigned empty_polls = 0;
    for (;;) {
      const uint64_t taken_before = reader.buffers_taken();
      bool more = reader.Poll(sink);
      const bool took = reader.buffers_taken() != taken_before;
      uint64_t now = plat::MonotonicMs();
      if (!more) {
        limit_reached = !reader.ended();
        source_ended = reader.ended();
        break;
      }
      if (options_.seconds > 0 && static_cast<double>(now - start) >= options_.seconds * 1000) {
        break;
      }
      if (Interrupted()) break;
      if (status && now - last_status >= kStatusIntervalMs) {
        StatusInfo info;
        info.bitrate = static_cast<double>(written - last_bytes) * 8000.0 /
                       static_cast<double>(now - last_status);
        info.buffers = reader.buffers_taken();
        info.sync_losses = helper_.GetSyncLossCount(0);
        info.signal = Text(plugin_.GetSignalString);
        info.tuner = Text(plugin_.GetTunerString);
        std::fprintf(stderr, "\r%-110.110s", FormatStatus(info).c_str());
        std::fflush(stderr);
        last_status = now;
        last_bytes = written;
      }
      if (took) {
        empty_polls = 0;
        continue;
      }
      if (empty_polls < kQuietPolls) ++empty_polls;
      plat::Sleep(empty_polls < kQuietPolls ? kBusyPollMs : kQuietPollMs);
    }
    double seconds = static_cast<double>(plat::MonotonicMs() - start) / 1000.0;
    // The signal as it stood while streaming: after the stop it may be gone.
    std::string last_signal = Text(plugin_.GetSignalString);
    plugin_.Stop();
    serial_->SignalAndStop();
    // What was delivered before the stop is the user's too.
    if (!limit_reached) reader.Drain(sink);
    if (!queue.Finish()) write_failed = true;
    if (status) std::fprintf(stderr, "\n");
    bool closed = output.Close();

    RunReport report;
    char description[kTextSize] = "";
    plugin_.GetDescription(description, nullptr, nullptr, nullptr, nullptr);
    report.source = description;
    report.tuner = Text(plugin_.GetTunerString);
    report.dish = FormatDish(*sc);
    report.signal = last_signal;
    report.seconds = seconds;
    report.buffers = reader.buffers_taken();
    report.buffers_lost = reader.buffers_lost();
    report.overruns = reader.overruns();
    report.tail_unknown = reader.tail_unknown();
    report.sync_losses = helper_.GetSyncLossCount(0);
    std::string summary = FormatSummary(report, analyser.summary());
    std::fputs(summary.c_str(), options_.output == "-" ? stderr : stdout);
    std::fflush(options_.output == "-" ? stderr : stdout);
    if (write_failed || !closed) {
      Say("zarvelon-host: writing %s failed\n", options_.output);
      return kExitOutput;
    }
    if (reader.buffers_lost() > 0 || reader.tail_unknown()) {
      Say("zarvelon-host: %s\n", "the host fell behind: buffers were overwritten");
      return kExitDataLost;
    }
    // A source that gave up before its first byte (no deck, no file, a device
    // that failed to start) has said why; a script must not read it as done.
    if (source_ended && written == 0) {
      Say("zarvelon-host: %s\n", "the source ended without delivering any data");
      return kExitNoData;
    }
    return kExitOk;
  }

  const HostOptions& options_;
  HostContext* ctx_;
  const HelperLibrary& helper_;
  const SourcePlugin& plugin_;
  SerialControl* serial_;
};

}  // namespace

int RunHost(const HostOptions& options) {
  if (options.help) {
    std::fputs(HostUsage(), stdout);
    return kExitOk;
  }
  if (!options.import_kind.empty()) return RunImportCommand(options, "", stdin);
  HostRecords records;
  HostContext* ctx = records.ctx.get();
  ApplyDefaultSettings(ctx);
  std::string settings_path = SettingsPath(options);
  std::string settings_text, settings_error;
  bool had_settings = plat::ReadWholeFile(settings_path.c_str(), &settings_text, &settings_error);
  if (!settings_error.empty()) {
    // Never run on defaults and then save them over a file that is there.
    Say("zarvelon-host: settings %s\n", settings_path + ": " + settings_error);
    return kExitUsage;
  }
  if (had_settings) ApplySettingsFile(settings_path, settings_text, ctx, stderr);
  std::string loaded = FormatSettings(*ctx);

  std::string error;
  HelperLibrary helper;
  std::string helper_path = options.helper.empty() ? DefaultHelperPath() : options.helper;
  LoadFailure failure = LoadHelper(helper_path, &helper, &error);
  if (failure != LoadFailure::kNone) {
    Say("zarvelon-host: %s\n", error);
    return failure == LoadFailure::kLibrary ? kExitNoLibrary : kExitNoExport;
  }
  ctx->hExeModule = plat::ModuleOfAddress(reinterpret_cast<const void*>(&RunHost));
  ctx->SourceContext.fQuiet = options.quiet ? 1 : 0;
  ctx->SourceContext.nDeviceSkip = options.device_skip;
  ctx->SourceContext.hParentWnd = nullptr;
  if (helper.Init(ctx) == nullptr) {
    Say("zarvelon-host: %s: SourceHelper_Init failed\n", helper_path);
    Unload(helper.module);
    return kExitInitFailed;
  }
  SourcePlugin plugin;
  std::string plugin_path = ResolveLibrary(options.plugin);
  failure = LoadPlugin(plugin_path, &plugin, &error, !options.scan_system.empty());
  if (failure != LoadFailure::kNone) {
    Say("zarvelon-host: %s\n", error);
    Unload(helper.module);
    return failure == LoadFailure::kLibrary ? kExitNoLibrary : kExitNoExport;
  }
  ctx->hSourceModule = plugin.module;
  int third = 0;
  char description[kTextSize] = "";
  plugin.GetDescription(description, nullptr, nullptr, nullptr, &third);
  ctx->dwSourceCaps = static_cast<uint32_t>(third);
  zv::CopyText(ctx->szSourceName, description);

  int code = kExitOk;
  if (options.list_exports) {
    std::printf("source: %s\n", description);
    ListExports(helper, plugin);
  } else {
    SerialControl serial(options, ctx, helper.module);
    if (!serial.Load(&error)) {
      Say("zarvelon-host: %s\n", error);
      code = kExitNoLibrary;
    } else {
      code = Session(options, &records, helper, plugin, &serial).Run();
    }
  }
  // Releases the satellite table's mux arrays the helper allocated.
  helper.ResetFirstTimeFlag();
  Unload(plugin.module);
  ctx->hSourceModule = nullptr;
  Unload(helper.module);

  std::string now = FormatSettings(*ctx);
  if ((!had_settings || now != loaded) &&
      !plat::ReplaceFileAtomically(settings_path.c_str(), now)) {
    Say("zarvelon-host: cannot save the settings to %s\n", settings_path);
  }
  return code;
}

}  // namespace zv::host
