// The simulated receiver and its dish, on a clock the test moves.
#include "devices/ttusb2acc/simulated/simulated_receiver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/si_tables.h"
#include "base/ts_analyser.h"
#include "devices/tsgen/ts_generator.h"
#include "devices/ttusb2acc/ttusb2acc.h"
#include "sourcehelper/positioner/positioner.h"
#include "tests/tsgen/clean_stream.h"

namespace zv::ttusb {
namespace {

// Astra and Hot Bird use different high oscillators, 10600 and 10750, so a wrong port shifts the
// frequency as well as the satellite. Burst A and port 4 have a single oscillator, and port 3 is
// left undefined.
constexpr char kDish[] =
    "[receiver]\nbackend=simulated\nrealtime=1\n"
    "[simulated]\nreceivers=3\nin_use=1\nother_type=2\nsnr=12.5\nunlocked_snr=1.5\n"
    "lock_loss=10000,3000\n"
    "[input port1]\nlnb=9750,10600,11700\nsatellite=Astra\n"
    "[input port2]\nlnb=9750,10750,11700\nsatellite=Hot Bird\n"
    "[input port4]\nlnb=5150\nsatellite=C Band\n"
    "[input burstA]\nlnb=10750\nsatellite=Thor\n"
    "[input burstB]\nlnb=9750,10600,11700\nsatellite=motor\n"
    "[satellite Astra]\nposition=19.2\ntransponder=11494 H 22000\ntransponder=12603 H 22000\n"
    "[satellite Hot Bird]\nposition=13.0\ntransponder=12380 H 27500\ntransponder=11747 V 27500\n"
    "[satellite Thor]\nposition=-0.8\ntransponder=12015 H 30000\n"
    "[satellite C Band]\nposition=-30.0\ntransponder=3900 R 27500\n"
    "[motor]\nsite=52.0,0.0\nangle=0.0\nspeed=2.0\n";

// The receiver gets its time from now_ through the lambda, so tests move it by hand and nothing
// waits. A case that needs an untouched receiver can call SetUp again.
class SimulatedReceiverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SettingsResult r = ParseReceiverSettings(kDish);
    ASSERT_EQ(r.error, "");
    settings_ = std::make_shared<const ReceiverSettings>(r.settings);
    receiver_ = std::make_unique<SimulatedReceiver>(settings_, 0, [this] { return now_; });
  }

  // Builds the committed switch message for ports 1 to 4. Switch(2, true, true) gives F0 + 4 + 2 +
  // 1 = F7: port 2, horizontal, high band.
  void Switch(int port, bool horizontal, bool tone) {
    uint8_t m[4] = {
        0xE0, 0x10, 0x38,
        static_cast<uint8_t>(0xF0 + 4 * (port - 1) + (horizontal ? 2 : 0) + (tone ? 1 : 0))};
    receiver_->SendDiSEqC(m, 4, kNoBurst);
  }
  void Send(std::vector<uint8_t> m) {
    receiver_->SendDiSEqC(m.data(), static_cast<int>(m.size()), 0);
  }
  // Takes MHz and thousands of symbols per second, as the settings text does. Both are multiplied
  // by 1000, giving kHz for the frequencies but single symbols for the rate.
  void Tune(int mhz, int sr, int lnb, bool tone, int voltage) {
    TuneRequest r;
    r.frequency_khz = static_cast<uint32_t>(mhz) * 1000;
    r.symbol_rate = static_cast<uint32_t>(sr) * 1000;
    r.lnb_khz = static_cast<uint32_t>(lnb) * 1000;
    r.tone = tone;
    r.voltage = voltage;
    receiver_->SetChannel(r);
  }
  SignalState State() {
    SignalState s;
    EXPECT_TRUE(receiver_->ReadState(&s));
    return s;
  }
  bool Locked() { return State().locked; }

  // Milliseconds. A tune made before the clock is moved happens at 1000, from where the lock loss
  // schedule counts.
  uint64_t now_ = 1000;
  std::shared_ptr<const ReceiverSettings> settings_;
  std::unique_ptr<SimulatedReceiver> receiver_;
};

