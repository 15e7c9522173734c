#include "host/host_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/delivery_ring_reader.h"
#include "base/ts_analyser.h"
#include "base/ts_packet.h"
#include "host/data_folder.h"
#include "host/host_import.h"
#include "host/host_libraries.h"
#include "host/host_meter.h"
#include "host/host_network_scan.h"
#include "host/host_scan.h"
#include "host/host_settings.h"
#include "host/output_queue.h"
#include "host/poll_pacer.h"
#include "host/serial_control.h"
#include "host/stream_report.h"
#include "host/terminal.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/satellite/modulations.h"
#include "zarvelon/version.h"

namespace zv::host {
namespace {

// Each buffer holds a whole synchroniser fill (32806 bytes) and a whole
// converted FireWire sample.
constexpr size_t kBufferSize = 65536;
// Between the polling thread and the writes: what a disk that the system
// is flushing can fall behind a source at full speed (a second and more of
// it); the memory is taken only as the backlog needs it.
constexpr size_t kQueueBytes = sizeof(void*) >= 8 ? size_t{1} << 30 : size_t{256} << 20;
constexpr uint64_t kStatusIntervalMs = 250;
constexpr size_t kTextSize = ZV_PLUGIN_TEXT_SIZE;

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
  return options.settings.empty() ? HostDataFolder() + "zarvelon-host.ini"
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
    // The queue hands over pieces of up to a MiB: they go to the system
    // as they are, without a copy into a buffer of the library's.
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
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

const char* QamName(int mode) {
  static const char* const kNames[] = {"QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"};
  return mode >= 0 && mode <= 4 ? kNames[mode] : "QAM auto";
}

// The modulation and code rate a satellite dialog asked for: the advanced
// dialog's choice, DVB-S QPSK (or DSS) and its code rate otherwise.
std::string AskedModulation(const std::string& name, const SourceContext& sc) {
  const int modulation = name == "adv" ? sc.nModulation : sat::kModulationDvbsQpsk;
  const std::vector<std::string>& modulations = sat::Modulations();
  const std::vector<std::string>& rates = sat::CodeRates(modulation);
  std::string text = modulation >= 0 && modulation < static_cast<int>(modulations.size())
                         ? modulations[static_cast<size_t>(modulation)]
                         : "modulation " + std::to_string(modulation);
  if (name == "dss") text = "DSS QPSK";
  if (sc.nCodeRate >= 0 && sc.nCodeRate < static_cast<int>(rates.size())) {
    text += " " + rates[static_cast<size_t>(sc.nCodeRate)];
  }
  return text;
}

// What a tune dialog left in the record, as the plug-in will be asked it.
std::string DialogChoiceText(const std::string& name, const SourceContext& sc) {
  char text[320];
  const std::string word = DialogPluginWord(name) != nullptr ? DialogPluginWord(name) : "";
  if (word == "multicast") {
    FormatText(text, sizeof text, "stream %s port %d interface %s", sc.szAddress, sc.nPort,
               sc.szInterface[0] != '\0' ? sc.szInterface : "(any)");
  } else if (word == "unicast") {
    FormatText(text, sizeof text, "stream port %d%s%s", sc.nPort,
               sc.szAddress[0] != '\0' ? " address " : "", sc.szAddress);
  } else if (word == "tcp") {
    FormatText(text, sizeof text, "stream %s port %d", sc.szAddress, sc.nPort);
  } else if (word == "dvbt") {
    FormatText(text, sizeof text, "tune DVB-T %.3f MHz, bandwidth %d MHz, inversion %d",
               sc.nFrequency * 0.001, 6 + std::clamp(sc.nBandwidth, 0, 2), sc.fSpectrumInversion);
  } else if (word == "dvbc") {
    FormatText(text, sizeof text, "tune DVB-C %.3f MHz, symbol rate %d, %s", sc.nFrequency * 0.001,
               sc.nSymbolRate, QamName(sc.nQAMMode));
  } else if (!word.empty()) {
    std::string system = word == "atsc" ? "ATSC" : word == "qam" ? "QAM" : "ISDB-T";
    FormatText(text, sizeof text, "tune %s %d MHz", system.c_str(), sc.nFrequency);
  } else {
    FormatText(text, sizeof text,
               "tune %d MHz, polarity %d, symbol rate %d, LNB %d MHz, 22kHz %d, DiSEqC input %d, "
               "%s",
               sc.nFrequency, sc.nPolarity, sc.nSymbolRate, sc.nLNBFrequency, sc.f22kHz,
               sc.nDiSEqCInput, AskedModulation(name, sc).c_str());
  }
  return text;
}

// What was asked of the dish, after a failed tune.
std::string DishSuffix(const SourceContext& sc) {
  std::string dish = FormatDish(sc);
  return dish.empty() ? std::string() : " (" + dish + ")";
}

// What the dialogs the user asked for decided.
struct DialogChoice {
  bool plugin_dialog = false;  // "tune": the plug-in's own dialog, also after the helper's
  bool helper_tuned = false;   // a helper tune dialog answered the request
};

// How the streaming loop ended.
struct StreamEnd {
  bool limit_reached = false;  // --packets was reached
  bool source_ended = false;   // the source said it had no more
};

// The dialog whose last tuning the settings keep: the last helper tune
// dialog asked for, else the plug-in's own when it is to open one.
std::string TuningWord(const HostOptions& options) {
  if (!options.scan.system.empty()) return std::string();  // a scan tunes no dialog's choice
  std::string word;
  bool own = !options.has_args;
  for (const std::string& name : options.dialogs) {
    if (name == "tune") {
      own = true;
    } else if (name != "positioner" && ImportDialogKind(name) < 0) {
      word = name;
      own = false;
    }
  }
  if (!word.empty() || !own) return word;
  const size_t cut = options.plugin.find_last_of("/\\");
  return "tune " + (cut == std::string::npos ? options.plugin : options.plugin.substr(cut + 1));
}

// Everything from Zarvelon_Init on; the libraries are loaded and attached.
class Session {
 public:
  Session(const HostOptions& options, HostRecords* records, const HelperLibrary& helper,
          const SourcePlugin& plugin, SerialControl* serial)
      : options_(options),
        ctx_(records->ctx.get()),
        sc_(&records->ctx->SourceContext),
        helper_(helper),
        plugin_(plugin),
        serial_(serial) {}

