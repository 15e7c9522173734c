// zvr-simulator: a ZVR receiver (or the channel tests' peer) on the far end
// of a pseudo-terminal, until it is sent SIGINT or SIGTERM.
//
//   zvr-simulator [--test-peer] [--link PATH]
//
// Prints the port name of the terminal ("pts/N", a device under /dev/) on
// its first line of standard output; --link also makes PATH a symbolic
// link to the terminal (such as a Wine prefix's dosdevices/com5). Each
// command and reply of the receiver goes to standard error.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "devices/zvr/far_end.h"
#include "devices/zvr/pty_far_end.h"

namespace {

zv::zvr::PtyFarEnd* g_pty = nullptr;

void OnSignal(int) {
  if (g_pty != nullptr) g_pty->Stop();
}

void Log(const std::string& line) {
  std::fprintf(stderr, "zvr-simulator: %s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  bool test_peer = false;
  std::string link;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--test-peer") == 0) {
      test_peer = true;
    } else if (std::strcmp(argv[i], "--link") == 0 && i + 1 < argc) {
      link = argv[++i];
    } else {
      std::fprintf(stderr, "usage: zvr-simulator [--test-peer] [--link PATH]\n");
      return 1;
    }
  }
  zv::zvr::PtyFarEnd pty;
  std::string error;
  if (!pty.Open(&error)) {
    std::fprintf(stderr, "zvr-simulator: %s\n", error.c_str());
    return 2;
  }
  if (!link.empty()) {
    unlink(link.c_str());
    if (symlink(pty.DevicePath().c_str(), link.c_str()) != 0) {
      std::fprintf(stderr, "zvr-simulator: cannot link %s: %s\n", link.c_str(),
                   std::strerror(errno));
      return 2;
    }
  }
  g_pty = &pty;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::printf("%s\n", pty.PortName().c_str());
  std::fflush(stdout);
  if (test_peer) {
    zv::zvr::TestPeer peer;
    pty.Serve(peer);
  } else {
    Log("ZVR receiver on " + pty.DevicePath() + ", 9600 baud 8N1");
    zv::zvr::SimulatedReceiver receiver(Log);
    pty.Serve(receiver);
  }
  if (!link.empty()) unlink(link.c_str());
  g_pty = nullptr;
  return 0;
}
