// The terrestrial and cable source: everything the Zarvelon_DVBFrontend
// exports do, over a front end behind the seam of devices/dvbfrontend. One
// instance per loaded plug-in (dvbfrontend.cc); tests make their own over a
// scripted or simulated backend.
//
// Threads: every call comes from the host's thread, except Tune (also a
// helper scan's thread) and the two string getters (any thread). Tunes are
// one at a time under tune_lock_; the stream thread reads the front end and
// polls its state; the signal and tuner texts are the Source's, under its lock.
#ifndef ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_
#define ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "devices/dvbfrontend/frontend.h"
#include "plugins/common/source.h"
#include "plugins/common/stream_thread.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::dvbsrc {

inline constexpr char kDescription[] = "DVB-T/T2, DVB-C, ATSC, QAM and ISDB-T Frontend";
inline constexpr char kUsageLine[] = "dvbt|dvbc|atsc|qam|isdbt {freq {bw|sr {qam}}}";
inline constexpr uint32_t kAntennaPowerCap = 0x1000;
inline constexpr int kReadBufferBytes = 188 * 348;
inline constexpr unsigned kStatusEveryMs = 500;
// ISDB-T centres lie 1/7 MHz above the whole MHz its dialog writes.
inline constexpr uint32_t kIsdbTOffsetHz = 142857;

struct SourceOptions {
  dvbfe::Standard standard = dvbfe::Standard::kDvbT;
  std::string device;  // "adapterN/frontendM", empty for the first that fits
  int signal_wait_ms = 300;
  int lock_wait_ms = 2000;
};

// The tuning a command line gave, in the units the dialogs write.
struct ParsedTuning {
  bool given = false;
  int frequency = 0;  // kHz for DVB-T and DVB-C, MHz otherwise
  int bandwidth = 2;  // index: 0 6 MHz, 1 7 MHz, 2 8 MHz
  int inversion = 0;
  int symbol_rate = 0;  // ksymbols/s
  int qam_mode = -1;    // 0 QAM-16 .. 4 QAM-256
};

class DvbSource final : public plugin::Source {
 public:
  using DialogCall = int (*)(HWND parent);
  // dialogs: the helper's tune dialog per standard, in kStandards order.
  explicit DvbSource(const DialogCall (&dialogs)[5]);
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

  dvbfe::Standard standard() const { return options_.standard; }
  const dvbfe::FrontendInfo& frontend_info() const { return info_; }
  ParsedTuning parsed() const { return parsed_; }

 private:
  bool SelectFrontend(SourceContext* ctx);
  bool BuildRequests(const SourceContext& c, std::vector<dvbfe::TuneRequest>* requests,
                     const char** failure);
  // 1 locked, -1 analogue only, 0 nothing, -2 the front end has gone.
  int WaitForLock();
  void UpdateSignalText();
  void Fail(const char* text);
  static void Body(StreamThread& thread, void* self);
  static void StartDevice(void* self);
  static void StopDevice(void* self);

  DialogCall dialogs_[5];
  dvbfe::FrontendBackend* backend_ = nullptr;
  SourceOptions options_;
  SourceContext* ctx_ = nullptr;
  int skip_at_init_ = 0;
  dvbfe::FrontendInfo info_;
  std::unique_ptr<dvbfe::Frontend> frontend_;
  StreamThread thread_;
  bool stream_open_ = false;
  std::mutex tune_lock_;
  bool need_tune_dialog_ = true;
  ParsedTuning parsed_;
};

}  // namespace zv::dvbsrc

#endif  // ZARVELON_PLUGINS_DVBFRONTEND_DVB_SOURCE_H_
