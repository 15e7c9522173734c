#include "base/profile.h"

#include <algorithm>

#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::profile {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool HasLineBreak(std::string_view text) { return text.find_first_of("\r\n") != text.npos; }

// A value loses one pair of enclosing quotes of the same kind on reading.
std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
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
  ProfileFile file;
  file.path_ = path;
  std::string contents;
  if (!plat::ReadWholeFile(path.c_str(), &contents)) {
    file.unreadable_ = plat::FileExists(path.c_str());
    return file;
  }
  file.exists_ = true;
  std::string_view rest(contents);
  if (rest.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    file.bom_ = kUtf8Bom;
    rest.remove_prefix(kUtf8Bom.size());
  }
  file.lines_.reserve(static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + 1);
  while (!rest.empty()) {
    size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    file.lines_.push_back(ParseLine(std::string(text)));
  }
  file.BuildIndex();
  return file;
}

void ProfileFile::BuildIndex() const {
  index_.clear();
  SectionIndex* current = nullptr;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    if (line.kind == Line::kSection) {
      // A repeated section adds nothing: the first one is the one read.
      auto [it, fresh] = index_.try_emplace(line.name);
      current = fresh ? &it->second : nullptr;
    } else if (line.kind == Line::kKey && current != nullptr) {
      current->keys.try_emplace(line.name, i);
    }
  }
  indexed_ = true;
}

int ProfileFile::FindSection(std::string_view section) const {
  std::string name = Lower(Trim(section));
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Line::kSection && lines_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

size_t ProfileFile::SectionEnd(size_t header) const {
  size_t end = header + 1;
  while (end < lines_.size() && lines_[end].kind != Line::kSection) ++end;
  return end;
}

std::string ProfileFile::Get(std::string_view section, std::string_view key,
                             size_t max_chars) const {
  if (!indexed_) BuildIndex();
  auto found = index_.find(Lower(Trim(section)));
  if (found == index_.end()) return std::string();
  auto entry = found->second.keys.find(Lower(Trim(key)));
  if (entry == found->second.keys.end()) return std::string();
  const Line& line = lines_[entry->second];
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
  text.reserve(key.size() + 1 + value.size());
  text.append(key).append("=").append(value);

  int header = FindSection(section);
  if (header < 0) {
    // Appended piece by piece: operator+ on a temporary trips a false
    // -Wrestrict in GCC 12 at -O3.
    std::string header_text;
    header_text.reserve(section.size() + 2);
    header_text.append("[").append(section).append("]");
    lines_.push_back(ParseLine(std::move(header_text)));
    lines_.push_back(ParseLine(std::move(text)));
  } else {
    size_t begin = static_cast<size_t>(header) + 1;
    size_t end = SectionEnd(static_cast<size_t>(header));
    std::string name = Lower(key);
    size_t insert_at = begin;  // after the last line of the section that is not blank
    for (size_t i = begin; i < end; ++i) {
      const Line& line = lines_[i];
      if (line.kind == Line::kKey && line.name == name) {
        // The key keeps the spelling it has in the file, as on Windows.
        std::string_view spelled = Trim(std::string_view(line.text).substr(0, line.text.find('=')));
        text = std::string(spelled).append("=").append(value);
        if (line.text == text) return true;
        lines_[i] = ParseLine(std::move(text));
        changed_ = true;
        return true;  // lines keep their places: the index stays valid
      }
      if (!Trim(line.text).empty()) insert_at = i + 1;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at),
                  ParseLine(std::move(text)));
  }
  changed_ = true;
  indexed_ = false;
  return true;
}

void ProfileFile::Remove(std::string_view section, std::string_view key) {
  int header = FindSection(section);
  if (header < 0) return;
  std::string name = Lower(Trim(key));
  size_t begin = static_cast<size_t>(header) + 1;
  auto first = lines_.begin() + static_cast<std::ptrdiff_t>(begin);
  auto last = lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(static_cast<size_t>(header)));
  auto kept = std::remove_if(first, last, [&name](const Line& line) {
    return line.kind == Line::kKey && line.name == name;
  });
  if (kept == last) return;
  lines_.erase(kept, last);
  changed_ = true;
  indexed_ = false;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  int header = FindSection(section);
  if (header < 0) return keys;
  std::vector<std::string> seen;
  for (size_t i = static_cast<size_t>(header) + 1, end = SectionEnd(static_cast<size_t>(header));
       i < end; ++i) {
    const Line& line = lines_[i];
    if (line.kind != Line::kKey || std::find(seen.begin(), seen.end(), line.name) != seen.end()) {
      continue;
    }
    seen.push_back(line.name);
    keys.emplace_back(Trim(std::string_view(line.text).substr(0, line.text.find('='))));
  }
  return keys;
}

std::string ProfileFile::Serialize() const {
  size_t size = bom_.size();
  for (const Line& line : lines_) size += line.text.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  bytes += bom_;
  for (const Line& line : lines_) bytes.append(line.text).append("\r\n");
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
