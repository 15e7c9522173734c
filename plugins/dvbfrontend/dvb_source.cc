/*
 * Tunes a digital television front end and feeds its stream to the host. Configure supplies the
 * backend and must come before Init, which opens a front end that receives the wanted standard.
 * ParseCommandLine keeps its values aside, TuneDialog writes them into the shared context or opens
 * a dialog, and Tune turns the context into a list of requests tried in order. Start then runs
 * Body on the stream thread until Stop. tune_lock_ keeps Tune, SendDiSEqC, DeInit and the refresh
 * in GetSignalString apart; the stream thread does not take it.
 */
#include "plugins/dvbfrontend/dvb_source.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::dvbsrc {
namespace {

using dvbfe::Figure;
using dvbfe::FrontendStatus;
using dvbfe::Standard;
using dvbfe::System;
using dvbfe::TuneRequest;

// The pause between two status reads while waiting for a lock.
constexpr unsigned kPollMs = 10;
// The pause after a read that brought no data, so the stream loop does not spin.
constexpr unsigned kEmptyReadMs = 5;
// The position is the context's nQAMMode, 0 to 4. The names in QamName and the 16 << i test in
// ParseCommandLine rely on the same order, so the three change together.
constexpr dvbfe::Modulation kQamModes[] = {dvbfe::Modulation::kQam16, dvbfe::Modulation::kQam32,
                                           dvbfe::Modulation::kQam64, dvbfe::Modulation::kQam128,
                                           dvbfe::Modulation::kQam256};

// The limits named here are enforced by ParseCommandLine and ParseSatelliteWords; a change to one
// side needs the other.
constexpr char kUsageText[] =
    "Usage for this source: dvbt|dvbc|atsc|qam|isdbt {freq {bw|sr {qam}}}\n\n"
    "dvbt freq bw = frequency in kHz, bandwidth 6, 7 or 8 MHz (8 when left out)\n"
    "dvbc freq sr qam = frequency in kHz, symbol rate in ksymbols/s, 16 to 256 (auto when "
    "left out)\n"
    "atsc freq, qam freq, isdbt freq = frequency in MHz\n"
    "dvbs|dvbs2|adv freq pol sr lnbf 22khz {input {mod {fec}}} = frequency in MHz, polarity "
    "h/v (1/0, -1 no LNB power), symbol rate in ksymbols/s, LNB frequency in MHz, 22 kHz tone "
    "0/1, input 0-20, modulation qpsk, 8psk, 16apsk or 32apsk, code rate such as 3/4 or auto\n"
    "A delivery system alone opens its tune dialog (adv: the advanced one).";

// The modes tried one after the other where the front end cannot find the
// modulation itself: what North American cable and European cable carry.
constexpr dvbfe::Modulation kAnnexBModes[] = {dvbfe::Modulation::kQam256,
                                              dvbfe::Modulation::kQam64};
// Used for DVB-S2 when neither the user nor the front end settles the modulation.
constexpr dvbfe::Modulation kSatelliteModes[] = {
    dvbfe::Modulation::kQpsk, dvbfe::Modulation::kPsk8, dvbfe::Modulation::kApsk16,
    dvbfe::Modulation::kApsk32};
// The order is the order of trying, and a mode that fails costs a wait in WaitForLock before the
// next one starts, so the position decides how soon a mode is reached.
constexpr dvbfe::Modulation kAnnexAModes[] = {
    dvbfe::Modulation::kQam64, dvbfe::Modulation::kQam256, dvbfe::Modulation::kQam128,
    dvbfe::Modulation::kQam16, dvbfe::Modulation::kQam32};

// Takes the request by value, so the caller's copy keeps its modulation. With automatic set it
// appends one kAuto request; otherwise one per mode, so kAnnexBModes adds two that differ in
// modulation alone.
template <size_t N>
void PushModes(TuneRequest r, bool automatic, const dvbfe::Modulation (&modes)[N],
               std::vector<TuneRequest>* requests) {
  if (automatic) {
    r.modulation = dvbfe::Modulation::kAuto;
    requests->push_back(r);
    return;
  }
  for (dvbfe::Modulation m : modes) {
    r.modulation = m;
    requests->push_back(r);
  }
}

// Anything outside the five modes, kAuto included, reads as "QAM auto".
const char* QamName(dvbfe::Modulation m) {
  constexpr const char* kNames[] = {"QAM-16", "QAM-32", "QAM-64", "QAM-128", "QAM-256"};
  for (int i = 0; i < 5; ++i)
    if (kQamModes[i] == m) return kNames[i];
  return "QAM auto";
}

bool Lists(const std::vector<System>& systems, System s) {
  for (System x : systems)
    if (x == s) return true;
  return false;
}

// Gives the position in kStandards, which is also the position in dialogs_. A standard that is not
// listed falls back to entry 0.
int StandardIndex(Standard s) {
  for (int i = 0; i < dvbfe::kStandardCount; ++i)
    if (dvbfe::kStandards[i] == s) return i;
  return 0;
}

// Decimal integers separated by blanks; false at a word that is not one.
bool ReadIntegers(const char* p, std::vector<int>* out) {
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return true;
    // strtol reports overflow through errno and does not clear it on success, so an old ERANGE
    // would reject a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    // end == p means no digits were found. The INT_MIN and INT_MAX tests matter where long is
    // wider than int; ERANGE covers the case where it is not.
    if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    // A number must end at a blank or at the end of the text, so "8MHz" and "3/4" are refused.
    // Numbers read before the bad word stay in out, so a caller must drop the list on false.
    if (*end != '\0' && *end != ' ' && *end != '\t') return false;
    out->push_back(static_cast<int>(v));
    p = end;
  }
}

