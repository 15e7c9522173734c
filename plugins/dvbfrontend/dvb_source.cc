#include "plugins/dvbfrontend/dvb_source.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::dvbsrc {
namespace {

using dvbfe::Figure;
using dvbfe::FrontendStatus;
using dvbfe::Standard;
using dvbfe::System;
using dvbfe::TuneRequest;

constexpr unsigned kPollMs = 10;
constexpr unsigned kEmptyReadMs = 5;
constexpr dvbfe::Modulation kQamModes[] = {dvbfe::Modulation::kQam16, dvbfe::Modulation::kQam32,
                                           dvbfe::Modulation::kQam64, dvbfe::Modulation::kQam128,
                                           dvbfe::Modulation::kQam256};

constexpr char kUsageText[] =
    "Usage for this source: dvbt|dvbc|atsc|qam|isdbt {freq {bw|sr {qam}}}\n\n"
    "dvbt freq bw = frequency in kHz, bandwidth 6, 7 or 8 MHz (8 when left out)\n"
    "dvbc freq sr qam = frequency in kHz, symbol rate in ksymbols/s, 16 to 256 (auto when "
    "left out)\n"
    "atsc freq, qam freq, isdbt freq = frequency in MHz\n"
    "A delivery system alone opens its tune dialog.";

// The modes tried one after the other where the front end cannot find the
// modulation itself: what North American cable and European cable carry.
constexpr dvbfe::Modulation kAnnexBModes[] = {dvbfe::Modulation::kQam256,
                                              dvbfe::Modulation::kQam64};
constexpr dvbfe::Modulation kAnnexAModes[] = {
    dvbfe::Modulation::kQam64, dvbfe::Modulation::kQam256, dvbfe::Modulation::kQam128,
    dvbfe::Modulation::kQam16, dvbfe::Modulation::kQam32};

template <size_t N>
void PushModes(TuneRequest r, bool automatic, const dvbfe::Modulation (&modes)[N],
               std::vector<TuneRequest>* requests) {
  if (automatic) {
    r.modulation = dvbfe::Modulation::kAuto;
    requests->push_back(r);
    return;
  }
  for (dvbfe::Modulation m : modes) {
    r.modulation = m;
    requests->push_back(r);
  }
}

const char* ModulationName(dvbfe::Modulation m) {
  constexpr const char* kNames[] = {"QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"};
  for (int i = 0; i < 5; ++i)
    if (kQamModes[i] == m) return kNames[i];
  return "QAM auto";
}

bool Lists(const std::vector<System>& systems, System s) {
  for (System x : systems)
    if (x == s) return true;
  return false;
}

int StandardIndex(Standard s) {
  for (int i = 0; i < 5; ++i)
    if (dvbfe::kStandards[i] == s) return i;
  return 0;
}

// Decimal integers separated by blanks; false at a word that is not one.
bool ReadIntegers(const char* p, std::vector<int>* out) {
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return true;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    if (*end != '\0' && *end != ' ' && *end != '\t') return false;
    out->push_back(static_cast<int>(v));
    p = end;
  }
}

std::string FigureText(const Figure& f, const char* unit) {
  char text[48];
  if (f.scale == Figure::Scale::kDecibel) {
    FormatText(text, sizeof text, "%.1f %s", f.decibels, unit);
  } else if (f.scale == Figure::Scale::kRelative) {
    FormatText(text, sizeof text, "%u%% (relative)", f.relative * 100u / 0xFFFFu);
  } else {
    return "n/a";
  }
  return text;
}

}  // namespace

DvbSource::DvbSource(const DialogCall (&dialogs)[5]) {
  for (int i = 0; i < 5; ++i) dialogs_[i] = dialogs[i];
}

void DvbSource::Configure(dvbfe::FrontendBackend* backend, const SourceOptions& options) {
  backend_ = backend;
  options_ = options;
}

