/*
 * Turns the text of the settings file into a ReceiverSettings value or one error message.
 * SettingsText splits the text into sections and keys. Parser::Walk then goes through them in file
 * order: Section sets which kind of section is open, and Key stores each value according to that
 * kind. Parser::Finish must run after a successful Walk, because it checks references between
 * sections that may stand in either order. FindSatellite and DishInputName serve users of the
 * finished settings as well.
 */
#include "devices/ttusb2acc/receiver_settings.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "base/settings_reader.h"
#include "platform/platform.h"

namespace zv::ttusb {
namespace {

// Indexed by DishInput, so the order must follow that enum. The names are lower case because
// Section lower-cases a header before it searches here.
constexpr const char* kInputNames[kDishInputs] = {"port1",  "port2",  "port3", "port4",
                                                  "bursta", "burstb", "direct"};
constexpr int kMaxReceivers = 16;

// Gives one part more than there are separators, so empty text yields a single empty part and
// "a,,b" yields three. Callers can therefore check the number of parts to reject a missing or
// surplus value.
std::vector<std::string> Split(std::string_view s, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t at = s.find(separator, start);
    parts.emplace_back(Trim(s.substr(start, at == std::string_view::npos ? at : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

// An empty value is a valid empty list, as in "in_use=". The list is cleared first, so a repeated
// key replaces the earlier indexes instead of adding to them.
bool IndexList(std::string_view text, std::vector<int>* out) {
  out->clear();
  if (Trim(text).empty()) return true;
  for (const std::string& part : Split(text, ',')) {
    long long v = 0;
    if (!ParseSettingsInteger(part, 0, kMaxReceivers - 1, &v)) return false;
    out->push_back(static_cast<int>(v));
  }
  return true;
}

// Accepts one number or three. "9750,10750,11700" fills all fields; "10750" gives low and high
// 10750 and switch 0, which marks a single LO. Zero is refused, so low_mhz == 0 later proves to
// Finish that no lnb line was read.
bool ParseLnb(std::string_view text, Lnb* lnb) {
  std::vector<std::string> parts = Split(text, ',');
  long long v[3] = {};
  if (parts.size() != 1 && parts.size() != 3) return false;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!ParseSettingsInteger(parts[i], 1, 100000, &v[i])) return false;
  }
  lnb->low_mhz = static_cast<int>(v[0]);
  lnb->high_mhz = parts.size() == 3 ? static_cast<int>(v[1]) : lnb->low_mhz;
  lnb->switch_mhz = parts.size() == 3 ? static_cast<int>(v[2]) : 0;
  return true;
}

// Splits on runs of whitespace, so "12380  h 27500" gives three words and polarity 'H'. The output
// is written only after all three words have passed.
bool ParseTransponder(std::string_view text, Transponder* tp) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // The cast is required: std::isspace is undefined for negative char values, which non-ASCII
    // bytes can give.
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  long long f = 0, sr = 0;
  if (words.size() != 3 || words[1].size() != 1 || !ParseSettingsInteger(words[0], 1, 100000, &f) ||
      !ParseSettingsInteger(words[2], 1, 100000, &sr)) {
    return false;
  }
  char pol = static_cast<char>(std::toupper(static_cast<unsigned char>(words[1][0])));
  if (pol != 'H' && pol != 'V' && pol != 'L' && pol != 'R') return false;
  tp->frequency_mhz = static_cast<int>(f);
  tp->polarity = pol;
  tp->symbol_rate_ksym = static_cast<int>(sr);
  return true;
}

class Parser {
 public:
  explicit Parser(ReceiverSettings* s) : s_(s) {}

  // Walks the sections and keys in file order; false with error_ set at the
  // first bad line, the reader's or a bad value, whichever stands first.
  bool Walk(const SettingsText& text) {
    const std::vector<SettingsProblem>& problems = text.problems();
    int first_problem = problems.empty() ? 0 : problems.front().line;
    auto before_problem = [&](int line) { return first_problem == 0 || line < first_problem; };
    for (const SettingsSection& section : text.sections()) {
      // Section has already set error_ when it returns false, unlike Key, whose failure gets its
      // message below.
      if (section.line > 0 && !section.name.empty() && before_problem(section.line) &&
          !Section(section.line, section.name)) {
        return false;
      }
      // Keys in a section without a name belong to nothing; kNone makes Key accept them unread.
      if (section.name.empty()) kind_ = Kind::kNone;
      for (const SettingsKey& key : section.keys) {
        if (!before_problem(key.line)) break;
        if (!Key(key.name, key.value)) {
          return Fail(key.line, "bad value of " + key.name + ": " + key.value);
        }
      }
    }
    if (first_problem != 0) return Fail(first_problem, problems.front().what);
    return true;
  }

  bool Finish() {
    SimulationSettings& sim = s_->simulation;
    for (int i = 0; i < kDishInputs; ++i) {
      const InputSettings& in = sim.inputs[i];
      if (!in.present) continue;
      if (in.lnb.low_mhz == 0)
        return Fail(0, std::string("input ") + kInputNames[i] + " has no lnb");
      if (in.motor && !sim.motor.present) {
        return Fail(
            0, std::string("input ") + kInputNames[i] + " follows a motor but there is no [motor]");
      }
      if (!in.motor && sim.FindSatellite(in.satellite) == nullptr) {
        return Fail(
            0, std::string("input ") + kInputNames[i] + ": no [satellite " + in.satellite + "]");
      }
    }
    if (s_->backend == Backend::kNone) return Fail(0, "[receiver] names no backend");
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  enum class Kind { kNone, kReceiver, kSimulated, kInput, kSatellite, kMotor, kOther };

  // Returns false so that a caller can record the error and leave in one statement.
  bool Fail(int line, const std::string& what) {
    error_ = line > 0 ? "line " + std::to_string(line) + ": " + what : what;
    return false;
  }

  bool Section(int number, std::string_view name) {
    std::string lower = Lower(name);
    // A header that matches nothing below stays kOther, and its keys are then accepted without
    // being read.
    kind_ = Kind::kOther;
    if (lower == "receiver") {
      kind_ = Kind::kReceiver;
    } else if (lower == "simulated") {
      kind_ = Kind::kSimulated;
    } else if (lower == "motor") {
      kind_ = Kind::kMotor;
      s_->simulation.motor.present = true;
    } else if (lower.rfind("input ", 0) == 0) {
      std::string which(Trim(std::string_view(lower).substr(6)));
      auto it = std::find(std::begin(kInputNames), std::end(kInputNames), which);
      if (it == std::end(kInputNames)) return Fail(number, "unknown input " + which);
      kind_ = Kind::kInput;
      // Points into a fixed array, so it stays valid for the whole parse. A second section for the
      // same input reopens the same entry, and its keys overwrite the earlier ones.
      input_ = &s_->simulation.inputs[it - std::begin(kInputNames)];
      input_->present = true;
    } else if (lower.rfind("satellite ", 0) == 0) {
      // Cut from the original name, not the lower-cased copy, to keep the spelling for display and
      // for the generated network name.
      std::string sat_name(Trim(name.substr(10)));
      // Compared in lower case because FindSatellite ignores case and returns the first match: a
      // second entry could never be found by name.
      if (!satellite_names_.insert(Lower(sat_name)).second) {
        return Fail(number, "a second [satellite " + sat_name + "]");
      }
      kind_ = Kind::kSatellite;
      s_->simulation.satellites.push_back(Satellite{sat_name, 0, {}});
    }
    return true;
  }

  // Returns false only for a bad value; an unknown key is accepted. Range checks happen here, so
  // later code can rely on them.
  bool Key(const std::string& key, std::string_view value) {
    SimulationSettings& sim = s_->simulation;
    long long n = 0;
    switch (kind_) {
      case Kind::kReceiver:
        if (key == "backend") {
          std::string v = Lower(value);
          if (v == "simulated")
            s_->backend = Backend::kSimulated;
          else if (v == "linuxdvb")
            s_->backend = Backend::kLinuxDvb;
          else
            return false;
          return true;
        }
        if (key == "realtime") {
          if (!ParseSettingsInteger(value, 0, 1, &n)) return false;
          s_->realtime = n != 0;
        }
        return true;
      case Kind::kSimulated:
        if (key == "receivers") {
          if (!ParseSettingsInteger(value, 0, kMaxReceivers, &n)) return false;
          sim.receivers = static_cast<int>(n);
        } else if (key == "in_use") {
          return IndexList(value, &sim.in_use);
        } else if (key == "other_type") {
          return IndexList(value, &sim.other_type);
        } else if (key == "snr") {
          return ParseSettingsNumber(value, 0, 6000, &sim.snr_db);
        } else if (key == "unlocked_snr") {
          return ParseSettingsNumber(value, 0, 6000, &sim.unlocked_snr_db);
        } else if (key == "lock_loss") {
          std::vector<std::string> parts = Split(value, ',');
          long long a = 0, b = 0;
          // The duration must be at least 1, because 0 is the stored default that means no loss.
          // The upper bounds keep the sum of both values far from overflowing 64 bits.
          if (parts.size() != 2 || !ParseSettingsInteger(parts[0], 0, 1LL << 40, &a) ||
              !ParseSettingsInteger(parts[1], 1, 1LL << 40, &b)) {
            return false;
          }
          sim.lock_loss_after_ms = static_cast<uint64_t>(a);
          sim.lock_loss_for_ms = static_cast<uint64_t>(b);
        } else if (key == "corrupt_every") {
          if (!ParseSettingsInteger(value, 0, 1LL << 40, &n)) return false;
          sim.corrupt_every = static_cast<uint64_t>(n);
        }
        return true;
      case Kind::kInput:
        if (key == "lnb") return ParseLnb(value, &input_->lnb);
        if (key == "satellite") {
          if (value.empty()) return false;
          // "motor" in any case selects the positioner, so a fixed input cannot refer to a
          // satellite of that name.
          input_->motor = Lower(value) == "motor";
          input_->satellite = std::string(value);
        }
        return true;
      case Kind::kSatellite: {
        // Looked up anew for each key, because a pointer kept across sections would dangle when
        // push_back moves the vector. Section has added an entry before kind_ becomes kSatellite
        // matter here, so back() exists.
        Satellite& sat = sim.satellites.back();
        if (key == "position") return ParseSettingsNumber(value, -180, 180, &sat.position);
        if (key == "transponder") {
          Transponder tp;
          if (!ParseTransponder(value, &tp)) return false;
          // File order is kept; the position in this list becomes the index in Reception and
          // decides the multiplex id.
          sat.transponders.push_back(tp);
        }
        return true;
      }
      case Kind::kMotor:
        if (key == "site") {
          std::vector<std::string> parts = Split(value, ',');
          return parts.size() == 2 && ParseSettingsNumber(parts[0], -90, 90, &sim.motor.latitude) &&
                 ParseSettingsNumber(parts[1], -180, 180, &sim.motor.longitude);
        }
        if (key == "angle") return ParseSettingsNumber(value, -90, 90, &sim.motor.angle);
        // The lower bound keeps the speed positive, so a timed or continuous drive always makes
        // progress.
        if (key == "speed") return ParseSettingsNumber(value, 0.01, 100, &sim.motor.speed);
        return true;
      case Kind::kNone:
      case Kind::kOther:
        return true;
    }
    return true;
  }

  ReceiverSettings* s_;
  Kind kind_ = Kind::kNone;
  InputSettings* input_ = nullptr;
  std::unordered_set<std::string> satellite_names_;  // lower-cased
  std::string error_;
};

}  // namespace

// Ignores case. The pointer refers to an element of satellites and is valid only while that vector
// is unchanged.
const Satellite* SimulationSettings::FindSatellite(std::string_view name) const {
  std::string wanted = Lower(name);
  for (const Satellite& s : satellites) {
    if (Lower(s.name) == wanted) return &s;
  }
  return nullptr;
}

const char* DishInputName(DishInput input) { return kInputNames[static_cast<int>(input)]; }

// The error is copied out before the settings are reset. After a failure the caller sees only
// defaults, with backend kNone, never a half-filled result.
SettingsResult ParseReceiverSettings(std::string_view text) {
  SettingsResult result;
  Parser parser(&result.settings);
  if (!parser.Walk(SettingsText::Parse(text)) || !parser.Finish()) {
    result.error = parser.error();
    result.settings = ReceiverSettings();
  }
  return result;
}

SettingsResult LoadReceiverSettings(const std::string& path) {
  std::string text, why;
  if (!plat::ReadWholeFile(path.c_str(), &text, &why)) {
    SettingsResult result;
    result.error = "cannot read " + path + (why.empty() ? "" : ": " + why);
    return result;
  }
  SettingsResult result = ParseReceiverSettings(text);
  if (!result.error.empty()) result.error = path + ": " + result.error;
  return result;
}

}  // namespace zv::ttusb
