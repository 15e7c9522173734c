// The USB 2.0 DVB-S source: everything the Zarvelon_TTUSB20 exports do,
// over the device library (devices/ttusb2acc). One instance per loaded
// plug-in (ttusb20.cc); tests make their own over a recording backend.
//
// Threads: every call comes from the host's thread, except Tune (also a
// helper scan's thread) and SendDiSEqC (also the positioner's). The stream
// thread ReadTTThread reads the device and polls its state; the signal and
// tuner texts are the Source's, under its lock.
#ifndef ZARVELON_PLUGINS_TTUSB20_USB_SOURCE_H_
#define ZARVELON_PLUGINS_TTUSB20_USB_SOURCE_H_

#include <cstdint>

#include "devices/ttusb2acc/ttusb2acc.h"
#include "plugins/common/source.h"
#include "plugins/common/stream_thread.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::ttusb20 {

inline constexpr char kCaption[] = "TechnoTrend USB2.0 DVB-S";
inline constexpr char kUsageLine[] = "freq pol sr lnbf 22khz {input}";
inline constexpr int kReadBufferBytes = 99828;  // 531 packets of 188 bytes
inline constexpr int kDiscardedReads = 11;
inline constexpr uint32_t kCaps = 551;  // DiSEqC ports, tone bursts, positioner

// The six parsed arguments, in command-line order.
struct ParsedArguments {
  int frequency = 0;  // MHz
  int polarity = 0;
  int symbol_rate = 0;    // ksymbols/s
  int lnb_frequency = 0;  // MHz
  int tone = 0;
  int input = 0;
};

class UsbSource : public plugin::Source {
 public:
  using TuneDialogCall = int (*)(HWND parent);
  // tune_dialog: the helper's satellite tune dialog (ordinal 5).
  explicit UsbSource(TuneDialogCall tune_dialog);
  UsbSource(const UsbSource&) = delete;
  UsbSource& operator=(const UsbSource&) = delete;

  int Init(SourceContext* ctx) override;
  int DeInit() override;
  int Start() override;
  int Stop() override;
  int Tune() override;
  int ParseCommandLine(SourceContext* ctx, char* args, int quiet) override;
  int TuneDialog(HWND parent) override;
  int SendDiSEqC(const unsigned char* msg, int length) override;
  int GetDescription(char* description, char* usage, int* first, int* second, int* third) override;

  // For tests.
  ParsedArguments parsed() const { return parsed_; }
  bool need_tune_dialog() const { return need_tune_dialog_; }
  const zv::ttusb::_CHANNEL_TYPE& channel() const { return channel_; }

 private:
  static void ReadTTThread(StreamThread& thread, void* self);
  static void StartDevice(void* self);
  static void StopDevice(void* self);
  void PollStatus();

  TuneDialogCall tune_dialog_;
  SourceContext* ctx_ = nullptr;
  zv::ttusb::CDVBFrontend m_FE;
  zv::ttusb::CDVBBoardControl board_;
  StreamThread thread_;
  bool need_tune_dialog_ = true;
  ParsedArguments parsed_;
  bool first_message_ = false;
  // Built by Tune, read again by the stream thread's re-tune.
  zv::ttusb::_CHANNEL_TYPE channel_ = {};
};

}  // namespace zv::ttusb20

#endif  // ZARVELON_PLUGINS_TTUSB20_USB_SOURCE_H_