bool DvbSource::SelectFrontend(SourceContext* ctx) {
  frontend_.reset();
  info_ = dvbfe::FrontendInfo();
  if (backend_ == nullptr) return false;
  for (const dvbfe::FrontendInfo& info : backend_->List()) {
    if (!dvbfe::Receives(info.systems, options_.standard)) continue;
    if (!options_.device.empty()) {
      if (info.id != options_.device) continue;
    } else if (ctx->nDeviceSkip > 0) {
      --ctx->nDeviceSkip;
      continue;
    }
    frontend_ = backend_->Open(info);
    if (frontend_ == nullptr) return false;
    info_ = info;
    plat::DebugPrintf("DVBFrontend: %s (%s) for %s\n", info.id.c_str(), info.name.c_str(),
                      dvbfe::StandardName(options_.standard));
    return true;
  }
  plat::DebugPrintf("DVBFrontend: no front end receives %s\n",
                    dvbfe::StandardName(options_.standard));
  return false;
}

int DvbSource::Init(SourceContext* ctx) {
  if (ctx == nullptr) return 0;
  ctx_ = ctx;
  skip_at_init_ = ctx->nDeviceSkip;
  need_tune_dialog_ = true;
  parsed_ = ParsedTuning();
  if (SelectFrontend(ctx)) return 1;
  const int skip_left = ctx->nDeviceSkip;
  // The settings' standard is only the default: an adapter that receives
  // another one is opened for that, and a command line or a scan that asks
  // for a standard chooses again.
  for (Standard standard : dvbfe::kStandards) {
    if (standard == options_.standard) continue;
    const Standard wanted = options_.standard;
    options_.standard = standard;
    ctx->nDeviceSkip = skip_at_init_;
    if (SelectFrontend(ctx)) return 1;
    options_.standard = wanted;
  }
  ctx->nDeviceSkip = skip_left;
  return 0;
}

int DvbSource::DeInit() {
  std::lock_guard<std::mutex> guard(tune_lock_);
  frontend_.reset();
  return 1;
}

void DvbSource::Fail(const char* text) {
  plat::DebugPrintf("DVBFrontend: %s\n", text);
  if (ctx_ != nullptr && ctx_->fQuiet == 0) {
    plat::MessageBox(ctx_->hParentWnd, text, kDescription, plat::kMbOk | plat::kMbIconWarning);
  }
}

bool DvbSource::BuildRequests(const SourceContext& c, std::vector<TuneRequest>* requests,
                              const char** failure) {
  const std::vector<System>& systems = info_.systems;
  TuneRequest r;
  // kHz from the DVB-T and DVB-C dialogs, whole MHz from the others.
  const bool khz = options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC;
  const int64_t hz = static_cast<int64_t>(c.nFrequency) * (khz ? 1000 : 1000000);
  if (c.nFrequency <= 0 || hz > static_cast<int64_t>(UINT32_MAX) - kIsdbTOffsetHz) {
    *failure = "Frequency out of range";
    return false;
  }
  r.frequency_hz = static_cast<uint32_t>(hz);
  const uint32_t bandwidth_hz =
      (c.nBandwidth >= 0 && c.nBandwidth <= 2 ? 6 + c.nBandwidth : 8) * 1000000u;
  // The DVB-T and DVB-C dialogs choose an inversion; it is sent only to a
  // front end that cannot find it itself.
  const bool chooses = options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC;
  r.inversion = !chooses || info_.inversion_auto ? dvbfe::Inversion::kAuto
                : c.fSpectrumInversion != 0     ? dvbfe::Inversion::kOn
                                                : dvbfe::Inversion::kOff;
  switch (options_.standard) {
    case Standard::kDvbT:
      r.bandwidth_hz = bandwidth_hz;
      // A second-generation multiplex is tried only when the first did not lock.
      for (System s : {System::kDvbT, System::kDvbT2}) {
        if (!Lists(systems, s)) continue;
        r.system = s;
        requests->push_back(r);
      }
      break;
    case Standard::kDvbC:
      r.system = (c.nBandwidth == 0 && Lists(systems, System::kDvbCAnnexC)) ||
                         !Lists(systems, System::kDvbC)
                     ? System::kDvbCAnnexC
                     : System::kDvbC;
      if (c.nSymbolRate <= 0 || c.nSymbolRate > 100000) {
        *failure = "Symbol rate out of range";
        return false;
      }
      r.symbol_rate = static_cast<uint32_t>(c.nSymbolRate) * 1000u;
      if (c.nQAMMode >= 0 && c.nQAMMode <= 4) {
        r.modulation = kQamModes[c.nQAMMode];
        requests->push_back(r);
      } else {
        PushModes(r, info_.qam_auto, kAnnexAModes, requests);
      }
      break;
    case Standard::kAtsc:
      r.system = System::kAtsc;
      r.modulation = dvbfe::Modulation::kVsb8;
      requests->push_back(r);
      break;
    case Standard::kQam:
      r.system = System::kQam;
      PushModes(r, info_.qam_auto, kAnnexBModes, requests);
      break;
    case Standard::kIsdbT:
      r.system = System::kIsdbT;
      r.frequency_hz += kIsdbTOffsetHz;
      r.bandwidth_hz = 6000000;
      requests->push_back(r);
      break;
  }
  if (requests->empty()) *failure = "The front end cannot receive this delivery system";
  return !requests->empty();
}