std::string FigureText(const Figure& f, const char* unit) {
  char text[48];
  if (f.scale == Figure::Scale::kDecibel) {
    FormatText(text, sizeof text, "%.1f %s", f.decibels, unit);
  } else if (f.scale == Figure::Scale::kRelative) {
    // A relative figure runs up to 0xFFFF for 100%. The division drops the fraction: 32768 * 100 /
    // 65535 gives 50.
    FormatText(text, sizeof text, "%u%% (relative)", f.relative * 100u / 0xFFFFu);
  } else {
    return "n/a";
  }
  return text;
}

// Splits at blanks and tabs; a text with nothing else in it gives an empty list.
std::vector<std::string> Words(const char* p) {
  std::vector<std::string> words;
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return words;
    const char* end = p;
    while (*end != '\0' && *end != ' ' && *end != '\t') ++end;
    words.emplace_back(p, static_cast<size_t>(end - p));
    p = end;
  }
}

// Accepts one integer from lo to hi, both included. An empty word yields no number and fails the
// size test, and *out is left alone on failure.
bool WholeNumber(const std::string& word, int lo, int hi, int* out) {
  std::vector<int> n;
  if (!ReadIntegers(word.c_str(), &n) || n.size() != 1 || n[0] < lo || n[0] > hi) return false;
  *out = n[0];
  return true;
}

// "freq pol sr lnbf 22khz {input {mod {fec}}}", as the USB receiver's
// command line with the satellite delivery words after it.
bool ParseSatelliteWords(const char* text, bool s2, ParsedTuning* t, SatelliteChoice* choice) {
  const std::vector<std::string> w = Words(text);
  // The word "dvbs2" is a choice in itself and holds even when no tuning follows it, whereas
  // "dvbs" leaves both generations open.
  choice->given = s2;
  choice->system = s2 ? SatelliteChoice::kS2 : SatelliteChoice::kEither;
  // A delivery system alone is valid: t->given stays unset, which later makes TuneDialog open the
  // dialog.
  if (w.empty()) return true;
  // Five words are required. The last three are optional but positional, so a code rate needs an
  // input and a modulation before it.
  if (w.size() < 5 || w.size() > 8) return false;
  if (!WholeNumber(w[0], 1, 100000, &t->frequency)) return false;
  const std::string pol = Lower(w[1]);
  // Left circular shares the value of horizontal and right circular that of vertical.
  // BuildSatelliteRequests turns 1 into 18 V, 0 into 13 V and -1 into no voltage.
  if (pol == "h" || pol == "l" || pol == "1") {
    t->polarity = 1;
  } else if (pol == "v" || pol == "r" || pol == "0") {
    t->polarity = 0;
  } else if (pol == "-1") {
    t->polarity = -1;
  } else {
    return false;
  }
  // An LNB frequency of 0 is allowed; the first word then counts as the intermediate frequency
  // itself.
  if (!WholeNumber(w[2], 1, 100000, &t->symbol_rate) || !WholeNumber(w[3], 0, 100000, &t->lnb) ||
      !WholeNumber(w[4], 0, 1, &t->tone))
    return false;
  if (w.size() > 5 && !WholeNumber(w[5], 0, 20, &t->input)) return false;
  if (w.size() > 6) {
    // ParseModulation may know cable modes too, so the result is narrowed to the four satellite
    // ones.
    if (!dvbfe::ParseModulation(w[6], &choice->modulation) ||
        (choice->modulation != dvbfe::Modulation::kQpsk &&
         choice->modulation != dvbfe::Modulation::kPsk8 &&
         choice->modulation != dvbfe::Modulation::kApsk16 &&
         choice->modulation != dvbfe::Modulation::kApsk32))
      return false;
    // Marks the choice as the user's, so BuildSatelliteRequests prefers it to the advanced
    // dialog's fields.
    choice->given = true;
    // Only DVB-S2 has more than QPSK.
    if (choice->modulation != dvbfe::Modulation::kQpsk) choice->system = SatelliteChoice::kS2;
  }
  if (w.size() > 7 && !dvbfe::ParseCodeRate(w[7], &choice->code_rate)) return false;
  // Set last, once the words have passed. On an earlier false the struct may be partly filled, and
  // ParseCommandLine drops it.
  t->given = true;
  return true;
}

}  // namespace

// The table is taken as a reference to an array of exactly kStandardCount entries, so one of
// another length does not compile. Its order must be that of kStandards, because StandardIndex
// picks the entry.
DvbSource::DvbSource(const DialogCall (&dialogs)[dvbfe::kStandardCount], DialogCall advanced)
    : advanced_dialog_(advanced) {
  for (int i = 0; i < dvbfe::kStandardCount; ++i) dialogs_[i] = dialogs[i];
}

void DvbSource::Configure(dvbfe::FrontendBackend* backend, const SourceOptions& options) {
  // Held as a plain pointer, so the backend must outlive its use here.
  backend_ = backend;
  options_ = options;
}

