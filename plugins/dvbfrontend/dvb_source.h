// The DVB source (terrestrial, cable, satellite): everything the
// Zarvelon_DVBFrontend exports do, over a front end behind the seam of devices/dvbfrontend. One
// instance per loaded plug-in (dvbfrontend.cc); tests make their own over a
// scripted or simulated backend.
//
// Threads: every call comes from the host's thread, except Tune (also a
// helper scan's thread) and the two string getters (any thread; between a
// tune that locked and a stream the signal getter reads the front end). Tunes are
// one at a time under tune_lock_; the stream thread reads the front end and
// polls its state; the signal and tuner texts are the Source's, under its lock.
#ifndef ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_
#define ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "devices/dvbfrontend/frontend.h"
#include "devices/dvbfrontend/frontend_settings.h"
#include "plugins/common/source.h"
#include "plugins/common/stream_thread.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::dvbsrc {

inline constexpr char kDescription[] = "DVB-T/T2, DVB-C, ATSC, QAM, ISDB-T and DVB-S/S2 Frontend";
inline constexpr char kUsageLine[] =
    "dvbt|dvbc|atsc|qam|isdbt {freq {bw|sr {qam}}}; dvbs|dvbs2|adv {freq pol sr lnbf 22khz "
    "{input {mod {fec}}}}";
inline constexpr uint32_t kAntennaPowerCap = 0x1000;
// Tone-burst inputs, the positioner and the switch inputs.
inline constexpr uint32_t kSatelliteCaps = 0x2 | 0x20 | 0x40;
inline constexpr int kReadBufferBytes = 188 * 348;
inline constexpr unsigned kStatusEveryMs = 500;
// ISDB-T centres lie 1/7 MHz above the whole MHz its dialog writes.
inline constexpr uint32_t kIsdbTOffsetHz = 142857;

struct SourceOptions {
  dvbfe::Standard standard = dvbfe::Standard::kDvbT;
  std::string device;  // "adapterN/frontendM", empty for the first that fits
  int signal_wait_ms = 300;
  int lock_wait_ms = 2000;
  dvbfe::SatelliteOptions satellite;
};

// The tuning a command line gave, in the units the dialogs write.
struct ParsedTuning {
  bool given = false;
  int frequency = 0;  // kHz for DVB-T and DVB-C, MHz otherwise
  int bandwidth = 2;  // index: 0 6 MHz, 1 7 MHz, 2 8 MHz
  int inversion = 0;
  int symbol_rate = 0;  // ksymbols/s
  int qam_mode = -1;    // 0 QAM-16 .. 4 QAM-256
  // Satellite, as the USB receiver's command line has them.
  int polarity = 0;  // 1 H/L 18 V, 0 V/R 13 V, -1 no LNB power
  int lnb = 0;       // MHz
  int tone = 0;
  int input = 0;
};

// The satellite delivery a command line or the advanced dialog chose; any
// part left at auto is the front end's to find (DVB-S then DVB-S2).
struct SatelliteChoice {
  enum System { kEither, kS, kS2 };
  bool given = false;
  System system = kEither;
  dvbfe::Modulation modulation = dvbfe::Modulation::kAuto;
  dvbfe::CodeRate code_rate = dvbfe::CodeRate::kAuto;
  const char* refused = nullptr;  // what the front end cannot receive
};

// The advanced dialog's modulation and code-rate entries (nModulation,
// nCodeRate) as satellite delivery.
SatelliteChoice AdvancedChoice(int modulation, int code_rate);

class DvbSource final : public plugin::Source {
 public:
  using DialogCall = int (*)(HWND parent);
  // dialogs: the helper's tune dialog per standard, in kStandards order;
  // advanced: its advanced satellite dialog.
  DvbSource(const DialogCall (&dialogs)[dvbfe::kStandardCount], DialogCall advanced);
  DvbSource(const DvbSource&) = delete;
  DvbSource& operator=(const DvbSource&) = delete;

  // The backend and options come before Init; the backend outlives the source.
  void Configure(dvbfe::FrontendBackend* backend, const SourceOptions& options);

  int Init(SourceContext* ctx) override;
  int DeInit() override;
  int Start() override;
  int Stop() override;
  int Tune() override;
  int ParseCommandLine(SourceContext* ctx, char* args, int quiet) override;
  int TuneDialog(HWND parent) override;
  int GetDescription(char* description, char* usage, int* first, int* second, int* third) override;
  // Between a tune that locked and a stream, read afresh from the front end.
  int GetSignalString(char* out) override;
  // The positioner's messages, through to a satellite front end's bus.
  int SendDiSEqC(const unsigned char* bytes, int length) override;

  dvbfe::Standard standard() const { return options_.standard; }
  const dvbfe::FrontendInfo& frontend_info() const { return info_; }
  dvbfe::Frontend* frontend() { return frontend_.get(); }
  ParsedTuning parsed() const { return parsed_; }

 private:
  bool SelectFrontend(SourceContext* ctx);
  bool BuildRequests(const SourceContext& c, std::vector<dvbfe::TuneRequest>* requests,
                     const char** failure);
  bool BuildSatelliteRequests(const SourceContext& c, std::vector<dvbfe::TuneRequest>* requests,
                              const char** failure);
  std::string SatelliteTunerText(const SourceContext& c, const dvbfe::TuneRequest& tuned);
  bool Advanced() const { return advanced_word_ || options_.satellite.advanced; }
  // 1 locked, -1 analogue only, 0 nothing, -2 the front end has gone.
  int WaitForLock();
  void UpdateSignalText();
  void Fail(const char* text);
  static void Body(StreamThread& thread, void* self);
  static void StartDevice(void* self);
  static void StopDevice(void* self);

  DialogCall dialogs_[dvbfe::kStandardCount];
  DialogCall advanced_dialog_;
  dvbfe::FrontendBackend* backend_ = nullptr;
  SourceOptions options_;
  SourceContext* ctx_ = nullptr;
  int skip_at_init_ = 0;
  dvbfe::FrontendInfo info_;
  std::unique_ptr<dvbfe::Frontend> frontend_;
  StreamThread thread_;
  bool stream_open_ = false;
  std::atomic<bool> fresh_signal_{false};  // from a tune that locked to the first Start
  std::mutex tune_lock_;
  bool need_tune_dialog_ = true;
  ParsedTuning parsed_;
  bool advanced_word_ = false;      // "adv" on the command line
  SatelliteChoice command_choice_;  // the command line's system and modulation words
  // The satellite supply and tone the last tune left on the cable, for
  // the messages sent between tunes; guarded by tune_lock_.
  int cable_voltage_ = 0;
  bool cable_tone_ = false;
  std::string failure_text_;  // a failure that names its cause
  std::minstd_rand random_{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this))};
};

}  // namespace zv::dvbsrc

#endif  // ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_