TEST_F(SimulatedReceiverTest, LocksOnlyWhenSwitchLnbAndTuneSelectATransponder) {
  struct Case {
    const char* what;
    int port;  // 1-4, 5/6 burst A/B, 0 nothing sent
    int mhz, sr, lnb;
    bool tone;
    int voltage;
    bool locked;
  };
  // A lock needs the transponder's frequency to come out of the dish's own oscillator, not the one
  // in the request. With the tone off, 12380 - 10750 = 1630 is received through 9750 and means
  // 11380, where Hot Bird has nothing. The frequency may be off by 2 MHz but not by 4. For C band
  // the distance is 5150 - 3900 = 1250, and an oscillator of 12000 leaves 380, below the L band.
  const Case cases[] = {
      {"port 2, high band", 2, 12380, 27500, 10750, true, 18, true},
      {"wrong port", 1, 12380, 27500, 10750, true, 18, false},
      {"wrong polarity", 2, 12380, 27500, 10750, true, 13, false},
      {"no LNB supply", 2, 12380, 27500, 10750, true, 0, false},
      {"tone off: the low LO answers", 2, 12380, 27500, 10750, false, 18, false},
      {"low band, vertical", 2, 11747, 27500, 9750, false, 13, true},
      {"symbol rate off by 2%", 2, 12380, 27000, 10750, true, 18, false},
      {"frequency off by 2 MHz", 2, 12382, 27500, 10750, true, 18, true},
      {"frequency off by 4 MHz", 2, 12384, 27500, 10750, true, 18, false},
      {"port 1, Astra high band", 1, 12603, 22000, 10600, true, 18, true},
      {"C band, LO above the signal", 4, 3900, 27500, 5150, false, 13, true},
      {"burst A, single LO", 5, 12015, 30000, 10750, false, 18, true},
      {"burst A, the tone does not matter", 5, 12015, 30000, 10750, true, 18, true},
      {"no switch message yet", 0, 12380, 27500, 10750, true, 18, false},
      {"IF outside the L band", 2, 12380, 27500, 12000, true, 18, false},
  };
  for (const Case& c : cases) {
    SetUp();  // a fresh receiver: no switch position yet
    // The option bits follow the row's voltage and tone, so a wrong polarity is wrong in the
    // message and the supply alike. Port 0 sends nothing.
    if (c.port >= 1 && c.port <= 4) Switch(c.port, c.voltage == 18, c.tone);
    // Ports 5 and 6 become bursts 0 and 1.
    if (c.port >= 5) receiver_->SendDiSEqC(nullptr, 0, c.port - 5);
    Tune(c.mhz, c.sr, c.lnb, c.tone, c.voltage);
    SignalState s = State();
    EXPECT_EQ(s.locked, c.locked) << c.what;
    // The settings' snr=12.5 and unlocked_snr=1.5 in tenths.
    EXPECT_EQ(s.snr_tenths, c.locked ? 125 : 15) << c.what;
  }
}

TEST_F(SimulatedReceiverTest, LosesLockOnScheduleAndEligibilityFollowsTheSettings) {
  Switch(2, true, true);
  Tune(12380, 27500, 10750, true, 18);
  const struct {
    uint64_t at;
    bool locked;
  } times[] = {{1000, true}, {10999, true}, {11000, false}, {13999, false}, {14000, true}};
  // Locked at 1000, lost 10000 ms later for 3000 ms: the gap includes 11000 and ends just before
  // 14000.
  for (const auto& t : times) {
    now_ = t.at;
    EXPECT_EQ(Locked(), t.locked) << t.at;
  }
  SimulatedBackend backend(*settings_);
  ASSERT_EQ(backend.Count(), 3);
  EXPECT_EQ(backend.Open(3), nullptr);
  const struct {
    int index;
    int type;
    uint32_t status;
  } receivers[] = {{0, kFrontendDvbS, 0}, {1, kFrontendDvbS, kStatusInUse}, {2, 0, 0}};
  // A receiver in use still opens and says so in its status word, while one of another type opens
  // with a type that is not DVB-S. Neither is a null pointer, unlike an index past the end.
  for (const auto& r : receivers) {
    std::unique_ptr<Receiver> opened = backend.Open(r.index);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->FrontendType(), r.type);
    EXPECT_EQ(opened->StatusWord(), r.status);
  }
}

