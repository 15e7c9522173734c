/*
 * Turns settings text into sections of keys in a single pass, and offers the small text and number
 * helpers its callers need for the values. Parse appends each key to the newest section, records
 * bad lines as problems and goes on, and indexes section names in lower case for Find. The number
 * parsers return false on bad input and then leave *value untouched.
 */
#include "base/settings_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace zv {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string SettingsProblem::Text() const { return "line " + std::to_string(line) + ": " + what; }

// The result points into the caller's text and is valid only as long as that text is. LF is not a
// blank here.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Cuts at the first ';' wherever it stands, so "5 ; ms" gives "5"; without a ';' the whole value
// is kept.
std::string_view StripInlineComment(std::string_view value) {
  return TrimBlanks(value.substr(0, value.find(';')));
}

bool ParseSettingsInteger(std::string_view text, long long lo, long long hi, long long* value) {
  std::string s(TrimBlanks(text));
  // strtoll would take an empty string as 0 with end at the terminator, so it is refused here.
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  // errno catches overflow, where strtoll returns the nearest limit and could pass a range that
  // reaches it. *end refuses trailing text such as "12x".
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *value = v;
  return true;
}

bool ParseSettingsNumber(std::string_view text, double lo, double hi, double* value) {
  std::string s(TrimBlanks(text));
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // The isfinite test refuses "inf", an overflow such as "1e999", and NaN, which would slip
  // through both range comparisons.
  if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  *value = v;
  return true;
}

SettingsText SettingsText::Parse(std::string_view text) {
  SettingsText parsed;
  if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) text.remove_prefix(kUtf8Bom.size());
  // The section for keys before any header; it makes sections_.back() valid from the first line
  // on. It is not entered in first_, so Find does not return it.
  parsed.sections_.emplace_back();
  int number = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = TrimBlanks(text.substr(0, end));
    // The last line may lack its LF; then the rest of the text is consumed and the loop ends.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[') {
      SettingsSection section;
      section.line = number;
      if (line.back() == ']') {
        section.name = std::string(TrimBlanks(line.substr(1, line.size() - 2)));
        // The index is that of the section pushed below, so this must run before the push.
        // try_emplace keeps the first section of a repeated name.
        parsed.first_.try_emplace(LowerAscii(section.name), parsed.sections_.size());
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
    std::string_view name = TrimBlanks(line.substr(0, equals));
    if (name.empty()) {
      parsed.problems_.push_back({number, "a value without a key"});
      continue;
    }
    parsed.sections_.back().keys.push_back(
        {number, LowerAscii(name), std::string(TrimBlanks(line.substr(equals + 1)))});
  }
  return parsed;
}

const SettingsSection* SettingsText::Find(std::string_view name) const {
  // The returned pointer leads into sections_, so it lasts only as long as this object's sections
  // do.
  auto it = first_.find(LowerAscii(TrimBlanks(name)));
  return it == first_.end() ? nullptr : &sections_[it->second];
}

}  // namespace zv
