// The one reader of the settings files (the plug-ins' "Zarvelon_*.ini" and
// the host's): INI text of [section] headers and key=value lines.
//
// It is strict about the shape of every line and says which line is wrong
// ("line 7: not a key=value line"); what a value means, and whether a bad
// line refuses the whole file, is for the caller. Blank lines and lines whose
// first character (after blanks) is ';' or '#' are comments. Section and key
// names are case-insensitive; values are trimmed and kept as written, with
// no inline comments removed (StripInlineComment does that where a file's
// format has them). A UTF-8 byte-order mark at the start is skipped; lines
// end in LF or CR LF.
//
// Sections are looked up by name in constant time, so a file of tens of
// thousands of sections reads in linear time.
#ifndef ZARVELON_BASE_SETTINGS_READER_H_
#define ZARVELON_BASE_SETTINGS_READER_H_

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/text.h"

namespace zv {

struct SettingsKey {
  int line = 0;       // 1 for the first line of the text
  std::string name;   // trimmed, lower-cased
  std::string value;  // trimmed
};

struct SettingsSection {
  int line = 0;       // of the header; 0 for the keys before any header
  std::string name;   // trimmed, as written; "" before any header or after a bad one
  std::vector<SettingsKey> keys;  // in file order
};

struct SettingsProblem {
  int line = 0;
  std::string what;
  // "line N: what"
  std::string Text() const;
};

class SettingsText {
 public:
  static SettingsText Parse(std::string_view text);

  // Every section in file order, a repeated name as often as it stands; the
  // first entry holds the keys before any header (and may be empty).
  const std::vector<SettingsSection>& sections() const { return sections_; }
  // The first section of that name (case-insensitive), or nullptr.
  const SettingsSection* Find(std::string_view name) const;
  // Lines that are neither blank, comments, headers nor key=value lines,
  // in file order. A bad header also starts a section named "", so the keys
  // under it are not taken for the section before.
  const std::vector<SettingsProblem>& problems() const { return problems_; }

 private:
  std::vector<SettingsSection> sections_;
  std::unordered_map<std::string, size_t> first_;  // lower-cased name -> index
  std::vector<SettingsProblem> problems_;
};

// The value before a ';' that starts an inline comment, trimmed.
std::string_view StripInlineComment(std::string_view value);

// Decimal numbers that must be the whole (trimmed) text and lie in [lo, hi].
bool ParseSettingsInteger(std::string_view text, long long lo, long long hi, long long* value);
bool ParseSettingsNumber(std::string_view text, double lo, double hi, double* value);

}  // namespace zv

#endif  // ZARVELON_BASE_SETTINGS_READER_H_