  int Run() {
    if (plugin_.Init(sc_) == 0) {
      Say(options_.plugin + ": Zarvelon_Init failed (no device)");
      return kExitInitFailed;
    }
    if (!options_.scan.system.empty() && options_.scan.system != "nit") {
      const int code = RunScanCommand(options_, ctx_, plugin_, HostListFolder());
      plugin_.DeInit();
      return code;
    }
    int code = Tune();
    if (code == kExitOk && options_.scan.system == "nit") {
      NetworkScanRequest request;
      request.other = options_.scan.other;
      request.bar = options_.status == 1 || (options_.status == -1 && StderrIsTerminal());
      request.buffer_size = kBufferSize;
      request.folder = HostListFolder();
      request.satellites_folder = HostSatellitesFolder();
      code = RunNetworkScanCommand(request, ctx_, plugin_);
      plugin_.DeInit();
      return code;
    }
    if (code == kExitOk && options_.meter) {
      RunMeter([&] { return Text(plugin_.GetSignalString); }, StderrIsTerminal(),
               options_.seconds, stdout);
    } else if (code == kExitOk && !options_.no_stream) {
      code = Stream();
    }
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
    if (options_.has_args && !PassArguments()) return kExitArguments;
    DialogChoice choice;
    if (!OpenDialogs(&choice)) return kExitCancelled;
    if (!choice.helper_tuned || choice.plugin_dialog) {
      sc_->fNoTuneDialog = options_.has_args && !choice.plugin_dialog ? 1 : 0;
      if (plugin_.TuneDialog(sc_->hParentWnd) == 0) {
        Say("tuning cancelled");
        return kExitCancelled;
      }
    }
    return TuneSource();
  }

  // The user's plug-in arguments; false when the plug-in refused them.
  bool PassArguments() {
    // The plug-in may rewrite the text in place: give it room.
    std::vector<char> args(options_.args.size() + 1024, '\0');
    std::memcpy(args.data(), options_.args.data(), options_.args.size());
    if (plugin_.ParseCommandLine(sc_, args.data(), options_.quiet ? 1 : 0) == 0) {
      char usage[kTextSize] = "";
      plugin_.GetDescription(nullptr, usage, nullptr, nullptr, nullptr);
      Say(std::string("the plug-in refused its arguments; usage: ") + usage);
      return false;
    }
    // The arguments may say what the source can do.
    int third = 0;
    plugin_.GetDescription(nullptr, nullptr, nullptr, nullptr, &third);
    ctx_->dwSourceCaps = static_cast<uint32_t>(third);
    return true;
  }

