/*
 * Puts the host's name before its messages and writes them to stderr, flushed at once.
 */
#include "host/host_messages.h"

#include <cstdio>

namespace zv::host {

std::string HostLine(const std::string& text) { return "zarvelon-host: " + text; }

void Say(const std::string& text) {
  std::fprintf(stderr, "%s\n", HostLine(text).c_str());
  std::fflush(stderr);
}

}  // namespace zv::host
