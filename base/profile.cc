#include "base/profile.h"

#include <algorithm>

#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// A value loses one pair of enclosing quotes of the same kind on reading.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The reader takes one pair of enclosing quotes off; a value that has such
// a pair of its own is written inside one more, so it reads back as written.
void AppendStoredValue(std::string* text, std::string_view value) {
  std::string_view read_back = Trim(value);
  bool quoted = read_back.size() >= 2 && (read_back.front() == '"' || read_back.front() == '\'') &&
                read_back.back() == read_back.front();
  if (quoted) text->push_back(read_back.front());
  text->append(value);
  if (quoted) text->push_back(read_back.front());
}

}  // namespace

ProfileFile::Line ProfileFile::ParseLine(std::string text) {
  Line line;
  line.text = std::move(text);
  std::string_view view = Trim(line.text);
  if (view.empty() || view.front() == ';') return line;
  if (view.front() == '[') {
    size_t close = view.rfind(']');
    if (close != view.npos) {
      line.kind = Line::kSection;
      line.name = Lower(Trim(view.substr(1, close - 1)));
      return line;
    }
  }
  size_t equals = view.find('=');
  if (equals == view.npos) return line;  // a name without '=' is no key
  std::string_view name = Trim(view.substr(0, equals));
  if (name.empty()) return line;
  line.kind = Line::kKey;
  line.name = Lower(name);
  std::string_view value = Trim(view.substr(equals + 1));
  line.value_begin = value.empty() ? 0 : static_cast<size_t>(value.data() - line.text.data());
  line.value_end = line.value_begin + value.size();
  return line;
}

ProfileFile ProfileFile::Load(const std::string& path) {
  ProfileFile file;  // holds the section of the lines before any header
  file.path_ = path;
  std::string contents;
  if (!plat::ReadWholeFile(path.c_str(), &contents)) {
    file.unreadable_ = plat::FileExists(path.c_str());
    if (file.unreadable_) file.error_ = "the file cannot be read";
    return file;
  }
  if (contents.size() > kMaxProfileFileBytes) {
    file.unreadable_ = true;
    file.error_ = "the file is larger than 16 MiB";
    return file;
  }
  file.exists_ = true;
  std::string_view rest(contents);
  if (rest.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    file.bom_ = kUtf8Bom;
    rest.remove_prefix(kUtf8Bom.size());
  }
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    file.AddLine(ParseLine(std::string(text)));
  }
  return file;
}

void ProfileFile::AddLine(Line line) {
  if (line.kind == Line::kSection) {
    // A repeated section is kept but never found: the first one is read.
    section_index_.try_emplace(line.name, sections_.size());
    Section& section = sections_.emplace_back();
    section.header = std::move(line);
    return;
  }
  Section& section = sections_.back();
  if (line.kind == Line::kKey && !section.keys.try_emplace(line.name, section.lines.size()).second) {
    section.repeated_keys = true;
  }
  bool blank = Trim(line.text).empty();
  section.lines.push_back(std::move(line));
  if (!blank) section.insert_at = section.lines.size();
}

ProfileFile::Section* ProfileFile::FindSection(std::string_view section) {
  auto found = section_index_.find(Lower(Trim(section)));
  return found == section_index_.end() ? nullptr : &sections_[found->second];
}

const ProfileFile::Section* ProfileFile::FindSection(std::string_view section) const {
  auto found = section_index_.find(Lower(Trim(section)));
  return found == section_index_.end() ? nullptr : &sections_[found->second];
}

