// The kernel backend of the terrestrial and cable front ends against a
// scripted system: the property list of every delivery system, name by
// name, the listing, the statistics and the stream's reads.
#include "devices/dvbfrontend/linuxdvb/linux_frontend.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/dvbkernel/scripted_dvb.h"

namespace zv::dvbfe {
namespace {

using dvb::test::Lines;
using dvb::test::ScriptedDvb;

// Three front ends on adapters 0 and 2, with adapter 1 left out so that a listing has a gap to get
// past. The scripted system writes each call down as a line of text, and the tests compare those
// lines. Its descriptors start at 10 and count up without reuse, and each test has a fresh
// fixture, so the numbers in the expected lines can be worked out.
class LinuxFrontendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dvb_.frontends["/dev/dvb/adapter0/frontend0"] = {"Terra", {SYS_DVBT, SYS_DVBT2, SYS_DVBC_ANNEX_A}};
    dvb_.frontends["/dev/dvb/adapter0/frontend1"] = {"Sat", {SYS_DVBS, SYS_DVBS2}};
    dvb_.frontends["/dev/dvb/adapter2/frontend0"] = {"Cable US", {SYS_ATSC, SYS_DVBC_ANNEX_B}};
  }
  // Opens adapter0/frontend0 by way of a listing. The listing uses up descriptors 10, 11 and 12,
  // so the front end is 13 in the lines the tests expect. The backend is gone on return: the front
  // end must do without it and needs only dvb_, which outlives the test's body.
  std::unique_ptr<Frontend> OpenFirst() {
    LinuxFrontendBackend backend(&dvb_);
    std::vector<FrontendInfo> list = backend.List();
    // EXPECT and not ASSERT, since ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_FALSE(list.empty());
    std::unique_ptr<Frontend> fe = backend.Open(list.front());
    EXPECT_NE(fe, nullptr);
    dvb_.calls.clear();
    return fe;
  }
  ScriptedDvb dvb_;
};

TEST_F(LinuxFrontendTest, ListingNamesEveryFrontendWithItsSystems) {
  LinuxFrontendBackend backend(&dvb_, "/dev/dvb", true);
  std::vector<FrontendInfo> list = backend.List();
  ASSERT_EQ(list.size(), 3u);
  // The id is the node's path below the root folder, and Open finds the node again from it.
  EXPECT_EQ(list[0].id, "adapter0/frontend0");
  EXPECT_EQ(list[0].name, "Terra");
  EXPECT_EQ(list[0].systems, (std::vector<System>{System::kDvbT, System::kDvbT2, System::kDvbC}));
  EXPECT_TRUE(list[0].antenna_power);
  EXPECT_EQ(list[1].id, "adapter0/frontend1");
  EXPECT_EQ(list[1].systems, (std::vector<System>{System::kDvbS, System::kDvbS2}));
  EXPECT_EQ(list[2].id, "adapter2/frontend0");
  // Cable of Annex B is listed as kQam, while Annex A of the first front end is kDvbC.
  EXPECT_EQ(list[2].systems, (std::vector<System>{System::kAtsc, System::kQam}));
  // SetUp names no capabilities, so both flags come from the scripted front end's default.
  EXPECT_TRUE(list[2].qam_auto && list[2].inversion_auto);
  // Each one opened for reading only, asked and closed again.
  EXPECT_EQ(dvb_.calls[0], "open /dev/dvb/adapter0/frontend0 r nonblock");
  EXPECT_EQ(dvb_.calls[1], "10 FE_GET_INFO");
  EXPECT_EQ(dvb_.calls[2], "10 FE_GET_PROPERTY DTV_ENUM_DELSYS");
  EXPECT_EQ(dvb_.calls[3], "close 10");
  // One open is tried for each possible node, and the three that exist add three calls each: info,
  // property and close. A missing node costs just its failed open and does not end the search,
  // which is how adapter 2 is found behind the empty adapter 1.
  EXPECT_EQ(dvb_.calls.size(), static_cast<size_t>(kMaxAdapters * kMaxFrontends + 3 * 3));

  dvb_.calls.clear();
  std::unique_ptr<Frontend> fe = backend.Open(list[2]);
  ASSERT_NE(fe, nullptr);
  // Opening for use asks for writing as well, which tuning needs, and does not query the driver
  // again.
  EXPECT_EQ(dvb_.calls, (Lines{"open /dev/dvb/adapter2/frontend0 rw nonblock"}));
  // The kernel lets one opener at a time write to a front end and answers the next with EBUSY;
  // Open turns that into null.
  dvb_.open_errors["/dev/dvb/adapter2/frontend0"] = EBUSY;
  EXPECT_EQ(backend.Open(list[2]), nullptr);
  FrontendInfo bad;
  // An id without its frontend part names no node, so Open gives null here too.
  bad.id = "adapter2";
  EXPECT_EQ(backend.Open(bad), nullptr);
}

