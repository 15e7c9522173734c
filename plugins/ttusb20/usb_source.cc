#include "plugins/ttusb20/usb_source.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::ttusb20 {
namespace {

using zv::ttusb::_CHANNEL_TYPE;
using zv::ttusb::_SIGNAL_TYPE;
using zv::ttusb::CDVBCommon;
using zv::ttusb::DVB_ERR_NONE;

constexpr char kUsageText[] =
    "Usage for this source: freq pol sr lnbf 22khz {input}\n\n"
    "freq = frequency to tune\n"
    "pol = 0 vertical/RHCP 1 horizontal/LHCP\n"
    "sr = symbol rate\n"
    "lnbf = LNB frequency\n"
    "22k = 22KHz tone enable\n"
    "input = select DiSEqC input number (1-4) - optional";
constexpr unsigned kSwitchGapMs = 120;
constexpr unsigned kSettleMs = 250;
constexpr unsigned kEmptyReadMs = 10;
constexpr unsigned kDiSEqCByteMs = 150;
// The counter starts at 100, so the second pass makes the first poll. It then restarts from 0,
// which puts 102 passes between polls.
constexpr int kStatusPassStart = 100;
constexpr int kStatusPassEvery = 100;  // a poll when the counter is above this
constexpr int kMaxDiSEqCLength = 255;

// Reads up to max decimal integers separated by blanks; a word that is not
// a number in int range ends the reading.
int ReadIntegers(const char* text, int* out, int max) {
  int count = 0;
  const char* p = text;
  while (count < max) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') break;
    // strtol sets errno on overflow but does not clear it, so an old ERANGE would reject a good
    // number. The int range test matters where long is wider than int.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) break;
    out[count++] = static_cast<int>(v);
    p = end;
  }
  return count;
}

// Scales the context's values for the channel: 11778 becomes 11778000. The product is unsigned, so
// a large value wraps instead of overflowing an int.
uint32_t Thousand(int value) { return static_cast<uint32_t>(value) * 1000u; }

}  // namespace

UsbSource::UsbSource(TuneDialogCall tune_dialog) : tune_dialog_(tune_dialog) {}

// Tries the devices in order and returns with the first suitable one open after nDeviceSkip
// others. Devices passed over are closed before the next is opened, and unsuitable ones do not use
// up the skip. With a skip of 1 and two suitable devices the second is taken.
int UsbSource::Init(SourceContext* ctx) {
  ctx_ = ctx;
  first_message_ = true;
  int count = CDVBCommon::GetNumberOfDevices();
  for (int index = 0; index < count; ++index) {
    if (CDVBCommon::OpenDevice(static_cast<uint16_t>(index), "Zarvelon", 1) == 0) continue;
    m_FE.Init();
    bool eligible =
        m_FE.GetType() == zv::ttusb::TT_FE_DVBS && (m_FE.m_dwStatus & zv::ttusb::kStatusInUse) == 0;
    if (eligible) {
      if (ctx->nDeviceSkip == 0) return 1;
      --ctx->nDeviceSkip;
    }
    CDVBCommon::CloseDevice();
  }
  return 0;
}

int UsbSource::DeInit() {
  CDVBCommon::CloseDevice();
  return 1;
}

// Opens the data path before recording begins; StopDevice undoes the two steps in reverse order.
void UsbSource::StartDevice(void* self) {
  auto* source = static_cast<UsbSource*>(self);
  source->board_.EnableIsoStream(zv::ttusb::TT_BW_FULL);
  source->board_.TSRecordOnOff(1);
}

void UsbSource::StopDevice(void* self) {
  auto* source = static_cast<UsbSource*>(self);
  source->board_.TSRecordOnOff(0);
  source->board_.EnableIsoStream(zv::ttusb::TT_BW_OFF);
}

int UsbSource::Start() {
  if (ctx_ == nullptr) return 1;
  thread_.Start(ctx_, &UsbSource::ReadTTThread, this, &UsbSource::StartDevice);
  return 1;
}

int UsbSource::Stop() { return thread_.Stop(&UsbSource::StopDevice); }

