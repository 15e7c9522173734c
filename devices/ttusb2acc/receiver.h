// The seam between the device library's classes (ttusb2acc.h) and what
// actually receives: one Receiver per open device, reached through a
// ReceiverBackend that knows how many there are. Backends: the simulated
// receiver (simulated/) on every target, the kernel's DVB API (linuxdvb/)
// on Linux, and recording fakes in tests.
//
// A Receiver is called from the host's thread and from the plug-in's
// stream thread without a lock of the caller: each backend guards its own
// state.
#ifndef ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_H_
#define ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_H_

#include <cstdint>
#include <memory>

namespace zv::ttusb {

// What a tune asks for, in the device's units.
struct TuneRequest {
  uint32_t frequency_khz = 0;  // the transponder's own frequency
  uint32_t symbol_rate = 0;    // symbols/s
  uint32_t lnb_khz = 0;        // local oscillator the caller assumes
  bool tone = false;           // 22 kHz
  int voltage = 0;             // 13, 18 or 0 (LNB supply off)
  // |frequency - LO|: what the tuner itself tunes to.
  uint32_t IntermediateKhz() const {
    return frequency_khz > lnb_khz ? frequency_khz - lnb_khz : lnb_khz - frequency_khz;
  }
};

struct SignalState {
  bool locked = false;
  uint16_t snr_tenths = 0;    // signal-to-noise in tenths of a dB
  bool snr_relative = false;  // a driver's relative value, mapped (see linuxdvb)
};

// Front-end type 1: DVB-S, the only one the USB 2.0 box has.
inline constexpr int kFrontendDvbS = 1;
// Status bit of a receiver that another application holds.
inline constexpr uint32_t kStatusInUse = 0x100000;
// Burst argument meaning "no tone burst".
inline constexpr int kNoBurst = 255;

class Receiver {
 public:
  virtual ~Receiver() = default;
  virtual int FrontendType() = 0;
  virtual uint32_t StatusWord() = 0;
  virtual void SetChannel(const TuneRequest& request) = 0;
  // False when the state cannot be read.
  virtual bool ReadState(SignalState* state) = 0;
  // length 0: tone burst A (burst 0) or B (burst 1); otherwise the message.
  virtual void SendDiSEqC(const uint8_t* bytes, int length, int burst) = 0;
  virtual void EnableIsoStream(int bandwidth) = 0;
  virtual void RecordOnOff(bool on) = 0;
  // Copies at most size bytes of the transport stream; 0 when none are
  // ready. Never blocks for long.
  virtual int Read(uint8_t* buffer, int size) = 0;
};

class ReceiverBackend {
 public:
  virtual ~ReceiverBackend() = default;
  virtual int Count() = 0;
  // Null when the receiver cannot be opened.
  virtual std::unique_ptr<Receiver> Open(int index) = 0;
};

}  // namespace zv::ttusb

#endif  // ZARVELON_DEVICES_TTUSB2ACC_RECEIVER_H_