TEST_F(LinuxFrontendTest, ListingTakesTheAutoCapabilitiesFromTheDriver) {
  struct Case {
    uint32_t caps;
    bool qam_auto, inversion_auto;
  };
  // The two flags in all four combinations. FE_CAN_FEC_AUTO and the fixed modes stand among them
  // to show that they turn neither flag on.
  const Case cases[] = {
      {FE_CAN_QAM_AUTO | FE_CAN_INVERSION_AUTO | FE_CAN_FEC_AUTO, true, true},
      {FE_CAN_QAM_64 | FE_CAN_QAM_256 | FE_CAN_8VSB, false, false},
      {FE_CAN_INVERSION_AUTO, false, true},
      {FE_CAN_QAM_AUTO, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caps);
    // Just the capabilities change; the node and its systems stay, so the front end is still the
    // third of the list.
    dvb_.frontends["/dev/dvb/adapter2/frontend0"].caps = c.caps;
    LinuxFrontendBackend backend(&dvb_);
    std::vector<FrontendInfo> list = backend.List();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].qam_auto, c.qam_auto);
    EXPECT_EQ(list[2].inversion_auto, c.inversion_auto);
  }
}

TEST_F(LinuxFrontendTest, EachDeliverySystemSetsItsOwnProperties) {
  std::unique_ptr<Frontend> fe = OpenFirst();
  // Values a system has no use for are passed as 0, such as the bandwidth of cable or the symbol
  // rate of DVB-T, and the expected lists then do not carry that property.
  auto Request = [](System s, uint32_t hz, uint32_t bw, uint32_t sr, Modulation m, Inversion i) {
    TuneRequest r;
    r.system = s;
    r.frequency_hz = hz;
    r.bandwidth_hz = bw;
    r.symbol_rate = sr;
    r.modulation = m;
    r.inversion = i;
    return r;
  };
  // The cases run one after another on the same front end, so each list starts with DTV_CLEAR to
  // drop what the tune before it set, for instance the T2 stream id.
  const std::string head = "13 FE_SET_PROPERTY DTV_CLEAR=0 ";  // after three listed
  struct Case {
    TuneRequest request;
    std::string properties;
  };
  // The numbers are the kernel's own enum values: modulation 6, code rate 9, transmission mode 2,
  // guard interval 4 and hierarchy 4 each mean auto, and inversion is 0 off, 1 on, 2 auto. The
  // stream id 4294967295 is -1 in 32 bits, no filter. DTV_TUNE comes last because it starts the
  // tuning with what was set before it.
  const Case cases[] = {
      {Request(System::kDvbT, 505833000, 8000000, 0, Modulation::kAuto, Inversion::kOn),
       "DTV_DELIVERY_SYSTEM=3 DTV_FREQUENCY=505833000 DTV_BANDWIDTH_HZ=8000000 DTV_INVERSION=1 "
       "DTV_MODULATION=6 DTV_CODE_RATE_HP=9 DTV_CODE_RATE_LP=9 DTV_TRANSMISSION_MODE=2 "
       "DTV_GUARD_INTERVAL=4 DTV_HIERARCHY=4 DTV_TUNE=0"},
      {Request(System::kDvbT2, 538000000, 7000000, 0, Modulation::kAuto, Inversion::kOff),
       "DTV_DELIVERY_SYSTEM=16 DTV_FREQUENCY=538000000 DTV_BANDWIDTH_HZ=7000000 DTV_INVERSION=0 "
       "DTV_MODULATION=6 DTV_CODE_RATE_HP=9 DTV_CODE_RATE_LP=9 DTV_TRANSMISSION_MODE=2 "
       "DTV_GUARD_INTERVAL=4 DTV_HIERARCHY=4 DTV_STREAM_ID=4294967295 DTV_TUNE=0"},
      {Request(System::kDvbC, 346000000, 0, 6900000, Modulation::kQam64, Inversion::kOff),
       "DTV_DELIVERY_SYSTEM=1 DTV_FREQUENCY=346000000 DTV_SYMBOL_RATE=6900000 DTV_MODULATION=3 "
       "DTV_INVERSION=0 DTV_INNER_FEC=0 DTV_TUNE=0"},
      {Request(System::kDvbCAnnexC, 603000000, 0, 5274000, Modulation::kAuto, Inversion::kOn),
       "DTV_DELIVERY_SYSTEM=18 DTV_FREQUENCY=603000000 DTV_SYMBOL_RATE=5274000 DTV_MODULATION=6 "
       "DTV_INVERSION=1 DTV_INNER_FEC=0 DTV_TUNE=0"},
      {Request(System::kAtsc, 521000000, 0, 0, Modulation::kVsb8, Inversion::kAuto),
       "DTV_DELIVERY_SYSTEM=11 DTV_FREQUENCY=521000000 DTV_MODULATION=7 DTV_INVERSION=2 DTV_TUNE=0"},
      {Request(System::kQam, 561000000, 0, 0, Modulation::kAuto, Inversion::kAuto),
       "DTV_DELIVERY_SYSTEM=2 DTV_FREQUENCY=561000000 DTV_MODULATION=6 DTV_INVERSION=2 DTV_TUNE=0"},
      // A mode named for a demodulator that cannot find it itself.
      {Request(System::kQam, 561000000, 0, 0, Modulation::kQam256, Inversion::kOn),
       "DTV_DELIVERY_SYSTEM=2 DTV_FREQUENCY=561000000 DTV_MODULATION=5 DTV_INVERSION=1 DTV_TUNE=0"},
      // Segment count and time interleaving of each layer at the kernel's auto, -1.
      {Request(System::kIsdbT, 473142857, 6000000, 0, Modulation::kAuto, Inversion::kAuto),
       "DTV_DELIVERY_SYSTEM=8 DTV_FREQUENCY=473142857 DTV_BANDWIDTH_HZ=6000000 DTV_INVERSION=2 "
       "DTV_ISDBT_LAYER_ENABLED=7 DTV_ISDBT_LAYERA_SEGMENT_COUNT=4294967295 "
       "DTV_ISDBT_LAYERA_TIME_INTERLEAVING=4294967295 DTV_ISDBT_LAYERB_SEGMENT_COUNT=4294967295 "
       "DTV_ISDBT_LAYERB_TIME_INTERLEAVING=4294967295 DTV_ISDBT_LAYERC_SEGMENT_COUNT=4294967295 "
       "DTV_ISDBT_LAYERC_TIME_INTERLEAVING=4294967295 DTV_TUNE=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    dvb_.calls.clear();
    // This front end lists DVB-T, DVB-T2 and Annex A cable, yet the ATSC and ISDB-T requests go
    // through as well: Tune does not compare the system with the listing and leaves a refusal to
    // the driver.
    EXPECT_TRUE(fe->Tune(c.request));
    // Comparing the whole call list also shows that a tune is a single ioctl.
    EXPECT_EQ(dvb_.calls, (Lines{head + c.properties}));
  }
  dvb_.ioctl_errors["FE_SET_PROPERTY"] = EINVAL;
  EXPECT_FALSE(fe->Tune(cases[0].request));
}

TEST_F(LinuxFrontendTest, StatusReadsBitsThenTheStatisticsInOneCall) {
  std::unique_ptr<Frontend> fe = OpenFirst();
  dvb_.status = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_VITERBI |
                                         FE_HAS_SYNC | FE_HAS_LOCK);
  // The kernel gives decibels in thousandths, so -47250 becomes -47.25 dB and 28400 becomes 28.4
  // dB.
  dvb_.stats[DTV_STAT_SIGNAL_STRENGTH] = {FE_SCALE_DECIBEL, -47250};
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_DECIBEL, 28400};
  dvb_.stats[DTV_STAT_POST_ERROR_BIT_COUNT] = {FE_SCALE_COUNTER, 12};
  dvb_.stats[DTV_STAT_POST_TOTAL_BIT_COUNT] = {FE_SCALE_COUNTER, 1000000};
  dvb_.stats[DTV_STAT_ERROR_BLOCK_COUNT] = {FE_SCALE_COUNTER, 3};
  FrontendStatus s;
  ASSERT_TRUE(fe->ReadStatus(&s));
  // The order of the five properties is fixed, and one call fetches them together after the status
  // bits.
  EXPECT_EQ(dvb_.calls, (Lines{"13 FE_READ_STATUS",
                               "13 FE_GET_PROPERTY DTV_STAT_SIGNAL_STRENGTH DTV_STAT_CNR "
                               "DTV_STAT_POST_ERROR_BIT_COUNT DTV_STAT_POST_TOTAL_BIT_COUNT "
                               "DTV_STAT_ERROR_BLOCK_COUNT"}));
  EXPECT_TRUE(s.locked && s.signal && s.carrier);
  EXPECT_FALSE(s.analog_only);
  EXPECT_EQ(s.strength.scale, Figure::Scale::kDecibel);
  EXPECT_DOUBLE_EQ(s.strength.decibels, -47.25);
  EXPECT_DOUBLE_EQ(s.cnr.decibels, 28.4);
  EXPECT_EQ(s.bit_errors, 12u);
  EXPECT_EQ(s.bit_count, 1000000u);
  ASSERT_TRUE(s.has_block_errors);
  EXPECT_EQ(s.block_errors, 3u);

  // A driver with only relative figures and no counters.
  dvb_.status = FE_HAS_SIGNAL;
  dvb_.stats.clear();
  // A relative figure is handed on as the driver's raw number, not turned into decibels.
  dvb_.stats[DTV_STAT_CNR] = {FE_SCALE_RELATIVE, 0x8000};
  // The same struct is filled again on purpose: the bit count of 1000000 and the block errors of
  // the first reading must be gone, so ReadStatus has to reset what the driver no longer reports.
  ASSERT_TRUE(fe->ReadStatus(&s));
  EXPECT_FALSE(s.locked);
  EXPECT_EQ(s.cnr.scale, Figure::Scale::kRelative);
  EXPECT_EQ(s.cnr.relative, 0x8000u);
  EXPECT_EQ(s.strength.scale, Figure::Scale::kNone);
  EXPECT_EQ(s.bit_count, 0u);
  EXPECT_FALSE(s.has_block_errors);

  dvb_.ioctl_errors["FE_READ_STATUS"] = ENODEV;
  EXPECT_FALSE(fe->ReadStatus(&s));
}

