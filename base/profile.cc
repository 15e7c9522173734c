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
  // Without the size test a lone quote would match itself and the length below would wrap.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// The reader takes one pair of enclosing quotes off; a value that has such
// a pair of its own is written inside one more, so it reads back as written.
void AppendStoredValue(std::string* text, std::string_view value) {
  // Looks for the pair on the trimmed value, as the reader will see it, but stores the value
  // untrimmed. The three characters "a" are stored as ""a"" and lose only the outer pair on
  // reading.
  std::string_view read_back = Trim(value);
  bool quoted = read_back.size() >= 2 && (read_back.front() == '"' || read_back.front() == '\'') &&
                read_back.back() == read_back.front();
  if (quoted) text->push_back(read_back.front());
  text->append(value);
  if (quoted) text->push_back(read_back.front());
}

}  // namespace

namespace {

char LowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// FNV-1a of the lower-cased name.
uint32_t NameHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<unsigned char>(LowerChar(c))) * 16777619u;
  return h;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerChar(a[i]) != LowerChar(b[i])) return false;
  }
  return true;
}

// Beyond this the text of lines set since the load is dropped by copying
// the live lines into a new text.
constexpr size_t kCompactAt = size_t{256} << 20;

}  // namespace

ProfileFile::Line ProfileFile::ParseLine(uint32_t begin, uint32_t size) const {
  Line line;
  line.begin = begin;
  line.size = size;
  const std::string_view whole = std::string_view(text_).substr(begin, size);
  std::string_view view = Trim(whole);
  if (view.empty() || view.front() == ';') return line;
  auto offset = [&](std::string_view part) { return static_cast<uint32_t>(part.data() - whole.data()); };
  if (view.front() == '[') {
    size_t close = view.rfind(']');
    if (close != view.npos) {
      line.kind = Line::kSection;
      std::string_view name = Trim(view.substr(1, close - 1));
      line.name_begin = offset(name);
      line.name_size = static_cast<uint32_t>(name.size());
      line.hash = NameHash(name);
      return line;
    }
  }
  size_t equals = view.find('=');
  if (equals == view.npos) return line;  // a name without '=' is no key
  std::string_view name = Trim(view.substr(0, equals));
  if (name.empty()) return line;
  line.kind = Line::kKey;
  line.name_begin = offset(name);
  line.name_size = static_cast<uint32_t>(name.size());
  line.hash = NameHash(name);
  std::string_view value = Trim(view.substr(equals + 1));
  line.value_begin = value.empty() ? 0 : offset(value);
  line.value_end = line.value_begin + static_cast<uint32_t>(value.size());
  return line;
}

ProfileFile::Line ProfileFile::NewLine(std::string_view text) {
  if (text_.size() + text.size() > kCompactAt) {
    // Only the lines still standing keep their text.
    std::string live;
    auto keep = [&](Line* line) {
      const uint32_t begin = static_cast<uint32_t>(live.size());
      live.append(TextOf(*line));
      line->begin = begin;
    };
    for (Section& section : sections_) {
      keep(&section.header);
      for (Line& line : section.lines) {
        if (line.removed) {
          line = Line{};  // its text is gone; it is never read again
          line.removed = true;
        } else {
          keep(&line);
        }
      }
    }
    text_ = std::move(live);
  }
  const uint32_t begin = static_cast<uint32_t>(text_.size());
  text_.append(text);
  return ParseLine(begin, static_cast<uint32_t>(text.size()));
}

ProfileFile ProfileFile::Load(const std::string& path) {
  ProfileFile file;  // holds the section of the lines before any header
  file.path_ = path;
  if (!plat::ReadWholeFile(path.c_str(), &file.text_)) {
    file.text_.clear();
    file.unreadable_ = plat::FileExists(path.c_str());
    if (file.unreadable_) file.error_ = "the file cannot be read";
    return file;
  }
  if (file.text_.size() > kMaxProfileFileBytes) {
    file.text_.clear();
    file.unreadable_ = true;
    file.error_ = "the file is larger than 16 MiB";
    return file;
  }
  file.exists_ = true;
  size_t at = 0;
  if (std::string_view(file.text_).substr(0, kUtf8Bom.size()) == kUtf8Bom) {
    file.bom_ = kUtf8Bom;
    at = kUtf8Bom.size();
  }
  const size_t size = file.text_.size();
  // Each section's lines are reserved for every line left in the file
  // (address space only, never touched) and cut to size when it ends, so a
  // large section is never copied while it grows.
  size_t lines_left = static_cast<size_t>(std::count(file.text_.begin(), file.text_.end(), '\n')) + 1;
  file.sections_.back().lines.reserve(lines_left);
  while (at < size) {
    size_t end = file.text_.find('\n', at);
    if (end == std::string::npos) end = size;
    size_t stop = end;
    if (stop > at && file.text_[stop - 1] == '\r') --stop;
    Line line = file.ParseLine(static_cast<uint32_t>(at), static_cast<uint32_t>(stop - at));
    --lines_left;
    if (line.kind == Line::kSection) {
      file.sections_.back().lines.shrink_to_fit();
      file.AddLine(line, false);
      file.sections_.back().lines.reserve(lines_left);
    } else {
      file.AddLine(line, false);
    }
    at = end + 1;
  }
  file.sections_.back().lines.shrink_to_fit();
  for (Section& section : file.sections_) file.BuildIndex(&section);
  return file;
}

