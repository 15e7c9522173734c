// Modules on Win32: LoadLibraryA and friends.
#include <windows.h>

#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::plat {
namespace {

// One text for each thread: LastLoadError must be called on the thread whose LoadModule failed,
// and a later successful load leaves the old text standing.
thread_local std::string t_load_error;

// Must come straight after the failed call, before another system call can replace the thread's
// error code. With code 126 the text begins "name: error 126", then the system's message if there
// is one.
void NoteLoadError(const char* path) {
  DWORD code = ::GetLastError();
  char text[512] = "";
  DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
  while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n')) text[--n] = '\0';
  t_load_error = std::string(path) + ": error " + std::to_string(code) + (n ? " " : "") + text;
}

}  // namespace

HMODULE LoadModule(const char* path) {
  if (path == nullptr) return nullptr;
  HMODULE module = ::LoadLibraryA(path);
  if (module == nullptr) NoteLoadError(path);
  return module;
}

void FreeModule(HMODULE module) {
  if (module != nullptr) ::FreeLibrary(module);
}

void* FindExport(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  return reinterpret_cast<void*>(::GetProcAddress(module, name));
}

std::string LastLoadError() { return t_load_error; }

HMODULE ModuleOfAddress(const void* address) {
  HMODULE module = nullptr;
  // The reference count stays as it was, so the caller holds no reference and must not pass the
  // result to FreeModule.
  if (!::GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module)) {
    return nullptr;
  }
  return module;
}

int ModuleFileName(HMODULE module, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Into a buffer of our own first: older systems leave a cut name
  // unterminated.
  static constexpr DWORD kLongest = 32768;
  std::string path(kLongest, '\0');
  DWORD n = ::GetModuleFileNameA(module, path.data(), kLongest);
  // A name that does not fit returns the full buffer size, so n equal to kLongest means it was
  // cut; the caller then gets an empty string and 0.
  if (n == 0 || n >= kLongest) {
    buffer[0] = '\0';
    return 0;
  }
  path.resize(n);
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), path));
}

}  // namespace zv::plat
