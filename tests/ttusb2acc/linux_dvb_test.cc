// The Linux DVB backend against a scripted system: every call and its
// arguments, without hardware.
#include "devices/ttusb2acc/linuxdvb/linux_dvb_receiver.h"

#include <fcntl.h>
#include <linux/dvb/dmx.h>
#include <linux/dvb/frontend.h>
#include <sys/ioctl.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace zv::ttusb {
namespace {

using Lines = std::vector<std::string>;

std::string Value(void* arg) { return std::to_string(reinterpret_cast<uintptr_t>(arg)); }

// File descriptors are 10 + the order of opening. The adapters' delivery
// systems and the answers of the status ioctls are the test's.
class FakeDvb : public DvbSystem {
 public:
  std::map<std::string, std::vector<uint32_t>> delsys;  // frontend path -> systems
  std::map<std::string, int> open_errors;               // path -> errno
  fe_status_t status = FE_HAS_SIGNAL;
  int status_error = 0;
  // DTV_STAT_CNR: scale and value; scale FE_SCALE_NOT_AVAILABLE for none.
  uint8_t cnr_scale = FE_SCALE_DECIBEL;
  int64_t cnr_value = 0;
  int read_snr_error = 0;
  uint16_t read_snr = 0;
  std::deque<long> reads;  // results of Read: > 0 bytes, else -errno
  Lines calls;

  int Open(const char* path, int flags) override {
    std::string p = path;
    calls.push_back("open " + p + Flags(flags));
    if (open_errors.count(p)) return -open_errors[p];
    bool frontend = p.size() > 9 && p.compare(p.size() - 9, 9, "frontend0") == 0;
    if (frontend && !delsys.count(p)) return -ENOENT;
    int fd = next_fd_++;
    paths_[fd] = p;
    return fd;
  }
  int Close(int fd) override {
    calls.push_back("close " + std::to_string(fd));
    return 0;
  }
  long Read(int fd, void*, size_t size) override {
    calls.push_back("read " + std::to_string(fd) + " " + std::to_string(size));
    if (reads.empty()) return -EAGAIN;
    long r = reads.front();
    reads.pop_front();
    return r;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    std::string f = std::to_string(fd);
    if (request == FE_SET_VOLTAGE) return Call(f + " FE_SET_VOLTAGE " + Value(arg));
    if (request == FE_SET_TONE) return Call(f + " FE_SET_TONE " + Value(arg));
    if (request == FE_DISEQC_SEND_BURST) return Call(f + " FE_DISEQC_SEND_BURST " + Value(arg));
    if (request == DMX_SET_BUFFER_SIZE) return Call(f + " DMX_SET_BUFFER_SIZE " + Value(arg));
    if (request == DMX_STOP) return Call(f + " DMX_STOP");
    if (request == FE_DISEQC_SEND_MASTER_CMD) {
      auto* cmd = static_cast<dvb_diseqc_master_cmd*>(arg);
      std::string line = f + " FE_DISEQC_SEND_MASTER_CMD";
      char hex[8];
      for (int i = 0; i < cmd->msg_len; ++i) {
        std::snprintf(hex, sizeof hex, " %02X", cmd->msg[i]);
        line += hex;
      }
      return Call(line);
    }
    if (request == DMX_SET_PES_FILTER) {
      auto* p = static_cast<dmx_pes_filter_params*>(arg);
      return Call(f + " DMX_SET_PES_FILTER pid=" + std::to_string(p->pid) +
                  " in=" + std::to_string(p->input) + " out=" + std::to_string(p->output) +
                  " type=" + std::to_string(p->pes_type) + " flags=" + std::to_string(p->flags));
    }
    if (request == FE_READ_STATUS) {
      calls.push_back(f + " FE_READ_STATUS");
      if (status_error) return -status_error;
      *static_cast<fe_status_t*>(arg) = status;
      return 0;
    }
    if (request == FE_READ_SNR) {
      calls.push_back(f + " FE_READ_SNR");
      if (read_snr_error) return -read_snr_error;
      *static_cast<uint16_t*>(arg) = read_snr;
      return 0;
    }
    if (request == FE_SET_PROPERTY || request == FE_GET_PROPERTY) {
      auto* list = static_cast<dtv_properties*>(arg);
      std::string line = f + (request == FE_SET_PROPERTY ? " FE_SET_PROPERTY" : " FE_GET_PROPERTY");
      for (uint32_t i = 0; i < list->num; ++i) {
        dtv_property& p = list->props[i];
        line += " " + std::to_string(p.cmd);
        if (request == FE_SET_PROPERTY) line += "=" + std::to_string(p.u.data);
        if (request == FE_GET_PROPERTY && p.cmd == DTV_ENUM_DELSYS) {
          const std::vector<uint32_t>& systems = delsys[paths_[fd]];
          p.u.buffer.len = static_cast<uint32_t>(systems.size());
          for (size_t k = 0; k < systems.size(); ++k)
            p.u.buffer.data[k] = static_cast<uint8_t>(systems[k]);
        }
        if (request == FE_GET_PROPERTY && p.cmd == DTV_STAT_CNR) {
          p.u.st.len = 1;
          p.u.st.stat[0].scale = cnr_scale;
          if (cnr_scale == FE_SCALE_DECIBEL)
            p.u.st.stat[0].svalue = cnr_value;
          else
            p.u.st.stat[0].uvalue = static_cast<uint64_t>(cnr_value);
        }
      }
      return Call(line);
    }
    return Call(f + " unknown ioctl");
  }

