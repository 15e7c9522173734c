// Files on Linux. ReplaceFileAtomically writes a temporary file beside the
// target, syncs it and renames it over the target; any failure leaves the
// old file as it was and removes the temporary file.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/faults.h"
#include "platform/name_pattern.h"
#include "platform/platform.h"
#include "platform/posix/fd_handle.h"
#include "platform/temp_names.h"
#include "platform/whole_file.h"

namespace zv::plat {
namespace {

// Wraps descriptor calls for callers that hold a HANDLE, and offers whole-file operations that
// take a path and close what they open. Failure comes back as null, zero, false or an empty list,
// and only ReadWholeFile adds a reason. A replacement passes through WriteAll, fsync, close and
// rename, in that order, and only a completed one goes on to RemoveStaleTemporaries. This counter
// is shared by all threads; together with the process id it keeps two saves in one process from
// choosing the same temporary name.
std::atomic<unsigned> g_temp_serial{0};

// Carries on after a short write: if 4 of 10 bytes are taken, data moves on by 4 and size drops to
// 6. A result of zero counts as failure, so the loop cannot spin without progress, and an empty
// input succeeds without a write.
bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// "a.txt" gives ".", "/a.txt" gives "/" and "/x/a.txt" gives "/x".
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool ProcessAlive(unsigned long process) {
  // Not a process id here: not ours to judge.
  if (process == 0 || process > static_cast<unsigned long>(INT_MAX)) return true;
  // Signal 0 delivers nothing and only tests whether the process exists. EPERM means that it
  // exists but belongs to another user, so its file must stay.
  return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

// Temporary files of the target whose writer has ended: a save killed
// between its write and its rename. This process's own are never stale (a
// save of another thread may be writing one).
void RemoveStaleTemporaries(const std::string& target) {
  std::string folder = FolderOf(target);
  size_t slash = target.rfind('/');
  std::string_view name =
      slash == std::string::npos ? std::string_view(target) : std::string_view(target).substr(slash + 1);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return;
  const unsigned long self = static_cast<unsigned long>(getpid());
  while (dirent* entry = readdir(dir)) {
    unsigned long owner = 0;
    if (!TemporaryFileOwner(entry->d_name, name, false, &owner) || owner == self ||
        ProcessAlive(owner)) {
      continue;
    }
    // The entry is a bare name, so the folder has to be put in front or unlink would look in the
    // working directory. A failed unlink is ignored and the file stays for a later save to try.
    unlink((folder + "/" + entry->d_name).c_str());
  }
  closedir(dir);
}

}  // namespace

HANDLE OpenFileForRead(const char* path) {
  if (path == nullptr) return nullptr;
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  // Opening a directory for reading succeeds on Linux, so it has to be turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return HandleFromFd(fd);
}

HANDLE CreateFileForWrite(const char* path) {
  if (path == nullptr) return nullptr;
  int fd;
  do {
    // O_TRUNC empties an existing file at once, so unlike ReplaceFileAtomically this keeps no old
    // contents if a later write fails.
    fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return HandleFromFd(fd);
}

// Returns what a single read delivers, which may be less than size. Zero stands for the end of the
// file as well as for bad arguments and errors.
int ReadFile(HANDLE file, void* buffer, int size) {
  int fd = FdFromHandle(file);
  if (fd < 0 || buffer == nullptr || size <= 0) return 0;
  if (ConsumeFault(Fault::kFileRead)) return 0;
  for (;;) {
    ssize_t n = read(fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<int>(n);
    if (errno != EINTR) return 0;
  }
}

// A null pointer is accepted when size is zero. After false, part of the data may already be in
// the file.
bool WriteFile(HANDLE file, const void* data, int size) {
  int fd = FdFromHandle(file);
  if (fd < 0 || size < 0 || (data == nullptr && size > 0)) return false;
  if (ConsumeFault(Fault::kFileWrite)) return false;
  return WriteAll(fd, static_cast<const char*>(data), static_cast<size_t>(size));
}

void CloseFile(HANDLE file) {
  int fd = FdFromHandle(file);
  if (fd >= 0) close(fd);
}

// A missing file returns false with an empty error, and so does a null argument; other failures
// set a text. Callers can thus tell "not there" from "there but unreadable".
bool ReadWholeFile(const char* path, std::string* contents, std::string* error) {
  std::string why;
  if (error == nullptr) error = &why;
  error->clear();
  if (contents == nullptr || path == nullptr) return false;
  contents->clear();
  int fd;
  // Not blocking: opening a FIFO would otherwise wait for a writer.
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) *error = WholeFileOpenError(std::strerror(errno));
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (!ok) {
    *error = WholeFileOpenError(std::strerror(errno));
  } else if (!S_ISREG(st.st_mode)) {
    *error = WholeFileNotRegular();
    ok = false;
  } else if (static_cast<uint64_t>(st.st_size) > kMaxWholeFileBytes) {
    *error = WholeFileTooLarge();
    ok = false;
  }
  if (ok && ConsumeFault(Fault::kFileRead)) {
    *error = WholeFileReadError();
    ok = false;
  }
  if (ok) contents->reserve(static_cast<size_t>(st.st_size));
  char block[65536];
  // Reads until read reports the end instead of trusting st_size, which only sized the
  // reservation. A file under /proc, for example, reports size 0 and still has contents.
  while (ok) {
    ssize_t n = read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *error = WholeFileReadError();
      ok = false;
    }
    if (n <= 0) break;
    // The file may grow while it is read.
    if (contents->size() + static_cast<size_t>(n) > kMaxWholeFileBytes) {
      *error = WholeFileTooLarge();
      ok = false;
      break;
    }
    contents->append(block, static_cast<size_t>(n));
  }
  close(fd);
  // Drops the blocks read before a failure, so a caller never sees half a file.
  if (!ok) contents->clear();
  return ok;
}

bool ReplaceFileAtomically(const char* path, std::string_view contents) {
  if (path == nullptr || path[0] == '\0') return false;
  std::string target(path);
  std::string temp = TemporaryFileName(target, static_cast<unsigned long>(getpid()),
                                       g_temp_serial.fetch_add(1));
  mode_t mode = 0666;
  struct stat st;
  // An existing target must be a regular file, and its permission bits become the mode for the new
  // one. The open call still takes off the umask: a new file's 0666 under umask 022 becomes 0644.
  if (stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  }
  int fd;
  do {
    // O_EXCL refuses a name that already exists, so the save never writes into another writer's
    // file. That is also why the failure path below returns without an unlink.
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  // The data must reach the disk before the rename; otherwise a crash could leave the target's
  // name on an incomplete file.
  bool ok = !ConsumeFault(Fault::kFileWrite) && WriteAll(fd, contents.data(), contents.size()) &&
            fsync(fd) == 0;
  if (close(fd) != 0) ok = false;
  // Ends the process with the temporary file still in place, as a kill at this point would. A
  // later save by another process can then remove it as stale.
  if (ok && ConsumeFault(Fault::kDieBeforeRename)) _exit(kDiedBeforeRenameExitCode);
  if (ok && (ConsumeFault(Fault::kRename) || rename(temp.c_str(), path) != 0)) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing.
  int dir = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  RemoveStaleTemporaries(target);
  return true;
}

bool DeleteFile(const char* path) { return path != nullptr && unlink(path) == 0; }

bool FileExists(const char* path) {
  struct stat st;
  return path != nullptr && stat(path, &st) == 0 && !S_ISDIR(st.st_mode);
}

// The result of mkdir is ignored because stat decides: a folder that already exists counts as
// success, and a missing parent ends in false.
bool CreateDirectory(const char* path) {
  if (path == nullptr) return false;
  mkdir(path, 0777);
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ListFolder(const char* folder, const char* pattern) {
  std::vector<std::string> names;
  if (folder == nullptr || pattern == nullptr) return names;
  DIR* dir = opendir(folder);
  if (dir == nullptr) return names;
  std::string base(folder);
  if (!base.empty() && base.back() != '/') base += '/';
  while (dirent* entry = readdir(dir)) {
    std::string_view name(entry->d_name);
    if (!MatchesNamePattern(name, pattern)) continue;
    bool regular = entry->d_type == DT_REG;
    // Some file systems do not report an entry's type, and a link says nothing about its target.
    // Both need a stat, which follows the link.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st;
      regular = stat((base + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    }
    if (regular) names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

}  // namespace zv::plat