// Opens the first suitable front end for options_.standard. The old one is released first, so its
// device is no longer held when the next is opened. On false frontend_ is null.
bool DvbSource::SelectFrontend(SourceContext* ctx) {
  frontend_.reset();
  info_ = dvbfe::FrontendInfo();
  if (backend_ == nullptr) return false;
  for (const dvbfe::FrontendInfo& info : backend_->List()) {
    if (!dvbfe::Receives(info.systems, options_.standard)) continue;
    if (!options_.device.empty()) {
      // A device named in the options is matched by id alone, and nDeviceSkip is then neither used
      // nor changed.
      if (info.id != options_.device) continue;
    } else if (ctx->nDeviceSkip > 0) {
      // Counts down in the context itself: with nDeviceSkip 1 and two matching front ends, the
      // first is passed over, 0 is left and the second is opened. Callers that search again must
      // first put the count back.
      --ctx->nDeviceSkip;
      continue;
    }
    frontend_ = backend_->Open(info);
    // A front end that matches but does not open ends the search; the next one in the list is not
    // tried.
    if (frontend_ == nullptr) return false;
    info_ = info;
    plat::DebugPrintf("DVBFrontend: %s (%s) for %s\n", info.id.c_str(), info.name.c_str(),
                      dvbfe::StandardName(options_.standard));
    return true;
  }
  plat::DebugPrintf("DVBFrontend: no front end receives %s\n",
                    dvbfe::StandardName(options_.standard));
  return false;
}

int DvbSource::Init(SourceContext* ctx) {
  if (ctx == nullptr) return 0;
  ctx_ = ctx;
  // Kept because SelectFrontend uses up the context's count, and later searches have to begin from
  // the original number.
  skip_at_init_ = ctx->nDeviceSkip;
  need_tune_dialog_ = true;
  parsed_ = ParsedTuning();
  if (SelectFrontend(ctx)) return 1;
  // What the first search left over goes back into the context if the others fail too. With a
  // count of 2 and one match for the configured standard, that is 1.
  const int skip_left = ctx->nDeviceSkip;
  // The settings' standard is only the default: an adapter that receives
  // another one is opened for that, and a command line or a scan that asks
  // for a standard chooses again.
  for (Standard standard : dvbfe::kStandards) {
    if (standard == options_.standard) continue;
    const Standard wanted = options_.standard;
    // SelectFrontend reads the standard from the options, so it is changed before the call. On
    // success it stays changed and Tune works with the standard that was found; on failure the old
    // one returns below.
    options_.standard = standard;
    ctx->nDeviceSkip = skip_at_init_;
    if (SelectFrontend(ctx)) return 1;
    options_.standard = wanted;
  }
  ctx->nDeviceSkip = skip_left;
  return 0;
}

int DvbSource::DeInit() {
  // Waits for a running Tune, SendDiSEqC or signal refresh before the front end is destroyed. Body
  // uses frontend_ without this lock, so the stream must have been stopped first.
  std::lock_guard<std::mutex> guard(tune_lock_);
  frontend_.reset();
  return 1;
}

// The debug line is written in any case; the message box appears only when the context is not
// quiet.
void DvbSource::Fail(const char* text) {
  plat::DebugPrintf("DVBFrontend: %s\n", text);
  if (ctx_ != nullptr && ctx_->fQuiet == 0) {
    plat::MessageBox(ctx_->hParentWnd, text, kDescription, plat::kMbOk | plat::kMbIconWarning);
  }
}

// Appends the requests in the order Tune will try them. On false *failure points to the text to
// show, either a literal or failure_text_.
bool DvbSource::BuildRequests(const SourceContext& c, std::vector<TuneRequest>* requests,
                              const char** failure) {
  if (options_.standard == Standard::kDvbS) return BuildSatelliteRequests(c, requests, failure);
  const std::vector<System>& systems = info_.systems;
  TuneRequest r;
  // kHz from the DVB-T and DVB-C dialogs, whole MHz from the others.
  const bool khz = options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC;
  // Worked out in 64 bits, as large inputs pass the 32-bit range: 4295 MHz is 4295000000 Hz, above
  // UINT32_MAX.
  const int64_t hz = static_cast<int64_t>(c.nFrequency) * (khz ? 1000 : 1000000);
  // The limit leaves room for the ISDB-T offset added further down, so that addition cannot wrap.
  // It applies to the other standards as well.
  if (c.nFrequency <= 0 || hz > static_cast<int64_t>(UINT32_MAX) - kIsdbTOffsetHz) {
    *failure = "Frequency out of range";
    return false;
  }
  r.frequency_hz = static_cast<uint32_t>(hz);
  // Codes 0, 1 and 2 mean 6, 7 and 8 MHz, so 1 gives 7000000 Hz. Another value counts as 8 MHz.
  const uint32_t bandwidth_hz =
      (c.nBandwidth >= 0 && c.nBandwidth <= 2 ? 6 + c.nBandwidth : 8) * 1000000u;
  // The DVB-T and DVB-C dialogs choose an inversion; it is sent only to a
  // front end that cannot find it itself.
  const bool chooses = options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC;
  r.inversion = !chooses || info_.inversion_auto ? dvbfe::Inversion::kAuto
                : c.fSpectrumInversion != 0     ? dvbfe::Inversion::kOn
                                                : dvbfe::Inversion::kOff;
  switch (options_.standard) {
    case Standard::kDvbT:
      r.bandwidth_hz = bandwidth_hz;
      // A second-generation multiplex is tried only when the first did not lock.
      for (System s : {System::kDvbT, System::kDvbT2}) {
        if (!Lists(systems, s)) continue;
        r.system = s;
        requests->push_back(r);
      }
      break;
    case Standard::kDvbC:
      // Annex C is used for a 6 MHz channel (code 0) if the front end lists it, and also when
      // plain DVB-C is not listed.
      r.system = (c.nBandwidth == 0 && Lists(systems, System::kDvbCAnnexC)) ||
                         !Lists(systems, System::kDvbC)
                     ? System::kDvbCAnnexC
                     : System::kDvbC;
      // The upper limit keeps the product with 1000 at 100000000 or less, well inside 32 bits.
      if (c.nSymbolRate <= 0 || c.nSymbolRate > 100000) {
        *failure = "Symbol rate out of range";
        return false;
      }
      r.symbol_rate = static_cast<uint32_t>(c.nSymbolRate) * 1000u;
      // 0 to 4 select one fixed mode; a value outside that range asks for automatic detection or a
      // trial of the modes.
      if (c.nQAMMode >= 0 && c.nQAMMode <= 4) {
        r.modulation = kQamModes[c.nQAMMode];
        requests->push_back(r);
      } else {
        PushModes(r, info_.qam_auto, kAnnexAModes, requests);
      }
      break;
    case Standard::kAtsc:
      r.system = System::kAtsc;
      r.modulation = dvbfe::Modulation::kVsb8;
      requests->push_back(r);
      break;
    case Standard::kQam:
      r.system = System::kQam;
      PushModes(r, info_.qam_auto, kAnnexBModes, requests);
      break;
    case Standard::kIsdbT:
      r.system = System::kIsdbT;
      // The offset comes on top of the whole megahertz the user gave; the tuner text keeps showing
      // the user's number.
      r.frequency_hz += kIsdbTOffsetHz;
      r.bandwidth_hz = 6000000;
      requests->push_back(r);
      break;
    // Satellite requests were handed on at the top, so this case only completes the switch.
    case Standard::kDvbS:
      break;
  }
  // DVB-T adds a request only for a system the front end lists, so it can arrive here with none.
  if (requests->empty()) *failure = "The front end cannot receive this delivery system";
  return !requests->empty();
}

