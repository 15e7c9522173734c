// The seam between the DVB source plug-in and a front end:
// what a tune asks for, what a front end reports, and a backend that lists
// and opens front ends. Two backends sit behind it: the kernel's DVB API v5
// (linux_frontend.h, Linux only) and a simulated multi-standard front end
// with a table of transmitters (simulated_frontend.h, every target).
//
// Units are the kernel's: frequencies and bandwidths in Hz (for satellite
// the intermediate frequency the tuner takes), symbol rates in symbols/s. A Frontend is used from the host's thread, a scan's thread and
// the stream thread; every implementation guards its own state.
#ifndef ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_H_
#define ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "devices/satbus/sat_bus.h"

namespace zv::dvbfe {

// The delivery systems a front end may list. kQam is North American cable
// (ITU J.83 annex B); kDvbC is annex A (and annex C where asked for 6 MHz).
enum class System { kDvbT, kDvbT2, kDvbC, kDvbCAnnexC, kAtsc, kQam, kIsdbT, kDvbS, kDvbS2 };

// What the user picks: one word per dialog of the helper (DVB-S: the DVB-S
// or the advanced satellite dialog).
enum class Standard { kDvbT, kDvbC, kAtsc, kQam, kIsdbT, kDvbS };
inline constexpr Standard kStandards[] = {Standard::kDvbT, Standard::kDvbC,  Standard::kAtsc,
                                          Standard::kQam,  Standard::kIsdbT, Standard::kDvbS};
inline constexpr int kStandardCount = 6;

// "dvbt", "dvbc", "atsc", "qam", "isdbt", "dvbs" (case-insensitive); false otherwise.
bool ParseStandard(std::string_view word, Standard* standard);
const char* StandardWord(Standard standard);
// "DVB-T", "DVB-C", "ATSC", "QAM", "ISDB-T", "DVB-S"
const char* StandardName(Standard standard);
// "dvbt", "dvbt2", "dvbc", "dvbc-c", "atsc", "qam", "isdbt", "dvbs", "dvbs2"
bool ParseSystem(std::string_view word, System* system);
const char* SystemWord(System system);
bool IsSatellite(System system);
// Whether a front end listing `systems` can receive the standard.
bool Receives(const std::vector<System>& systems, Standard standard);

enum class Modulation {
  kAuto, kQam16, kQam32, kQam64, kQam128, kQam256, kVsb8,
  kQpsk, kPsk8, kApsk16, kApsk32,
};
// "qam16" .. "vsb8", "qpsk", "8psk", "16apsk", "32apsk", "" auto
bool ParseModulation(std::string_view word, Modulation* modulation);
// "QAM-16" .. "8VSB", "QPSK", "8PSK", "16APSK", "32APSK", "auto"
const char* ModulationName(Modulation modulation);

// Satellite inner code rates.
enum class CodeRate { kAuto, k1_2, k2_3, k3_4, k5_6, k7_8, k8_9, k3_5, k4_5, k9_10 };
// "1/2" .. "auto"
bool ParseCodeRate(std::string_view word, CodeRate* rate);
const char* CodeRateName(CodeRate rate);

enum class Inversion { kAuto, kOff, kOn };

struct TuneRequest {
  System system = System::kDvbT;
  uint32_t frequency_hz = 0;  // satellite: where the tuner sits on the cable
  uint32_t bandwidth_hz = 0;  // DVB-T/T2 and ISDB-T; 0 for the others
  uint32_t symbol_rate = 0;   // DVB-C, DVB-S/S2
  Modulation modulation = Modulation::kAuto;
  Inversion inversion = Inversion::kAuto;
  // Satellite: the inner code rate (roll-off and pilots are left to the
  // demodulator, and DVB-S2 takes every stream), and what goes down the
  // cable first: the switch or single-cable sequence, DTV_CLEAR first.
  CodeRate code_rate = CodeRate::kAuto;
  satbus::Sequence bus;
};

// A figure as the driver gives it: in decibels (cnr: dB, strength: dBm),
// relative (0..65535), or not at all.
struct Figure {
  enum class Scale { kNone, kDecibel, kRelative };
  Scale scale = Scale::kNone;
  double decibels = 0;    // kDecibel
  uint32_t relative = 0;  // kRelative
};

struct FrontendStatus {
  bool signal = false;
  bool carrier = false;
  bool locked = false;
  bool analog_only = false;  // an analogue carrier and nothing digital
  Figure strength;
  Figure cnr;
  // Post-Viterbi (post-inner-code) bit errors over bits counted; bit_count
  // 0 when the driver gives no such count.
  uint64_t bit_errors = 0;
  uint64_t bit_count = 0;
  bool has_block_errors = false;
  uint64_t block_errors = 0;  // uncorrected blocks
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Starts tuning; the caller waits for lock by polling ReadStatus. False
  // when the front end refused the request.
  virtual bool Tune(const TuneRequest& request) = 0;
  // False when the front end cannot be asked (it has gone).
  virtual bool ReadStatus(FrontendStatus* status) = 0;
  // Power for an active antenna, where the adapter can supply it.
  virtual void SetAntennaPower(bool on) = 0;
  // Steps on a satellite cable outside a tune (a positioner's messages);
  // false when the front end refused them.
  virtual bool SendBus(const satbus::Sequence& steps) = 0;
  virtual bool StartStream() = 0;
  virtual void StopStream() = 0;
  // Bytes read into buffer; 0 when nothing is there yet; -1 when the
  // device has gone and no more will come.
  virtual int Read(uint8_t* buffer, int size) = 0;
};

struct FrontendInfo {
  std::string id;    // "adapter0/frontend0"
  std::string name;  // the driver's name of the front end
  std::vector<System> systems;
  bool antenna_power = false;
  // What the demodulator can find out alone (FE_CAN_QAM_AUTO,
  // FE_CAN_INVERSION_AUTO); many cable and ATSC demodulators cannot.
  bool qam_auto = true;
  bool inversion_auto = true;
};

class FrontendBackend {
 public:
  virtual ~FrontendBackend() = default;
  virtual std::vector<FrontendInfo> List() = 0;
  // Null when it cannot be opened.
  virtual std::unique_ptr<Frontend> Open(const FrontendInfo& info) = 0;
};

}  // namespace zv::dvbfe

#endif  // ZARVELON_DEVICES_DVBFRONTEND_FRONTEND_H_
