// Serial ports on Win32: COM devices opened for overlapped input and output.
// A port carries one overlapped record for its waiting thread, one for its
// writer, and a wake event that ends a pending wait without closing the
// handle under it.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace zv::plat {
namespace {

constexpr DWORD kEventMask = EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_RING;

struct SerialPort {
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE wait_done = nullptr;   // the waiting thread's overlapped event
  HANDLE read_done = nullptr;   // the same thread's reads
  HANDLE write_done = nullptr;  // the writer's
  HANDLE wake = nullptr;        // manual reset: stays set once woken
};

SerialPort* FromHandle(HANDLE port) { return static_cast<SerialPort*>(port); }

void Close(SerialPort* port) {
  if (port->file != INVALID_HANDLE_VALUE) ::CloseHandle(port->file);
  for (HANDLE event : {port->wait_done, port->read_done, port->write_done, port->wake}) {
    if (event != nullptr) ::CloseHandle(event);
  }
  delete port;
}

// Waits for an overlapped operation that was started; false when it failed.
bool Finish(HANDLE file, OVERLAPPED* ov, BOOL started, DWORD* count) {
  if (!started && ::GetLastError() != ERROR_IO_PENDING) return false;
  return ::GetOverlappedResult(file, ov, count, TRUE) != FALSE;
}

bool Configure(HANDLE file, const SerialLine& line) {
  if (line.baud <= 0 || line.data_bits < 5 || line.data_bits > 8 || line.parity < 0 ||
      line.parity > 4 || line.stop_bits < 0 || line.stop_bits > 2) {
    return false;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(file, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(line.baud);
  dcb.ByteSize = static_cast<BYTE>(line.data_bits);
  dcb.Parity = static_cast<BYTE>(line.parity);
  dcb.StopBits = static_cast<BYTE>(line.stop_bits);
  dcb.fBinary = TRUE;
  dcb.fParity = line.parity != 0 ? TRUE : FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = line.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fTXContinueOnXoff = TRUE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_DISABLE;
  dcb.fAbortOnError = FALSE;
  // A driver that refuses part of the line would go on with its old one.
  return ::SetCommState(file, &dcb) != FALSE;
}

}  // namespace

HANDLE OpenSerialPort(const char* name, const SerialLine& line) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // "COM5:" names the device; a device-namespace name has no colon to add.
  std::string device(name);
  if (device.rfind("\\\\.\\", 0) != 0) device += ':';
  auto* port = new SerialPort;
  port->file = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  port->wait_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  port->read_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  port->write_done = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  port->wake = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (port->file == INVALID_HANDLE_VALUE || port->wait_done == nullptr ||
      port->read_done == nullptr || port->write_done == nullptr || port->wake == nullptr ||
      !Configure(port->file, line)) {
    Close(port);
    return nullptr;
  }
  ::EscapeCommFunction(port->file, line.dtr ? SETDTR : CLRDTR);
  ::EscapeCommFunction(port->file, CLRRTS);
  ::SetupComm(port->file, 10240, 10240);
  // Reads return at once with whatever has arrived.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  ::SetCommTimeouts(port->file, &timeouts);
  ::PurgeComm(port->file, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
  ::SetupComm(port->file, 32768, 32768);
  ::SetCommMask(port->file, kEventMask);
  return port;
}

int SerialRead(HANDLE handle, void* buffer, int size) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr || buffer == nullptr || size <= 0) return 0;
  // Only what is queued: such a read completes at once on every driver
  // (Wine leaves an overlapped read pending despite the time-outs).
  COMSTAT status{};
  DWORD errors = 0;
  if (!::ClearCommError(port->file, &errors, &status) || status.cbInQue == 0) return 0;
  DWORD want = status.cbInQue < static_cast<DWORD>(size) ? status.cbInQue : static_cast<DWORD>(size);
  OVERLAPPED ov{};
  ov.hEvent = port->read_done;
  ::ResetEvent(ov.hEvent);
  DWORD got = 0;
  BOOL started = ::ReadFile(port->file, buffer, want, &got, &ov);
  if (!Finish(port->file, &ov, started, &got)) return 0;
  return static_cast<int>(got);
}

SerialWaitResult SerialWait(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr) return SerialWaitResult::kFailed;
  if (::WaitForSingleObject(port->wake, 0) == WAIT_OBJECT_0) return SerialWaitResult::kWoken;
  // Bytes already queued would raise no new event.
  COMSTAT status{};
  DWORD errors = 0;
  if (::ClearCommError(port->file, &errors, &status) && status.cbInQue > 0) {
    return SerialWaitResult::kEvent;
  }
  OVERLAPPED ov{};
  ov.hEvent = port->wait_done;
  ::ResetEvent(ov.hEvent);
  DWORD mask = 0;
  if (::WaitCommEvent(port->file, &mask, &ov)) return SerialWaitResult::kEvent;
  if (::GetLastError() != ERROR_IO_PENDING) return SerialWaitResult::kFailed;
  HANDLE events[2] = {ov.hEvent, port->wake};
  DWORD which = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
  DWORD ignored = 0;
  if (which != WAIT_OBJECT_0) {
    // The wait must be over before its record goes out of scope.
    ::CancelIoEx(port->file, &ov);
    ::GetOverlappedResult(port->file, &ov, &ignored, TRUE);
    return which == WAIT_OBJECT_0 + 1 ? SerialWaitResult::kWoken : SerialWaitResult::kFailed;
  }
  return ::GetOverlappedResult(port->file, &ov, &ignored, FALSE) ? SerialWaitResult::kEvent
                                                                 : SerialWaitResult::kFailed;
}

void SerialWake(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port != nullptr) ::SetEvent(port->wake);
}

int SerialWrite(HANDLE handle, const void* data, int size) {
  SerialPort* port = FromHandle(handle);
  if (port == nullptr || data == nullptr || size <= 0) return 0;
  const auto* bytes = static_cast<const unsigned char*>(data);
  int done = 0;
  for (int i = 0; i < size; ++i) {
    OVERLAPPED ov{};
    ov.hEvent = port->write_done;
    ::ResetEvent(ov.hEvent);
    DWORD put = 0;
    BOOL started = ::WriteFile(port->file, bytes + i, 1, &put, &ov);
    if (Finish(port->file, &ov, started, &put) && put == 1) ++done;
  }
  return done;
}

void CloseSerialPort(HANDLE handle) {
  SerialPort* port = FromHandle(handle);
  if (port != nullptr) Close(port);
}

}  // namespace zv::plat
