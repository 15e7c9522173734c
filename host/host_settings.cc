#include "host/host_settings.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/settings_reader.h"
#include "platform/bounded_text.h"

namespace zv::host {
namespace {

constexpr const char* kLnbKeys[] = {
    "type",         "lof_high",     "lof_low",     "switch",        "voltage",
    "tone",         "positioner",   "auto_select", "auto_freq_low", "auto_freq_high",
    "auto_orbital", "auto_network", "polarity"};
static_assert(sizeof(kLnbKeys) / sizeof(kLnbKeys[0]) * sizeof(int) == sizeof(LNBInput),
              "one key per LNBInput field");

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

bool ParseInt(std::string_view text, int* value) {
  std::string s(text);
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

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
  } else if (section.size() > 3 && section.compare(0, 3, "lnb") == 0) {
    int n = 0;
    if (!ParseInt(section.substr(3), &n) || n < 1 || n > ZV_LNB_INPUTS) return nullptr;
    for (size_t i = 0; i < sizeof(kLnbKeys) / sizeof(kLnbKeys[0]); ++i) {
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

}  // namespace

void ApplyDefaultSettings(HostContext* ctx) {
  for (LNBInput& input : ctx->aLNBInputs) {
    input = LNBInput{};
    input.nLNBType = 1;
    input.nLOFHigh = 10600;
    input.nLOFLow = 9750;
    input.nSwitchFrequency = 11700;
  }
  ctx->nPositionerDelay = 10;
}

void ApplySettings(std::string_view text, HostContext* ctx) {
  SettingsText parsed = SettingsText::Parse(text);
  for (const SettingsSection& section : parsed.sections()) {
    std::string name = LowerAscii(section.name);
    for (const SettingsKey& key : section.keys) {
      int* field = Field(ctx, name, key.name);
      int v = 0;
      if (field != nullptr && ParseInt(StripInlineComment(key.value), &v)) *field = v;
    }
  }
}

std::string FormatSettings(const HostContext& ctx) {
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
    LNBInput input = ctx.aLNBInputs[n];
    for (size_t i = 0; i < sizeof(kLnbKeys) / sizeof(kLnbKeys[0]); ++i) {
      AppendLine(&out, kLnbKeys[i], *LnbField(&input, i));
    }
  }
  return out;
}

}  // namespace zv::host