int UsbSource::Tune() {
  if (ctx_ == nullptr) return 0;
  const SourceContext& c = *ctx_;
  char tuner[ZV_PLUGIN_TEXT_SIZE];
  FormatText(tuner, sizeof tuner, "%d MHz %s %d %s", c.nFrequency, c.nPolarity == 0 ? "V/R" : "H/L",
             c.nSymbolRate, "DVB QPSK");
  SetTunerText(tuner);
  SetSignalText("n/a");

  uint8_t message[4] = {0xE0, 0x10, 0x38, 0xF0};
  int input = c.nDiSEqCInput;
  if (input >= 1 && input <= 4) {
    message[3] = static_cast<uint8_t>(0xF0 + 4 * (input - 1) + (c.nPolarity != 0 ? 2 : 0) +
                                      (c.f22kHz != 0 ? 1 : 0));
    for (int send = 0; send < 3; ++send) {
      m_FE.SendDiSEqCMsg(message, 4, zv::ttusb::kNoBurst);
      message[0] = 0xE1;  // the two repeats
      plat::DeviceSleep(kSwitchGapMs);
    }
  } else if (input == 5 || input == 6) {
    m_FE.SendDiSEqCMsg(message, 0, input - 5);
  }

  channel_.dwFrequency = Thousand(c.nFrequency);
  channel_.dwModulation = 2;
  channel_.dwSymbolRate = Thousand(c.nSymbolRate);
  channel_.dwLOF = Thousand(c.nLNBFrequency);
  channel_.dw22kHz = static_cast<uint32_t>(c.f22kHz);
  if (c.nPolarity == 0) channel_.dwVoltage = 13;
  if (c.nPolarity == 1) channel_.dwVoltage = 18;
  if (c.nPolarity == -1) channel_.dwVoltage = 0;
  channel_.dwReserved1 = 0;
  m_FE.SetChannel(channel_, 0);
  plat::DeviceSleep(kSettleMs);

  int locked = 0;
  _SIGNAL_TYPE signal = {};
  const char* failure = nullptr;
  if (m_FE.GetState(locked, &signal, nullptr) != DVB_ERR_NONE) {
    failure = "Unable to get frontend status";
  } else if (locked == 0) {
    failure = "Failed to lock signal";
  }
  if (failure == nullptr) return 1;
  if (c.fQuiet == 0) {
    plat::MessageBox(c.hParentWnd, failure, kCaption, plat::kMbOk | plat::kMbIconWarning);
  }
  return 0;
}

int UsbSource::GetDescription(char* description, char* usage, int* first, int* second, int* third) {
  if (description != nullptr) CopyText(description, ZV_PLUGIN_TEXT_SIZE, kCaption);
  if (usage != nullptr) CopyText(usage, ZV_PLUGIN_TEXT_SIZE, kUsageLine);
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) *third = static_cast<int>(kCaps);
  return 1;
}

// Returns 0 for fewer than five numbers, and then the dialog stays required because the flag is
// set first. Empty arguments are no error: they ask for the dialog. The text is edited in place.
int UsbSource::ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  need_tune_dialog_ = true;
  plat::DebugString("Zarvelon_ParseCommandLine() set fNeedTuneDialog = TRUE\n");
  // The polarity letter is taken after the first blank: leading white space
  // (a blank, a tab, a stray line end) must not be taken for that one, and
  // white space parts words as a blank does, as the number reading has it.
  if (args != nullptr) {
    for (char* p = args; *p != '\0'; ++p) {
      if (*p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f') *p = ' ';
    }
    while (*args == ' ') ++args;
  }
  if (args == nullptr || *args == '\0') {
    need_tune_dialog_ = true;
    plat::DebugString("TUNE DIALOG\n");
    return 1;
  }
  SourceHelper_ConvertPolarity(args);
  if (ctx != nullptr) ctx->nDiSEqCInput = 1;
  int values[6] = {};
  int count = ReadIntegers(args, values, 6);
  if (count < 5) {
    if (quiet == 0) {
      plat::MessageBox(nullptr, kUsageText, kCaption, plat::kMbOk | plat::kMbIconError);
    }
    return 0;
  }
  parsed_.frequency = values[0];
  parsed_.polarity = values[1];
  parsed_.symbol_rate = values[2];
  parsed_.lnb_frequency = values[3];
  parsed_.tone = values[4];
  // The input is optional; with five numbers the stored one stays as it is.
  if (count == 6) parsed_.input = values[5];
  need_tune_dialog_ = false;
  plat::DebugString("NO TUNE DIALOG\n");
  return 1;
}

