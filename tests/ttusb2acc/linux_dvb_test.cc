// The Linux DVB backend against a scripted system: every call and its
// arguments, without hardware.
#include "devices/ttusb2acc/linuxdvb/linux_dvb_receiver.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/dvbkernel/scripted_dvb.h"

namespace zv::ttusb {
namespace {

using dvb::test::Lines;
using dvb::test::PropertyName;
using dvb::test::ScriptedDvb;

// Adapter 0 lists no DVB-S, so this is the first receiver the backend counts, the one OpenFirst
// gets with index 0.
const std::string kA1 = "/dev/dvb/adapter1";

// The scripted system hands out descriptors from 10 upwards, one per successful open, and closed
// numbers do not come back. Counting takes 10 to 12, so the receiver from OpenFirst has its
// frontend on 13. The expected logs rely on this, and one more open anywhere shifts the later
// numbers.
class LinuxDvbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dvb_.frontends["/dev/dvb/adapter0/frontend0"] = {"", {SYS_DVBT, SYS_DVBT2}};
    dvb_.frontends[kA1 + "/frontend0"] = {"", {SYS_DVBS}};
    // DVB-S stands last here, so the whole list has to be searched. Adapter 2 is left out to put a
    // gap in the numbering.
    dvb_.frontends["/dev/dvb/adapter3/frontend0"] = {"", {SYS_DVBC_ANNEX_A, SYS_DVBS2, SYS_DVBS}};
    dvb_.record_reads = true;
  }
  // The backend is a local that ends on return while the receiver lives on, so a receiver must not
  // reach back into its backend.
  std::unique_ptr<Receiver> OpenFirst() {
    LinuxDvbBackend backend(&dvb_);
    EXPECT_EQ(backend.Count(), 2);
    std::unique_ptr<Receiver> r = backend.Open(0);
    EXPECT_NE(r, nullptr);
    dvb_.calls.clear();
    return r;
  }
  // Outlives the receiver a test body holds, which still makes calls through it while closing.
  ScriptedDvb dvb_;
};

std::string P(uint32_t cmd, uint32_t data) {
  return " " + PropertyName(cmd) + "=" + std::to_string(data);
}

TEST_F(LinuxDvbTest, ReceiversAreTheAdaptersWhoseFrontendListsDvbS) {
  LinuxDvbBackend backend(&dvb_);
  ASSERT_EQ(backend.Count(), 2);
  std::string enumerate = " FE_GET_PROPERTY DTV_ENUM_DELSYS";
  Lines expected = {"open /dev/dvb/adapter0/frontend0 r nonblock",
                    "10" + enumerate,
                    "close 10",
                    "open " + kA1 + "/frontend0 r nonblock",
                    "11" + enumerate,
                    "close 11",
                    "open /dev/dvb/adapter2/frontend0 r nonblock",
                    "open /dev/dvb/adapter3/frontend0 r nonblock",
                    "12" + enumerate,
                    "close 12"};
  // The scan does not stop at a missing adapter. A failed open has no close and takes no
  // descriptor: adapter 3 gets 12 although adapter 2 failed just before.
  for (int a = 4; a < kMaxAdapters; ++a) {
    expected.push_back("open /dev/dvb/adapter" + std::to_string(a) + "/frontend0 r nonblock");
  }
  EXPECT_EQ(dvb_.calls, expected);
  dvb_.calls.clear();
  // The index counts receivers, not adapters, so 1 is adapter 3. This open is for writing as well,
  // which enumeration did not need.
  std::unique_ptr<Receiver> second = backend.Open(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dvb_.calls, (Lines{"open /dev/dvb/adapter3/frontend0 rw nonblock"}));
  EXPECT_EQ(second->FrontendType(), kFrontendDvbS);
  EXPECT_EQ(backend.Open(2), nullptr);
  // A frontend another program holds does not open.
  dvb_.open_errors[kA1 + "/frontend0"] = EBUSY;
  EXPECT_EQ(backend.Open(0), nullptr);
}

