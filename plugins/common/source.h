// The shape every source plug-in has: one Source per loaded plug-in, whose
// members are the contract's calls, and one line (plugin_exports.h) that
// emits the fourteen guarded exports for it.
//
// The defaults are what a source without that part answers: DeInit, Tune,
// the command line, the tune dialog, the PID and channel calls and DiSEqC
// accept and change nothing. The signal and tuner texts live here, under
// one lock, so the stream thread may write them while the host reads them.
#ifndef ZARVELON_PLUGINS_COMMON_SOURCE_H_
#define ZARVELON_PLUGINS_COMMON_SOURCE_H_

#include <mutex>
#include <string_view>

#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::plugin {

// The two texts the host shows, "n/a" until set.
class SourceTexts {
 public:
  void SetSignal(std::string_view text);
  void SetTuner(std::string_view text);
  // Write the text into out (ZV_PLUGIN_TEXT_SIZE bytes); a null out is
  // passed over. Return 1, as the exports do.
  int ReadSignal(char* out) const;
  int ReadTuner(char* out) const;

 private:
  mutable std::mutex lock_;  // guards both texts
  char signal_[ZV_PLUGIN_TEXT_SIZE] = "n/a";
  char tuner_[ZV_PLUGIN_TEXT_SIZE] = "n/a";
};

class Source {
 public:
  Source() = default;
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  virtual ~Source() = default;

  virtual int Init(SourceContext* ctx) = 0;
  virtual int DeInit() { return 1; }
  virtual int Start() = 0;
  virtual int Stop() = 0;
  // 1 locked, -1 an analogue signal was found, 0 nothing usable.
  virtual int Tune() { return 1; }
  virtual int GetDescription(char* description, char* usage, int* first, int* second,
                             int* third) = 0;
  virtual int ParseCommandLine(SourceContext* ctx, char* args, int quiet);
  virtual int TuneDialog(HWND parent);
  virtual int PIDManagement() { return 1; }
  virtual int IsPIDActive() { return 1; }
  virtual int SetChannel() { return 1; }
  virtual int GetSignalString(char* out) { return texts_.ReadSignal(out); }
  virtual int GetTunerString(char* out) { return texts_.ReadTuner(out); }
  virtual int SendDiSEqC(const unsigned char* msg, int length);

 protected:
  void SetSignalText(std::string_view text) { texts_.SetSignal(text); }
  void SetTunerText(std::string_view text) { texts_.SetTuner(text); }
  // For a stream thread about to end because the source failed: the signal
  // text says so (ZV_STREAM_FAILED_PREFIX and the reason).
  void SetStreamFailedText(std::string_view reason);

 private:
  SourceTexts texts_;
};

}  // namespace zv::plugin

#endif  // ZARVELON_PLUGINS_COMMON_SOURCE_H_
