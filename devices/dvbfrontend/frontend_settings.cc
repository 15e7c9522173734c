/*
 * Turns the text of a settings file into a FrontendSettings and builds the backend it selects.
 * LoadFrontendSettings reads the file and hands the text to ParseFrontendSettings, which sends
 * transmitter and input sections to their own parsers and matches the other keys by section and
 * name. Parsing stops at the first error, so a caller has to find the error string empty before
 * using the settings, which may be half filled otherwise. MakeBackend then takes the accepted
 * settings and passes on the part its backend needs.
 */
#include "devices/dvbfrontend/frontend_settings.h"

#include <algorithm>

#include "base/settings_reader.h"
#include "devices/dvbfrontend/simulated/simulated_frontend.h"
#include "platform/platform.h"
#ifndef _WIN32
#include "devices/dvbfrontend/linuxdvb/linux_frontend.h"
#endif

namespace zv::dvbfe {
namespace {

// The trailing space belongs to the prefix: it keeps a section such as [transmitters] from
// matching, and its length is what gets cut off to leave the name or code.
constexpr std::string_view kTransmitterPrefix = "transmitter ";
constexpr std::string_view kInputPrefix = "input ";

// Cuts at commas and trims each part, keeping empty ones: "7, 8" gives "7" and "8", and an empty
// string gives one empty part. A caller's loop therefore runs at least once, which is how an empty
// systems= gets refused.
std::vector<std::string> Split(std::string_view s) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(',', start);
    parts.emplace_back(Trim(s.substr(start, at == std::string_view::npos ? at : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

bool ParseFlag(std::string_view v, bool* out) {
  long long n = 0;
  if (!ParseSettingsInteger(v, 0, 1, &n)) return false;
  *out = n != 0;
  return true;
}

// Writes *out only on success, so a default survives a bad value. The narrowing cast is sound only
// while hi and lo fit an int; the largest limit passed here is 4000000.
bool ParseInt(std::string_view v, long long lo, long long hi, int* out) {
  long long n = 0;
  if (!ParseSettingsInteger(v, lo, hi, &n)) return false;
  *out = static_cast<int>(n);
  return true;
}

std::string LineError(int line, const std::string& what) {
  return "line " + std::to_string(line) + ": " + what;
}

// Fills *t over its defaults, so a key that is absent keeps the value from the struct. The name is
// cut from the section's original spelling, not the lowered copy used for matching, so its
// capitals survive. On false, *error is set and *t may be partly filled.
bool ParseTransmitter(const SettingsSection& section, Transmitter* t, std::string* error) {
  std::string_view name = section.name;
  // The min keeps substr in range for a bare [transmitter], which is one character shorter than
  // the prefix; it yields an empty name and the error below.
  t->name = std::string(Trim(name.substr(std::min(name.size(), kTransmitterPrefix.size()))));
  if (t->name.empty()) {
    *error = LineError(section.line, "a transmitter needs a name");
    return false;
  }
  bool have_system = false, have_frequency = false;
  for (const SettingsKey& key : section.keys) {
    const std::string& v = key.value;
    bool ok = true;
    if (key.name == "system") {
      ok = have_system = ParseSystem(v, &t->system);
    } else if (key.name == "frequency") {
      ok = have_frequency = ParseInt(v, 1, 4000000, &t->frequency_khz);
    } else if (key.name == "tolerance") {
      ok = ParseInt(v, 0, 10000, &t->tolerance_khz);
    } else if (key.name == "bandwidth") {
      t->bandwidths_mhz.clear();
      for (const std::string& part : Split(v)) {
        int mhz = 0;
        // Once one part fails, ok stays false and later parts are not parsed, so a good value at
        // the end of the list cannot hide a bad one before it.
        ok = ok && ParseInt(part, 6, 8, &mhz);
        t->bandwidths_mhz.push_back(mhz);
      }
    } else if (key.name == "symbol_rate") {
      ok = ParseInt(v, 0, 100000, &t->symbol_rate_ksym);
    } else if (key.name == "modulation") {
      ok = ParseModulation(v, &t->modulation);
    } else if (key.name == "analog") {
      ok = ParseFlag(v, &t->analog);
    } else if (key.name == "lock_time") {
      ok = ParseInt(v, 0, 60000, &t->lock_time_ms);
    } else if (key.name == "cnr") {
      ok = ParseSettingsNumber(v, 0.0, 60.0, &t->cnr_db);
    } else if (key.name == "bitrate") {
      ok = ParseInt(v, 100, 100000, &t->bitrate_kbit);
    } else {
      *error = LineError(key.line, "unknown key \"" + key.name + "\"");
      return false;
    }
    if (!ok) {
      *error = LineError(key.line, "bad value for " + key.name + ": \"" + v + "\"");
      return false;
    }
  }
  // Frequency and system have no meaningful default, so their presence is tracked apart from their
  // values; the struct would otherwise pass as DVB-T at 0 kHz.
  if (!have_system || !have_frequency) {
    *error = LineError(section.line, "transmitter \"" + t->name + "\" needs system= and frequency=");
    return false;
  }
  return true;
}

// The code indexes inputs directly, which is why it is limited to 1..20 for an array of 21. Values
// go straight into that entry, so a second section with the same code adds to the first instead of
// starting afresh.
bool ParseInput(const SettingsSection& section, SatelliteOptions* satellite, std::string* error) {
  std::string_view name = section.name;
  int code = 0;
  if (!ParseInt(Trim(name.substr(std::min(name.size(), kInputPrefix.size()))), 1, 20, &code)) {
    *error = LineError(section.line, "an input section names an input code 1..20");
    return false;
  }
  InputOptions& input = satellite->inputs[code];
  for (const SettingsKey& key : section.keys) {
    const std::string& v = key.value;
    bool ok = true;
    if (key.name == "uncommitted") {
      ok = ParseInt(v, 0, 16, &input.uncommitted);
    } else if (key.name == "single_cable") {
      if (EqualsNoCase(v, "en50494")) {
        input.single_cable.protocol = satbus::Protocol::kEn50494;
      } else if (EqualsNoCase(v, "en50607")) {
        input.single_cable.protocol = satbus::Protocol::kEn50607;
      } else {
        // An empty value is the accepted way to say no single cable; any other unknown word is an
        // error.
        ok = v.empty();
        input.single_cable.protocol = satbus::Protocol::kNone;
      }
    } else if (key.name == "slot") {
      ok = ParseInt(v, 1, 32, &input.single_cable.slot);
    } else if (key.name == "user_band") {
      ok = ParseInt(v, 950, 2150, &input.single_cable.user_band_mhz);
    } else if (key.name == "pin") {
      // Resetting to -1 first makes an empty pin= mean no pin, and the empty test comes first so
      // that ParseInt is not asked to read it.
      input.single_cable.pin = -1;
      ok = v.empty() || ParseInt(v, 0, 255, &input.single_cable.pin);
    } else if (key.name == "position") {
      ok = ParseInt(v, 0, 3, &input.single_cable.position);
    } else {
      *error = LineError(key.line, "unknown key \"" + key.name + "\" in [" + section.name + "]");
      return false;
    }
    if (!ok) {
      *error = LineError(key.line, "bad value for " + key.name + ": \"" + v + "\"");
      return false;
    }
  }
  const satbus::SingleCable& c = input.single_cable;
  // Checked after the loop because the keys may come in any order and the result depends on them
  // together. A slot of 12 passes the range test above under either protocol, so a trial command
  // decides whether the chosen one accepts it. The band goes in as kHz: 1516 becomes 1516000. The
  // command itself is thrown away.
  if (c.protocol != satbus::Protocol::kNone) {
    // What the protocol cannot address is refused here, not at the tune.
    satbus::SingleCableTune probe;
    std::string why;
    if (c.user_band_mhz == 0) {
      *error = LineError(section.line, "[" + section.name + "] needs user_band=");
      return false;
    }
    if (!satbus::SingleCableCommand(c, static_cast<uint32_t>(c.user_band_mhz) * 1000u, false,
                                    false, &probe, &why)) {
      *error = LineError(section.line, "[" + section.name + "]: " + why);
      return false;
    }
  }
  return true;
}

}  // namespace

// Reports only the first problem, and syntax problems found by SettingsText come before any check
// of meaning.
SettingsResult ParseFrontendSettings(std::string_view text) {
  SettingsResult result;
  FrontendSettings& s = result.settings;
  SettingsText parsed = SettingsText::Parse(text);
  if (!parsed.problems().empty()) {
    result.error = parsed.problems().front().Text();
    return result;
  }
  bool any_transmitter = false;
  for (const SettingsSection& section : parsed.sections()) {
    std::string name = Lower(section.name);
    // The bare word is matched too, so that [transmitter] reaches ParseTransmitter and is told it
    // needs a name.
    if (name == Trim(kTransmitterPrefix) ||
        name.compare(0, kTransmitterPrefix.size(), kTransmitterPrefix) == 0) {
      Transmitter t;
      if (!ParseTransmitter(section, &t, &result.error)) return result;
      s.simulation.transmitters.push_back(std::move(t));
      any_transmitter = true;
      continue;
    }
    if (name.compare(0, kInputPrefix.size(), kInputPrefix) == 0) {
      if (!ParseInput(section, &s.satellite, &result.error)) return result;
      continue;
    }
    // The section name is tested together with each key, since antenna_power exists in both
    // [frontend] and [simulated] and sets different fields. An unknown section is caught through
    // its keys, by the last branch.
    for (const SettingsKey& key : section.keys) {
      const std::string& v = key.value;
      bool ok = true;
      if (name == "satellite" && key.name == "dialog") {
        ok = EqualsNoCase(v, "dvbs") || EqualsNoCase(v, "adv");
        s.satellite.advanced = EqualsNoCase(v, "adv");
      } else if (name == "satellite" && key.name == "repeats") {
        ok = ParseInt(v, 0, 3, &s.satellite.repeats);
      } else if (name == "satellite" && key.name == "retries") {
        ok = ParseInt(v, 0, 5, &s.satellite.retries);
      } else if (name == "simulated" && key.name == "unicable_collisions") {
        ok = ParseInt(v, 0, 100, &s.simulation.unicable_collisions);
      } else if (name == "frontend" && key.name == "backend") {
        if (EqualsNoCase(v, "simulated")) {
          s.backend = Backend::kSimulated;
        } else if (EqualsNoCase(v, "linuxdvb")) {
          s.backend = Backend::kLinuxDvb;
        } else {
          ok = false;
        }
      } else if (name == "frontend" && key.name == "standard") {
        ok = ParseStandard(v, &s.standard);
      } else if (name == "frontend" && key.name == "device") {
        s.device = v;
      } else if (name == "frontend" && key.name == "antenna_power") {
        ok = ParseFlag(v, &s.antenna_power);
      } else if (name == "frontend" && key.name == "signal_wait") {
        ok = ParseInt(v, 0, 10000, &s.signal_wait_ms);
      } else if (name == "frontend" && key.name == "lock_wait") {
        ok = ParseInt(v, 0, 30000, &s.lock_wait_ms);
      } else if (name == "simulated" && key.name == "frontends") {
        ok = ParseInt(v, 1, 8, &s.simulation.frontends);
      } else if (name == "simulated" && key.name == "systems") {
        // The list starts out with default systems, so without the clear "systems=atsc" would add
        // to them rather than replace them.
        s.simulation.systems.clear();
        for (const std::string& part : Split(v)) {
          System system;
          ok = ok && ParseSystem(part, &system);
          s.simulation.systems.push_back(system);
        }
      } else if (name == "simulated" && key.name == "antenna_power") {
        ok = ParseFlag(v, &s.simulation.antenna_power);
      } else if (name == "simulated" && key.name == "qam_auto") {
        ok = ParseFlag(v, &s.simulation.qam_auto);
      } else if (name == "simulated" && key.name == "inversion_auto") {
        ok = ParseFlag(v, &s.simulation.inversion_auto);
      } else if (name == "simulated" && key.name == "realtime") {
        ok = ParseFlag(v, &s.simulation.realtime);
      } else if (name == "simulated" && key.name == "vanish_after") {
        // The limit of 2^40 packets is beyond an int, so this goes to the long long field without
        // ParseInt.
        ok = ParseSettingsInteger(v, 0, 1LL << 40, &s.simulation.vanish_after_packets);
      } else {
        result.error = LineError(key.line, "unknown key \"" + key.name + "\"" +
                                               (section.name.empty() ? "" : " in [" + section.name + "]"));
        return result;
      }
      if (!ok) {
        result.error = LineError(key.line, "bad value for " + key.name + ": \"" + v + "\"");
        return result;
      }
    }
  }
  // Backend has no default on purpose of use: kNone here means that no backend= key was given, as
  // no accepted word maps to it.
  if (s.backend == Backend::kNone) {
    result.error = "no backend= in [frontend]";
    return result;
  }
  // One transmitter section is enough to drop the whole default line-up; the two are never mixed.
  if (!any_transmitter) s.simulation.transmitters = DefaultTransmitters();
  return result;
}

SettingsResult LoadFrontendSettings(const std::string& path) {
  std::string text;
  if (!plat::ReadWholeFile(path.c_str(), &text)) {
    SettingsResult result;
    result.error = "cannot read " + path;
    return result;
  }
  SettingsResult result = ParseFrontendSettings(text);
  if (!result.error.empty()) result.error = path + ": " + result.error;
  return result;
}

std::vector<Transmitter> DefaultTransmitters() {
  // Arguments after the bandwidths are symbol rate, modulation and the analogue flag. An empty
  // bandwidth list, a zero rate or kAuto accepts any value. The offset multiplexes show why
  // tolerance matters: 529833 lies 167 kHz below the 530000 of channel 28, outside its 50 kHz.
  auto T = [](const char* name, System system, int khz, int tolerance, std::vector<int> bw,
              int sr = 0, Modulation m = Modulation::kAuto, bool analog = false) {
    Transmitter t;
    t.name = name;
    t.system = system;
    t.frequency_khz = khz;
    t.tolerance_khz = tolerance;
    t.bandwidths_mhz = std::move(bw);
    t.symbol_rate_ksym = sr;
    t.modulation = m;
    t.analog = analog;
    t.bitrate_kbit = system == System::kAtsc ? 19392 : system == System::kQam ? 38810 : 24128;
    return t;
  };
  return {
      // UK UHF: channel n at 474 + 8 (n - 21) MHz; two multiplexes 167 kHz off.
      T("Crystal Palace PSB1", System::kDvbT, 490000, 50, {8}),
      T("Crystal Palace PSB2", System::kDvbT, 514000, 50, {8}),
      T("Crystal Palace COM4", System::kDvbT, 529833, 50, {8}),
      T("Crystal Palace PSB3", System::kDvbT2, 538000, 50, {8}),
      T("Crystal Palace COM6", System::kDvbT, 554167, 50, {8}),
      T("Crystal Palace COM5", System::kDvbT, 578000, 50, {8}),
      // US broadcast: channel n (14..69) at 6 n + 389 MHz; channel 4 analogue.
      T("WNTS NTSC 4", System::kAtsc, 69000, 500, {}, 0, Modulation::kAuto, true),
      T("WZVA-DT 22", System::kAtsc, 521000, 100, {}),
      T("WZVB-DT 25", System::kAtsc, 539000, 100, {}),
      T("WZVC-DT 34", System::kAtsc, 593000, 100, {}),
      // North American cable (IRC), channels 15, 80 and 87; channel 2 analogue.
      T("Cable NTSC 2", System::kQam, 57000, 500, {}, 0, Modulation::kAuto, true),
      T("Cable QAM 15", System::kQam, 129000, 100, {}, 0, Modulation::kQam64),
      T("Cable QAM 80", System::kQam, 561000, 100, {}, 0, Modulation::kQam256),
      T("Cable QAM 87", System::kQam, 603000, 100, {}, 0, Modulation::kQam256),
      // DVB-C.
      T("Kabel 346", System::kDvbC, 346000, 100, {}, 6900, Modulation::kQam64),
      T("Kabel 354", System::kDvbC, 354000, 100, {}, 6900, Modulation::kQam256),
      // ISDB-T: UHF channel 14, 1/7 MHz above the whole MHz.
      T("ISDB-T 14", System::kIsdbT, 473143, 100, {6}),
  };
}

// Sets *error only when it returns null. Each backend gets its own antenna setting: the Linux one
// takes antenna_power from [frontend], the simulated one finds it inside settings.simulation.
std::unique_ptr<FrontendBackend> MakeBackend(const FrontendSettings& settings, std::string* error) {
  switch (settings.backend) {
    case Backend::kSimulated:
      return std::make_unique<SimulatedBackend>(settings.simulation);
    case Backend::kLinuxDvb:
#ifndef _WIN32
      return std::make_unique<LinuxFrontendBackend>(&dvb::KernelDvbSystem(), "/dev/dvb",
                                                    settings.antenna_power);
#else
      *error = "the linuxdvb backend exists only on Linux";
      return nullptr;
#endif
    // ParseFrontendSettings refuses kNone, so this serves settings that were built by hand or
    // whose error was ignored.
    case Backend::kNone:
      break;
  }
  *error = "no backend chosen";
  return nullptr;
}

}  // namespace zv::dvbfe