// Translates the advanced dialog's list positions into a choice. A delivery that cannot be tuned
// comes back with refused set to the message to show.
SatelliteChoice AdvancedChoice(int modulation, int code_rate) {
  using CR = dvbfe::CodeRate;
  // The code-rate entries of the dialog's lists, in their order.
  static constexpr CR kDvbS[] = {CR::k1_2, CR::k2_3, CR::k3_4, CR::k5_6, CR::k7_8, CR::kAuto};
  static constexpr CR k8Psk[] = {CR::k2_3, CR::k3_4, CR::k3_4, CR::k5_6, CR::k8_9};
  static constexpr CR kDvbS2[] = {CR::k1_2, CR::k2_3, CR::k3_5, CR::k3_4, CR::k4_5,
                                  CR::k5_6, CR::k7_8, CR::k8_9, CR::k9_10, CR::kAuto};
  SatelliteChoice c;
  c.given = true;
  // A position outside the list means an automatic code rate: for DVB-S, 2 gives 3/4 and 9 gives
  // auto. The count is passed by hand and must match the table's length.
  auto pick = [&](const CR* rates, int count) {
    c.code_rate = code_rate >= 0 && code_rate < count ? rates[code_rate] : CR::kAuto;
  };
  switch (modulation) {
    case 0:  // "DVB-S QPSK"
      c.system = SatelliteChoice::kS;
      c.modulation = dvbfe::Modulation::kQpsk;
      pick(kDvbS, 6);
      break;
    case 2:  // "8PSK": DVB-S2's
      c.system = SatelliteChoice::kS2;
      c.modulation = dvbfe::Modulation::kPsk8;
      pick(k8Psk, 5);
      break;
    case 8:  // "DVB-S2": its modulation the front end's to find
      c.system = SatelliteChoice::kS2;
      pick(kDvbS2, 10);
      break;
    case 1:
      c.refused = "The front end cannot receive Turbo QPSK";
      break;
    case 3:
      c.refused = "The front end cannot receive 16QAM satellite delivery";
      break;
    default:
      c.refused = "The front end cannot receive DigiCipher II";
      break;
  }
  return c;
}