int DvbSource::WaitForLock() {
  const uint64_t start = plat::MonotonicMs();
  const uint64_t signal_deadline = static_cast<uint64_t>(options_.signal_wait_ms);
  const uint64_t lock_deadline = signal_deadline + static_cast<uint64_t>(options_.lock_wait_ms);
  for (;;) {
    FrontendStatus status;
    if (!frontend_->ReadStatus(&status)) return -2;
    if (status.locked) return 1;
    if (status.analog_only) return -1;
    const uint64_t elapsed = plat::MonotonicMs() - start;
    if (!status.signal && !status.carrier && elapsed >= signal_deadline) return 0;
    if (elapsed >= lock_deadline) return 0;
    plat::Sleep(kPollMs);
  }
}

int DvbSource::Tune() {
  if (ctx_ == nullptr) return 0;
  std::lock_guard<std::mutex> guard(tune_lock_);
  const SourceContext& c = *ctx_;
  SetSignalText("n/a");
  if (frontend_ == nullptr) {
    Fail("No front end for this delivery system");
    return 0;
  }
  std::vector<TuneRequest> requests;
  const char* failure = nullptr;
  if (!BuildRequests(c, &requests, &failure)) {
    Fail(failure);
    return 0;
  }
  if (options_.standard == Standard::kDvbT && info_.antenna_power) {
    frontend_->SetAntennaPower(c.nPolarity != 0);
  }
  int result = 0;
  TuneRequest tuned = requests.front();  // the one that answered, else the first
  for (const TuneRequest& r : requests) {
    if (!frontend_->Tune(r)) {
      // Refused, or the front end has gone: only its status tells which.
      FrontendStatus status;
      if (!frontend_->ReadStatus(&status)) {
        result = -2;
        break;
      }
      continue;
    }
    result = WaitForLock();
    if (result != 0) {
      tuned = r;
      break;
    }
  }
  {
    char tuner[ZV_PLUGIN_TEXT_SIZE];
    const char* name =
        tuned.system == System::kDvbT2 ? "DVB-T2" : dvbfe::StandardName(options_.standard);
    switch (options_.standard) {
      case Standard::kDvbT:
        FormatText(tuner, sizeof tuner, "%s %.3f MHz %u MHz", name,
                   c.nFrequency * 0.001, tuned.bandwidth_hz / 1000000u);
        break;
      case Standard::kDvbC:
        FormatText(tuner, sizeof tuner, "%s %.3f MHz %d ksym/s %s", name,
                   c.nFrequency * 0.001, c.nSymbolRate, ModulationName(tuned.modulation));
        break;
      case Standard::kQam:
        if (tuned.modulation != dvbfe::Modulation::kAuto) {
          FormatText(tuner, sizeof tuner, "%s %d MHz %s", name, c.nFrequency,
                     ModulationName(tuned.modulation));
          break;
        }
        FormatText(tuner, sizeof tuner, "%s %d MHz", name, c.nFrequency);
        break;
      default:
        FormatText(tuner, sizeof tuner, "%s %d MHz", name, c.nFrequency);
        break;
    }
    SetTunerText(tuner);
  }
  if (result == 1) {
    UpdateSignalText();
    return 1;
  }
  if (result == -1) return -1;  // an analogue carrier: the scans show it, no box
  Fail(result == -2 ? "The front end has gone" : "Failed to lock signal");
  return 0;
}