void ProfileFile::BuildIndex(Section* section) {
  size_t keys = 0;
  for (const Line& line : section->lines) keys += line.kind == Line::kKey;
  size_t capacity = 16;
  while (capacity < keys * 2 + 2) capacity *= 2;
  section->slots.assign(capacity, 0);
  section->slots_used = 0;
  const size_t mask = capacity - 1;
  // The slots are reached at random: the one a few keys on is fetched
  // while this one is placed, so a large section waits for memory once per
  // many keys instead of once per key.
  constexpr size_t kAhead = 16;
  const std::vector<Line>& lines = section->lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i + kAhead < lines.size()) {
      __builtin_prefetch(section->slots.data() + (lines[i + kAhead].hash & mask));
    }
    if (lines[i].kind != Line::kKey) continue;
    if (Probe(*section, NameOf(lines[i]), lines[i].hash) >= 0) {
      section->repeated_keys = true;
    } else {
      IndexKey(section, static_cast<uint32_t>(i));
    }
  }
}

std::ptrdiff_t ProfileFile::FindKey(const Section& section, std::string_view name,
                                    uint32_t hash) const {
  // Keys are mostly read in file order: the line after the last one found
  // is tried first. Without repeated names, a standing key line of that
  // name is the only one.
  if (!section.repeated_keys && section.next < section.lines.size()) {
    const Line& line = section.lines[section.next];
    if (line.kind == Line::kKey && !line.removed && line.hash == hash &&
        SameName(NameOf(line), name)) {
      section.next = section.next + 1;
      return static_cast<std::ptrdiff_t>(section.next - 1);
    }
  }
  return Probe(section, name, hash);
}

std::ptrdiff_t ProfileFile::Probe(const Section& section, std::string_view name,
                                  uint32_t hash) const {
  if (section.slots.empty()) return -1;
  const size_t mask = section.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint32_t slot = section.slots[i];
    if (slot == 0) return -1;
    if (slot == kGone) continue;
    const Line& line = section.lines[slot - 1];
    if (line.hash == hash && SameName(NameOf(line), name)) {
      section.next = slot;
      return slot - 1;
    }
  }
}

void ProfileFile::IndexKey(Section* section, uint32_t line_index) {
  if ((section->slots_used + 1) * 2 > section->slots.size()) {
    // Twice the keys (removed ones dropped), at least 16 slots.
    size_t keys = 0;
    for (uint32_t slot : section->slots) keys += slot != 0 && slot != kGone;
    size_t capacity = 16;
    while (capacity < (keys + 1) * 4) capacity *= 2;
    std::vector<uint32_t> old = std::move(section->slots);
    section->slots.assign(capacity, 0);
    section->slots_used = 0;
    for (uint32_t slot : old) {
      if (slot == 0 || slot == kGone) continue;
      for (size_t i = section->lines[slot - 1].hash & (capacity - 1);; i = (i + 1) & (capacity - 1)) {
        if (section->slots[i] == 0) {
          section->slots[i] = slot;
          break;
        }
      }
      ++section->slots_used;
    }
  }
  const size_t mask = section->slots.size() - 1;
  for (size_t i = section->lines[line_index].hash & mask;; i = (i + 1) & mask) {
    if (section->slots[i] == 0) {
      section->slots[i] = line_index + 1;
      ++section->slots_used;
      return;
    }
  }
}

void ProfileFile::UnindexKey(Section* section, uint32_t line_index) {
  const size_t mask = section->slots.size() - 1;
  for (size_t i = section->lines[line_index].hash & mask;; i = (i + 1) & mask) {
    if (section->slots[i] == 0) return;
    if (section->slots[i] == line_index + 1) {
      section->slots[i] = kGone;
      return;
    }
  }
}

void ProfileFile::AddLine(Line line, bool index_now) {
  if (line.kind == Line::kSection) {
    // A repeated section is kept but never found: the first one is read.
    section_index_.try_emplace(Lower(NameOf(line)), sections_.size());
    Section& section = sections_.emplace_back();
    section.header = line;
    return;
  }
  Section& section = sections_.back();
  const bool blank = Trim(TextOf(line)).empty();
  const uint32_t index = static_cast<uint32_t>(section.lines.size());
  section.lines.push_back(line);
  if (line.kind == Line::kKey && index_now) {
    if (Probe(section, NameOf(line), line.hash) >= 0) {
      section.repeated_keys = true;
    } else {
      IndexKey(&section, index);
    }
  }
  if (!blank) section.insert_at = section.lines.size();
}