TEST_F(SimulatedReceiverTest, StreamsTheTransponderAtItsBitrateInReadsOfAtMostTheAskedSize) {
  Switch(2, true, true);
  Tune(12380, 27500, 10750, true, 18);
  std::vector<uint8_t> buffer(99828);
  // Nothing before recording with the isochronous stream on.
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 0);
  receiver_->EnableIsoStream(3);
  receiver_->RecordOnOff(true);
  // Being able to record is not enough: bytes are earned by time passing, and the clock has not
  // moved yet.
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 0);  // no time has passed
  zv::ts::StreamAnalyser analyser;
  uint64_t total = 0;
  for (int step = 0; step < 200; ++step) {
    now_ += 10;
    // 1000 is no multiple of 188, so these reads end inside packets and the next has to go on at
    // the exact byte. The analyser gets the pieces in order and would notice a slip.
    int asked = step % 2 == 0 ? 99828 : 1000;
    int n;
    while ((n = receiver_->Read(buffer.data(), asked)) > 0) {
      ASSERT_LE(n, asked);
      analyser.Feed(buffer.data(), static_cast<size_t>(n));
      total += static_cast<uint64_t>(n);
    }
  }
  // Two seconds at 38014705 bit/s.
  EXPECT_EQ(total, 38014705ull / 8 * 2000 / 1000);
  const zv::ts::StreamSummary& s = analyser.summary();
  zv::test::ExpectCleanStream(s);
  EXPECT_EQ(s.service_names.at(1), "Hot Bird 12380H 1");
  // Unlocked: silence, and no burst of stale bytes when the lock returns.
  Switch(1, true, true);
  // The clock stands at 4000 after this, well before the scheduled loss at 11000, so the switch
  // alone causes the silence.
  now_ += 1000;
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 0);
  Switch(2, true, true);
  // The first read with the lock back restarts the count and gives nothing. The unlocked second
  // must not be paid out later.
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 0);
  now_ += 1;
  // 4751838 / 1000 = 4751 bytes for one millisecond.
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 38014705 / 8 / 1000);
  // Recording off: nothing more.
  receiver_->RecordOnOff(false);
  now_ += 100;
  EXPECT_EQ(receiver_->Read(buffer.data(), 99828), 0);
}

TEST_F(SimulatedReceiverTest, FastModeFillsEveryReadAndCorruptsWhenAsked) {
  SettingsResult r = ParseReceiverSettings(
      std::string(kDish) + "[receiver]\nrealtime=0\n[simulated]\ncorrupt_every=100\n");
  ASSERT_EQ(r.error, "");
  // Built from the fixture's text with [receiver] and [simulated] opened a second time. That is
  // allowed for these sections, and the later realtime=0 replaces the 1.
  SimulatedReceiver fast(std::make_shared<const ReceiverSettings>(r.settings), 0,
                         [this] { return now_; });
  // Port 2, horizontal, high band, as Switch(2, true, true) builds it for the fixture's own
  // receiver.
  uint8_t m[4] = {0xE0, 0x10, 0x38, 0xF7};
  fast.SendDiSEqC(m, 4, kNoBurst);
  TuneRequest t;
  t.frequency_khz = 12380000;
  t.symbol_rate = 27500000;
  t.lnb_khz = 10750000;
  t.tone = true;
  t.voltage = 18;
  fast.SetChannel(t);
  fast.EnableIsoStream(3);
  fast.RecordOnOff(true);
  std::vector<uint8_t> buffer(188 * 1000);
  // The clock is not moved at all, so a full buffer shows that this mode does not depend on time.
  ASSERT_EQ(fast.Read(buffer.data(), static_cast<int>(buffer.size())), 188 * 1000);
  zv::ts::StreamAnalyser analyser;
  analyser.Feed(buffer.data(), buffer.size());
  EXPECT_EQ(analyser.summary().sync_errors, 10u);
  // The damage hits the sync byte of packets 99, 199 and so on up to 999, ten in the buffer, which
  // is what the analyser counted.
  for (size_t p = 0; p < 1000; ++p) EXPECT_EQ(buffer[p * 188] == 0x47, (p + 1) % 100 != 0) << p;
}