bool DvbSource::BuildSatelliteRequests(const SourceContext& c, std::vector<TuneRequest>* requests,
                                       const char** failure) {
  // The front end is tuned to the distance between transponder and LNB oscillator: 11778 MHz with
  // an LNB at 10600 gives 1178000 kHz. The absolute value also covers an oscillator above the
  // transponder, such as 4000 against 5150, which gives 1150000.
  const int64_t if_khz = std::llabs(static_cast<int64_t>(c.nFrequency) - c.nLNBFrequency) * 1000;
  // 4000000 kHz is 4000000000 Hz, which still fits the 32-bit request field.
  if (c.nFrequency <= 0 || if_khz == 0 || if_khz > 4000000) {
    *failure = "Frequency out of range";
    return false;
  }
  if (c.nSymbolRate <= 0 || c.nSymbolRate > 100000) {
    *failure = "Symbol rate out of range";
    return false;
  }
  // The command line comes first, then the advanced dialog's fields, and otherwise the default
  // choice.
  const SatelliteChoice choice = command_choice_.given ? command_choice_
                                 : Advanced() ? AdvancedChoice(c.nModulation, c.nCodeRate)
                                              : SatelliteChoice();
  if (choice.refused != nullptr) {
    *failure = choice.refused;
    return false;
  }
  TuneRequest r;
  r.symbol_rate = static_cast<uint32_t>(c.nSymbolRate) * 1000u;
  r.code_rate = choice.code_rate;
  r.inversion = info_.inversion_auto ? dvbfe::Inversion::kAuto : dvbfe::Inversion::kOff;
  // Inputs outside 1 to 20 become 0, meaning no input chosen. Entry 0 is still read below, so the
  // options table needs 21 entries.
  const int input = c.nDiSEqCInput >= 1 && c.nDiSEqCInput <= 20 ? c.nDiSEqCInput : 0;
  const bool horizontal = c.nPolarity == 1;
  const dvbfe::InputOptions& options = options_.satellite.inputs[input];
  if (input != 0 && options.single_cable.protocol != satbus::Protocol::kNone) {
    satbus::SingleCableTune sc;
    std::string error;
    if (!satbus::SingleCableCommand(options.single_cable, static_cast<uint32_t>(if_khz),
                                    c.f22kHz != 0, horizontal, &sc, &error)) {
      // *failure is a bare pointer, so the composed text is kept in a member; a local string would
      // be gone when Tune shows it.
      failure_text_ = "Single cable: " + error;
      *failure = failure_text_.c_str();
      return false;
    }
    // On a single cable the request uses the frequency that came back with the command, not the
    // intermediate frequency.
    r.frequency_hz = sc.tuner_khz * 1000u;
    r.bus = satbus::SingleCableSequence(sc);
  } else {
    satbus::SwitchPlan plan;
    // 18 V for polarity 1, 13 V for 0, and no supply for other values.
    plan.voltage = c.nPolarity == 1 ? 18 : c.nPolarity == 0 ? 13 : 0;
    plan.tone = c.f22kHz != 0;
    plan.input = input;
    plan.repeats = options_.satellite.repeats;
    plan.uncommitted = options.uncommitted;
    r.frequency_hz = static_cast<uint32_t>(if_khz) * 1000u;
    r.bus = satbus::SwitchSequence(plan);
  }
  // DVB-S first, as the terrestrial second generation is tried after the first.
  const std::vector<System>& systems = info_.systems;
  // With both generations open and both listed, the list holds this request plus one for DVB-S2 if
  // the front end finds the modulation itself, or plus four if it does not.
  if (choice.system != SatelliteChoice::kS2 && Lists(systems, System::kDvbS)) {
    r.system = System::kDvbS;
    r.modulation = dvbfe::Modulation::kQpsk;
    requests->push_back(r);
  }
  if (choice.system != SatelliteChoice::kS && Lists(systems, System::kDvbS2)) {
    r.system = System::kDvbS2;
    if (choice.modulation != dvbfe::Modulation::kAuto) {
      r.modulation = choice.modulation;
      requests->push_back(r);
    } else {
      PushModes(r, info_.qam_auto, kSatelliteModes, requests);
    }
  }
  if (requests->empty()) *failure = "The front end cannot receive this delivery system";
  return !requests->empty();
}

std::string DvbSource::SatelliteTunerText(const SourceContext& c, const TuneRequest& tuned) {
  const bool s2 = tuned.system == System::kDvbS2;
  std::string text = s2 ? "DVB-S2 " : "DVB-S ";
  text += tuned.modulation == dvbfe::Modulation::kAuto ? "auto" : dvbfe::ModulationName(tuned.modulation);
  text += tuned.code_rate == dvbfe::CodeRate::kAuto ? " FEC auto"
                                                    : std::string(" ") + dvbfe::CodeRateName(tuned.code_rate);
  char rest[96];
  // Shows the transponder frequency from the context, since the request holds only the converted
  // one.
  FormatText(rest, sizeof rest, " %d MHz %s %d ksym/s", c.nFrequency,
             c.nPolarity == 1 ? "H/L" : c.nPolarity == 0 ? "V/R" : "no LNB power", c.nSymbolRate);
  text += rest;
  const int input = c.nDiSEqCInput >= 1 && c.nDiSEqCInput <= 20 ? c.nDiSEqCInput : 0;
  const satbus::SingleCable& cable = options_.satellite.inputs[input].single_cable;
  if (input != 0 && cable.protocol != satbus::Protocol::kNone) {
    FormatText(rest, sizeof rest, ", %s slot %d %d MHz", satbus::ProtocolName(cable.protocol),
               cable.slot, cable.user_band_mhz);
    text += rest;
  } else if (input != 0 && options_.satellite.inputs[input].uncommitted != 0) {
    FormatText(rest, sizeof rest, ", uncommitted %d", options_.satellite.inputs[input].uncommitted);
    text += rest;
  }
  return text;
}

int DvbSource::SendDiSEqC(const unsigned char* bytes, int length) {
  // A terrestrial or cable front end has no dish; a message the kernel
  // cannot carry is not sent.
  if (bytes == nullptr || length < 3 || length > 6) return 1;
  std::lock_guard<std::mutex> guard(tune_lock_);
  if (frontend_ == nullptr || !dvbfe::Receives(info_.systems, Standard::kDvbS)) return 1;
  // Hands over the tone and voltage that the last satellite Tune recorded.
  frontend_->SendBus(satbus::PassThroughSequence(bytes, length, cable_tone_, cable_voltage_));
  // After a message sent with no voltage recorded, later ones are built with 13 V until Tune sets
  // the value again.
  if (cable_voltage_ == 0) cable_voltage_ = 13;
  return 1;
}