// Sleeps go into the same list as the calls, so one comparison proves both the waits and their
// place. The lambda captures nothing and gets the list through the hook's pointer. The hook keeps
// that pointer, so a test has to remove it before the list goes away.
void RecordSleeps(Lines* calls) {
  plat::SetSleepHook(
      [](unsigned ms, void* out) { static_cast<Lines*>(out)->push_back("sleep " + std::to_string(ms)); },
      calls);
}

TEST_F(LinuxDvbTest, TuneClearsFirstThenToneOffSupplyQuietToneAndTheProperties) {
  std::unique_ptr<Receiver> r = OpenFirst();
  RecordSleeps(&dvb_.calls);
  struct Case {
    int voltage;
    bool tone;
    uint32_t frequency, lnb;
    int sec_voltage, sec_tone;
    uint32_t intermediate;
  };
  // The intermediate frequency is the distance between signal and oscillator in kHz: 12380000 -
  // 10750000 = 1630000. In the last row the oscillator lies above the signal, 5150000 - 3900000 =
  // 1250000, where a plain unsigned subtraction would wrap.
  const Case cases[] = {{18, true, 12380000, 10750000, SEC_VOLTAGE_18, SEC_TONE_ON, 1630000},
                        {13, false, 11747000, 9750000, SEC_VOLTAGE_13, SEC_TONE_OFF, 1997000},
                        {0, false, 3900000, 5150000, SEC_VOLTAGE_OFF, SEC_TONE_OFF, 1250000}};
  for (const Case& c : cases) {
    dvb_.calls.clear();
    TuneRequest t;
    t.frequency_khz = c.frequency;
    t.lnb_khz = c.lnb;
    t.symbol_rate = 27500000;
    t.tone = c.tone;
    t.voltage = c.voltage;
    r->SetChannel(t);
    // The tuning properties travel in one call with DTV_TUNE last, since that property starts the
    // tune with what was set before it.
    std::string props = "13 FE_SET_PROPERTY" + P(DTV_DELIVERY_SYSTEM, SYS_DVBS) +
                        P(DTV_FREQUENCY, c.intermediate) + P(DTV_SYMBOL_RATE, 27500000) +
                        P(DTV_INNER_FEC, FEC_AUTO) + P(DTV_INVERSION, INVERSION_AUTO) + " DTV_TUNE=0";
    // The tone goes off before the supply changes and returns after 15 ms of quiet. The second
    // tone call is expected even when the tone stays off.
    EXPECT_EQ(dvb_.calls, (Lines{"13 FE_SET_PROPERTY DTV_CLEAR=0",
                                 "13 FE_SET_TONE " + std::to_string(SEC_TONE_OFF),
                                 "13 FE_SET_VOLTAGE " + std::to_string(c.sec_voltage), "sleep 15",
                                 "13 FE_SET_TONE " + std::to_string(c.sec_tone), props}));
  }
  plat::SetSleepHook(nullptr, nullptr);
}