std::string ProfileFile::Get(std::string_view section, std::string_view key,
                             size_t max_chars) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::string();
  auto entry = found->keys.find(Lower(Trim(key)));
  if (entry == found->keys.end()) return std::string();
  const Line& line = found->lines[entry->second];
  std::string_view value = Unquote(
      std::string_view(line.text).substr(line.value_begin, line.value_end - line.value_begin));
  return std::string(value.substr(0, std::min(max_chars, value.size())));
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
      section.find(']') != section.npos || key.find('=') != key.npos || key.front() == '[' ||
      key.front() == ';') {
    return false;
  }
  // A line break would split the line and plant lines of its own.
  value = value.substr(0, value.find_first_of("\r\n"));
  // Leading blanks go, as on Windows; trailing ones are stored and trimmed
  // on reading.
  while (!value.empty() && IsBlank(value.front())) value.remove_prefix(1);
  std::string text;
  text.reserve(key.size() + 3 + value.size());
  text.append(key).append("=");
  AppendStoredValue(&text, value);

  Section* found = FindSection(section);
  if (found == nullptr) {
    // Appended piece by piece: operator+ on a temporary trips a false
    // -Wrestrict in GCC 12 at -O3.
    std::string header_text;
    header_text.reserve(section.size() + 2);
    header_text.append("[").append(section).append("]");
    AddLine(ParseLine(std::move(header_text)));
    AddLine(ParseLine(std::move(text)));
    changed_ = true;
    return true;
  }
  std::string name = Lower(key);
  auto entry = found->keys.find(name);
  if (entry != found->keys.end()) {
    Line& line = found->lines[entry->second];
    // The key keeps the spelling it has in the file, as on Windows.
    std::string_view spelled = Trim(std::string_view(line.text).substr(0, line.text.find('=')));
    std::string respelled(spelled);
    respelled.append("=");
    AppendStoredValue(&respelled, value);
    if (line.text == respelled) return true;
    line = ParseLine(std::move(respelled));
    changed_ = true;
    return true;
  }
  // After the section's last line that is not blank. What stands beyond it
  // is blank or removed; the removed lines go now rather than move along.
  auto tail = found->lines.begin() + static_cast<std::ptrdiff_t>(found->insert_at);
  found->lines.erase(
      std::remove_if(tail, found->lines.end(), [](const Line& line) { return line.removed; }),
      found->lines.end());
  found->lines.insert(found->lines.begin() + static_cast<std::ptrdiff_t>(found->insert_at),
                      ParseLine(std::move(text)));
  found->keys.emplace(std::move(name), found->insert_at);
  ++found->insert_at;
  changed_ = true;
  return true;
}

void ProfileFile::Remove(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (found == nullptr) return;
  std::string name = Lower(Trim(key));
  auto entry = found->keys.find(name);
  if (entry == found->keys.end()) return;
  if (found->repeated_keys) {
    for (Line& line : found->lines) {
      if (line.kind == Line::kKey && line.name == name) line.removed = true;
    }
  } else {
    found->lines[entry->second].removed = true;
  }
  found->keys.erase(entry);
  while (found->insert_at > 0) {
    const Line& last = found->lines[found->insert_at - 1];
    if (!last.removed && !Trim(last.text).empty()) break;
    --found->insert_at;
  }
  changed_ = true;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (found == nullptr) return keys;
  for (size_t i = 0; i < found->lines.size(); ++i) {
    const Line& line = found->lines[i];
    if (line.kind != Line::kKey || line.removed) continue;
    // A repeated name is listed once, where it first stands.
    if (found->repeated_keys && found->keys.at(line.name) != i) continue;
    keys.emplace_back(Trim(std::string_view(line.text).substr(0, line.text.find('='))));
  }
  return keys;
}

std::string ProfileFile::Serialize() const {
  size_t size = bom_.size();
  for (const Section& section : sections_) {
    size += section.header.text.size() + 2;
    for (const Line& line : section.lines) size += line.text.size() + 2;
  }
  std::string bytes;
  bytes.reserve(size);
  bytes += bom_;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) bytes.append(sections_[i].header.text).append("\r\n");
    for (const Line& line : sections_[i].lines) {
      if (!line.removed) bytes.append(line.text).append("\r\n");
    }
  }
  return bytes;
}

bool ProfileFile::Save() {
  if (unreadable_ || path_.empty()) return false;
  if (!plat::ReplaceFileAtomically(path_.c_str(), Serialize())) return false;
  exists_ = true;
  changed_ = false;
  return true;
}

int ReadString(const char* path, const char* section, const char* key, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  out[0] = '\0';
  if (path == nullptr || section == nullptr || key == nullptr) return 0;
  ProfileFile file = ProfileFile::Load(path);
  return static_cast<int>(CopyText(out, static_cast<size_t>(size),
                                   file.Get(section, key, static_cast<size_t>(size) - 1)));
}

bool WriteString(const char* path, const char* section, const char* key, const char* value) {
  if (path == nullptr || section == nullptr || key == nullptr) return false;
  ProfileFile file = ProfileFile::Load(path);
  if (value == nullptr) {
    file.Remove(section, key);  // as with the Win32 call, no value deletes the key
  } else if (!file.Set(section, key, value)) {
    return false;
  }
  // Nothing to change leaves the file alone, as Windows does.
  if (!file.Changed()) return true;
  return file.Save();
}

}  // namespace zv::profile