void DvbSource::UpdateSignalText() {
  FrontendStatus s;
  if (!frontend_->ReadStatus(&s)) {
    SetSignalText("Front end gone");
    return;
  }
  std::string text = s.locked ? "Locked" : s.signal ? "Signal, no lock" : "No signal";
  text += ", signal " + FigureText(s.strength, "dBm");
  text += ", C/N " + FigureText(s.cnr, "dB");
  if (s.bit_count > 0) {
    char ber[32];
    FormatText(ber, sizeof ber, ", BER %.1e",
               static_cast<double>(s.bit_errors) / static_cast<double>(s.bit_count));
    text += ber;
  }
  if (s.has_block_errors) text += ", UCB " + std::to_string(s.block_errors);
  SetSignalText(text.c_str());
}

int DvbSource::ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  need_tune_dialog_ = true;
  parsed_ = ParsedTuning();
  if (args == nullptr) return 1;
  const char* p = args;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return 1;
  auto usage = [&] {
    if (quiet == 0) plat::MessageBox(nullptr, kUsageText, kDescription, plat::kMbOk | plat::kMbIconError);
    return 0;
  };
  const char* word_end = p;
  while (*word_end != '\0' && *word_end != ' ' && *word_end != '\t') ++word_end;
  Standard standard = options_.standard;
  if (!dvbfe::ParseStandard(std::string_view(p, static_cast<size_t>(word_end - p)), &standard))
    return usage();
  std::vector<int> numbers;
  if (!ReadIntegers(word_end, &numbers)) return usage();
  ParsedTuning t;
  if (!numbers.empty()) {
    t.given = true;
    t.frequency = numbers[0];
    if (t.frequency <= 0) return usage();
    if (standard == Standard::kDvbT) {
      if (numbers.size() > 2) return usage();
      int mhz = numbers.size() > 1 ? numbers[1] : 8;
      if (mhz < 6 || mhz > 8) return usage();
      t.bandwidth = mhz - 6;
    } else if (standard == Standard::kDvbC) {
      if (numbers.size() < 2 || numbers.size() > 3 || numbers[1] <= 0) return usage();
      t.symbol_rate = numbers[1];
      if (numbers.size() == 3) {
        for (int i = 0; i < 5; ++i)
          if (numbers[2] == (16 << i)) t.qam_mode = i;
        if (t.qam_mode < 0) return usage();
      }
    } else if (numbers.size() > 1) {
      return usage();
    }
  }
  if ((standard != options_.standard || frontend_ == nullptr) && ctx_ != nullptr) {
    options_.standard = standard;
    ctx_->nDeviceSkip = skip_at_init_;
    if (!SelectFrontend(ctx_)) {
      if (quiet == 0) {
        char text[ZV_PLUGIN_TEXT_SIZE];
        FormatText(text, sizeof text, "No front end receives %s", dvbfe::StandardName(standard));
        plat::MessageBox(nullptr, text, kDescription, plat::kMbOk | plat::kMbIconError);
      }
      return 0;
    }
  }
  options_.standard = standard;
  (void)ctx;
  parsed_ = t;
  need_tune_dialog_ = !t.given;
  return 1;
}

