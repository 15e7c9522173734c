#include "base/settings_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

std::string SettingsProblem::Text() const { return "line " + std::to_string(line) + ": " + what; }

std::string_view StripInlineComment(std::string_view value) {
  return Trim(value.substr(0, value.find(';')));
}

bool ParseSettingsInteger(std::string_view text, long long lo, long long hi, long long* value) {
  std::string s(Trim(text));
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool ParseSettingsNumber(std::string_view text, double lo, double hi, double* value) {
  std::string s(Trim(text));
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  *value = v;
  return true;
}

SettingsText SettingsText::Parse(std::string_view text) {
  SettingsText parsed;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  parsed.sections_.emplace_back();
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      SettingsSection section;
      section.line = number;
      if (line.back() == ']') {
        section.name = std::string(Trim(line.substr(1, line.size() - 2)));
        parsed.first_.try_emplace(Lower(section.name), parsed.sections_.size());
      } else {
        parsed.problems_.push_back({number, "a section name without ']'"});
      }
      parsed.sections_.push_back(std::move(section));
      continue;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      parsed.problems_.push_back({number, "not a key=value line"});
      continue;
    }
    std::string_view name = Trim(line.substr(0, equals));
    if (name.empty()) {
      parsed.problems_.push_back({number, "a value without a key"});
      continue;
    }
    parsed.sections_.back().keys.push_back(
        {number, Lower(name), std::string(Trim(line.substr(equals + 1)))});
  }
  return parsed;
}

const SettingsSection* SettingsText::Find(std::string_view name) const {
  auto it = first_.find(Lower(Trim(name)));
  return it == first_.end() ? nullptr : &sections_[it->second];
}

}  // namespace zv
