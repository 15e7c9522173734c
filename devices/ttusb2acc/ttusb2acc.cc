/*
 * Forwards the device library's calls to one receiver held in process-wide state, so separate
 * front-end and board-control objects act on the same device. A backend has to be installed before
 * a receiver can be opened from it. The lock covers finding or swapping the receiver, not the
 * forwarded call, so a receiver must not be closed while another thread is still using it.
 */
#include "devices/ttusb2acc/ttusb2acc.h"

#include <mutex>

namespace zv::ttusb {
namespace {

// The library-wide state. open is replaced only by the host's thread
// (Open/Close/Install); the stream thread uses it between Start and Stop.
struct Library {
  std::mutex lock;
  std::unique_ptr<ReceiverBackend> backend;
  // Declared after backend because members are destroyed in reverse order: the receiver goes
  // before the backend that made it.
  std::unique_ptr<Receiver> open;
};

// Destroyed when the module is unloaded, after the plug-in's DeInit has
// closed the receiver, so that nothing it held outlives the module.
Library& TheLibrary() {
  static Library library;
  return library;
}

Receiver* OpenReceiver() {
  Library& lib = TheLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  return lib.open.get();
}

}  // namespace

void InstallBackend(std::unique_ptr<ReceiverBackend> backend) {
  Library& lib = TheLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  lib.open.reset();
  lib.backend = std::move(backend);
}

bool HasBackend() {
  Library& lib = TheLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  return lib.backend != nullptr;
}

TuneRequest ToTuneRequest(const _CHANNEL_TYPE& channel) {
  TuneRequest r;
  r.frequency_khz = channel.dwFrequency;
  r.symbol_rate = channel.dwSymbolRate;
  r.lnb_khz = channel.dwLOF;
  r.tone = channel.dw22kHz != 0;
  r.voltage = static_cast<int>(channel.dwVoltage);
  return r;
}

uint16_t CDVBCommon::GetNumberOfDevices() {
  Library& lib = TheLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  if (lib.backend == nullptr) return 0;
  int n = lib.backend->Count();
  // Clamped before narrowing: a count of 70000 would otherwise wrap to 4464.
  return static_cast<uint16_t>(n < 0 ? 0 : (n > 0xFFFF ? 0xFFFF : n));
}

int CDVBCommon::OpenDevice(uint16_t index, const char*, int) {
  Library& lib = TheLibrary();
  std::lock_guard<std::mutex> guard(lib.lock);
  // The old receiver goes before the new one is requested, so the same index can be reopened; if
  // Open then yields null, nothing stays open.
  lib.open.reset();
  if (lib.backend == nullptr) return 0;
  lib.open = lib.backend->Open(index);
  return lib.open != nullptr ? 1 : 0;
}

void CDVBCommon::CloseDevice() {
  Library& lib = TheLibrary();
  // Declared outside the locked block, so the receiver's destructor runs after the lock is
  // released and other callers need not wait for it.
  std::unique_ptr<Receiver> closing;
  {
    std::lock_guard<std::mutex> guard(lib.lock);
    closing = std::move(lib.open);
  }
}

DVB_ERROR CDVBFrontend::Init() {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  m_dwStatus = r->StatusWord();
  return DVB_ERR_NONE;
}

_FRONTEND_TYPE CDVBFrontend::GetType() {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return TT_FE_UNKNOWN;
  return r->FrontendType() == kFrontendDvbS ? TT_FE_DVBS : TT_FE_UNKNOWN;
}

DVB_ERROR CDVBFrontend::SetChannel(_CHANNEL_TYPE channel, int) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  r->SetChannel(ToTuneRequest(channel));
  return DVB_ERR_NONE;
}

DVB_ERROR CDVBFrontend::GetState(int& locked, _SIGNAL_TYPE* signal, _LOCK_STATE* lock) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  SignalState state;
  // A failed read returns before any output is written, so the caller's values stay as they were.
  if (!r->ReadState(&state)) return DVB_ERR_DEVICE;
  locked = state.locked ? 1 : 0;
  if (signal != nullptr) {
    signal->wSNR = state.snr_tenths;
    signal->wRelativeSNR = state.snr_relative ? 1 : 0;
    signal->dwReserved = 0;
  }
  if (lock != nullptr) {
    // The one lock flag fills both fields; carrier is not told apart from full lock.
    lock->fCarrier = locked;
    lock->fLock = locked;
  }
  return DVB_ERR_NONE;
}

DVB_ERROR CDVBFrontend::SendDiSEqCMsg(const uint8_t* bytes, int length, int burst) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  // Null bytes pass only with length 0, which carries no message.
  if (length < 0 || (length > 0 && bytes == nullptr)) return DVB_ERR_DEVICE;
  r->SendDiSEqC(bytes, length, burst);
  return DVB_ERR_NONE;
}

DVB_ERROR CDVBBoardControl::EnableIsoStream(_BANDWIDTH bandwidth) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  r->EnableIsoStream(bandwidth);
  return DVB_ERR_NONE;
}

DVB_ERROR CDVBBoardControl::TSRecordOnOff(int on) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return DVB_ERR_NOTOPEN;
  r->RecordOnOff(on != 0);
  return DVB_ERR_NONE;
}

int CDVBBoardControl::TSRecordRead(uint8_t* buffer, int size) {
  Receiver* r = OpenReceiver();
  if (r == nullptr) return -1;
  if (buffer == nullptr || size <= 0) return 0;
  int n = r->Read(buffer, size);
  // Zero and negative results pass through; only a count above size is cut.
  return n > size ? size : n;
}

}  // namespace zv::ttusb