int DvbSource::TuneDialog(HWND parent) {
  if (ctx_ == nullptr) return 0;
  if (need_tune_dialog_ && ctx_->fNoTuneDialog != 1) {
    DialogCall dialog = dialogs_[StandardIndex(options_.standard)];
    if (dialog == nullptr) {
      char text[ZV_PLUGIN_TEXT_SIZE];
      FormatText(text, sizeof text, "No %s tune dialog: give the tuning on the command line",
                 dvbfe::StandardName(options_.standard));
      Fail(text);
      return 0;
    }
    return dialog(parent) != 0 ? 1 : 0;
  }
  if (!parsed_.given) return 1;  // no dialog wanted: the fields as they are
  ctx_->nFrequency = parsed_.frequency;
  if (options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC) {
    ctx_->nBandwidth = parsed_.bandwidth;
    ctx_->fSpectrumInversion = parsed_.inversion;
  }
  if (options_.standard == Standard::kDvbC) {
    ctx_->nSymbolRate = parsed_.symbol_rate;
    ctx_->nQAMMode = parsed_.qam_mode;
  }
  return 1;
}

int DvbSource::GetDescription(char* description, char* usage, int* first, int* second,
                              int* third) {
  if (description != nullptr) CopyText(description, ZV_PLUGIN_TEXT_SIZE, kDescription);
  if (usage != nullptr) CopyText(usage, ZV_PLUGIN_TEXT_SIZE, kUsageLine);
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) {
    bool power = frontend_ != nullptr ? info_.antenna_power : false;
    if (frontend_ == nullptr && backend_ != nullptr) {
      // Before Init: the first front end that receives the standard.
      for (const dvbfe::FrontendInfo& info : backend_->List()) {
        if (!dvbfe::Receives(info.systems, options_.standard)) continue;
        if (!options_.device.empty() && info.id != options_.device) continue;
        power = info.antenna_power;
        break;
      }
    }
    *third = power ? static_cast<int>(kAntennaPowerCap) : 0;
  }
  return 1;
}

void DvbSource::StartDevice(void* self) {
  auto* source = static_cast<DvbSource*>(self);
  source->stream_open_ = source->frontend_ != nullptr && source->frontend_->StartStream();
}

void DvbSource::StopDevice(void* self) {
  auto* source = static_cast<DvbSource*>(self);
  if (source->frontend_ != nullptr) source->frontend_->StopStream();
}

int DvbSource::Start() {
  if (ctx_ == nullptr) return 1;
  thread_.Start(ctx_, &DvbSource::Body, this, &DvbSource::StartDevice);
  return 1;
}

int DvbSource::Stop() { return thread_.Stop(&DvbSource::StopDevice); }

void DvbSource::Body(StreamThread& thread, void* self) {
  auto* source = static_cast<DvbSource*>(self);
  // A front end that cannot stream ends the thread at once.
  if (!source->stream_open_) return;
  SourceHelper_StartSyncThread(thread.context(), 0);
  std::vector<uint8_t> buffer(kReadBufferBytes);
  uint64_t next_status = plat::MonotonicMs();
  while (!thread.StopRequested()) {
    int n = source->frontend_->Read(buffer.data(), kReadBufferBytes);
    if (n < 0) {
      source->SetStreamFailedText("Front end gone");
      break;
    }
    if (n == 0) {
      plat::Sleep(kEmptyReadMs);
    } else {
      SourceHelper_SyncData(buffer.data(), n);
    }
    if (plat::MonotonicMs() >= next_status) {
      source->UpdateSignalText();
      next_status = plat::MonotonicMs() + kStatusEveryMs;
    }
  }
  SourceHelper_StopSyncThread();
}

}  // namespace zv::dvbsrc