// The pointer goes into sections_, so it is good only until AddLine appends another section.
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
  key = Trim(key);
  const std::ptrdiff_t at = FindKey(*found, key, NameHash(key));
  if (at < 0) return std::string();
  const Line& line = found->lines[static_cast<size_t>(at)];
  std::string_view value =
      Unquote(TextOf(line).substr(line.value_begin, line.value_end - line.value_begin));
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

  Section* found = FindSection(section);
  if (found == nullptr) {
    // Appended piece by piece: operator+ on a temporary trips a false
    // -Wrestrict in GCC 12 at -O3.
    std::string header_text;
    header_text.reserve(section.size() + 2);
    header_text.append("[").append(section).append("]");
    std::string text;
    text.reserve(key.size() + 3 + value.size());
    text.append(key).append("=");
    AppendStoredValue(&text, value);
    AddLine(NewLine(header_text), true);
    AddLine(NewLine(text), true);
    changed_ = true;
    return true;
  }
  const uint32_t hash = NameHash(key);
  const std::ptrdiff_t at = FindKey(*found, key, hash);
  if (at >= 0) {
    Line& line = found->lines[static_cast<size_t>(at)];
    // The key keeps the spelling it has in the file, as on Windows.
    std::string respelled(Trim(TextOf(line).substr(0, TextOf(line).find('='))));
    respelled.append("=");
    AppendStoredValue(&respelled, value);
    if (TextOf(line) == respelled) return true;
    line = NewLine(respelled);
    changed_ = true;
    return true;
  }
  std::string text;
  text.reserve(key.size() + 3 + value.size());
  text.append(key).append("=");
  AppendStoredValue(&text, value);
  // After the section's last line that is not blank. What stands beyond it
  // is blank or removed, and no key of the index; the removed lines go now
  // rather than move along.
  auto tail = found->lines.begin() + static_cast<std::ptrdiff_t>(found->insert_at);
  found->lines.erase(
      std::remove_if(tail, found->lines.end(), [](const Line& line) { return line.removed; }),
      found->lines.end());
  const Line line = NewLine(text);
  found->lines.insert(found->lines.begin() + static_cast<std::ptrdiff_t>(found->insert_at), line);
  IndexKey(found, static_cast<uint32_t>(found->insert_at));
  ++found->insert_at;
  changed_ = true;
  return true;
}

void ProfileFile::Remove(std::string_view section, std::string_view key) {
  Section* found = FindSection(section);
  if (found == nullptr) return;
  key = Trim(key);
  const uint32_t hash = NameHash(key);
  const std::ptrdiff_t at = FindKey(*found, key, hash);
  if (at < 0) return;
  if (found->repeated_keys) {
    for (Line& line : found->lines) {
      if (line.kind == Line::kKey && !line.removed && line.hash == hash &&
          SameName(NameOf(line), key)) {
        line.removed = true;
      }
    }
  } else {
    found->lines[static_cast<size_t>(at)].removed = true;
  }
  UnindexKey(found, static_cast<uint32_t>(at));
  while (found->insert_at > 0) {
    const Line& last = found->lines[found->insert_at - 1];
    if (!last.removed && !Trim(TextOf(last)).empty()) break;
    --found->insert_at;
  }
  changed_ = true;
}

std::vector<std::string> ProfileFile::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (found == nullptr) return keys;
  keys.reserve(found->slots_used);
  for (size_t i = 0; i < found->lines.size(); ++i) {
    const Line& line = found->lines[i];
    if (line.kind != Line::kKey || line.removed) continue;
    // A repeated name is listed once, where it first stands.
    if (found->repeated_keys &&
        FindKey(*found, NameOf(line), line.hash) != static_cast<std::ptrdiff_t>(i)) {
      continue;
    }
    keys.emplace_back(NameOf(line));
  }
  return keys;
}

std::string ProfileFile::Serialize() const {
  size_t size = bom_.size();
  for (const Section& section : sections_) {
    size += section.header.size + 2;
    for (const Line& line : section.lines) size += line.size + 2;
  }
  std::string bytes;
  bytes.reserve(size);
  bytes += bom_;
  for (size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) bytes.append(TextOf(sections_[i].header)).append("\r\n");
    for (const Line& line : sections_[i].lines) {
      if (!line.removed) bytes.append(TextOf(line)).append("\r\n");
    }
  }
  return bytes;
}

bool ProfileFile::Save() {
  if (unreadable_ || path_.empty()) return false;
  // On failure changed_ stays set, so the caller can still see unsaved edits and try again.
  if (!plat::ReplaceFileAtomically(path_.c_str(), Serialize())) return false;
  exists_ = true;
  changed_ = false;
  return true;
}

int ReadString(const char* path, const char* section, const char* key, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  // Terminated before the remaining arguments are checked, so a null path, section or key still
  // leaves an empty string.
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
  // Fails if Load met an existing file it could not read, so the near-empty copy edited here does
  // not overwrite it.
  return file.Save();
}

}  // namespace zv::profile
