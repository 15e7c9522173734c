#include "platform/stderr_relay.h"

#include <cstdio>

namespace zv::plat {

// The debug channel is OutputDebugStringA here, not stderr: nothing to take.
struct StderrRelay::Pipe {};

StderrRelay::StderrRelay() = default;
StderrRelay::~StderrRelay() = default;

bool StderrRelay::Start(Sink, void*) { return false; }
void StderrRelay::Stop() {}

void StderrRelay::WriteTerminal(const char* data, size_t size) {
  std::fwrite(data, 1, size, stderr);
  std::fflush(stderr);
}

}  // namespace zv::plat