// Returns 1 for a lock, -1 for an analogue signal, 0 when time ran out and -2 when the status
// cannot be read. The status is read before the clock is tested, so even zero waits get one look.
int DvbSource::WaitForLock() {
  const uint64_t start = plat::MonotonicMs();
  const uint64_t signal_deadline = static_cast<uint64_t>(options_.signal_wait_ms);
  const uint64_t lock_deadline = signal_deadline + static_cast<uint64_t>(options_.lock_wait_ms);
  for (;;) {
    FrontendStatus status;
    if (!frontend_->ReadStatus(&status)) return -2;
    if (status.locked) return 1;
    if (status.analog_only) return -1;
    const uint64_t elapsed = plat::MonotonicMs() - start;
    // Without signal or carrier the wait ends early. With waits of 1000 and 2000 ms, a dead
    // frequency is given up after 1000 ms, and one with a signal but no lock after 3000 ms.
    if (!status.signal && !status.carrier && elapsed >= signal_deadline) return 0;
    if (elapsed >= lock_deadline) return 0;
    plat::Sleep(kPollMs);
  }
}

int DvbSource::Tune() {
  if (ctx_ == nullptr) return 0;
  std::lock_guard<std::mutex> guard(tune_lock_);
  const SourceContext& c = *ctx_;
  // Cleared first, so GetSignalString returns the stored text and leaves the front end alone until
  // this tune has locked.
  fresh_signal_ = false;
  SetSignalText("n/a");
  if (frontend_ == nullptr) {
    Fail("No front end for this delivery system");
    return 0;
  }
  std::vector<TuneRequest> requests;
  const char* failure = nullptr;
  if (!BuildRequests(c, &requests, &failure)) {
    Fail(failure);
    return 0;
  }
  if (options_.standard == Standard::kDvbT && info_.antenna_power) {
    // For DVB-T the polarity field carries the antenna supply: nonzero switches it on.
    frontend_->SetAntennaPower(c.nPolarity != 0);
  }
  const bool satellite = options_.standard == Standard::kDvbS;
  const int input = c.nDiSEqCInput >= 1 && c.nDiSEqCInput <= 20 ? c.nDiSEqCInput : 0;
  const bool single_cable =
      satellite && input != 0 &&
      options_.satellite.inputs[input].single_cable.protocol != satbus::Protocol::kNone;
  // Two receivers on one single cable may speak at once and one command is
  // lost: it is sent again after a wait of its own length.
  const int attempts = 1 + (single_cable ? options_.satellite.retries : 0);
  int result = 0;
  TuneRequest tuned = requests.front();  // the one that answered, else the first
  for (const TuneRequest& r : requests) {
    for (int attempt = 0; attempt < attempts && result == 0; ++attempt) {
      // The wait is random, 20 to 119 ms, so that two receivers that collided are unlikely to do
      // so again.
      if (attempt > 0) plat::DeviceSleep(20 + static_cast<unsigned>(random_() % 100));
      if (!frontend_->Tune(r)) {
        // Refused, or the front end has gone: only its status tells which.
        FrontendStatus status;
        if (!frontend_->ReadStatus(&status)) result = -2;
        // A refused request is not repeated; the loop goes on to the next one, unless the status
        // read failed and set -2.
        break;
      }
      result = WaitForLock();
    }
    // A lock, an analogue signal or a lost front end ends the list. After -2 the texts describe
    // the first request.
    if (result != 0) {
      if (result != -2) tuned = r;
      break;
    }
  }
  // Recorded whether or not the tune locked, for a later SendDiSEqC. A single cable is noted as 13
  // V without tone.
  if (satellite) {
    cable_voltage_ = single_cable ? 13 : c.nPolarity == 1 ? 18 : c.nPolarity == 0 ? 13 : 0;
    cable_tone_ = !single_cable && c.f22kHz != 0;
  }
  {
    char tuner[ZV_PLUGIN_TEXT_SIZE];
    // Both DVB-T generations share one standard, so the second is recognised by the system of the
    // request that answered.
    const char* name =
        tuned.system == System::kDvbT2 ? "DVB-T2" : dvbfe::StandardName(options_.standard);
    switch (options_.standard) {
      case Standard::kDvbS:
        CopyText(tuner, sizeof tuner, SatelliteTunerText(c, tuned).c_str());
        break;
      case Standard::kDvbT:
        FormatText(tuner, sizeof tuner, "%s %.3f MHz %u MHz", name,
                   c.nFrequency * 0.001, tuned.bandwidth_hz / 1000000u);
        break;
      case Standard::kDvbC:
        FormatText(tuner, sizeof tuner, "%s %.3f MHz %d ksym/s %s", name,
                   c.nFrequency * 0.001, c.nSymbolRate, QamName(tuned.modulation));
        break;
      case Standard::kQam:
        if (tuned.modulation != dvbfe::Modulation::kAuto) {
          FormatText(tuner, sizeof tuner, "%s %d MHz %s", name, c.nFrequency,
                     QamName(tuned.modulation));
          break;
        }
        FormatText(tuner, sizeof tuner, "%s %d MHz", name, c.nFrequency);
        break;
      default:
        FormatText(tuner, sizeof tuner, "%s %d MHz", name, c.nFrequency);
        break;
    }
    // Set on failure too, so the host shows what was tried.
    SetTunerText(tuner);
  }
  if (result == 1) {
    UpdateSignalText();
    // From here GetSignalString may read the front end itself, until Start or another Tune clears
    // the flag.
    fresh_signal_ = true;
    return 1;
  }
  if (result == -1) return -1;  // an analogue carrier: the scans show it, no box
  Fail(result == -2 ? "The front end has gone" : "Failed to lock signal");
  return 0;
}