TEST_F(LinuxFrontendTest, AntennaPowerGoesThroughTheSupplyIoctl) {
  std::unique_ptr<Frontend> fe = OpenFirst();
  fe->SetAntennaPower(true);
  fe->SetAntennaPower(false);
  // On is the 13 volt setting of the satellite supply call. In the kernel's enum 13 volts is 0 and
  // off is a value of its own, so a plain 0 would not switch the power off.
  EXPECT_EQ(dvb_.calls, (Lines{"13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_13),
                               "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF)}));
}

TEST_F(LinuxFrontendTest, StreamOpensTheMatchingDemuxAndDvrAndEndsWhenTheAdapterGoes) {
  LinuxFrontendBackend backend(&dvb_);
  std::vector<FrontendInfo> list = backend.List();
  // The second front end of the adapter, so that the number 1 has to show up in the dvr and demux
  // paths.
  FrontendInfo second = list[1];
  std::unique_ptr<Frontend> fe = backend.Open(second);
  ASSERT_NE(fe, nullptr);
  dvb_.calls.clear();
  ASSERT_TRUE(fe->StartStream());  // descriptors 14 and 15: after the listing and the frontend
  // The dvr is open and its buffer sized before the filter is set, because DMX_IMMEDIATE_START
  // makes packets flow from that call on. PID 8192 (0x2000) is one past the largest real PID and
  // asks for the whole stream; DMX_OUT_TS_TAP sends it to the dvr.
  EXPECT_EQ(dvb_.calls,
            (Lines{"open /dev/dvb/adapter0/dvr1 r nonblock",
                   "14 DMX_SET_BUFFER_SIZE " + std::to_string(kDvrBufferBytes),
                   "open /dev/dvb/adapter0/demux1 rw",
                   "15 DMX_SET_PES_FILTER pid=8192 in=0 out=" + std::to_string(DMX_OUT_TS_TAP) +
                       " type=" + std::to_string(DMX_PES_OTHER) +
                       " flags=" + std::to_string(DMX_IMMEDIATE_START)}));
  // One entry for each read, a negative one being an errno. EAGAIN and EOVERFLOW both read as 0
  // bytes and the stream goes on, as the 188 bytes after them show; ENODEV reads as -1, the end.
  dvb_.reads = {188 * 4, -EAGAIN, -EOVERFLOW, 188, -ENODEV};
  uint8_t buffer[188 * 8];
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), 188 * 4);
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), 0);
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), 0);
  // The counter is not reached through the Frontend interface, hence the cast. It stands at 1, so
  // the EAGAIN before the overflow was not counted.
  EXPECT_EQ(static_cast<LinuxFrontend*>(fe.get())->overflows(), 1u);
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), 188);
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), -1);
  dvb_.calls.clear();
  fe->StopStream();
  // The end of the stream closed nothing by itself. StopStream stops and closes the demux first
  // and the dvr it feeds after that, the reverse of how they were opened.
  EXPECT_EQ(dvb_.calls, (Lines{"15 DMX_STOP", "close 15", "close 14"}));
  EXPECT_EQ(fe->Read(buffer, sizeof buffer), -1);  // nothing open

  // A demux that cannot be opened leaves nothing open.
  dvb_.open_errors["/dev/dvb/adapter0/demux1"] = EBUSY;
  dvb_.calls.clear();
  EXPECT_FALSE(fe->StartStream());
  // Descriptors 14 and 15 are used up, so the new dvr is 16; it was already open when the demux
  // failed and has to be closed again.
  EXPECT_EQ(dvb_.calls.back(), "close 16");
}

