// The USB 2.0 DVB-S device library as the plug-in is written against it:
// the maker's class and type names, our own implementation over a
// ReceiverBackend (receiver.h). One receiver is open at a time, library-
// wide, as with the maker's library.
//
// Which backend answers is chosen once per process with InstallBackend
// (the plug-in does it from its settings file, tests with fakes); without
// one there are no devices.
#ifndef ZARVELON_DEVICES_TTUSB2ACC_TTUSB2ACC_H_
#define ZARVELON_DEVICES_TTUSB2ACC_TTUSB2ACC_H_

#include <cstdint>
#include <memory>

#include "devices/ttusb2acc/receiver.h"

namespace zv::ttusb {

enum DVB_ERROR { DVB_ERR_NONE = 0, DVB_ERR_NOTOPEN = 1, DVB_ERR_DEVICE = 2 };

enum _FRONTEND_TYPE { TT_FE_UNKNOWN = 0, TT_FE_DVBS = kFrontendDvbS };

// The isochronous bandwidth of the USB stream; 3 carries a whole multiplex.
enum _BANDWIDTH { TT_BW_OFF = 0, TT_BW_LOW = 1, TT_BW_MEDIUM = 2, TT_BW_FULL = 3 };

// Eight 32-bit words, passed by value.
struct _CHANNEL_TYPE {
  uint32_t dwFrequency;   // kHz
  uint32_t dwModulation;  // 2: QPSK
  uint32_t dwSymbolRate;  // symbols/s
  uint32_t dwLOF;         // LNB local oscillator, kHz
  uint32_t dw22kHz;       // non-zero: tone on
  uint32_t dwVoltage;     // 13, 18, 0 off
  uint32_t dwReserved1;
  uint32_t dwReserved2;
};
static_assert(sizeof(_CHANNEL_TYPE) == 32, "eight 32-bit words");

struct _SIGNAL_TYPE {
  uint16_t wSNR;          // tenths of a dB
  uint16_t wRelativeSNR;  // non-zero: wSNR is mapped from a relative value
  uint32_t dwReserved;
};

struct _LOCK_STATE {
  int fCarrier;
  int fLock;
};

// Opening and closing the library-wide receiver.
class CDVBCommon {
 public:
  static uint16_t GetNumberOfDevices();
  // Non-zero when the receiver is open. A receiver already open is closed
  // first. application and flag are accepted and not used.
  static int OpenDevice(uint16_t index, const char* application, int flag);
  static void CloseDevice();
};

class CDVBFrontend {
 public:
  // Reads the open receiver's status word into m_dwStatus.
  DVB_ERROR Init();
  _FRONTEND_TYPE GetType();
  DVB_ERROR SetChannel(_CHANNEL_TYPE channel, int flags);
  // locked: non-zero when locked. signal and lock may be null.
  DVB_ERROR GetState(int& locked, _SIGNAL_TYPE* signal, _LOCK_STATE* lock);
  // length 0 sends tone burst A (burst 0) or B (burst 1); otherwise the
  // message, with 255 for "no burst".
  DVB_ERROR SendDiSEqCMsg(const uint8_t* bytes, int length, int burst);

  uint32_t m_dwStatus = 0;  // kStatusInUse: another application holds it
};

class CDVBBoardControl {
 public:
  DVB_ERROR EnableIsoStream(_BANDWIDTH bandwidth);
  DVB_ERROR TSRecordOnOff(int on);
  // Bytes placed in buffer, at most size; 0 when none are ready, below 0
  // when no receiver is open.
  int TSRecordRead(uint8_t* buffer, int size);
};

// Replaces the library's backend (closing an open receiver). Null leaves
// no devices.
void InstallBackend(std::unique_ptr<ReceiverBackend> backend);
bool HasBackend();

// Turns a channel record into a tune request (shared by every backend).
TuneRequest ToTuneRequest(const _CHANNEL_TYPE& channel);

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_TTUSB2ACC_H_