// Tune and GetSignalString call this with tune_lock_ held, the stream thread without it. The text
// itself has its own lock in SourceTexts.
void DvbSource::UpdateSignalText() {
  FrontendStatus s;
  if (!frontend_->ReadStatus(&s)) {
    SetSignalText("Front end gone");
    return;
  }
  std::string text = s.locked ? "Locked" : s.signal ? "Signal, no lock" : "No signal";
  text += ", signal " + FigureText(s.strength, "dBm");
  text += ", C/N " + FigureText(s.cnr, "dB");
  // No bits counted means no rate, and this also avoids a division by zero. 5 errors in 1000000
  // bits read as "5.0e-06".
  if (s.bit_count > 0) {
    char ber[32];
    FormatText(ber, sizeof ber, ", BER %.1e",
               static_cast<double>(s.bit_errors) / static_cast<double>(s.bit_count));
    text += ber;
  }
  if (s.has_block_errors) text += ", UCB " + std::to_string(s.block_errors);
  SetSignalText(text.c_str());
}

// Parses into locals and stores them only at the end. A blank line returns 1 with the dialog still
// wanted; a line that cannot be read returns 0, after the usage box unless quiet.
int DvbSource::ParseCommandLine(SourceContext* ctx, char* args, int quiet) {
  need_tune_dialog_ = true;
  parsed_ = ParsedTuning();
  if (args == nullptr) return 1;
  const char* p = args;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0') return 1;
  auto usage = [&] {
    if (quiet == 0) plat::MessageBox(nullptr, kUsageText, kDescription, plat::kMbOk | plat::kMbIconError);
    return 0;
  };
  const char* word_end = p;
  while (*word_end != '\0' && *word_end != ' ' && *word_end != '\t') ++word_end;
  Standard standard = options_.standard;
  const std::string_view first(p, static_cast<size_t>(word_end - p));
  // These two words are not standards of their own but variants of DVB-S, so they are tested
  // before ParseStandard.
  const bool adv = EqualsNoCase(first, "adv"), s2 = EqualsNoCase(first, "dvbs2");
  if (adv || s2) {
    standard = Standard::kDvbS;
  } else if (!dvbfe::ParseStandard(first, &standard)) {
    return usage();
  }
  std::vector<int> numbers;
  ParsedTuning t;
  SatelliteChoice choice;
  if (standard == Standard::kDvbS) {
    if (!ParseSatelliteWords(word_end, s2, &t, &choice)) return usage();
  } else if (!ReadIntegers(word_end, &numbers)) {
    return usage();
  }
  // Satellite words do not go into this list, so the block serves the other standards. With no
  // numbers t.given stays unset.
  if (!numbers.empty()) {
    t.given = true;
    t.frequency = numbers[0];
    if (t.frequency <= 0) return usage();
    if (standard == Standard::kDvbT) {
      if (numbers.size() > 2) return usage();
      int mhz = numbers.size() > 1 ? numbers[1] : 8;
      if (mhz < 6 || mhz > 8) return usage();
      // Stored as the dialog's code: 7 MHz becomes 1.
      t.bandwidth = mhz - 6;
    } else if (standard == Standard::kDvbC) {
      if (numbers.size() < 2 || numbers.size() > 3 || numbers[1] <= 0) return usage();
      t.symbol_rate = numbers[1];
      if (numbers.size() == 3) {
        // 16 << i runs through 16, 32, 64, 128 and 256, so 64 gives mode 2. Another number matches
        // nothing and is refused below.
        for (int i = 0; i < 5; ++i)
          if (numbers[2] == (16 << i)) t.qam_mode = i;
        if (t.qam_mode < 0) return usage();
      }
    } else if (numbers.size() > 1) {
      return usage();
    }
  }
  // The front end is chosen again only if the standard changes or none is open. Before Init there
  // is no context, so the standard is just noted and Init uses it.
  if ((standard != options_.standard || frontend_ == nullptr) && ctx_ != nullptr) {
    options_.standard = standard;
    // The earlier search used up the count, so this one starts from the original value.
    ctx_->nDeviceSkip = skip_at_init_;
    if (!SelectFrontend(ctx_)) {
      if (quiet == 0) {
        char text[ZV_PLUGIN_TEXT_SIZE];
        FormatText(text, sizeof text, "No front end receives %s", dvbfe::StandardName(standard));
        plat::MessageBox(nullptr, text, kDescription, plat::kMbOk | plat::kMbIconError);
      }
      return 0;
    }
  }
  options_.standard = standard;
  (void)ctx;
  parsed_ = t;
  advanced_word_ = adv;
  command_choice_ = choice;
  need_tune_dialog_ = !t.given;
  return 1;
}