TEST(MotorAngle, MatchesTheKnownPointingsAndDecodesGoToBytes) {
  // Arguments are site latitude, site longitude and satellite position, with north and east
  // positive. The angle is larger than the difference in longitude, 21.12 for 19.2, because the
  // dish stands on the surface, nearer to the orbit than the Earth's centre.
  EXPECT_NEAR(MotorAngleFor(52.0, 0.0, 19.2), 21.12, 0.005);
  EXPECT_NEAR(MotorAngleFor(52.0, 0.0, -30.0), -32.90, 0.005);
  EXPECT_NEAR(MotorAngleFor(45.0, 10.0, 13.0), 3.36, 0.005);
  // South of the equator the mount faces north: the motor turns by the same
  // angle as at the mirrored northern site, the other way.
  for (double d : {-40.0, -12.0, 0.5, 12.0, 40.0}) {
    // Mirrored sites must agree almost exactly, so the tolerance is far tighter than for the
    // pointings, which are given to two decimals.
    EXPECT_NEAR(MotorAngleFor(-34.0, 18.0, 18.0 + d), -MotorAngleFor(34.0, 18.0, 18.0 + d), 1e-9)
        << d;
  }
  EXPECT_NEAR(MotorAngleFor(-34.0, 0.0, 12.0), -13.70, 0.005);
  EXPECT_NEAR(MotorAngleFor(-33.87, 151.21, 128.0), 26.41, 0.005);
  // The first nibble gives the direction, E positive and D negative. The next two are whole
  // degrees and the last counts sixteenths: E1 52 is 0x15 = 21 and 2/16, so 21.125; D2 0E is 0x20
  // = 32 and 14/16, so -32.875. Sixteenths are exact in a double, which permits comparing for
  // equality.
  const struct {
    uint8_t b1, b2;
    double degrees;
  } bytes[] = {{0xE1, 0x52, 21.125}, {0xD2, 0x0E, -32.875}, {0xE0, 0x35, 3.3125},
               {0xD0, 0x00, 0.0},    {0xE1, 0x00, 16.0},    {0xE2, 0x00, 32.0}};
  for (const auto& b : bytes) EXPECT_DOUBLE_EQ(DecodeGoToAngle(b.b1, b.b2), b.degrees);
}

TEST_F(SimulatedReceiverTest, MotorFollowsGoToDriveLimitsAndMemories) {
  receiver_->SendDiSEqC(nullptr, 0, 1);  // burst B: the motor's input
  Tune(12603, 22000, 10600, true, 18);   // Astra 19.2E, at motor angle 21.12
  EXPECT_FALSE(Locked());
  // The clock stands still, so a go-to arrives at once; the motor's speed matters for the drives
  // further down. The 0.005 degrees between this and the true pointing do not cost the lock.
  Send({0xE0, 0x31, 0x6E, 0xE1, 0x52});  // go to 21.125
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 21.125);
  EXPECT_TRUE(Locked());
  Send({0xE0, 0x31, 0x6A, 0x05});  // store as 5
  // Position 0 is the reference and needs no storing, in contrast to the empty memory 9 below,
  // which is ignored.
  Send({0xE0, 0x31, 0x6B, 0x00});  // reference position 0
  EXPECT_FALSE(Locked());
  Send({0xE1, 0x31, 0x6B, 0x05});  // a repeat goes there too
  EXPECT_TRUE(Locked());
  Send({0xE0, 0x31, 0x6B, 0x09});  // an empty memory: stays
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 21.125);

  // Steps of 1/8 degree: four west, then back east.
  Send({0xE0, 0x31, 0x69, 0xFC});
  // A drive byte of FC is 256 - 4, four steps: 21.125 - 4/8 = 20.625. Half a degree is enough to
  // lose the satellite.
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 20.625);
  EXPECT_FALSE(Locked());
  Send({0xE0, 0x31, 0x68, 0xFC});
  EXPECT_TRUE(Locked());

  // A continuous drive west at 2 degrees/s, halted after 1.5 s.
  Send({0xE0, 0x31, 0x69, 0x00});
  now_ += 1500;
  // A drive byte of 00 runs until halted: 21.125 - 1.5 s * 2 = 18.125. The position is worked out
  // from the clock while the drive goes on, before the halt arrives.
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 18.125);
  Send({0xE0, 0x31, 0x60});
  // Time passing after the halt must not move the dish.
  now_ += 5000;
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 18.125);
  // West limit here; a timed drive of 3 s west stops at it, east goes on.
  Send({0xE0, 0x31, 0x67});
  Send({0xE0, 0x31, 0x69, 0x03});
  now_ += 3000;
  // Small drive bytes are seconds. Three of them at 2 degrees/s would reach 12.125 without the
  // limit.
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 18.125);
  Send({0xE0, 0x31, 0x68, 0x02});
  now_ += 10000;
  // Two seconds east add 4 degrees, and the drive ends by itself although ten seconds have passed.
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 22.125);
  // Limits off: the go-to reaches below the old limit.
  Send({0xE0, 0x31, 0x63});
  Send({0xE0, 0x31, 0x6E, 0xD0, 0x00});
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 0.0);
  // The positioner's address only: a switch message does not move it.
  Send({0xE0, 0x10, 0x6E, 0xE1, 0x52});
  EXPECT_DOUBLE_EQ(receiver_->MotorAngle(), 0.0);
}