TEST_F(LinuxFrontendTest, FrontEndsSharingOneDemuxStreamThroughDemuxZero) {
  dvb_.shared_demux = {"/dev/dvb/adapter0"};
  LinuxFrontendBackend backend(&dvb_);
  std::unique_ptr<Frontend> fe = backend.Open(backend.List()[1]);
  ASSERT_NE(fe, nullptr);
  dvb_.calls.clear();
  ASSERT_TRUE(fe->StartStream());
  // The front end's own number is tried first and 0 after it, for the dvr and the demux
  // separately. A failed open uses up no descriptor, so the two are still 14 and 15.
  EXPECT_EQ(dvb_.calls,
            (Lines{"open /dev/dvb/adapter0/dvr1 r nonblock", "open /dev/dvb/adapter0/dvr0 r nonblock",
                   "14 DMX_SET_BUFFER_SIZE " + std::to_string(kDvrBufferBytes),
                   "open /dev/dvb/adapter0/demux1 rw", "open /dev/dvb/adapter0/demux0 rw",
                   "15 DMX_SET_PES_FILTER pid=8192 in=0 out=" + std::to_string(DMX_OUT_TS_TAP) +
                       " type=" + std::to_string(DMX_PES_OTHER) +
                       " flags=" + std::to_string(DMX_IMMEDIATE_START)}));
  fe->StopStream();
  // Another error than a missing device is not taken for sharing.
  dvb_.shared_demux.clear();
  dvb_.open_errors["/dev/dvb/adapter0/dvr1"] = EACCES;
  dvb_.calls.clear();
  EXPECT_FALSE(fe->StartStream());
  // The single line shows that neither dvr0 nor a demux was tried after the refusal.
  EXPECT_EQ(dvb_.calls, (Lines{"open /dev/dvb/adapter0/dvr1 r nonblock"}));
}


