// Serial ports on Win32: COM devices, 8N1, no flow control.
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace zv::plat {

HANDLE OpenSerialPort(const char* name) {
  if (name == nullptr || name[0] == '\0') return nullptr;
  // COM10 and above are reachable only through the device namespace.
  std::string device(name);
  if (device.rfind("\\\\.\\", 0) != 0) device = "\\\\.\\" + device;
  HANDLE port = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  return port == INVALID_HANDLE_VALUE ? nullptr : port;
}

bool ConfigureSerialPort(HANDLE port, int baud) {
  if (port == nullptr || baud <= 0) return false;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!::GetCommState(port, &dcb)) return false;
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  if (!::SetCommState(port, &dcb)) return false;
  ::PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return true;
}

int SerialRead(HANDLE port, void* buffer, int size, unsigned timeout_ms) {
  if (port == nullptr || buffer == nullptr || size <= 0) return 0;
  // Returns at once with what is there; otherwise waits up to the timeout
  // for the first byte.
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = MAXDWORD;
  if (timeout_ms > 0) {
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = timeout_ms >= MAXDWORD ? MAXDWORD - 1 : timeout_ms;
  }
  if (!::SetCommTimeouts(port, &timeouts)) return 0;
  DWORD got = 0;
  if (!::ReadFile(port, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

int SerialWrite(HANDLE port, const void* data, int size) {
  if (port == nullptr || data == nullptr || size <= 0) return 0;
  DWORD put = 0;
  if (!::WriteFile(port, data, static_cast<DWORD>(size), &put, nullptr)) return 0;
  return static_cast<int>(put);
}

void CloseSerialPort(HANDLE port) {
  if (port != nullptr) ::CloseHandle(port);
}

}  // namespace zv::plat
