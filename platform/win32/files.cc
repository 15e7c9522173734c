// Files on Win32. ReplaceFileAtomically writes a temporary file beside the
// target, flushes it and moves it over the target; any failure leaves the
// old file as it was and removes the temporary file. Unlike Linux, a target
// that another handle holds open cannot be replaced until it is closed.
#include <windows.h>

#include <atomic>
#include <string>

#include "platform/faults.h"
#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "platform/temp_names.h"
#include "platform/whole_file.h"

namespace zv::plat {
namespace {

std::atomic<unsigned> g_temp_serial{0};

HANDLE Opened(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    DWORD put = 0;
    if (!::WriteFile(file, data, chunk, &put, nullptr) || put == 0) return false;
    data += put;
    size -= put;
  }
  return true;
}

// Windows cannot replace a file that another handle holds open (a reader,
// or a virus scanner that looks at every new file for a moment). A few
// short retries ride out the brief holders; a long one makes the save fail
// with the old file intact.
bool MoveOver(const char* temp, const char* path) {
  constexpr int kAttempts = 5;
  constexpr unsigned kPauseMs = 20;
  for (int attempt = 1;; ++attempt) {
    if (::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DWORD error = ::GetLastError();
    if (attempt == kAttempts ||
        (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
      return false;
    }
    ::Sleep(kPauseMs);
  }
}

bool IsFolder(const char* path) {
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ProcessAlive(DWORD process) {
  HANDLE handle = ::OpenProcess(SYNCHRONIZE, FALSE, process);
  if (handle == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  bool alive = ::WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  ::CloseHandle(handle);
  return alive;
}

// Temporary files of the target whose writer has ended: a save killed
// between its write and its rename. This process's own are never stale (a
// save of another thread may be writing one). One still open elsewhere
// cannot be deleted and stays.
void RemoveStaleTemporaries(const std::string& target) {
  size_t slash = target.find_last_of("\\/");
  std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA((target + ".tmp*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD self = ::GetCurrentProcessId();
  do {
    unsigned long owner = 0;
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        !TemporaryFileOwner(found.cFileName, name, true, &owner) || owner == self ||
        ProcessAlive(static_cast<DWORD>(owner))) {
      continue;
    }
    ::DeleteFileA((folder + found.cFileName).c_str());
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
}

}  // namespace

HANDLE OpenFileForRead(const char* path) {
  if (path == nullptr) return nullptr;
  return Opened(::CreateFileA(path, GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

HANDLE CreateFileForWrite(const char* path) {
  if (path == nullptr) return nullptr;
  return Opened(::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
}

int ReadFile(HANDLE file, void* buffer, int size) {
  if (file == nullptr || buffer == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kFileRead)) return 0;
  DWORD got = 0;
  if (!::ReadFile(file, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

bool WriteFile(HANDLE file, const void* data, int size) {
  if (file == nullptr || size < 0 || (data == nullptr && size > 0)) return false;
  if (ConsumeFault(Fault::kFileWrite)) return false;
  return WriteAll(file, static_cast<const char*>(data), static_cast<size_t>(size));
}

void CloseFile(HANDLE file) {
  if (file != nullptr) ::CloseHandle(file);
}

bool ReadWholeFile(const char* path, std::string* contents, std::string* error) {
  std::string why;
  if (error == nullptr) error = &why;
  error->clear();
  if (contents == nullptr || path == nullptr) return false;
  contents->clear();
  HANDLE file = Opened(::CreateFileA(path, GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) {
    DWORD code = ::GetLastError();
    if (IsFolder(path)) {
      *error = WholeFileNotRegular();
    } else if (code != ERROR_FILE_NOT_FOUND && code != ERROR_PATH_NOT_FOUND) {
      *error = WholeFileOpenError("error " + std::to_string(code));
    }
    return false;
  }
  bool ok = true;
  LARGE_INTEGER size;
  size.QuadPart = 0;
  // A device (NUL, CON, a serial port) or a pipe is not a file on disk.
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    *error = WholeFileNotRegular();
    ok = false;
  } else if (!::GetFileSizeEx(file, &size)) {
    *error = WholeFileReadError();
    ok = false;
  } else if (static_cast<uint64_t>(size.QuadPart) > kMaxWholeFileBytes) {
    *error = WholeFileTooLarge();
    ok = false;
  }
  if (ok && ConsumeFault(Fault::kFileRead)) {
    *error = WholeFileReadError();
    ok = false;
  }
  if (ok) contents->reserve(static_cast<size_t>(size.QuadPart));
  char block[65536];
  while (ok) {
    DWORD got = 0;
    if (!::ReadFile(file, block, sizeof block, &got, nullptr)) {
      *error = WholeFileReadError();
      ok = false;
    }
    if (!ok || got == 0) break;
    // The file may grow while it is read.
    if (contents->size() + got > kMaxWholeFileBytes) {
      *error = WholeFileTooLarge();
      ok = false;
      break;
    }
    contents->append(block, got);
  }
  ::CloseHandle(file);
  if (!ok) contents->clear();
  return ok;
}

bool ReplaceFileAtomically(const char* path, std::string_view contents) {
  if (path == nullptr || path[0] == '\0' || IsFolder(path)) return false;
  std::string temp = TemporaryFileName(path, ::GetCurrentProcessId(), g_temp_serial.fetch_add(1));
  HANDLE file = Opened(::CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file == nullptr) return false;
  bool ok = !ConsumeFault(Fault::kFileWrite) && WriteAll(file, contents.data(), contents.size()) &&
            ::FlushFileBuffers(file) != 0;
  if (!::CloseHandle(file)) ok = false;
  if (ok && ConsumeFault(Fault::kDieBeforeRename)) {
    ::TerminateProcess(::GetCurrentProcess(), kDiedBeforeRenameExitCode);
  }
  if (ok && (ConsumeFault(Fault::kRename) || !MoveOver(temp.c_str(), path))) ok = false;
  if (!ok) {
    ::DeleteFileA(temp.c_str());
    return false;
  }
  RemoveStaleTemporaries(path);
  return true;
}

bool DeleteFile(const char* path) { return path != nullptr && ::DeleteFileA(path) != 0; }

bool FileExists(const char* path) {
  if (path == nullptr) return false;
  DWORD attributes = ::GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool CreateDirectory(const char* path) {
  if (path == nullptr) return false;
  ::CreateDirectoryA(path, nullptr);
  return IsFolder(path);
}

std::vector<std::string> ListFolder(const char* folder, const char* pattern) {
  std::vector<std::string> names;
  if (folder == nullptr || pattern == nullptr) return names;
  std::string query(folder);
  if (!query.empty() && query.back() != '\\' && query.back() != '/') query += '\\';
  query += '*';
  // Our own matching, not the system's: Windows also matches short 8.3
  // names, so "*.ini" would list "x.ini1".
  WIN32_FIND_DATAA found;
  HANDLE search = ::FindFirstFileA(query.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        MatchesNamePattern(found.cFileName, pattern)) {
      names.emplace_back(found.cFileName);
    }
  } while (::FindNextFileA(search, &found));
  ::FindClose(search);
  return names;
}

}  // namespace zv::plat