  // Opens the asked dialogs in order. A helper tune dialog (its row in the
  // export table says which) answers the request: the plug-in is not asked
  // for its own dialog after it (unless "tune" was asked for too), and its
  // Cancel cancels the tuning (false).
  bool OpenDialogs(DialogChoice* choice) {
    for (const std::string& name : options_.dialogs) {
      if (name == "tune") {
        choice->plugin_dialog = true;
        continue;
      }
      const char* export_name = DialogExport(name);
      if (const int kind = ImportDialogKind(name); kind >= 0) {
        OpenImportDialog(export_name, kind);
        continue;
      }
      DialogFunction dialog = FindDialog(helper_, export_name);
      if (dialog == nullptr) {
        Say(std::string("the helper has no ") + export_name + "; dialog skipped");
        continue;
      }
      TellPluginWord(name);
      const int result = dialog(nullptr);
      std::fprintf(stderr, "zarvelon-host: %s returned %d\n", export_name, result);
      if (result == 1) ShowDialogChoice(name);
      if (!IsTuneDialog(name)) continue;
      if (result == 0) {
        Say("tuning cancelled");
        return false;
      }
      choice->helper_tuned = true;
    }
    return true;
  }

  void OpenImportDialog(const char* export_name, int kind) {
    auto import =
        reinterpret_cast<int (*)(HWND, int)>(plat::FindExport(helper_.module, export_name));
    if (import == nullptr) {
      Say(std::string("the helper has no ") + export_name + "; dialog skipped");
      return;
    }
    std::fprintf(stderr, "zarvelon-host: %s(%d) returned %d\n", export_name, kind,
                 import(nullptr, kind));
  }

  // What an accepted dialog chose, for people and tests driving it.
  void ShowDialogChoice(const std::string& name) {
    if (!IsTuneDialog(name)) return;
    std::fprintf(stderr, "zarvelon-host: %s\n", DialogChoiceText(name, *sc_).c_str());
  }

  // A tune dialog's delivery system or network mode, told to the plug-in
  // before the dialog opens, so that the dialog's scans and the tuning after
  // it run on what the dialog shows. Not over the user's own arguments; a
  // plug-in that does not take the word refuses it quietly and goes on as
  // its settings say.
  void TellPluginWord(const std::string& name) {
    const char* word = DialogPluginWord(name);
    if (options_.has_args || word == nullptr) return;
    std::vector<char> text(word, word + std::strlen(word) + 1);
    plugin_.ParseCommandLine(sc_, text.data(), 1);
  }

  // The external receiver is tuned first: the source takes its output.
  int TuneSource() {
    serial_->InitAndTune();
    const int locked = plugin_.Tune();
    if (locked == 1) return kExitOk;
    Say((locked == -1 ? std::string("only an analogue signal was found")
                      : std::string("not locked: no usable signal")) +
        DishSuffix(*sc_));
    return kExitNotLocked;
  }

  std::string Text(Zarvelon_GetSignalString_t get) {
    char text[kTextSize] = "";
    get(text);
    text[kTextSize - 1] = '\0';
    return text;
  }

