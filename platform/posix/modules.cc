// Shared objects through the dynamic loader. A module handle is the
// loader's own handle, which glibc makes the object's link map; that lets
// ModuleOfAddress and ModuleFileName work for the main program too.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::plat {
namespace {

thread_local std::string t_load_error;

void NoteLoadError() {
  const char* error = dlerror();
  t_load_error = error ? error : "unknown loader error";
}

std::string MainProgramPath() {
  char path[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<size_t>(n));
}

bool ReadAt(int fd, void* out, size_t size, uint64_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread(fd, static_cast<char*>(out) + done, size - done,
                      static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// The loadable segments of an ELF file as (file offset, bytes in the file).
template <typename Header, typename Program>
bool Segments(int fd, uint64_t file_size, std::vector<std::pair<uint64_t, uint64_t>>* out,
              std::string* why) {
  Header h;
  if (!ReadAt(fd, &h, sizeof h, 0)) {
    *why = "damaged library: too short for its ELF header";
    return false;
  }
  if (h.e_phnum == 0) return true;
  if (h.e_phentsize != sizeof(Program)) {
    *why = "damaged library: its program headers are damaged";
    return false;
  }
  const uint64_t table_end = static_cast<uint64_t>(h.e_phoff) + uint64_t{h.e_phnum} * sizeof(Program);
  if (h.e_phoff > file_size || table_end > file_size) {
    *why = "damaged library: its program headers lie beyond its end";
    return false;
  }
  std::vector<Program> programs(h.e_phnum);
  if (!ReadAt(fd, programs.data(), programs.size() * sizeof(Program), h.e_phoff)) {
    *why = "damaged library: its program headers cannot be read";
    return false;
  }
  for (const Program& p : programs) {
    if (p.p_type == PT_LOAD) out->emplace_back(p.p_offset, p.p_filesz);
  }
  return true;
}

// dlopen maps the segments an ELF file declares; a page of a segment past
// the end of a truncated file is a SIGBUS when the loader touches it, so the
// file is checked first: a regular file that holds every loadable segment.
// Files that are not ELF are left to dlopen, which refuses them cleanly, and
// so are bare names, which dlopen looks for along its own search path.
bool CheckLibraryFile(const char* path, std::string* why) {
  if (std::strchr(path, '/') == nullptr) return true;
  int fd;
  do {
    fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return true;  // dlopen says why, and searches its own paths
  struct stat st;
  bool ok = true;
  unsigned char ident[EI_NIDENT] = {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a regular file";
    ok = false;
  } else if (st.st_size < static_cast<off_t>(EI_NIDENT) ||
             !ReadAt(fd, ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) {
    ok = true;
  } else {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    std::vector<std::pair<uint64_t, uint64_t>> segments;
    if (ident[EI_CLASS] == ELFCLASS64) {
      ok = Segments<Elf64_Ehdr, Elf64_Phdr>(fd, size, &segments, why);
    } else if (ident[EI_CLASS] == ELFCLASS32) {
      ok = Segments<Elf32_Ehdr, Elf32_Phdr>(fd, size, &segments, why);
    }
    for (const auto& [offset, bytes] : segments) {
      if (!ok) break;
      if (offset > size || bytes > size - offset) {
        *why = "damaged library: " + std::to_string(size) + " bytes, shorter than the " +
               std::to_string(offset + bytes) + " its loadable segments need";
        ok = false;
      }
    }
  }
  close(fd);
  return ok;
}

}  // namespace

HMODULE LoadModule(const char* path) {
  if (path == nullptr) return nullptr;
  std::string why;
  if (!CheckLibraryFile(path, &why)) {
    t_load_error = std::string(path) + ": " + why;
    return nullptr;
  }
  void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) NoteLoadError();
  return module;
}

void FreeModule(HMODULE module) {
  if (module != nullptr) dlclose(module);
}

void* FindExport(HMODULE module, const char* name) {
  if (module == nullptr || name == nullptr) return nullptr;
  dlerror();
  void* symbol = dlsym(module, name);
  if (symbol == nullptr) return nullptr;
  // dlsym also searches the libraries this one depends on (a plug-in finds
  // the helper's functions through it); GetProcAddress answers only for the
  // module itself, and so do we.
  link_map* own = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return nullptr;
  if (ModuleOfAddress(symbol) == own) return symbol;
  return nullptr;
}

std::string LastLoadError() { return t_load_error; }

HMODULE ModuleOfAddress(const void* address) {
  Dl_info info;
  link_map* map = nullptr;
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) {
    return nullptr;
  }
  return map;
}

int ModuleFileName(HMODULE module, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  std::string path;
  if (module != nullptr) {
    link_map* map = nullptr;
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) {
      buffer[0] = '\0';
      return 0;
    }
    // The main program's link map has an empty name.
    if (map->l_name != nullptr && map->l_name[0] != '\0') {
      char resolved[PATH_MAX];
      path = realpath(map->l_name, resolved) ? resolved : map->l_name;
    }
  }
  if (path.empty()) path = MainProgramPath();
  if (path.empty()) {
    buffer[0] = '\0';
    return 0;
  }
  return static_cast<int>(CopyText(buffer, static_cast<size_t>(size), path));
}

}  // namespace zv::plat