// A motorised dish at Sydney, driven the way the positioner drives it: the
// angle and bytes of the positioner's own rule, the go-to message sent three
// times. Each satellite is received after its go-to and the other is not.
TEST(SouthernMount, PositionerGoToEndsOnTheSatelliteAsked) {
  SettingsResult r = ParseReceiverSettings(
      "[receiver]\nbackend=simulated\nrealtime=0\n"
      "[input burstA]\nlnb=9750,10600,11700\nsatellite=motor\n"
      "[satellite Optus 160E]\nposition=160.0\ntransponder=12407 H 22500\n"
      "[satellite JCSAT 128E]\nposition=128.0\ntransponder=12538 V 21096\n"
      "[motor]\nsite=-33.87,151.21\nangle=0.0\nspeed=2.0\n");
  ASSERT_EQ(r.error, "");
  auto settings = std::make_shared<const ReceiverSettings>(r.settings);
  uint64_t now = 1000;
  SimulatedReceiver receiver(settings, 0, [&now] { return now; });
  receiver.SendDiSEqC(nullptr, 0, 0);  // burst A: the motor's input
  // The position is in thousandths because the positioner's rule takes integers in that unit,
  // whereas the settings and MotorAngleFor use degrees.
  struct Target {
    int orbital;  // thousandths of a degree
    int mhz, sr, voltage;
  };
  // The two differ in polarity and frequency, so a lock on one can't be mistaken for the other.
  const Target optus{160000, 12407, 22500, 18}, jcsat{128000, 12538, 21096, 13};
  // Retunes and then reads the lock. It leaves the receiver on the target asked about last, which
  // does no harm as each question tunes anew.
  auto locked_on = [&](const Target& t) {
    TuneRequest request;
    request.frequency_khz = static_cast<uint32_t>(t.mhz) * 1000;
    request.symbol_rate = static_cast<uint32_t>(t.sr) * 1000;
    request.lnb_khz = 10600000;
    request.tone = true;
    request.voltage = t.voltage;
    receiver.SetChannel(request);
    SignalState state;
    EXPECT_TRUE(receiver.ReadState(&state));
    return state.locked;
  };
  // At angle 0 the dish points between the two, so a later lock has to come from the go-to.
  EXPECT_FALSE(locked_on(optus));
  EXPECT_FALSE(locked_on(jcsat));
  // Optus comes twice so that it is also reached from the other side, after JCSAT.
  for (const Target* t : {&optus, &jcsat, &optus}) {
    SCOPED_TRACE(t->orbital);
    const double angle = zv::pos::USALSAngle(-33870, 151210, t->orbital);
    const zv::pos::USALSBytes bytes = zv::pos::EncodeUSALSAngle(angle);
    // First transmission, repeat, and a first one again. The angle is absolute, so repeated
    // messages end in the same place.
    for (uint8_t framing : {0xE0, 0xE1, 0xE0}) {
      const zv::pos::DiSEqCMessage m = zv::pos::GoToAngleMessage(framing, bytes);
      receiver.SendDiSEqC(m.bytes, m.length, kNoBurst);
    }
    EXPECT_TRUE(locked_on(*t));
    EXPECT_FALSE(locked_on(t == &optus ? jcsat : optus));
  }
  // Optus lies east of Sydney: the motor turns "west" (D0) to face it.
  EXPECT_LT(receiver.MotorAngle(), 0.0);
}

