/*
 * Reaches the firewire character devices through plain system calls and maps their results to the
 * interface's conventions. It keeps no state, so the caller owns each descriptor and mapping and
 * must give them back. An ioctl, poll or read that a signal interrupts is repeated and not
 * reported as a failure.
 */
#include "devices/avc/linux/firewire_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zv::avc {
namespace {

class Kernel : public FirewireSystem {
 public:
  std::vector<std::string> DeviceNodes() override {
    std::vector<std::pair<long, std::string>> found;
    if (DIR* dir = opendir("/dev")) {
      while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        // A bare "fw" is dropped here because strtol would read its empty rest as 0 and accept it.
        if (std::strncmp(name, "fw", 2) != 0 || name[2] == '\0') continue;
        char* end = nullptr;
        long number = std::strtol(name + 2, &end, 10);
        if (*end != '\0') continue;
        found.emplace_back(number, std::string("/dev/") + name);
      }
      closedir(dir);
    }
    // Sorting by number puts fw2 before fw10, which sorting by name would not.
    std::sort(found.begin(), found.end());
    std::vector<std::string> nodes;
    for (auto& [number, path] : found) nodes.push_back(path);
    return nodes;
  }

  int Open(const std::string& path) override { return open(path.c_str(), O_RDWR | O_CLOEXEC); }

  void Close(int fd) override { close(fd); }

  int Ioctl(int fd, unsigned long request, void* arg) override {
    int result;
    do {
      result = ioctl(fd, request, arg);
    } while (result < 0 && errno == EINTR);
    return result;
  }

  long ReadEvent(int fd, void* buffer, size_t size, int timeout_ms) override {
    pollfd p{fd, POLLIN, 0};
    int ready;
    do {
      ready = poll(&p, 1, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready == 0) return 0;
    // An error or hang-up wins even if data is waiting, so a removed device ends the caller's
    // loop.
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return -1;
    ssize_t got;
    do {
      got = read(fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got < 0 ? -1 : static_cast<long>(got);
  }

  uint8_t* MapBuffer(int fd, size_t size) override {
    void* address = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    // mmap reports failure as MAP_FAILED, not null, while callers test for null.
    return address == MAP_FAILED ? nullptr : static_cast<uint8_t*>(address);
  }

  void UnmapBuffer(uint8_t* address, size_t size) override { munmap(address, size); }
};

}  // namespace

FirewireSystem& KernelFirewire() {
  static Kernel kernel;
  return kernel;
}

}  // namespace zv::avc
