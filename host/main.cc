// zarvelon-host: the reference host. See host/README.md.
#include <cstdio>
#include <string>

#include "host/host_options.h"
#include "host/host_run.h"

// Hands the parsed options to RunHost, whose result is the exit code; a refused command line
// prints error and usage instead.
int main(int argc, char** argv) {
  zv::host::HostOptions options;
  std::string error;
  if (!zv::host::ParseHostOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "zarvelon-host: %s\n%s", error.c_str(), zv::host::HostUsage());
    return zv::host::kExitUsage;
  }
  return zv::host::RunHost(options);
}
