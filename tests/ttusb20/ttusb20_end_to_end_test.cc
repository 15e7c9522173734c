// End to end: the reference host with the helper, Zarvelon_TTUSB20 and the
// simulated receiver of the demo settings beside them in bin/, run the way
// a user runs them; and a positioner session in-process, the helper and
// the plug-in loaded as files as a host loads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ts_analyser.h"
#include "devices/ttusb2acc/receiver_settings.h"
#include "host/host_settings.h"
#include "platform/platform.h"
#include "tests/host/end_to_end.h"
#include "tests/tsgen/clean_stream.h"
#include "zarvelon/plugin.h"
#include "zarvelon/sourcehelper.h"

namespace zv::e2e {
namespace {

HostRun Host(const std::string& args) {
  static int serial = 0;
  return RunHost("e2e_ttusb20_" + std::to_string(++serial), "--plugin Zarvelon_TTUSB20 " + args,
                 true);
}

constexpr int kExitArguments = 5, kExitNotLocked = 7;
constexpr char kNoLock[] = "TechnoTrend USB2.0 DVB-S: Failed to lock signal";

TEST(TTUSB20EndToEnd, TheRightInputLocksAndDeliversCleanAlignedPackets) {
  HostRun run = Host("--packets 20000 -- 12380 H 27500 10600 1 2");
  SCOPED_TRACE(run.out + run.err);
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.ts.size(), 20000u * 188u);
  zv::ts::StreamAnalyser analyser;
  analyser.Feed(run.ts.data(), run.ts.size());
  const zv::ts::StreamSummary& s = analyser.summary();
  EXPECT_EQ(s.packets, 20000u);
  zv::test::ExpectCleanStream(s);
  EXPECT_EQ(s.service_names.count(1), 1u);
  EXPECT_EQ(s.service_names.at(1), "Hot Bird 13.0E 12380H 1");
  EXPECT_NE(run.out.find("12380 MHz H/L 27500 DVB QPSK"), std::string::npos);
  EXPECT_NE(run.out.find("sync losses:   0"), std::string::npos);
}

// The network scan from one transponder of the demo dish, in a folder of
// its own (the host, the helper, the plug-in and its settings copied there),
// since the satellite database lives beside the host.
TEST(TTUSB20EndToEnd, NetworkScanFillsTheSatelliteDatabase) {
  const std::string folder = BinFolder() + "e2e_ttusb20_nit" + std::string(1, plat::kPathSeparator);
  const std::string satellites = folder + "Satellites" + std::string(1, plat::kPathSeparator);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  ASSERT_TRUE(std::filesystem::create_directories(satellites));
#ifdef _WIN32
  const std::string host = "zarvelon-host.exe";
#else
  const std::string host = "zarvelon-host";
#endif
  for (const std::string& file :
       {BinFolder() + host, LibraryPath("Zarvelon_SourceHelper"), LibraryPath("Zarvelon_TTUSB20"),
        BinFolder() + "Zarvelon_TTUSB20.ini"}) {
    std::filesystem::copy_file(file, folder + std::filesystem::path(file).filename().string());
  }
  // What the user had at 19.2 E stays: a transponder, its name and the LNB memory.
  std::ofstream(satellites + "0192.ini", std::ios::binary)
      << "[SATTYPE]\r\n1=0192\r\n2=Astra 19.2E\r\n[DVB]\r\n0=1\r\n1=12522,V,22000,34,Mine\r\n"
         "[ZARVELON]\r\nLOF=9750\r\nDISEQC=1\r\n";

  const std::string out = folder + "scan.out", err = folder + "scan.err";
  int code = RunCommand(folder + host + " --plugin Zarvelon_TTUSB20 --no-status --scan nit --other"
                            " -- 11494 H 22000 9750 0 1",
                        out, err);
  std::string printed = Slurp(out);
  std::erase(printed, '\r');
  SCOPED_TRACE(printed + Slurp(err));
  ASSERT_EQ(code, 0);
  EXPECT_NE(printed.find("12603 H 22000 (DVB-S QPSK 3/4) 19.2E - locked: Astra 19.2E 12603H 1, "
                         "Astra 19.2E 12603H 2 (NIT other: Astra 19.2E Extra)\n"),
            std::string::npos);
  EXPECT_NE(printed.find("scan: 2 new transponders in the satellite database\n"), std::string::npos);
  EXPECT_EQ(Slurp(satellites + "0192.ini"),
            "[SATTYPE]\r\n1=0192\r\n2=Astra 19.2E\r\n[DVB]\r\n0=3\r\n1=12522,V,22000,34,Mine\r\n"
            "2=11494,H,22000,34,Astra 19.2E 11494H 1 / Astra 19.2E 11494H 2\r\n"
            "3=12603,H,22000,34,Astra 19.2E 12603H 1 / Astra 19.2E 12603H 2\r\n"
            "[ZARVELON]\r\nLOF=9750\r\nDISEQC=1\r\n");
  std::filesystem::remove_all(folder, ignored);
}

TEST(TTUSB20EndToEnd, AWrongPortOrPolarityFailsToLockQuietlyUnderQuiet) {
  struct Case {
    const char* args;
    bool quiet;
  };
  const Case cases[] = {
      {"-- 12380 H 27500 10600 1 1", true},  // port 1: another satellite
      {"-- 12380 V 27500 10600 1 2", true},  // vertical
      {"-- 12380 H 27500 10600 0 2", true},  // no tone: the low band's LO
#ifndef _WIN32
      // Without --quiet the message box (on Linux: stderr) says why.
      {"-- 12380 H 27500 10600 1 1", false},
#endif
  };
  for (const Case& c : cases) {
    HostRun run = Host(std::string(c.quiet ? "--quiet " : "") + c.args);
    SCOPED_TRACE(std::string(c.args) + "\n" + run.out + run.err);
    EXPECT_EQ(run.code, kExitNotLocked);
    EXPECT_NE(run.err.find("not locked"), std::string::npos);
    EXPECT_EQ(run.err.find(kNoLock) != std::string::npos, !c.quiet);
    EXPECT_TRUE(run.ts.empty());
  }
  HostRun run = Host("--quiet -- 12380 H 27500 10600");
  EXPECT_EQ(run.code, kExitArguments) << run.err;
  EXPECT_NE(run.err.find("freq pol sr lnbf 22khz {input}"), std::string::npos) << run.err;
}

// A host's records and the two libraries, in-process.
class PositionerSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(ctx_.get(), 0, sizeof(HostContext));
    zv_lock_init(&ctx_->SourceContext.csBufferCount);
    zv_lock_init(&ctx_->SourceContext.csByteCount);
    helper_ = zv::plat::LoadModule(LibraryPath("Zarvelon_SourceHelper").c_str());
    ASSERT_NE(helper_, nullptr) << zv::plat::LastLoadError();
    plugin_ = zv::plat::LoadModule(LibraryPath("Zarvelon_TTUSB20").c_str());
    ASSERT_NE(plugin_, nullptr) << zv::plat::LastLoadError();
    auto helper_init = reinterpret_cast<HostContext* (*)(HostContext*)>(
        zv::plat::FindExport(helper_, "SourceHelper_Init"));
    init_ = reinterpret_cast<Zarvelon_Init_t>(zv::plat::FindExport(plugin_, "Zarvelon_Init"));
    deinit_ = reinterpret_cast<Zarvelon_DeInit_t>(zv::plat::FindExport(plugin_, "Zarvelon_DeInit"));
    tune_ = reinterpret_cast<Zarvelon_Tune_t>(zv::plat::FindExport(plugin_, "Zarvelon_Tune"));
    ASSERT_TRUE(helper_init && init_ && deinit_ && tune_);
    helper_init(ctx_.get());
    ctx_->hSourceModule = plugin_;
    ctx_->SourceContext.fQuiet = 1;
    ASSERT_EQ(init_(&ctx_->SourceContext), 1);
  }
  void TearDown() override {
    if (deinit_ != nullptr) deinit_();
    if (plugin_ != nullptr) zv::plat::FreeModule(plugin_);
    if (helper_ != nullptr) zv::plat::FreeModule(helper_);
    zv_lock_delete(&ctx_->SourceContext.csBufferCount);
    zv_lock_delete(&ctx_->SourceContext.csByteCount);
  }
  // The positioner's way: the export looked up by name in hSourceModule.
  void Send(std::vector<unsigned char> message) {
    auto send = reinterpret_cast<Zarvelon_SendDiSEqC_t>(
        zv::plat::FindExport(ctx_->hSourceModule, "Zarvelon_SendDiSEqC"));
    ASSERT_NE(send, nullptr);
    EXPECT_EQ(send(message.data(), static_cast<int>(message.size())), 1);
  }
  void GoToAngle(unsigned char b1, unsigned char b2) {
    Send({0xE0, 0x10, 0x03});
    Send({0xE0, 0x10, 0x00});
    Send({0xE0, 0x10, 0x03});
    for (unsigned char framing : {0xE0, 0xE1, 0xE0}) Send({framing, 0x31, 0x6E, b1, b2});
  }
  // Port 3 of the demo dish is behind the motor.
  int TuneMotorInput(int frequency, int polarity, int symbol_rate) {
    SourceContext& sc = ctx_->SourceContext;
    sc.nFrequency = frequency;
    sc.nPolarity = polarity;
    sc.nSymbolRate = symbol_rate;
    sc.nLNBFrequency = frequency >= 11700 ? 10600 : 9750;
    sc.f22kHz = frequency >= 11700 ? 1 : 0;
    sc.nDiSEqCInput = 3;
    return tune_();
  }

  std::unique_ptr<HostContext> ctx_ = std::make_unique<HostContext>();
  HMODULE helper_ = nullptr, plugin_ = nullptr;
  Zarvelon_Init_t init_ = nullptr;
  Zarvelon_DeInit_t deinit_ = nullptr;
  Zarvelon_Tune_t tune_ = nullptr;
};