TEST(DeviceLibrary, ClassesReachTheInstalledBackend) {
  SettingsResult r = ParseReceiverSettings(kDish);
  ASSERT_EQ(r.error, "");
  // The backend is shared by the whole process: the classes below are given no reference to it,
  // and find it and the open device by themselves.
  InstallBackend(std::make_unique<SimulatedBackend>(r.settings));
  EXPECT_EQ(CDVBCommon::GetNumberOfDevices(), 3);
  CDVBFrontend fe;
  CDVBBoardControl board;
  int locked = 7;
  // fe and board exist before a device is open, and calls on them must answer with an error until
  // then. The buffer can be null for the same reason.
  EXPECT_EQ(fe.GetState(locked, nullptr, nullptr), DVB_ERR_NOTOPEN);
  EXPECT_EQ(board.TSRecordRead(nullptr, 10), -1);
  ASSERT_EQ(CDVBCommon::OpenDevice(1, "Zarvelon", 1), 1);
  EXPECT_EQ(fe.Init(), DVB_ERR_NONE);
  EXPECT_EQ(fe.m_dwStatus, kStatusInUse);
  EXPECT_EQ(fe.GetType(), TT_FE_DVBS);
  // Moves on to another device without closing the first. The same fe then serves the new one, and
  // Init reads its status afresh.
  ASSERT_EQ(CDVBCommon::OpenDevice(0, "Zarvelon", 1), 1);
  fe.Init();
  EXPECT_EQ(fe.m_dwStatus, 0u);
  uint8_t msg[4] = {0xE0, 0x10, 0x38, 0xF7};
  EXPECT_EQ(fe.SendDiSEqCMsg(msg, 4, 255), DVB_ERR_NONE);
  _CHANNEL_TYPE ch = {12380000, 2, 27500000, 10750000, 1, 18, 0, 0};
  fe.SetChannel(ch, 0);
  _SIGNAL_TYPE signal = {};
  EXPECT_EQ(fe.GetState(locked, &signal, nullptr), DVB_ERR_NONE);
  // It was set to 7 above, so a value left unwritten can't pass for a lock.
  EXPECT_EQ(locked, 1);
  EXPECT_EQ(signal.wSNR, 125);
  EXPECT_EQ(CDVBCommon::OpenDevice(3, "Zarvelon", 1), 0);
  CDVBCommon::CloseDevice();
  // Comes after CloseDevice, so no device is left open on a backend that is being removed, and
  // later tests in this process start without one.
  InstallBackend(nullptr);
  EXPECT_EQ(CDVBCommon::GetNumberOfDevices(), 0);
}

}  // namespace
}  // namespace zv::ttusb

namespace zv::ttusb {
namespace {

// Index 0 makes 10778 V the transponder being sent. The tables in its stream have to describe the
// other two as well, which is how a scan finds them.
TEST(SatelliteMultiplexConfig, EachTransponderAnnouncedWithItsTuning) {
  Satellite thor{"Thor", -0.8, {{10778, 'V', 30000}, {11216, 'H', 24500}, {12380, 'V', 28000}}};
  zv::ts::TransportStreamGenerator generator(SatelliteMultiplexConfig(thor, 0));
  std::vector<uint8_t> stream(188 * 3000);
  generator.Fill(stream.data(), 3000);
  zv::ts::ServiceInformationCollector si;
  si.Feed(stream.data(), stream.size());

  ASSERT_TRUE(si.nit_actual());
  EXPECT_EQ(si.nit_actual()->network_name, "Thor");
  // Two of the three transponders. The third is held back so that a receiver must read NIT other
  // to learn of it.
  ASSERT_EQ(si.nit_actual()->transports.size(), 2u);
  const zv::ts::SatelliteDelivery& d = *si.nit_actual()->transports[1].satellite;
  EXPECT_EQ(d.frequency_khz, 11216000u);
  // -0.8 becomes 8 tenths with the sign carried by the east flag.
  EXPECT_EQ(d.orbital_position, 8);
  EXPECT_FALSE(d.east);
  EXPECT_EQ(d.polarisation, 0);
  EXPECT_EQ(d.symbol_rate, 24500000u);
  // Code 3 is rate 3/4, and polarisation 0 above is linear horizontal, matching 11216 H.
  EXPECT_EQ(d.fec_inner, 3);
  // The last transponder only in NIT other, with its own network.
  ASSERT_EQ(si.nit_other().size(), 1u);
  const zv::ts::NitTable& extra = si.nit_other().begin()->second;
  EXPECT_EQ(extra.network_name, "Thor Extra");
  EXPECT_EQ(extra.transports.at(0).satellite->frequency_khz, 12380000u);
  ASSERT_TRUE(si.sdt_actual());
  EXPECT_EQ(si.sdt_actual()->services.at(1).service_name, "Thor 10778V 2");
  // One service table for each transponder other than the one sent, the one from NIT other
  // included.
  EXPECT_EQ(si.sdt_other().size(), 2u);
}

}  // namespace
}  // namespace zv::ttusb
