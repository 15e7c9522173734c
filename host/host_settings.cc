/*
 * Moves the host's settings between INI text and a HostContext. Tables pair the LNB, tuning and
 * text keys with fields, and both ApplySettings and FormatSettings go through them, so reading and
 * writing agree. The remaining keys are named by hand in Field and again in FormatSettings, and
 * the two must be kept in step. Defaults go in first and the text is applied over them, because a
 * key that is absent leaves its field alone. The context holds one tuning at a time, so
 * FormatSettings takes the other dialogs' tunings from the text read before.
 */
#include "host/host_settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/bounded_text.h"

namespace zv::host {
namespace {

// The order is the link to LnbField: name i belongs to the field it returns for index i. Moving a
// name without its field would read and write the wrong setting.
constexpr const char* kLnbKeys[] = {
    "type",         "lof_high",     "lof_low",     "switch",        "voltage",
    "tone",         "positioner",   "auto_select", "auto_freq_low", "auto_freq_high",
    "auto_orbital", "auto_network", "polarity"};
// Compares sizes only: a new int field in LNBInput stops the build until it has a key, but two
// names in swapped order pass.
static_assert(sizeof(kLnbKeys) / sizeof(kLnbKeys[0]) * sizeof(int) == sizeof(LNBInput),
              "one key per LNBInput field");

// Index must be below kLnbKeyCount; it is not checked here. The address returned serves to read
// and to write: index 1 gives nLOFHigh, the field of "lof_high".
int* LnbField(LNBInput* input, size_t index) {
  int* fields[] = {&input->nLNBType,
                   &input->nLOFHigh,
                   &input->nLOFLow,
                   &input->nSwitchFrequency,
                   &input->nVoltageMode,
                   &input->nToneMode,
                   &input->nPositionerType,
                   &input->nAutoSelect,
                   &input->nAutoFreqLow,
                   &input->nAutoFreqHigh,
                   &input->nAutoOrbitalPosition,
                   &input->nAutoNetworkId,
                   &input->nPolarityMode};
  return fields[index];
}

// The bounds are those of a 32-bit int, so the cast cannot change the number. On failure *value
// keeps what it held.
bool ParseInt(std::string_view text, int* value) {
  long long v = 0;
  if (!ParseSettingsInteger(text, -2147483647LL - 1, 2147483647LL, &v)) return false;
  *value = static_cast<int>(v);
  return true;
}

// A whole number too large for a field still reads as one.
bool Digits(std::string_view text) {
  // Takes off one sign at most, then wants at least one digit and nothing else. "99999999999"
  // passes and is reported as out of range; "12x", "+" and an empty value are reported as not a
  // whole number.
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

constexpr size_t kLnbKeyCount = sizeof(kLnbKeys) / sizeof(kLnbKeys[0]);

// Which of the host's sections a (lower-cased) name is: 0 for none, -1 for
// an LNB input out of range, 1..ZV_LNB_INPUTS for [lnbN], 100 for another.
constexpr int kOtherSection = 100;
// Separate from kOtherSection so that ApplySettings can hold back another dialog's tuning. Both
// must stay above ZV_LNB_INPUTS, since the kinds from 1 up to it are input numbers.
constexpr int kTuningSection = 101;
constexpr char kTuningPrefix[] = "tuning ";

bool IsTuningSection(const std::string& section) {
  // sizeof counts the terminating zero, so one less gives the 7 characters of the prefix. The name
  // must be longer than that: "tuning " with no word after it is not a tuning section.
  return section.size() > sizeof kTuningPrefix - 1 &&
         section.compare(0, sizeof kTuningPrefix - 1, kTuningPrefix) == 0;
}

// "DVBS" gives "tuning dvbs", the form in which section names are compared. An empty tuning gives
// an empty name, which equals no tuning section, so all of them then count as other dialogs'.
std::string TuningSection(std::string_view tuning) {
  return tuning.empty() ? std::string() : kTuningPrefix + Lower(tuning);
}

// Expects a lower-cased name. With 20 inputs "lnb3" gives 3 and "lnb21" gives -1, while "lnb" and
// "lnbx" give 0, so a wrong number can be reported differently from an unknown name.
int SectionKind(const std::string& section) {
  if (section == "site" || section == "stream" || section == "positioner" ||
      section == "dialogs") {
    return kOtherSection;
  }
  if (IsTuningSection(section)) return kTuningSection;
  if (section.size() > 3 && section.compare(0, 3, "lnb") == 0) {
    int n = 0;
    if (!ParseInt(section.substr(3), &n)) return 0;
    return n >= 1 && n <= ZV_LNB_INPUTS ? n : -1;
  }
  return 0;
}

// What a tune dialog leaves in the source record, kept per dialog: a
// dialog opens on what it tuned last, not on another's values (a DVB-T
// frequency is in kHz, a satellite one in MHz).
struct TuningKey {
  const char* name;
  int* (*field)(HostContext*);
};
// FormatSettings writes the keys in this order. "polarity_choice" lies in the HostContext itself,
// the others in its source record.
constexpr TuningKey kTuningKeys[] = {
    {"frequency", [](HostContext* c) { return &c->SourceContext.nFrequency; }},
    {"polarity", [](HostContext* c) { return &c->SourceContext.nPolarity; }},
    {"polarity_choice", [](HostContext* c) { return &c->nPolaritySelection; }},
    {"symbol_rate", [](HostContext* c) { return &c->SourceContext.nSymbolRate; }},
    {"lnb", [](HostContext* c) { return &c->SourceContext.nLNBFrequency; }},
    {"tone", [](HostContext* c) { return &c->SourceContext.f22kHz; }},
    {"input", [](HostContext* c) { return &c->SourceContext.nDiSEqCInput; }},
    {"modulation", [](HostContext* c) { return &c->SourceContext.nModulation; }},
    {"code_rate", [](HostContext* c) { return &c->SourceContext.nCodeRate; }},
    {"bandwidth", [](HostContext* c) { return &c->SourceContext.nBandwidth; }},
    {"inversion", [](HostContext* c) { return &c->SourceContext.fSpectrumInversion; }},
    {"qam_mode", [](HostContext* c) { return &c->SourceContext.nQAMMode; }},
    {"port", [](HostContext* c) { return &c->SourceContext.nPort; }},
};

// The texts among the remembered choices.
struct TextKey {
  const char* section;  // "dialogs", or "" for every tuning section
  const char* name;
  char* (*field)(HostContext*);
  // The whole array, terminator included: the limit for CopyText when reading and for TextOf when
  // writing.
  size_t size;
};
constexpr TextKey kTextKeys[] = {
    {"dialogs", "bandplan", [](HostContext* c) { return c->szBandplan; },
     sizeof(HostContext::szBandplan)},
    {"", "address", [](HostContext* c) { return c->SourceContext.szAddress; },
     sizeof(SourceContext::szAddress)},
    {"", "interface", [](HostContext* c) { return c->SourceContext.szInterface; },
     sizeof(SourceContext::szInterface)},
};

// Null means that the key is not a text, and ApplySettings then looks it up as a number with
// Field. Both names must be lower-cased already.
const TextKey* TextField(const std::string& section, const std::string& key) {
  for (const TextKey& k : kTextKeys) {
    // An entry with an empty section fits every tuning section: "address" is found in "tuning tcp"
    // but not in "dialogs".
    const bool here = *k.section != '\0' ? section == k.section : IsTuningSection(section);
    if (here && key == k.name) return &k;
  }
  return nullptr;
}

// Returns an address inside *ctx, or null for a key the section does not have. Text keys such as
// "bandplan" are not found here, so TextField has to be asked first.
int* Field(HostContext* ctx, const std::string& section, const std::string& key) {
  if (section == "site") {
    if (key == "latitude") return &ctx->nSiteLatitude;
    if (key == "longitude") return &ctx->nSiteLongitude;
  } else if (section == "stream") {
    if (key == "stream_priority") return &ctx->SourceContext.nStreamThreadPriority;
    if (key == "worker_priority") return &ctx->nWorkerThreadPriority;
  } else if (section == "positioner") {
    if (key == "delay") return &ctx->nPositionerDelay;
    if (key == "usals") return &ctx->fUSALS;
    if (key == "usals_position") return &ctx->nUSALSOrbitalPosition;
  } else if (section == "dialogs") {
    if (key == "no_lnb_zero_warning") return &ctx->fNoLNBZeroWarning;
  } else if (IsTuningSection(section)) {
    for (const TuningKey& k : kTuningKeys) {
      if (key == k.name) return k.field(ctx);
    }
  } else {
    int n = SectionKind(section);
    // Keeps the array index in range: SectionKind also returns 0, -1 and the kinds above the
    // inputs. [lnb1] is element 0.
    if (n < 1 || n > ZV_LNB_INPUTS) return nullptr;
    for (size_t i = 0; i < kLnbKeyCount; ++i) {
      if (key == kLnbKeys[i]) return LnbField(&ctx->aLNBInputs[n - 1], i);
    }
  }
  return nullptr;
}

void AppendLine(std::string* out, const char* key, int value) {
  char line[64];
  zv::FormatText(line, sizeof line, "%s=%d\r\n", key, value);
  *out += line;
}

// A fixed-size field's text, up to its end when nothing terminates it.
std::string_view TextOf(const char* field, size_t size) {
  // strnlen stops at size, so a field filled to its last byte is not read past its end.
  return std::string_view(field, strnlen(field, size));
}

void AppendText(std::string* out, const char* key, std::string_view value) {
  *out += key;
  *out += '=';
  *out += value;
  *out += "\r\n";
}

}  // namespace

// Sets the LNB table and the positioner delay and leaves the rest of the context as it is. Call it
// before ApplySettings; afterwards it would wipe the LNB values read from the file.
void ApplyDefaultSettings(HostContext* ctx) {
  for (LNBInput& input : ctx->aLNBInputs) {
    input = LNBInput{};
    input.nLNBType = 1;
    // The oscillator frequencies of a universal LNB in MHz, with the change of band at 11700. A
    // transponder at 12000 lies in the high band and arrives at 12000 - 10600 = 1400 MHz.
    input.nLOFHigh = 10600;
    input.nLOFLow = 9750;
    input.nSwitchFrequency = 11700;
  }
  ctx->nPositionerDelay = 10;
}

// Values are stored as they are met, so of two lines for the same key the last good one counts,
// and a problem on one line undoes nothing. *problems is replaced, not added to.
void ApplySettings(std::string_view text, HostContext* ctx,
                   std::vector<SettingsProblem>* problems, std::string_view tuning) {
  std::vector<SettingsProblem> found;
  SettingsText parsed = SettingsText::Parse(text);
  for (const SettingsSection& section : parsed.sections()) {
    std::string name = Lower(section.name);
    // A bad header is already a problem of its own; the keys under it are
    // not taken for another section's.
    if (section.line > 0 && section.name.empty()) continue;
    int kind = SectionKind(name);
    if (section.line > 0 && kind <= 0) {
      found.push_back({section.line, kind < 0 ? "no such LNB input [" + section.name +
                                                    "] (they are [lnb1] to [lnb" +
                                                    std::to_string(ZV_LNB_INPUTS) + "])"
                                              : "unknown section [" + section.name + "]"});
      continue;
    }
    // The tuning of another dialog is kept for it, not applied.
    const bool other_tuning = kind == kTuningSection && name != TuningSection(tuning);
    for (const SettingsKey& key : section.keys) {
      if (section.line == 0) {
        found.push_back({key.line, "\"" + key.name + "\" is outside any section"});
        continue;
      }
      const std::string key_name = Lower(key.name);
      if (const TextKey* text_key = TextField(name, key_name)) {
        // Texts are taken without a check of their content; only the size of the field limits
        // them.
        if (!other_tuning) {
          CopyText(text_key->field(ctx), text_key->size, StripInlineComment(key.value));
        }
        continue;
      }
      int* field = Field(ctx, name, key_name);
      if (field == nullptr) {
        found.push_back({key.line, "unknown key \"" + key.name + "\" in [" + section.name + "]"});
        continue;
      }
      std::string_view value = StripInlineComment(key.value);
      // Parsed into a local first, so a bad value leaves the field with its default or earlier
      // value.
      int v = 0;
      if (ParseInt(value, &v)) {
        if (!other_tuning) *field = v;
      } else {
        found.push_back({key.line, key.name + ": \"" + std::string(value) + "\" is " +
                                       (Digits(value) ? "out of range" : "not a whole number")});
      }
    }
  }
  if (problems == nullptr) return;
  // The parser's own problems are joined with those found here and sorted by line. The sort is
  // stable, so for one line those found here stay ahead of the parser's.
  found.insert(found.end(), parsed.problems().begin(), parsed.problems().end());
  std::stable_sort(found.begin(), found.end(),
                   [](const SettingsProblem& a, const SettingsProblem& b) { return a.line < b.line; });
  *problems = std::move(found);
}

// Opens no file: path is used only in the report lines, and the caller brings the text.
void ApplySettingsFile(const std::string& path, std::string_view text, HostContext* ctx,
                       std::FILE* report, std::string_view tuning) {
  std::vector<SettingsProblem> problems;
  ApplySettings(text, ctx, &problems, tuning);
  for (const SettingsProblem& p : problems)
    std::fprintf(report, "zarvelon-host: settings %s: %s\n", path.c_str(), p.Text().c_str());
  if (!problems.empty()) std::fflush(report);
}

// Builds the whole file anew. Of the previous text only the other dialogs' tuning sections are
// carried over, so comments and unknown sections in it are not kept.
std::string FormatSettings(const HostContext& ctx, std::string_view previous,
                           std::string_view tuning) {
  std::string out = "; zarvelon-host settings (see host/README.md)\r\n[site]\r\n";
  AppendLine(&out, "latitude", ctx.nSiteLatitude);
  AppendLine(&out, "longitude", ctx.nSiteLongitude);
  out += "[stream]\r\n";
  AppendLine(&out, "stream_priority", ctx.SourceContext.nStreamThreadPriority);
  AppendLine(&out, "worker_priority", ctx.nWorkerThreadPriority);
  out += "[positioner]\r\n";
  AppendLine(&out, "delay", ctx.nPositionerDelay);
  AppendLine(&out, "usals", ctx.fUSALS);
  AppendLine(&out, "usals_position", ctx.nUSALSOrbitalPosition);
  for (int n = 0; n < ZV_LNB_INPUTS; ++n) {
    char header[16];
    zv::FormatText(header, sizeof header, "[lnb%d]\r\n", n + 1);
    out += header;
    // A copy, because LnbField wants a pointer it may write through and ctx is const.
    LNBInput input = ctx.aLNBInputs[n];
    for (size_t i = 0; i < kLnbKeyCount; ++i) {
      AppendLine(&out, kLnbKeys[i], *LnbField(&input, i));
    }
  }
  // The keys' accessors serve reading and writing; here they only read.
  HostContext& fields = const_cast<HostContext&>(ctx);
  out += "[dialogs]\r\n";
  AppendLine(&out, "no_lnb_zero_warning", ctx.fNoLNBZeroWarning);
  AppendText(&out, "bandplan", TextOf(ctx.szBandplan, sizeof ctx.szBandplan));
  // The other dialogs' tunings as they were read, this one's as it is now.
  const std::string mine = TuningSection(tuning);
  const SettingsText read = SettingsText::Parse(previous);
  for (const SettingsSection& section : read.sections()) {
    const std::string name = Lower(section.name);
    // This dialog's old section is left out because its current values follow below; copying it
    // too would write the section twice. Without a tuning, mine is empty and equals no section, so
    // all tunings are carried over.
    if (!IsTuningSection(name) || name == mine) continue;
    out += "[" + section.name + "]\r\n";
    for (const SettingsKey& key : section.keys) {
      // Copied as text without a check, so a key this host does not know survives in another
      // dialog's section; an inline comment does not.
      out += key.name + "=" + std::string(StripInlineComment(key.value)) + "\r\n";
    }
  }
  if (!mine.empty()) {
    out += "[" + mine + "]\r\n";
    for (const TuningKey& k : kTuningKeys) AppendLine(&out, k.name, *k.field(&fields));
    for (const TextKey& k : kTextKeys) {
      if (*k.section == '\0') AppendText(&out, k.name, TextOf(k.field(&fields), k.size));
    }
  }
  return out;
}

}  // namespace zv::host