  int Stream() {
    Output output;
    if (!output.Open(options_.output)) {
      Say("cannot write " + options_.output);
      return kExitOutput;
    }
    zv::ts::StreamAnalyser analyser;
    // The writes and the analysis each run on a thread of the queue's, so
    // that the polling thread only copies and neither waits for the other.
    OutputQueue queue(kQueueBytes,
                      {[&](const uint8_t* data, size_t size) { return output.Write(data, size); },
                       [&](const uint8_t* data, size_t size) {
                         analyser.Feed(data, size);
                         return true;
                       }});
    const uint64_t limit = options_.packets * zv::ts::kPacketSize;
    written_ = 0;
    write_failed_ = false;
    auto sink = [&](const uint8_t* data, size_t size) {
      size_t n = size;
      if (limit != 0 && written_ + n > limit) n = static_cast<size_t>(limit - written_);
      if (!queue.Put(data, n)) write_failed_ = true;
      written_ += n;
      return !write_failed_ && (limit == 0 || written_ < limit);
    };
    DeliveryRingReader reader(sc_, kBufferSize);
    reader.Reset();
    const bool status = options_.status == 1 || (options_.status == -1 && StderrIsTerminal());
    CatchInterrupt();
    serial_->Start();
    plugin_.Start();
    const uint64_t start = plat::MonotonicMs();
    const StreamEnd end = Poll(&reader, sink, start, status);
    const double seconds = static_cast<double>(plat::MonotonicMs() - start) / 1000.0;
    const std::string streaming_signal = Text(plugin_.GetSignalString);
    // The status line ends before the plug-in's closing lines.
    if (status) {
      std::fprintf(stderr, "\n");
      std::fflush(stderr);
    }
    plugin_.Stop();
    serial_->SignalAndStop();
    // The final figures, which a stream thread gives as it ends; a source
    // that clears its text at the stop keeps the one it streamed with.
    std::string last_signal = Text(plugin_.GetSignalString);
    if (last_signal.empty() || last_signal == "n/a") last_signal = streaming_signal;
    // What was delivered before the stop is the user's too.
    if (!end.limit_reached) reader.Drain(sink);
    if (!queue.Finish()) write_failed_ = true;
    const bool closed = output.Close();
    PrintSummary(reader, seconds, last_signal, analyser.summary());
    return StreamOutcome(reader, end, closed, last_signal);
  }

  // Takes the ring until the source ends, a limit is reached or Ctrl-C,
  // drawing the status line when asked.
  template <typename Sink>
  StreamEnd Poll(DeliveryRingReader* reader, Sink& sink, uint64_t start, bool status) {
    StreamEnd end;
    uint64_t last_status = start;
    uint64_t last_bytes = 0;
    PollPacer pacer(start);
    for (;;) {
      const uint64_t taken_before = reader->buffers_taken();
      const bool more = reader->Poll(sink);
      const uint64_t now = plat::MonotonicMs();
      if (!more) {
        end.limit_reached = !reader->ended();
        end.source_ended = reader->ended();
        return end;
      }
      if (options_.seconds > 0 && static_cast<double>(now - start) >= options_.seconds * 1000) {
        return end;
      }
      if (Interrupted()) return end;
      if (status && now - last_status >= kStatusIntervalMs) {
        DrawStatus(*reader, written_ - last_bytes, now - last_status);
        last_status = now;
        last_bytes = written_;
      }
      if (const unsigned wait = pacer.Next(now, reader->buffers_taken() - taken_before);
          wait > 0) {
        plat::Sleep(wait);
      }
    }
  }

  void DrawStatus(const DeliveryRingReader& reader, uint64_t bytes, uint64_t interval_ms) {
    StatusInfo info;
    info.bitrate = static_cast<double>(bytes) * 8000.0 / static_cast<double>(interval_ms);
    info.buffers = reader.buffers_taken();
    info.sync_losses = helper_.GetSyncLossCount(0);
    info.signal = Text(plugin_.GetSignalString);
    info.tuner = Text(plugin_.GetTunerString);
    std::fprintf(stderr, "\r%-110.110s", FormatStatus(info).c_str());
    std::fflush(stderr);
  }

  void PrintSummary(const DeliveryRingReader& reader, double seconds,
                    const std::string& last_signal, const zv::ts::StreamSummary& stream) {
    RunReport report;
    char description[kTextSize] = "";
    plugin_.GetDescription(description, nullptr, nullptr, nullptr, nullptr);
    report.source = description;
    report.tuner = Text(plugin_.GetTunerString);
    report.dish = FormatDish(*sc_);
    report.signal = last_signal;
    report.seconds = seconds;
    report.buffers = reader.buffers_taken();
    report.buffers_lost = reader.buffers_lost();
    report.overruns = reader.overruns();
    report.tail_unknown = reader.tail_unknown();
    report.sync_losses = helper_.GetSyncLossCount(0);
    std::FILE* out = options_.output == "-" ? stderr : stdout;
    std::fputs(FormatSummary(report, stream).c_str(), out);
    std::fflush(out);
  }