int DvbSource::TuneDialog(HWND parent) {
  if (ctx_ == nullptr) return 0;
  // The dialog opens when the command line gave no tuning, unless the context forbids it.
  if (need_tune_dialog_ && ctx_->fNoTuneDialog != 1) {
    DialogCall dialog = options_.standard == Standard::kDvbS && Advanced()
                            ? advanced_dialog_
                            : dialogs_[StandardIndex(options_.standard)];
    if (dialog == nullptr) {
      char text[ZV_PLUGIN_TEXT_SIZE];
      FormatText(text, sizeof text, "No %s tune dialog: give the tuning on the command line",
                 dvbfe::StandardName(options_.standard));
      Fail(text);
      return 0;
    }
    // Any nonzero answer from the dialog becomes 1; 0 passes on as 0.
    return dialog(parent) != 0 ? 1 : 0;
  }
  if (!parsed_.given) return 1;  // no dialog wanted: the fields as they are
  // Tune reads only the context, so the parsed values take effect here. The unit follows the
  // standard: kHz for DVB-T and DVB-C, MHz for the others.
  ctx_->nFrequency = parsed_.frequency;
  if (options_.standard == Standard::kDvbT || options_.standard == Standard::kDvbC) {
    ctx_->nBandwidth = parsed_.bandwidth;
    ctx_->fSpectrumInversion = parsed_.inversion;
  }
  if (options_.standard == Standard::kDvbC) {
    ctx_->nSymbolRate = parsed_.symbol_rate;
    ctx_->nQAMMode = parsed_.qam_mode;
  }
  if (options_.standard == Standard::kDvbS) {
    ctx_->nSymbolRate = parsed_.symbol_rate;
    ctx_->nPolarity = parsed_.polarity;
    ctx_->nLNBFrequency = parsed_.lnb;
    ctx_->f22kHz = parsed_.tone;
    ctx_->nDiSEqCInput = parsed_.input;
  }
  return 1;
}

int DvbSource::GetSignalString(char* out) {
  // Between a tune that locked and a stream (a meter pointing a dish)
  // nothing else reads the front end: the text is read afresh, unless a
  // tune holds the front end.
  if (out != nullptr && fresh_signal_.load()) {
    // Does not wait: while a tune holds the lock, the host gets the stored text at once. frontend_
    // is tested after the lock is taken, because DeInit resets it under the same lock.
    std::unique_lock<std::mutex> tune(tune_lock_, std::try_to_lock);
    if (tune.owns_lock() && frontend_ != nullptr && ctx_ != nullptr) UpdateSignalText();
  }
  return plugin::Source::GetSignalString(out);
}

int DvbSource::GetDescription(char* description, char* usage, int* first, int* second,
                              int* third) {
  if (description != nullptr) CopyText(description, ZV_PLUGIN_TEXT_SIZE, kDescription);
  if (usage != nullptr) CopyText(usage, ZV_PLUGIN_TEXT_SIZE, kUsageLine);
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) {
    bool power = frontend_ != nullptr ? info_.antenna_power : false;
    if (frontend_ == nullptr && backend_ != nullptr) {
      // Before Init: the first front end that receives the standard.
      for (const dvbfe::FrontendInfo& info : backend_->List()) {
        if (!dvbfe::Receives(info.systems, options_.standard)) continue;
        // Follows the device filter of SelectFrontend but ignores nDeviceSkip.
        if (!options_.device.empty() && info.id != options_.device) continue;
        power = info.antenna_power;
        break;
      }
    }
    *third = power ? static_cast<int>(kAntennaPowerCap) : 0;
    // For satellite this replaces the antenna supply flag.
    if (options_.standard == Standard::kDvbS) *third = static_cast<int>(kSatelliteCaps);
  }
  return 1;
}

void DvbSource::StartDevice(void* self) {
  auto* source = static_cast<DvbSource*>(self);
  // StreamThread::Start calls this before it resumes the thread, so Body finds the flag already
  // set.
  source->stream_open_ = source->frontend_ != nullptr && source->frontend_->StartStream();
}

void DvbSource::StopDevice(void* self) {
  auto* source = static_cast<DvbSource*>(self);
  // Runs after the thread has reported its end, so no Read is under way.
  if (source->frontend_ != nullptr) source->frontend_->StopStream();
}

int DvbSource::Start() {
  if (ctx_ == nullptr) return 1;
  // From now on the stream thread refreshes the signal text, so GetSignalString must leave the
  // front end alone.
  fresh_signal_ = false;
  thread_.Start(ctx_, &DvbSource::Body, this, &DvbSource::StartDevice);
  return 1;
}

int DvbSource::Stop() { return thread_.Stop(&DvbSource::StopDevice); }

void DvbSource::Body(StreamThread& thread, void* self) {
  auto* source = static_cast<DvbSource*>(self);
  // A front end that cannot stream ends the thread at once.
  if (!source->stream_open_) return;
  SourceHelper_StartSyncThread(thread.context(), 0);
  std::vector<uint8_t> buffer(kReadBufferBytes);
  // Starting at the present time makes the first pass write the signal text at once.
  uint64_t next_status = plat::MonotonicMs();
  while (!thread.StopRequested()) {
    int n = source->frontend_->Read(buffer.data(), kReadBufferBytes);
    if (n < 0) {
      source->SetStreamFailedText("Front end gone");
      // Leaves before the status update below, which would overwrite the failure text. The sync
      // thread is still stopped after the loop.
      break;
    }
    if (n == 0) {
      plat::Sleep(kEmptyReadMs);
    } else {
      SourceHelper_SyncData(buffer.data(), n);
    }
    if (plat::MonotonicMs() >= next_status) {
      source->UpdateSignalText();
      // Counted from the end of the update, so a slow status read does not cause several updates
      // in a row.
      next_status = plat::MonotonicMs() + kStatusEveryMs;
    }
  }
  SourceHelper_StopSyncThread();
}

}  // namespace zv::dvbsrc
