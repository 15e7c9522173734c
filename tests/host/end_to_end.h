// Shared pieces of the end-to-end tests: the generated stream as the test
// source makes it, and where the synchroniser starts delivering it.
#ifndef ZARVELON_TESTS_HOST_END_TO_END_H_
#define ZARVELON_TESTS_HOST_END_TO_END_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"

namespace zv::e2e {

// The 188-byte packets 0..count-1 of the test source's generated stream.
inline std::vector<uint8_t> GeneratedPackets(int packet_size, uint32_t seed, uint64_t count) {
  zv::ts::GeneratorConfig config;
  config.packet_size = packet_size;
  config.seed = seed;
  zv::ts::TransportStreamGenerator generator(config);
  std::vector<uint8_t> raw(static_cast<size_t>(count) * static_cast<size_t>(packet_size));
  generator.Fill(raw.data(), static_cast<size_t>(count));
  std::vector<uint8_t> out(static_cast<size_t>(count) * 188);
  size_t prefix = packet_size == 192 ? 4 : 0;
  for (size_t n = 0; n < count; ++n) {
    std::memcpy(&out[n * 188], &raw[n * static_cast<size_t>(packet_size) + prefix], 188);
  }
  return out;
}

constexpr uint64_t kPacketsPerBuffer = 174;
constexpr uint64_t kDroppedBuffers = 10;

// The first packet the search reads after an 8192-byte window that begins
// at a packet start (or at the prefix of a 192-byte packet).
inline uint64_t PacketAfterWindow(int packet_size) {
  uint64_t i = packet_size == 192 ? 4 : 0, d = static_cast<uint64_t>(packet_size);
  return (8192 - i) / d + 1;
}

// The first packet the host receives after the synchroniser starts.
inline uint64_t FirstDelivered(int packet_size) {
  return PacketAfterWindow(packet_size) + kDroppedBuffers * kPacketsPerBuffer;
}

inline std::string BinFolder() { return zv::plat::ModuleFolder(nullptr); }

inline std::string LibraryPath(const char* name) {
#ifdef _WIN32
  return BinFolder() + name + ".dll";
#else
  return BinFolder() + "lib" + name + ".so";
#endif
}

inline std::string Slurp(const std::string& path) {
  std::string text;
  zv::plat::ReadWholeFile(path.c_str(), &text);
  return text;
}

// Runs a command line with its standard output and error in two files and
// returns its exit code, or -1 when it could not be run (the reason then
// goes into the error file). On Windows the program is started directly,
// not through the command interpreter, whose start under a loaded Wine
// sometimes fails on its own.
inline int RunCommand(const std::string& command, const std::string& out_path,
                      const std::string& err_path) {
#ifdef _WIN32
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(out_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  HANDLE err = CreateFileA(err_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  int code = -1;
  DWORD failure = 0;
  if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process)) {
      WaitForSingleObject(process.hProcess, INFINITE);
      DWORD exit_code = 0;
      if (GetExitCodeProcess(process.hProcess, &exit_code)) code = static_cast<int>(exit_code);
      CloseHandle(process.hThread);
      CloseHandle(process.hProcess);
    } else {
      failure = GetLastError();
    }
  }
  if (failure != 0 && err != INVALID_HANDLE_VALUE) {
    std::string why = "could not start: " + command + " (error " + std::to_string(failure) + ")\n";
    DWORD written = 0;
    WriteFile(err, why.data(), static_cast<DWORD>(why.size()), &written, nullptr);
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
  return code;
#else
  int status = std::system((command + " > " + out_path + " 2> " + err_path).c_str());
  return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

struct HostRun {
  int code = -1;
  std::string out, err;
  std::vector<uint8_t> ts;
};

// Runs the host in bin/ (the tests' working folder) with the settings file
// base.ini and its output in base.out, base.err and, with output set,
// base.ts; all of them are gone afterwards.
inline HostRun RunHost(const std::string& base, const std::string& args, bool output) {
  std::string command =
#ifdef _WIN32
      "zarvelon-host.exe"
#else
      "./zarvelon-host"
#endif
      " --settings " +
      base + ".ini --no-status " + (output ? "-o " + base + ".ts " : "") + args;
  HostRun run;
  run.code = RunCommand(command, base + ".out", base + ".err");
  run.out = Slurp(base + ".out");
  run.err = Slurp(base + ".err");
  std::string ts = Slurp(base + ".ts");
  run.ts.assign(ts.begin(), ts.end());
  for (const char* ext : {".ini", ".out", ".err", ".ts"}) {
    zv::plat::DeleteFile((base + ext).c_str());
  }
  return run;
}

}  // namespace zv::e2e

#endif  // ZARVELON_TESTS_HOST_END_TO_END_H_