// A switch message sent before SetChannel already runs the first half of the tune: clear, tone
// off, supply, wait. SetChannel then adds just what is left, so the messages fall between supply
// and tone. The blocks build on each other, as the tone and supply one tune leaves are the next
// one's starting state.
TEST_F(LinuxDvbTest, ATunesSwitchMessagesSitInsideTheCarefulOrder) {
  std::unique_ptr<Receiver> r = OpenFirst();
  RecordSleeps(&dvb_.calls);
  const std::string clear = "13 FE_SET_PROPERTY DTV_CLEAR=0";
  const std::string tone_off = "13 FE_SET_TONE " + std::to_string(SEC_TONE_OFF);
  const std::string tone_on = "13 FE_SET_TONE " + std::to_string(SEC_TONE_ON);
  const std::string v13 = "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_13);
  const std::string v18 = "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_18);
  const std::string off = "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF);
  auto Tune = [&](int voltage, bool tone) {
    TuneRequest t;
    t.frequency_khz = 12380000;
    t.lnb_khz = 10600000;
    t.symbol_rate = 27500000;
    t.voltage = voltage;
    t.tone = tone;
    r->SetChannel(t);
  };
  // Leaves out the call with the tuning properties, which the test above pins. The DTV_CLEAR call
  // stays in.
  auto Bus = [&] {
    Lines out;
    for (const std::string& c : dvb_.calls)
      if (c.find("DTV_TUNE") == std::string::npos) out.push_back(c);
    return out;
  };
  // The last byte is F0 plus 4 * (port - 1), plus 2 for horizontal and 1 for the high band: F0 + 8
  // + 2 + 1 = FB. Horizontal means 18 V. F4 below is port 2 with both bits clear, hence 13 V.
  const uint8_t port3_h_high[] = {0xE0, 0x10, 0x38, 0xFB};
  const uint8_t repeat[] = {0xE1, 0x10, 0x38, 0xFB};
  const uint8_t port2_v_low[] = {0xE0, 0x10, 0x38, 0xF4};

  // Committed message with its repeat: the option bit's 18 V before the
  // first, 15 ms after each, then the tone.
  dvb_.calls.clear();
  r->SendDiSEqC(port3_h_high, 4, kNoBurst);
  r->SendDiSEqC(repeat, 4, kNoBurst);
  Tune(18, true);
  EXPECT_EQ(Bus(), (Lines{clear, tone_off, v18, "sleep 15", "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 FB",
                          "sleep 15", "13 FE_DISEQC_SEND_MASTER_CMD E1 10 38 FB", "sleep 15",
                          tone_on}));
  // A burst after the tone was on: off first, 15 ms after the burst, then on.
  dvb_.calls.clear();
  // A burst has no option bits, yet 13 V is expected ahead of it although the last tune left 18 V.
  // The tune then finds its supply already set and adds the tone alone.
  r->SendDiSEqC(nullptr, 0, 1);
  Tune(13, true);
  EXPECT_EQ(Bus(), (Lines{clear, tone_off, v13, "sleep 15",
                          "13 FE_DISEQC_SEND_BURST " + std::to_string(SEC_MINI_B), "sleep 15",
                          tone_on}));
  // The tune asks for another supply than the option bit said: set again.
  dvb_.calls.clear();
  r->SendDiSEqC(port2_v_low, 4, kNoBurst);
  Tune(18, false);
  EXPECT_EQ(Bus(), (Lines{clear, tone_off, v13, "sleep 15",
                          "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F4", "sleep 15", v18, tone_off}));

  // A positioner's message while tuned with the tone on keeps the band.
  Tune(18, true);
  dvb_.calls.clear();
  const uint8_t halt[] = {0xE0, 0x31, 0x60};
  // The 0 sends no burst when there is a message. No clear and no supply call may appear here,
  // because the tune in progress has to survive.
  r->SendDiSEqC(halt, 3, 0);
  EXPECT_EQ(dvb_.calls, (Lines{tone_off, "sleep 15", "13 FE_DISEQC_SEND_MASTER_CMD E0 31 60",
                               "sleep 15", tone_on}));
  // A supply switched off on purpose stays off for the next tune's switch.
  Tune(0, false);
  dvb_.calls.clear();
  // F4 would mean 13 V by its option bit, but the last tune asked for no supply and that wins. No
  // tone call ends the log, since no SetChannel has followed.
  r->SendDiSEqC(port2_v_low, 4, kNoBurst);
  EXPECT_EQ(dvb_.calls, (Lines{clear, tone_off, off, "sleep 15",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F4", "sleep 15"}));
  // The hook points into the fixture, which is destroyed after this test.
  plat::SetSleepHook(nullptr, nullptr);
}

TEST_F(LinuxDvbTest, MessagesOutsideATuneAndWhatIsNotSent) {
  std::unique_ptr<Receiver> r = OpenFirst();
  RecordSleeps(&dvb_.calls);
  // Seven bytes, one more than the kernel's message holds, so that each length tried below can be
  // cut from the same array.
  const uint8_t msg[7] = {0xE0, 0x31, 0x6E, 0xE1, 0x52, 0x00, 0x11};
  // Nothing has set the supply since opening: the first message switches
  // it on for a switch fed by the receiver, the others go straight out.
  r->SendDiSEqC(msg, 5, 0);
  r->SendDiSEqC(msg, 3, 0);
  r->SendDiSEqC(msg, 6, 0);
  // Too short or too long for the kernel's message, or no such burst.
  r->SendDiSEqC(msg, 2, 0);
  r->SendDiSEqC(msg, 7, 0);
  r->SendDiSEqC(nullptr, 0, 255);
  // Lengths 3 to 6 go out. The 100 ms wait follows the first switching on of the supply and is not
  // repeated. The rejected calls leave no trace.
  EXPECT_EQ(dvb_.calls, (Lines{"13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_13), "sleep 100",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 31 6E E1 52",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 31 6E",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 31 6E E1 52 00"}));
  plat::SetSleepHook(nullptr, nullptr);
}

TEST_F(LinuxDvbTest, StatusReadsLockAndCarrierToNoise) {
  std::unique_ptr<Receiver> r = OpenFirst();
  const std::string status = "13 FE_READ_STATUS";
  const std::string cnr = "13 FE_GET_PROPERTY DTV_STAT_CNR";
  struct Case {
    fe_status_t status;
    uint8_t scale;
    int64_t value;
    int snr_error;
    uint16_t read_snr;
    bool locked;
    uint16_t tenths;
    bool relative;
    Lines calls;
  };
  const fe_status_t lock = static_cast<fe_status_t>(FE_HAS_SIGNAL | FE_HAS_CARRIER | FE_HAS_LOCK);
  // Decibel values come in thousandths: 12567 gives 125 tenths, cut and not rounded, and -3000 is
  // held at 0. Relative values scale 0xFFFF to 250, so 0x8000 gives 125. FE_READ_SNR is the
  // fallback when the statistic is not available.
  const Case cases[] = {
      {lock, FE_SCALE_DECIBEL, 12567, 0, 0, true, 125, false, {status, cnr}},
      {FE_HAS_SIGNAL, FE_SCALE_DECIBEL, -3000, 0, 0, false, 0, false, {status, cnr}},
      {lock, FE_SCALE_RELATIVE, 0xFFFF, 0, 0, true, 250, true, {status, cnr}},
      {lock,
       FE_SCALE_NOT_AVAILABLE,
       0,
       0,
       0x8000,
       true,
       125,
       true,
       {status, cnr, "13 FE_READ_SNR"}},
      {lock, FE_SCALE_NOT_AVAILABLE, 0, ENOTSUP, 0, true, 0, true, {status, cnr, "13 FE_READ_SNR"}},
  };
  for (const Case& c : cases) {
    dvb_.calls.clear();
    dvb_.status = c.status;
    dvb_.stats[DTV_STAT_CNR] = {c.scale, c.value};
    // The scripted error would otherwise stay on for later cases.
    dvb_.ioctl_errors.erase("FE_READ_SNR");
    if (c.snr_error) dvb_.ioctl_errors["FE_READ_SNR"] = c.snr_error;
    dvb_.snr = c.read_snr;
    SignalState s;
    // A missing signal-to-noise reading is no failure: the ENOTSUP row still returns true, with 0.
    // A failed FE_READ_STATUS does make it false, as checked after the loop.
    ASSERT_TRUE(r->ReadState(&s));
    EXPECT_EQ(s.locked, c.locked);
    EXPECT_EQ(s.snr_tenths, c.tenths) << c.value;
    EXPECT_EQ(s.snr_relative, c.relative);
    EXPECT_EQ(dvb_.calls, c.calls);
  }
  dvb_.ioctl_errors["FE_READ_STATUS"] = EIO;
  SignalState s;
  EXPECT_FALSE(r->ReadState(&s));
}

TEST_F(LinuxDvbTest, RecordingFiltersTheWholeMultiplexAndReadsWithoutBlocking) {
  std::unique_ptr<Receiver> r = OpenFirst();
  // 531 whole packets of 188 bytes.
  std::vector<uint8_t> buffer(99828);
  EXPECT_EQ(r->Read(buffer.data(), 99828), 0);  // not recording: no call
  EXPECT_TRUE(dvb_.calls.empty());
  r->EnableIsoStream(3);
  r->RecordOnOff(true);
  // The dvr side is open and its buffer sized before the filter is set, because
  // DMX_IMMEDIATE_START lets data flow at once. Pid 8192 is one past the largest real pid and
  // selects the whole multiplex.
  EXPECT_EQ(
      dvb_.calls,
      (Lines{
          "open " + kA1 + "/dvr0 r nonblock",
          "14 DMX_SET_BUFFER_SIZE " + std::to_string(kDvrBufferBytes), "open " + kA1 + "/demux0 rw",
          "15 DMX_SET_PES_FILTER pid=8192 in=" + std::to_string(DMX_IN_FRONTEND) +
              " out=" + std::to_string(DMX_OUT_TS_TAP) + " type=" + std::to_string(DMX_PES_OTHER) +
              " flags=" + std::to_string(DMX_IMMEDIATE_START)}));
  dvb_.calls.clear();
  dvb_.reads = {188 * 100, -EAGAIN, -EOVERFLOW, 4096, -EOVERFLOW, -EIO};
  // Errors look like an empty read to the caller. The seventh read finds the script used up and
  // gives 0 too.
  const int expected[] = {188 * 100, 0, 0, 4096, 0, 0, 0};
  for (int e : expected) EXPECT_EQ(r->Read(buffer.data(), 99828), e);
  // Just the two EOVERFLOW results count, not EAGAIN or EIO.
  EXPECT_EQ(static_cast<LinuxDvbReceiver*>(r.get())->overflows(), 2u);
  Lines reads(7, "read 14 99828");
  EXPECT_EQ(dvb_.calls, reads);
  dvb_.calls.clear();
  r->RecordOnOff(false);
  EXPECT_EQ(dvb_.calls, (Lines{"15 DMX_STOP", "close 15", "close 14"}));
  dvb_.calls.clear();
  EXPECT_EQ(r->Read(buffer.data(), 99828), 0);
  EXPECT_TRUE(dvb_.calls.empty());

  // A demux that takes no filter leaves nothing open to read.
  dvb_.ioctl_errors["DMX_SET_PES_FILTER"] = EINVAL;
  r->RecordOnOff(true);
  // Four calls set up, the last of them the refused filter, and three clean up. Stop here on
  // another size, as the next line skips four entries.
  ASSERT_EQ(dvb_.calls.size(), 7u);
  EXPECT_EQ(Lines(dvb_.calls.begin() + 4, dvb_.calls.end()),
            (Lines{"17 DMX_STOP", "close 17", "close 16"}));
  dvb_.calls.clear();
  EXPECT_EQ(r->Read(buffer.data(), 99828), 0);
  EXPECT_TRUE(dvb_.calls.empty());
  dvb_.ioctl_errors.clear();

  // Closing while recording stops it, then switches the LNB supply off.
  r->RecordOnOff(true);
  dvb_.calls.clear();
  // Destroying the receiver ends the recording first, and the frontend closes last because the
  // supply is switched through it.
  r.reset();
  EXPECT_EQ(dvb_.calls,
            (Lines{"19 DMX_STOP", "close 19", "close 18",
                   "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF), "close 13"}));
}

}  // namespace
}  // namespace zv::ttusb
