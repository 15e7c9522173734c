// The anonymous pipe on Win32, with the suggested capacity as its buffer.
#include <windows.h>

#include "platform/faults.h"
#include "platform/platform.h"

namespace zv::plat {

bool CreatePipe(HANDLE* read_end, HANDLE* write_end, size_t suggested_capacity) {
  if (read_end == nullptr || write_end == nullptr) return false;
  DWORD size =
      suggested_capacity > (1u << 30) ? (1u << 30) : static_cast<DWORD>(suggested_capacity);
  return ::CreatePipe(read_end, write_end, nullptr, size) != 0;
}

int PipeRead(HANDLE read_end, void* buffer, int size) {
  if (read_end == nullptr || buffer == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kPipeRead)) return 0;
  DWORD got = 0;
  // ERROR_BROKEN_PIPE: the write end is closed and everything was read.
  if (!::ReadFile(read_end, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

int PipeWrite(HANDLE write_end, const void* data, int size) {
  if (write_end == nullptr || data == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kPipeWrite)) return 0;
  const char* p = static_cast<const char*>(data);
  int done = 0;
  while (done < size) {
    DWORD put = 0;
    if (!::WriteFile(write_end, p + done, static_cast<DWORD>(size - done), &put, nullptr) ||
        put == 0) {
      break;  // the read end is gone
    }
    done += static_cast<int>(put);
  }
  return done;
}

void ClosePipe(HANDLE end) {
  if (end != nullptr) ::CloseHandle(end);
}

}  // namespace zv::plat