 private:
  static std::string Flags(int flags) {
    std::string s = (flags & O_ACCMODE) == O_RDWR ? " rw" : " r";
    if (flags & O_NONBLOCK) s += " nonblock";
    return s;
  }
  int Call(const std::string& line) {
    calls.push_back(line);
    return 0;
  }
  int next_fd_ = 10;
  std::map<int, std::string> paths_;
};

const std::string kA1 = "/dev/dvb/adapter1";

class LinuxDvbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dvb_.delsys["/dev/dvb/adapter0/frontend0"] = {SYS_DVBT, SYS_DVBT2};
    dvb_.delsys[kA1 + "/frontend0"] = {SYS_DVBS};
    dvb_.delsys["/dev/dvb/adapter3/frontend0"] = {SYS_DVBC_ANNEX_A, SYS_DVBS2, SYS_DVBS};
  }
  std::unique_ptr<Receiver> OpenFirst() {
    LinuxDvbBackend backend(&dvb_);
    EXPECT_EQ(backend.Count(), 2);
    std::unique_ptr<Receiver> r = backend.Open(0);
    EXPECT_NE(r, nullptr);
    dvb_.calls.clear();
    return r;
  }
  FakeDvb dvb_;
};

std::string P(uint32_t cmd, uint32_t data) {
  return " " + std::to_string(cmd) + "=" + std::to_string(data);
}

TEST_F(LinuxDvbTest, ReceiversAreTheAdaptersWhoseFrontendListsDvbS) {
  LinuxDvbBackend backend(&dvb_);
  ASSERT_EQ(backend.Count(), 2);
  std::string enumerate = " FE_GET_PROPERTY " + std::to_string(DTV_ENUM_DELSYS);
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
  for (int a = 4; a < kMaxAdapters; ++a) {
    expected.push_back("open /dev/dvb/adapter" + std::to_string(a) + "/frontend0 r nonblock");
  }
  EXPECT_EQ(dvb_.calls, expected);
  dvb_.calls.clear();
  std::unique_ptr<Receiver> second = backend.Open(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(dvb_.calls, (Lines{"open /dev/dvb/adapter3/frontend0 rw nonblock"}));
  EXPECT_EQ(second->FrontendType(), kFrontendDvbS);
  EXPECT_EQ(backend.Open(2), nullptr);
  // A frontend another program holds does not open.
  dvb_.open_errors[kA1 + "/frontend0"] = EBUSY;
  EXPECT_EQ(backend.Open(0), nullptr);
}

TEST_F(LinuxDvbTest, TuneSetsSupplyToneThenTheWholePropertyList) {
  std::unique_ptr<Receiver> r = OpenFirst();
  struct Case {
    int voltage;
    bool tone;
    uint32_t frequency, lnb;
    int sec_voltage, sec_tone;
    uint32_t intermediate;
  };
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
    std::string props = "13 FE_SET_PROPERTY " + std::to_string(DTV_CLEAR) + "=0" +
                        P(DTV_DELIVERY_SYSTEM, SYS_DVBS) + P(DTV_FREQUENCY, c.intermediate) +
                        P(DTV_SYMBOL_RATE, 27500000) + P(DTV_INNER_FEC, FEC_AUTO) +
                        P(DTV_INVERSION, INVERSION_AUTO) + " " + std::to_string(DTV_TUNE) + "=0";
    EXPECT_EQ(dvb_.calls, (Lines{"13 FE_SET_VOLTAGE " + std::to_string(c.sec_voltage),
                                 "13 FE_SET_TONE " + std::to_string(c.sec_tone), props}));
  }
}