TEST_F(PositionerSession, SendDiSEqCMovesTheDishFromSatelliteToSatellite) {
  const int astra[] = {12603, 1, 22000}, hot_bird[] = {12380, 1, 27500};
  // The motor starts at 0 degrees: neither satellite.
  EXPECT_EQ(TuneMotorInput(astra[0], astra[1], astra[2]), 0);
  EXPECT_EQ(TuneMotorInput(hot_bird[0], hot_bird[1], hot_bird[2]), 0);
  // USALS to 19.2E from 52N 0E: 21.12 degrees, E1 52.
  GoToAngle(0xE1, 0x52);
  EXPECT_EQ(TuneMotorInput(astra[0], astra[1], astra[2]), 1);
  EXPECT_EQ(TuneMotorInput(hot_bird[0], hot_bird[1], hot_bird[2]), 0);
  Send({0xE0, 0x31, 0x6A, 0x01});  // store as position 1
  // 13.0E: 14.32 degrees, E0 E5.
  GoToAngle(0xE0, 0xE5);
  EXPECT_EQ(TuneMotorInput(hot_bird[0], hot_bird[1], hot_bird[2]), 1);
  EXPECT_EQ(TuneMotorInput(astra[0], astra[1], astra[2]), 0);
  // Back by the stored position.
  Send({0xE0, 0x31, 0x6B, 0x01});
  EXPECT_EQ(TuneMotorInput(astra[0], astra[1], astra[2]), 1);
}

