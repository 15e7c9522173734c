// Private-profile (INI) files, read and written by our own engine on every
// target so that Linux and Windows produce the same bytes. Behaves like the
// Win32 GetPrivateProfileStringA / WritePrivateProfileStringA for the files
// this system reads and writes: case-insensitive sections and keys, blanks
// around names and values trimmed, one pair of enclosing quotes removed from
// a value on reading, a new key at the end of its section, a new section at
// the end of the file, every other line kept byte for byte, CR LF line ends.
//
// Writes replace the file atomically (platform ReplaceFileAtomically).
// Sections and keys are indexed, so loading, reading and saving take time
// in proportion to the file: the lines are spans of one text, and the keys
// of a section an open-addressed table of line numbers, so neither a load
// nor a lookup allocates per line. A value that starts and ends with the same
// quote is written inside one more pair, so that it reads back as written.
// Not thread-safe per object; distinct objects may be used concurrently.
#ifndef ZARVELON_BASE_PROFILE_H_
#define ZARVELON_BASE_PROFILE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv::profile {

// One file parsed once, for many reads (and writes, saved together).
class ProfileFile {
 public:
  // An empty file in memory, without a path (Serialize gives its bytes).
  ProfileFile() { sections_.emplace_back(); }
  // A missing or unreadable file loads as empty; Exists() tells which.
  static ProfileFile Load(const std::string& path);

  bool Exists() const { return exists_; }
  const std::string& Path() const { return path_; }

  // The value, cut to max_chars characters, or "" when the section or key
  // is missing (the first matching section and key win, as on Windows).
  std::string Get(std::string_view section, std::string_view key, size_t max_chars = 65535) const;
  // Sets a key in memory (creating the section at the end of the file and
  // the key at the end of its section; an existing key keeps its spelling
  // and its place). Save() writes it. A value loses its leading blanks and
  // is cut at its first line break; false (nothing changed) for a section or key name
  // that could not be read back: empty, or holding a line break, '=' in a
  // key, ']' in a section, or a leading '[' or ';' in a key.
  bool Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes a key (all of its lines in the first matching section).
  void Remove(std::string_view section, std::string_view key);
  // Key names of a section in file order (the first matching section).
  std::vector<std::string> Keys(std::string_view section) const;

  // Writes the whole file atomically; false when it could not be written,
  // or when the file exists but could not be read (it is never replaced
  // by what little we know of it).
  bool Save();
  // Whether Set or Remove changed anything since Load or Save.
  bool Changed() const { return changed_; }
  // The bytes Save() would write.
  std::string Serialize() const;
  // Why an existing file was not read ("" when it was, or is missing).
  const std::string& Error() const { return error_; }

 private:
  // A line as it stands in the file, without its end: a span of text_.
  struct Line {
    uint32_t begin = 0, size = 0;
    enum Kind : unsigned char { kOther, kSection, kKey } kind = kOther;
    bool removed = false;  // taken out by Remove; not written
    // The section or key name, trimmed, and the trimmed value, within the line.
    uint32_t name_begin = 0, name_size = 0;
    uint32_t value_begin = 0, value_end = 0;
    uint32_t hash = 0;  // of the name, lower-cased
  };
  // A header and the lines up to the next one; the first section holds the
  // lines before any header and has no header line.
  struct Section {
    Line header;
    std::vector<Line> lines;
    // Open addressing over the first line of each key name: line index + 1,
    // 0 empty, kGone a removed key; a power of two in size, at most half used.
    std::vector<uint32_t> slots;
    size_t slots_used = 0;  // keys and removed keys
    bool repeated_keys = false;  // a key name stands twice: Remove looks at every line
    mutable size_t next = 0;     // the line after the last key found: tried first
    // After the last line that is not blank, where a new key goes; lines
    // beyond it are blank or removed.
    size_t insert_at = 0;
  };
  static constexpr uint32_t kGone = 0xFFFFFFFFu;

  std::string_view TextOf(const Line& line) const {
    return std::string_view(text_).substr(line.begin, line.size);
  }
  std::string_view NameOf(const Line& line) const {
    return std::string_view(text_).substr(line.begin + line.name_begin, line.name_size);
  }
  // Parses the line at text_[begin, begin + size).
  Line ParseLine(uint32_t begin, uint32_t size) const;
  // Appends text to text_ and parses it as a line.
  Line NewLine(std::string_view text);
  // Adds a line to the last section; index_now: enter a key into the section's
  // index at once (a load builds each index after the last line).
  void AddLine(Line line, bool index_now);
  void BuildIndex(Section* section);
  // The index of the first line of the key (trimmed, any case), or -1.
  std::ptrdiff_t FindKey(const Section& section, std::string_view name, uint32_t hash) const;
  // The same by the index alone.
  std::ptrdiff_t Probe(const Section& section, std::string_view name, uint32_t hash) const;
  void IndexKey(Section* section, uint32_t line_index);  // a new name
  void UnindexKey(Section* section, uint32_t line_index);
  Section* FindSection(std::string_view section);  // the first of that name, or null
  const Section* FindSection(std::string_view section) const;
  std::string path_;
  bool exists_ = false;
  bool unreadable_ = false;  // the file is there but could not be read: never overwrite it
  bool changed_ = false;
  std::string error_;
  std::string bom_;  // a UTF-8 byte order mark, kept in front
  // Every line's text: the file as read, then each line set since.
  std::string text_;
  std::vector<Section> sections_;
  std::unordered_map<std::string, size_t> section_index_;  // name -> first section
};

// The largest profile file read: far beyond any satellite file (100 000
// muxes take 2.9 MB), small enough that a damaged or foreign file cannot
// take the memory or the time of a load.
inline constexpr size_t kMaxProfileFileBytes = 16u << 20;

// Single-key conveniences with the Win32 signatures' meaning: the value
// cut to size - 1 characters and terminated; returns the characters stored.
int ReadString(const char* path, const char* section, const char* key, char* out, int size);
bool WriteString(const char* path, const char* section, const char* key, const char* value);

}  // namespace zv::profile

#endif  // ZARVELON_BASE_PROFILE_H_