  // The exit code of a stream that has been taken whole.
  int StreamOutcome(const DeliveryRingReader& reader, const StreamEnd& end, bool closed,
                    const std::string& last_signal) {
    if (write_failed_ || !closed) {
      Say("writing " + options_.output + " failed");
      return kExitOutput;
    }
    if (reader.buffers_lost() > 0 || reader.tail_unknown()) {
      Say("the host fell behind: buffers were overwritten");
      return kExitDataLost;
    }
    // A source that failed mid-stream said so in its signal text.
    if (end.source_ended && last_signal.rfind(ZV_STREAM_FAILED_PREFIX, 0) == 0) {
      Say("the source failed: " + last_signal.substr(std::strlen(ZV_STREAM_FAILED_PREFIX)));
      return kExitSourceFailed;
    }
    // A source that gave up before its first byte (no deck, no file, a device
    // that failed to start) has said why, and one that sent nothing until
    // the time ran out or Ctrl-C recorded nothing: a script must not read
    // either as done.
    if (written_ == 0) {
      Say(end.source_ended ? "the source ended without delivering any data"
                           : "no data was delivered");
      return kExitNoData;
    }
    return kExitOk;
  }

  const HostOptions& options_;
  HostContext* ctx_;
  SourceContext* sc_;
  const HelperLibrary& helper_;
  const SourcePlugin& plugin_;
  SerialControl* serial_;
  uint64_t written_ = 0;  // bytes handed to the output queue
  bool write_failed_ = false;
};

}  // namespace

int RunHost(const HostOptions& options) {
  if (options.version) {
    std::printf("zarvelon-host %s\n", ZARVELON_VERSION_TEXT);
    return kExitOk;
  }
  const DataFolder data = ChooseDataFolder(plat::ModuleFolder(nullptr));
  if (options.help) {
    std::fputs(HostUsage(), stdout);
    if (data.path.empty()) {
      std::printf("data folder: none (%s)\n", data.error.c_str());
    } else {
      std::printf("data folder: %s (%s)\n", data.path.c_str(), DataFolderKind(data));
    }
    return kExitOk;
  }
  std::string data_error;
  if (!PrepareDataFolder(data, &data_error)) {
    Say(data_error);
    return kExitUsage;
  }
  SetHostDataFolder(data.path);
  if (!options.import.kind.empty()) return RunImportCommand(options, "", stdin);
  HostRecords records;
  HostContext* ctx = records.ctx.get();
  if (CopyText(ctx->SourceContext.szDataFolder, data.path) != data.path.size()) {
    Say("the data folder's path is too long: " + data.path);
    return kExitUsage;
  }
  ApplyDefaultSettings(ctx);
  std::string settings_path = SettingsPath(options);
  std::string settings_text, settings_error;
  bool had_settings = plat::ReadWholeFile(settings_path.c_str(), &settings_text, &settings_error);
  if (!settings_error.empty()) {
    // Never run on defaults and then save them over a file that is there.
    Say("settings " + settings_path + ": " + settings_error);
    return kExitUsage;
  }
  const std::string tuning = TuningWord(options);
  if (had_settings) ApplySettingsFile(settings_path, settings_text, ctx, stderr, tuning);
  std::string loaded = FormatSettings(*ctx, settings_text, tuning);

  std::string error;
  HelperLibrary helper;
  std::string helper_path = options.helper.empty() ? DefaultHelperPath() : options.helper;
  LoadFailure failure = LoadHelper(helper_path, &helper, &error);
  if (failure != LoadFailure::kNone) {
    Say(error);
    return failure == LoadFailure::kLibrary ? kExitNoLibrary : kExitNoExport;
  }
  ctx->hExeModule = plat::ModuleOfAddress(reinterpret_cast<const void*>(&RunHost));
  ctx->SourceContext.fQuiet = options.quiet ? 1 : 0;
  ctx->SourceContext.nDeviceSkip = options.device_skip;
  ctx->SourceContext.hParentWnd = nullptr;
  if (helper.Init(ctx) == nullptr) {
    Say(helper_path + ": SourceHelper_Init failed");
    Unload(helper.module);
    return kExitInitFailed;
  }
  SourcePlugin plugin;
  std::string plugin_path = ResolveLibrary(options.plugin);
  failure = LoadPlugin(plugin_path, &plugin, &error, !options.scan.system.empty());
  if (failure != LoadFailure::kNone) {
    Say(error);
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
      Say(error);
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

  std::string now = FormatSettings(*ctx, settings_text, tuning);
  if ((!had_settings || now != loaded) &&
      !plat::ReplaceFileAtomically(settings_path.c_str(), now)) {
    Say("cannot save the settings to " + settings_path);
  }
  return code;
}

}  // namespace zv::host