// The demo dish and the host's input setup as shipped agree: every
// transponder behind a fixed input, tuned as the dialog tunes it (the
// helper's switch calculation over the host's default inputs), locks.
TEST_F(PositionerSession, TheShippedInputSetupLocksEveryTransponderOfTheDemoDish) {
  zv::host::ApplyDefaultSettings(ctx_.get());
  auto calculate = reinterpret_cast<void (*)(int, int, int, int*, int*, int*)>(
      zv::plat::FindExport(helper_, "SourceHelper_CalculateSwitchParameters"));
  ASSERT_NE(calculate, nullptr);
  zv::ttusb::SettingsResult demo =
      zv::ttusb::LoadReceiverSettings(BinFolder() + zv::ttusb::kSettingsFileName);
  ASSERT_EQ(demo.error, "");
  const zv::ttusb::SimulationSettings& dish = demo.settings.simulation;
  int tuned = 0;
  for (int input = 0; input < zv::ttusb::kDishInputs; ++input) {
    const zv::ttusb::InputSettings& in = dish.inputs[input];
    // The direct input has no switch message; the motor's needs pointing.
    if (!in.present || in.motor || input == static_cast<int>(zv::ttusb::DishInput::kDirect)) {
      continue;
    }
    const zv::ttusb::Satellite* satellite = dish.FindSatellite(in.satellite);
    ASSERT_NE(satellite, nullptr) << in.satellite;
    for (const zv::ttusb::Transponder& t : satellite->transponders) {
      SCOPED_TRACE(satellite->name + " " + std::to_string(t.frequency_mhz) + t.polarity);
      const int horizontal = t.polarity == 'H' || t.polarity == 'L' ? 1 : 0;
      int lof = -1, tone = -1, supply = -1;
      calculate(t.frequency_mhz, horizontal, input, &lof, &tone, &supply);
      SourceContext& sc = ctx_->SourceContext;
      sc.nFrequency = t.frequency_mhz;
      sc.nPolarity = supply;
      sc.nSymbolRate = t.symbol_rate_ksym;
      sc.nLNBFrequency = lof;
      sc.f22kHz = tone;
      sc.nDiSEqCInput = input + 1;  // ports 1-4, then bursts A and B
      EXPECT_EQ(tune_(), 1) << "LNB " << lof << " tone " << tone << " input " << input + 1;
      ++tuned;
    }
  }
  EXPECT_GE(tuned, 8);  // the demo's ports 1 and 2 and burst B, every transponder
}

}  // namespace
}  // namespace zv::e2e
