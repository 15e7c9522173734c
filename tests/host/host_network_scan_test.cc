/*
 * Feeds hand-built multiplexes to SetTuning, SaveSatelliteFinds and SaveTerrestrialFinds and
 * checks what reaches the tuning record and the list files. The tuning test keeps one context
 * through all its calls, so a value left by an earlier call is part of what the next one is
 * checked against. The saving tests put a starting file into a temporary folder, save an outcome
 * and load the result back from disk.
 */
#include "host/host_network_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/terrestrial/channel_lists.h"
#include "tests/platform/temp_folder.h"

namespace zv::host {
namespace {

// A multiplex counts frequency in kHz but bandwidth in Hz: 529833 with 8000000 is 529.833 MHz, 8
// MHz wide.
Multiplex Terrestrial(uint32_t khz, uint32_t bandwidth_hz) {
  Multiplex m;
  m.kind = MultiplexKind::kTerrestrial;
  m.frequency_khz = khz;
  m.bandwidth_hz = bandwidth_hz;
  return m;
}

// The position is in tenths of a degree east, so 192 is 19.2 E. The symbol rate is in symbols per
// second, which the tuning record holds in thousands: 27500000 becomes 27500.
Multiplex Satellite(uint32_t khz, int polarisation, int position, bool s2 = false) {
  Multiplex m;
  m.kind = MultiplexKind::kSatellite;
  m.frequency_khz = khz;
  m.polarisation = polarisation;
  m.orbital_position = position;
  m.symbol_rate = 27500000;
  m.dvb_s2 = s2;
  m.modulation = s2 ? 2 : 1;
  m.fec_inner = 3;
  return m;
}

TEST(NetworkScanTuning, RecordFieldsAsTheDialogsSetThem) {
  auto ctx = std::make_unique<HostContext>();
  SourceContext& sc = ctx->SourceContext;
  SetTuning(Terrestrial(529833, 8000000), ctx.get());
  EXPECT_EQ(sc.nFrequency, 529833);
  // The record holds a code for the width: 2 for 8 MHz, 1 for 7 MHz.
  EXPECT_EQ(sc.nBandwidth, 2);
  SetTuning(Terrestrial(177500, 7000000), ctx.get());
  EXPECT_EQ(sc.nBandwidth, 1);

  Multiplex cable;
  cable.kind = MultiplexKind::kCable;
  cable.frequency_khz = 346000;
  cable.symbol_rate = 6900000;
  cable.modulation = 3;  // 64-QAM
  SetTuning(cable, ctx.get());
  EXPECT_EQ(sc.nFrequency, 346000);
  EXPECT_EQ(sc.nSymbolRate, 6900);
  // The record numbers QAM modes differently from the announcement: 3 there is 2 here.
  EXPECT_EQ(sc.nQAMMode, 2);
  cable.modulation = 0;  // not said: the mode chosen before stays
  SetTuning(cable, ctx.get());
  EXPECT_EQ(sc.nQAMMode, 2);

  // A universal LNB behind input 1: band and polarity from each transponder.
  ctx->aLNBInputs[0] = LNBInput{1, 10600, 9750, 11700, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Inputs count from 1, so this picks aLNBInputs[0]; 0 further down means that no input is chosen
  // and the LNB values in the record itself apply.
  sc.nDiSEqCInput = 1;
  // The first row rounds 12187.5 MHz up to 12188 and, being above the 11700 switch, takes the high
  // oscillator with the tone on. The last row sits exactly on 11700 and still counts as high band.
  // Polarisation 0 needs supply 1, while 1 and 3 both need 0.
  struct Case {
    uint32_t khz;
    int polarisation;
    int mhz, lof, tone, supply;
  } cases[] = {{12187500, 0, 12188, 10600, 1, 1},
               {10971000, 1, 10971, 9750, 0, 0},
               {11700000, 3, 11700, 10600, 1, 0}};
  // The rows share one context, so the second must also switch off the tone that the first left
  // on.
  for (const Case& c : cases) {
    SetTuning(Satellite(c.khz, c.polarisation, 192), ctx.get());
    EXPECT_EQ(sc.nFrequency, c.mhz) << c.khz;
    EXPECT_EQ(sc.nLNBFrequency, c.lof) << c.khz;
    EXPECT_EQ(sc.f22kHz, c.tone) << c.khz;
    EXPECT_EQ(sc.nPolarity, c.supply) << c.khz;
    EXPECT_EQ(sc.nSymbolRate, 27500) << c.khz;
    EXPECT_EQ(sc.nModulation, 0) << c.khz;  // DVB-S QPSK
    EXPECT_EQ(sc.nCodeRate, 2) << c.khz;    // 3/4
  }
  // DVB-S2 8PSK 3/4: the advanced list's DVB-S2 and its 3/4.
  SetTuning(Satellite(11914500, 1, 192, true), ctx.get());
  EXPECT_EQ(sc.nModulation, 8);
  // The same fec_inner of 3 gave code 2 for DVB-S above: the two systems number their code rates
  // separately.
  EXPECT_EQ(sc.nCodeRate, 3);
  // An LNB set by hand: a universal LO follows the band, an unpowered
  // supply stays off.
  sc.nDiSEqCInput = 0;
  sc.nLNBFrequency = 9750;
  sc.nPolarity = 0;
  SetTuning(Satellite(12187500, 0, 192), ctx.get());
  EXPECT_EQ(sc.nLNBFrequency, 10600);
  EXPECT_EQ(sc.f22kHz, 1);
  EXPECT_EQ(sc.nPolarity, 1);
  sc.nLNBFrequency = 5150;  // C band: no band to change
  sc.f22kHz = 0;
  // Polarisation 1 would otherwise set 0 here, so the -1 that survives shows that the unpowered
  // supply was respected.
  sc.nPolarity = -1;
  SetTuning(Satellite(3840000, 1, 192), ctx.get());
  EXPECT_EQ(sc.nLNBFrequency, 5150);
  EXPECT_EQ(sc.f22kHz, 0);
  EXPECT_EQ(sc.nPolarity, -1);
}

// The network name matters where a satellite has no file yet and one must be named; an existing
// file keeps its own name.
FoundMultiplex Found(const Multiplex& m, MultiplexState state, const std::string& service,
                     const std::string& network = "Zarvelon Net") {
  FoundMultiplex f;
  f.multiplex = m;
  f.state = state;
  f.network_name = network;
  f.services = {{1, 1, service, "P"}};
  return f;
}

// Finds are sorted into files by orbital position, and astra.ini is recognised by the 0192 inside
// it, not by its file name. Of the five finds, 12187.5 MHz is already listed as 12188 H and 10744
// MHz did not lock, which leaves three to add.
TEST(NetworkScanSaving, SatelliteFilesKeepWhatTheyHadAndGainWhatLocked) {
  plat::TempFolder folder;
  const std::string satellites = folder.Folder() + "/";
  // 19.2 E: one transponder already there, a DSS section and an LNB memory.
  folder.WriteBytes(
      "astra.ini",
      "[SATTYPE]\r\n1=0192\r\n2=Astra 1\r\n[DVB]\r\n0=1\r\n1=12188,H,27500,34,Old name\r\n"
      "[DSS]\r\n0=1\r\n1=12224,R,20000,00,DSS one\r\n[ZARVELON]\r\nLOF=9750\r\nDISEQC=1\r\n");
  NetworkScanOutcome outcome;
  outcome.multiplexes = {
      Found(Satellite(12187500, 0, 192), MultiplexState::kLocked, "Known"),
      Found(Satellite(11954000, 0, 192), MultiplexState::kLocked, "ZDF"),
      Found(Satellite(11914500, 1, 192, true), MultiplexState::kLocked, "\xC3\x89toile HD"),
      Found(Satellite(10744000, 0, 192), MultiplexState::kNotLocked, "Not there"),
      Found(Satellite(10971000, 1, 130), MultiplexState::kLocked, "Hot", "Eutelsat \xE2\x98\x85"),
  };
  outcome.multiplexes[1].services.push_back({2, 1, "3,sat", "P"});
  SatelliteWrite w = SaveSatelliteFinds(outcome, satellites);
  EXPECT_TRUE(w.failed.empty());
  EXPECT_EQ(w.added, 3);
  // A file is named once even when it gains several lines, as astra.ini does here.
  EXPECT_EQ(w.files, (std::vector<std::string>{"0130.ini", "astra.ini"}));

  sat::SatelliteFile astra = sat::SatelliteFile::Load(folder.Path("astra.ini"));
  EXPECT_EQ(astra.Name(), "Astra 1");
  EXPECT_EQ(astra.WrittenCount("DVB"), 2);
  // The existing line wins over the find: its name is not replaced by "Known".
  EXPECT_EQ(astra.Value("DVB", "1", 255), "12188,H,27500,34,Old name");
  // A comma would end the name's field: names are joined by a slash.
  EXPECT_EQ(astra.Value("DVB", "2", 255), "11954,H,27500,34,ZDF / 3 sat");
  // DVB-S2 8PSK 3/4: the advanced section's DVB-S2 with its code rate.
  EXPECT_EQ(astra.WrittenCount("ADV"), 1);
  // Names arrive as UTF-8 and are stored with one byte a character, so C3 89 becomes C9.
  EXPECT_EQ(astra.Value("ADV", "1", 255), "11915,V,27500,3,8,\xC9toile HD");
  EXPECT_EQ(astra.Value("DSS", "1", 255), "12224,R,20000,00,DSS one");
  EXPECT_EQ(astra.Lof(15), "9750");
  EXPECT_EQ(astra.Diseqc(15), "1");

  // 13.0 E had no file: one of its own, named after the network.
  sat::SatelliteFile hot = sat::SatelliteFile::Load(folder.Path("0130.ini"));
  EXPECT_EQ(hot.CodeText(), "0130");
  // The star has no place in the one-byte character set and turns into a question mark.
  EXPECT_EQ(hot.Name(), "Eutelsat ?");
  EXPECT_EQ(hot.Value("DVB", "1", 255), "10971,V,27500,34,Hot");
  EXPECT_EQ(hot.Lof(15), "");

  // A second run finds everything there and writes nothing, also where the
  // file rounded the frequency another way.
  outcome.multiplexes[1].multiplex.frequency_khz = 11954600;
  // 11954.6 MHz would round to 11955, while the file says 11954; without some tolerance in the
  // comparison the transponder would be added twice.
  w = SaveSatelliteFinds(outcome, satellites);
  EXPECT_EQ(w.added, 0);
  EXPECT_TRUE(w.files.empty());
}

// Only 554167 is new: 490000 is listed already, 529833 did not lock and the last find is no
// terrestrial one.
TEST(NetworkScanSaving, TerrestrialFindsJoinTheList) {
  plat::TempFolder folder;
  folder.WriteBytes("DVBT.lst", "490000\t2\t0\tMine\r\n");
  auto ctx = std::make_unique<HostContext>();

  NetworkScanOutcome outcome;
  outcome.multiplexes = {Found(Terrestrial(554167, 8000000), MultiplexState::kLocked, "COM6"),
                         Found(Terrestrial(490000, 8000000), MultiplexState::kLocked, "PSB1"),
                         Found(Terrestrial(529833, 8000000), MultiplexState::kNotLocked, "COM4"),
                         Found(Satellite(11954000, 0, 192), MultiplexState::kLocked, "Sat")};
  outcome.multiplexes[0].services.push_back({2, 1, "Caf\xC3\xA9 TV", "P"});
  int added = 0;
  ASSERT_TRUE(SaveTerrestrialFinds(outcome, folder.Folder(), ctx.get(), &added));
  EXPECT_EQ(added, 1);

  // A fresh context makes sure that the values below come from the file and not from what the save
  // left in memory.
  auto back = std::make_unique<HostContext>();
  terr::ListFile file;
  terr::LoadDVBTMuxes(*back, folder.Folder(), file);
  ASSERT_EQ(terr::DVBTCount(*back), 2);
  EXPECT_EQ(back->aDVBTMuxes[0].nFrequency, 490000);
  EXPECT_STREQ(back->aDVBTMuxes[0].szDescription, "Mine");
  EXPECT_EQ(back->aDVBTMuxes[1].nFrequency, 554167);
  EXPECT_EQ(back->aDVBTMuxes[1].nBandwidth, 2);
  // Fields here are separated by tabs, so a comma can join the names, unlike in the satellite
  // files.
  EXPECT_STREQ(back->aDVBTMuxes[1].szDescription, "COM6, Caf\xE9 TV");
}

}  // namespace
}  // namespace zv::host