TEST_F(LinuxDvbTest, SwitchMessagesAndBursts) {
  std::unique_ptr<Receiver> r = OpenFirst();
  plat::SetSleepHook(
      [](unsigned ms, void* calls) {
        static_cast<Lines*>(calls)->push_back("sleep " + std::to_string(ms));
      },
      &dvb_.calls);
  const uint8_t msg[6] = {0xE0, 0x10, 0x38, 0xF7, 0x00, 0x11};
  const std::string v13 = "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_13);
  const std::string tone_off = "13 FE_SET_TONE " + std::to_string(SEC_TONE_OFF);
  const std::string tone_on = "13 FE_SET_TONE " + std::to_string(SEC_TONE_ON);
  // Nothing has set the supply since opening: the first message switches
  // it on for the switch, the others go straight out.
  r->SendDiSEqC(msg, 4, kNoBurst);
  r->SendDiSEqC(msg, 3, 0);
  r->SendDiSEqC(msg, 6, 0);
  r->SendDiSEqC(nullptr, 0, 0);
  r->SendDiSEqC(nullptr, 0, 1);
  // Too short or too long for the kernel's message, or no such burst.
  r->SendDiSEqC(msg, 2, 0);
  r->SendDiSEqC(msg, 7, 0);
  r->SendDiSEqC(nullptr, 0, 255);
  EXPECT_EQ(dvb_.calls, (Lines{v13, "sleep 100", "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F7",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38",
                               "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F7 00 11",
                               "13 FE_DISEQC_SEND_BURST " + std::to_string(SEC_MINI_A),
                               "13 FE_DISEQC_SEND_BURST " + std::to_string(SEC_MINI_B)}));

  // Tuned with the tone on: it is off around each message and back after.
  TuneRequest t;
  t.frequency_khz = 12380000;
  t.lnb_khz = 10750000;
  t.symbol_rate = 27500000;
  t.voltage = 18;
  t.tone = true;
  r->SetChannel(t);
  dvb_.calls.clear();
  r->SendDiSEqC(msg, 3, 0);
  r->SendDiSEqC(nullptr, 0, 1);
  EXPECT_EQ(dvb_.calls,
            (Lines{tone_off, "sleep 15", "13 FE_DISEQC_SEND_MASTER_CMD E0 10 38", "sleep 15",
                   tone_on, tone_off, "sleep 15",
                   "13 FE_DISEQC_SEND_BURST " + std::to_string(SEC_MINI_B), "sleep 15", tone_on}));

  // A supply switched off on purpose stays off.
  t.voltage = 0;
  t.tone = false;
  r->SetChannel(t);
  dvb_.calls.clear();
  r->SendDiSEqC(msg, 4, kNoBurst);
  EXPECT_EQ(dvb_.calls, (Lines{"13 FE_DISEQC_SEND_MASTER_CMD E0 10 38 F7"}));
  plat::SetSleepHook(nullptr, nullptr);
}

TEST_F(LinuxDvbTest, StatusReadsLockAndCarrierToNoise) {
  std::unique_ptr<Receiver> r = OpenFirst();
  const std::string status = "13 FE_READ_STATUS";
  const std::string cnr = "13 FE_GET_PROPERTY " + std::to_string(DTV_STAT_CNR);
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
    dvb_.cnr_scale = c.scale;
    dvb_.cnr_value = c.value;
    dvb_.read_snr_error = c.snr_error;
    dvb_.read_snr = c.read_snr;
    SignalState s;
    ASSERT_TRUE(r->ReadState(&s));
    EXPECT_EQ(s.locked, c.locked);
    EXPECT_EQ(s.snr_tenths, c.tenths) << c.value;
    EXPECT_EQ(s.snr_relative, c.relative);
    EXPECT_EQ(dvb_.calls, c.calls);
  }
  dvb_.status_error = EIO;
  SignalState s;
  EXPECT_FALSE(r->ReadState(&s));
}

TEST_F(LinuxDvbTest, RecordingFiltersTheWholeMultiplexAndReadsWithoutBlocking) {
  std::unique_ptr<Receiver> r = OpenFirst();
  std::vector<uint8_t> buffer(99828);
  EXPECT_EQ(r->Read(buffer.data(), 99828), 0);  // not recording: no call
  EXPECT_TRUE(dvb_.calls.empty());
  r->EnableIsoStream(3);
  r->RecordOnOff(true);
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
  const int expected[] = {188 * 100, 0, 0, 4096, 0, 0, 0};
  for (int e : expected) EXPECT_EQ(r->Read(buffer.data(), 99828), e);
  EXPECT_EQ(static_cast<LinuxDvbReceiver*>(r.get())->overflows(), 2u);
  Lines reads(7, "read 14 99828");
  EXPECT_EQ(dvb_.calls, reads);
  dvb_.calls.clear();
  r->RecordOnOff(false);
  EXPECT_EQ(dvb_.calls, (Lines{"15 DMX_STOP", "close 15", "close 14"}));
  EXPECT_EQ(r->Read(buffer.data(), 99828), 0);
  // Closing while recording stops it, then switches the LNB supply off.
  r->RecordOnOff(true);
  dvb_.calls.clear();
  r.reset();
  EXPECT_EQ(dvb_.calls,
            (Lines{"17 DMX_STOP", "close 17", "close 16",
                   "13 FE_SET_VOLTAGE " + std::to_string(SEC_VOLTAGE_OFF), "close 13"}));
}

}  // namespace
}  // namespace zv::ttusb
