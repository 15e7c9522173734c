// The FireWire plug-in end to end: zarvelon-host loads it from a folder of
// its own whose settings file chooses the simulated deck, and writes what
// the ring delivers to a file, which must be the tape, packet for packet.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "devices/tsgen/ts_generator.h"
#include "platform/platform.h"
#include "tests/host/end_to_end.h"

namespace zv::avc {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
constexpr char kPluginFile[] = "Zarvelon_VaviZARE.dll";
constexpr char kHost[] = "zarvelon-host.exe";
#else
constexpr char kSeparator = '/';
constexpr char kPluginFile[] = "libZarvelon_VaviZARE.so";
// The host's path is relative to a working directory, while the plug-in's path is built from
// BinFolder().
constexpr char kHost[] = "./zarvelon-host";
#endif

// Callers append file names directly, so the returned folder must end with a separator.
std::string BinFolder() { return zv::plat::ModuleFolder(nullptr); }

// The read's result is not passed on, so callers judge by the text: the plug-in is asserted
// non-empty, the output is compared with the tape.
std::string Slurp(const std::string& path) {
  std::string text;
  zv::plat::ReadWholeFile(path.c_str(), &text);
  return text;
}

std::string Tape(uint32_t seed, size_t packets) {
  zv::ts::GeneratorConfig config;
  config.seed = seed;
  zv::ts::TransportStreamGenerator generator(config);
  std::string bytes(packets * 188, '\0');
  // Fill counts in packets, not bytes, and writes in place, so the string is sized first: 600
  // packets need 112800 bytes.
  generator.Fill(reinterpret_cast<uint8_t*>(bytes.data()), packets);
  return bytes;
}

TEST(VavizareHostEndToEnd, EveryPacketOfTheTapeArrivesInOrder) {
  struct Case {
    const char* name;
    size_t packets;
    // The tape need not be a multiple of this: 2000 packets in samples of 64 make 31 full ones and
    // a last one of 16.
    int sample_packets;
    int realtime;
  } cases[] = {
      {"small samples", 2000, 64, 0},  // the last sample is short
      {"samples split across buffers", 1500, 1000, 0},
      {"paced", 600, 7, 1},
  };
  const std::string bin = BinFolder();
  const std::string plugin = Slurp(bin + kPluginFile);
  ASSERT_FALSE(plugin.empty()) << "the plug-in is built beside the test";
  int serial = 0;
  for (const Case& c : cases) {
    // A folder of its own, so no other test's plug-in finds these settings.
    const std::string folder = "vavizare_e2e_" + std::to_string(++serial);
    const std::string dir = bin + folder + kSeparator;
    ASSERT_TRUE(zv::plat::CreateDirectory(dir.c_str()));
    ASSERT_TRUE(zv::plat::ReplaceFileAtomically((dir + kPluginFile).c_str(), plugin));
    const std::string tape = Tape(static_cast<uint32_t>(serial), c.packets);
    ASSERT_TRUE(zv::plat::ReplaceFileAtomically((dir + "tape.ts").c_str(), tape));
    const std::string settings = "[capture]\r\nsource=simulated\r\nfile=" + dir +
                                 "tape.ts\r\nsample_packets=" + std::to_string(c.sample_packets) +
                                 "\r\nrealtime=" + std::to_string(c.realtime) +
                                 "\r\nbitrate=50000\r\n";
    // The settings name has no "lib" prefix on either platform, so it can't be derived from
    // kPluginFile.
    ASSERT_TRUE(zv::plat::ReplaceFileAtomically((dir + "Zarvelon_VaviZARE.ini").c_str(), settings));

    const std::string out = dir + "out.ts";
    // The packet count equals the tape's length because the simulated deck falls silent at the end
    // of its tape until it is stopped.
    const std::string command = std::string(kHost) + " --plugin " + dir + kPluginFile +
                                " --settings " + dir + "host.ini --no-status --quiet -o " + out +
                                " --packets " + std::to_string(c.packets);
    int status = zv::e2e::RunCommand(command, dir + "host.out", dir + "host.err");
    // From here on checks are EXPECT, so a failing case still reaches the cleanup below.
    EXPECT_EQ(status, 0) << c.name << "\n" << Slurp(dir + "host.err");
    std::string received = Slurp(out);
    EXPECT_EQ(received.size(), tape.size()) << c.name;
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both binary strings; the size
    // check above shows how much arrived.
    EXPECT_TRUE(received == tape) << c.name << ": the delivered packets differ from the tape";

    // Only the files named here are deleted and the folder stays, so a new file in the setup must
    // be added.
    for (const char* file : {"out.ts", "host.out", "host.err", "host.ini", "tape.ts",
                             "Zarvelon_VaviZARE.ini", kPluginFile}) {
      zv::plat::DeleteFile((dir + file).c_str());
    }
  }
}

}  // namespace
}  // namespace zv::avc