// Either shows the dialog or copies the parsed numbers into the context, where Tune reads them.
int UsbSource::TuneDialog(HWND parent) {
  if (ctx_ == nullptr) return 0;
  if (ctx_->fNoTuneDialog == 1) {
    need_tune_dialog_ = false;
    plat::DebugString("TuneDialog() set fNeedTuneDialog = FALSE\n");
  }
  plat::DebugPrintf("fNeedTuneDialog = %d\n", need_tune_dialog_ ? 1 : 0);
  if (need_tune_dialog_) return tune_dialog_ != nullptr && tune_dialog_(parent) != 0 ? 1 : 0;
  ctx_->nFrequency = parsed_.frequency;
  ctx_->nSymbolRate = parsed_.symbol_rate;
  ctx_->nPolarity = parsed_.polarity;
  ctx_->nLNBFrequency = parsed_.lnb_frequency;
  ctx_->f22kHz = parsed_.tone;
  ctx_->nDiSEqCInput = parsed_.input;
  if (ctx_->fQuiet == 0) {
    // Outside quiet mode the arguments serve once and the next call shows the dialog; in quiet
    // mode they are used again.
    need_tune_dialog_ = true;
    plat::DebugString("TuneDialog() set fNeedTuneDialog = TRUE\n");
  }
  return 1;
}

int UsbSource::SendDiSEqC(const unsigned char* msg, int length) {
  // No DiSEqC message is longer than a few bytes: a wild length sends
  // nothing rather than a huge pause.
  if (msg == nullptr || length <= 0 || length > kMaxDiSEqCLength) return 1;
  // The first message after Init is sent twice, with 150 ms per byte in between: 600 ms for 4
  // bytes. Later messages go out once.
  if (first_message_) {
    first_message_ = false;
    m_FE.SendDiSEqCMsg(msg, length, 0);
    plat::DeviceSleep(static_cast<unsigned>(length) * kDiSEqCByteMs);
  }
  m_FE.SendDiSEqCMsg(msg, length, 0);
  return 1;
}

void UsbSource::PollStatus() {
  int locked = 0;
  _SIGNAL_TYPE signal = {};
  if (m_FE.GetState(locked, &signal, nullptr) != DVB_ERR_NONE) {
    SetSignalText("m_FE.GetState() failed");
    return;
  }
  char text[ZV_PLUGIN_TEXT_SIZE];
  // wSNR is in tenths, so 123 is shown as 12.3 dB.
  FormatText(text, sizeof text, locked != 0 ? "Locked SNR %.1f dB%s" : "Unlocked SNR %.1f dB%s",
             signal.wSNR / 10.0, signal.wRelativeSNR != 0 ? " (relative)" : "");
  SetSignalText(text);
  // Without a lock the last tuned channel is set again, so reception can return without the host's
  // help. A failed status read returns earlier and does not retune.
  if (locked == 0) m_FE.SetChannel(channel_, 0);
}

// Runs until a stop is requested, passing device data to the helper and polling the status on the
// same thread.
void UsbSource::ReadTTThread(StreamThread& thread, void* self) {
  auto* source = static_cast<UsbSource*>(self);
  SourceHelper_StartSyncThread(thread.context(), 0);
  // On the stream thread's stack: reads go from the device straight into it.
  uint8_t buffer[kReadBufferBytes];
  uint64_t reads = 0;
  int pass = kStatusPassStart;
  while (!thread.StopRequested()) {
    int n = source->board_.TSRecordRead(buffer, kReadBufferBytes);
    // An empty read waits 10 ms to avoid spinning and does not count towards the discarded reads.
    // The status poll below still runs, so a lost signal is noticed while no data arrives.
    if (n < 1) {
      plat::Sleep(kEmptyReadMs);
    } else {
      // The first reads after a start carry what the device buffered
      // before the tune settled.
      if (reads >= kDiscardedReads) SourceHelper_SyncData(buffer, n);
      ++reads;
    }
    if (pass > kStatusPassEvery) {
      source->PollStatus();
      pass = 0;
    } else {
      ++pass;
    }
  }
  // Pairs with the start call above, after the last SourceHelper_SyncData of this thread.
  SourceHelper_StopSyncThread();
  plat::DebugString("ReadTTThread-\n");
}

}  // namespace zv::ttusb20
