/*
 * Turns the settings text into a CaptureSettings that starts from the defaults and is overwritten
 * key by key. Loading reads the file and passes its text to the parser, which splits it into
 * sections and applies the keys of each capture section in order, so a repeated key takes its last
 * value. Syntax problems and bad values share one error string, and the result still carries the
 * settings applied before the error.
 */
#include "devices/avc/capture_settings.h"

#include <charconv>

#include "base/settings_reader.h"
#include "platform/platform.h"

namespace zv::avc {
namespace {

bool ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be digits: "64k" stops early, and an empty, signed or overflowing number
  // fails in from_chars. *out is written only on success.
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return false;
  }
  *out = value;
  return true;
}

// Applies one key of [capture]; returns an error text or "".
std::string Apply(std::string_view key, std::string_view value, CaptureSettings* s) {
  uint64_t n = 0;
  if (EqualsNoCase(key, "source")) {
    if (EqualsNoCase(value, "directshow")) {
      s->source = CaptureSource::kDirectShow;
    } else if (EqualsNoCase(value, "firewire")) {
      s->source = CaptureSource::kFirewire;
    } else if (EqualsNoCase(value, "simulated")) {
      s->source = CaptureSource::kSimulated;
    } else {
      return "source must be directshow, firewire or simulated";
    }
  } else if (EqualsNoCase(key, "file")) {
    // Strips one surrounding pair of quotes; the size test keeps a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    s->file = std::string(value);
  } else if (EqualsNoCase(key, "sample_packets")) {
    if (!ParseNumber(value, 1, 1024, &n)) return "sample_packets must be 1 to 1024";
    s->sample_packets = static_cast<int>(n);
  } else if (EqualsNoCase(key, "realtime")) {
    if (!ParseNumber(value, 0, 1, &n)) return "realtime must be 0 or 1";
    s->realtime = n == 1;
  } else if (EqualsNoCase(key, "bitrate")) {
    if (!ParseNumber(value, 1, 200000, &n)) return "bitrate must be 1 to 200000 kbit/s";
    s->bitrate_kbps = static_cast<int>(n);
  } else if (EqualsNoCase(key, "generated_packets")) {
    if (!ParseNumber(value, 0, UINT64_MAX, &n)) return "generated_packets must be a number";
    s->generated_packets = n;
  }
  // Unknown keys also end here, so they are accepted without effect.
  return "";
}

}  // namespace

SettingsResult ParseCaptureSettings(std::string_view text) {
  SettingsResult result;
  SettingsText parsed = SettingsText::Parse(text);
  int error_line = 0;
  auto note = [&](int line, std::string what) {
    if (error_line == 0 || line < error_line) {
      error_line = line;
      result.error = "line " + std::to_string(line) + ": " + what;
    }
  };
  if (!parsed.problems().empty()) note(parsed.problems().front().line, parsed.problems().front().what);
  for (const SettingsSection& section : parsed.sections()) {
    if (!EqualsNoCase(section.name, "capture")) continue;
    for (const SettingsKey& key : section.keys) {
      // A path may hold ';': only the other keys have inline comments.
      std::string_view value = key.name == "file" ? std::string_view(key.value)
                                                  : StripInlineComment(key.value);
      std::string error = Apply(key.name, value, &result.settings);
      if (!error.empty()) {
        note(key.line, std::move(error));
        // Ends this section only; a later capture section is still applied, and its error is kept
        // only if its line is lower.
        break;
      }
    }
  }
  return result;
}

SettingsResult LoadCaptureSettings(const std::string& path) {
  std::string text, why;
  if (!zv::plat::ReadWholeFile(path.c_str(), &text, &why)) {
    // No file at all: the platform's own path.
    if (why.empty() && !zv::plat::FileExists(path.c_str())) return SettingsResult{};
    SettingsResult result;
    // A file that exists but gives no reason for the failed read still needs a non-empty error,
    // since an empty one means success.
    result.error = why.empty() ? "the file cannot be read" : why;
    return result;
  }
  return ParseCaptureSettings(text);
}

}  // namespace zv::avc