TEST_F(LinuxFrontendTest, SatelliteTunesPlayTheBusThenSetTheirPropertiesWithoutAClear) {
  LinuxFrontendBackend backend(&dvb_);
  std::unique_ptr<Frontend> fe = backend.Open(backend.List()[1]);
  ASSERT_NE(fe, nullptr);
  satbus::SwitchPlan plan;
  plan.voltage = 18;
  plan.tone = true;
  plan.input = 1;
  plan.repeats = 0;
  TuneRequest r;
  r.system = System::kDvbS2;
  // The request carries the frequency behind the LNB: 11494 - 10600 = 894 MHz.
  r.frequency_hz = 894000000;  // 11494 MHz on the high band's 10600
  r.symbol_rate = 22000000;
  r.modulation = Modulation::kPsk8;
  r.code_rate = CodeRate::k2_3;
  r.bus = satbus::SwitchSequence(plan);
  // The clear is a call of its own ahead of the bus, so nothing is reset between the switching and
  // the tune. The tone is off while the message goes out, since messages are sent on that same 22
  // kHz tone, and comes on at the end. In the last byte F3, the 18 volts give 2 and the high band
  // 1 on top of F0; input 1, the first, adds nothing.
  const std::string bus[] = {"13 FE_SET_PROPERTY DTV_CLEAR=0",
                             "13 FE_SET_TONE " + std::to_string(SEC_TONE_OFF),
                             "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_18),
                             "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F3",
                             "13 FE_SET_TONE " + std::to_string(SEC_TONE_ON)};
  struct Case {
    System system;
    Modulation modulation;
    CodeRate code_rate;
    std::string properties;
  };
  // Satellite tunes give the frequency in kHz, 894000, where the terrestrial ones give Hz. The
  // request leaves the inversion alone and 2, auto, goes out. Code rates follow the kernel's enum,
  // not their size: 2/3 is 2, auto is 9 and 9/10 is 11. Roll-off, pilot and stream id belong to
  // DVB-S2 and are missing from the DVB-S list.
  const Case cases[] = {
      {System::kDvbS2, Modulation::kPsk8, CodeRate::k2_3,
       "DTV_DELIVERY_SYSTEM=6 DTV_FREQUENCY=894000 DTV_SYMBOL_RATE=22000000 DTV_INNER_FEC=2 "
       "DTV_MODULATION=9 DTV_INVERSION=2 DTV_ROLLOFF=3 DTV_PILOT=2 DTV_STREAM_ID=4294967295 "
       "DTV_TUNE=0"},
      {System::kDvbS2, Modulation::kAuto, CodeRate::kAuto,
       "DTV_DELIVERY_SYSTEM=6 DTV_FREQUENCY=894000 DTV_SYMBOL_RATE=22000000 DTV_INNER_FEC=9 "
       "DTV_MODULATION=6 DTV_INVERSION=2 DTV_ROLLOFF=3 DTV_PILOT=2 DTV_STREAM_ID=4294967295 "
       "DTV_TUNE=0"},
      {System::kDvbS2, Modulation::kApsk32, CodeRate::k9_10,
       "DTV_DELIVERY_SYSTEM=6 DTV_FREQUENCY=894000 DTV_SYMBOL_RATE=22000000 DTV_INNER_FEC=11 "
       "DTV_MODULATION=11 DTV_INVERSION=2 DTV_ROLLOFF=3 DTV_PILOT=2 DTV_STREAM_ID=4294967295 "
       "DTV_TUNE=0"},
      // DVB-S has QPSK alone, whatever the request says.
      {System::kDvbS, Modulation::kAuto, CodeRate::k3_4,
       "DTV_DELIVERY_SYSTEM=5 DTV_FREQUENCY=894000 DTV_SYMBOL_RATE=22000000 DTV_INNER_FEC=3 "
       "DTV_MODULATION=0 DTV_INVERSION=2 DTV_TUNE=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.properties);
    r.system = c.system;
    r.modulation = c.modulation;
    r.code_rate = c.code_rate;
    dvb_.calls.clear();
    EXPECT_TRUE(fe->Tune(r));
    // The bus lines are expected in full for each case: a tune plays the sequence again even
    // though the switch already stands right.
    Lines expected(std::begin(bus), std::end(bus));
    expected.push_back("13 FE_SET_PROPERTY " + c.properties);
    EXPECT_EQ(dvb_.calls, expected);
  }
  // A positioner's message between tunes.
  dvb_.calls.clear();
  const uint8_t halt[] = {0xE0, 0x31, 0x60};
  EXPECT_TRUE(fe->SendBus(satbus::PassThroughSequence(halt, 3, false, 13)));
  // SendBus plays just the sequence: no clear and no tune go with it, so the properties set last
  // stay as they are.
  EXPECT_EQ(dvb_.calls, (Lines{"13 FE_DISEQC_SEND_MASTER_CMD E0 31 60"}));
  dvb_.ioctl_errors["FE_DISEQC_SEND_MASTER_CMD"] = EIO;
  // A message the driver refuses is reported as false.
  EXPECT_FALSE(fe->SendBus(satbus::PassThroughSequence(halt, 3, false, 13)));
}

}  // namespace
}  // namespace zv::dvbfe
