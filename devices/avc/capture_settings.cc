#include "devices/avc/capture_settings.h"

#include <cctype>
#include <charconv>

#include "platform/platform.h"

namespace zv::avc {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool ParseNumber(std::string_view text, uint64_t low, uint64_t high, uint64_t* out) {
  uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
  return "";
}

}  // namespace

SettingsResult ParseCaptureSettings(std::string_view text) {
  SettingsResult result;
  bool in_capture = false;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      in_capture = close != std::string_view::npos &&
                   EqualsNoCase(Trim(line.substr(1, close - 1)), "capture");
      continue;
    }
    size_t eq = line.find('=');
    if (!in_capture || eq == std::string_view::npos) continue;
    std::string_view key = Trim(line.substr(0, eq));
    std::string_view value = Trim(line.substr(eq + 1));
    size_t comment = value.find(';');
    if (comment != std::string_view::npos && !EqualsNoCase(key, "file")) {
      value = Trim(value.substr(0, comment));
    }
    std::string error = Apply(key, value, &result.settings);
    if (!error.empty() && result.error.empty()) result.error = std::move(error);
  }
  return result;
}

SettingsResult LoadCaptureSettings(const std::string& path) {
  std::string text;
  if (!zv::plat::FileExists(path.c_str())) return SettingsResult{};
  if (!zv::plat::ReadWholeFile(path.c_str(), &text)) {
    SettingsResult result;
    result.error = "the file cannot be read";
    return result;
  }
  return ParseCaptureSettings(text);
}

}  // namespace zv::avc
