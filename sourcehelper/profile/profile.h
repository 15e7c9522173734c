// Private-profile (INI) files, read and written by our own engine on every
// target so that Linux and Windows produce the same bytes. Behaves like the
// Win32 GetPrivateProfileStringA / WritePrivateProfileStringA for the files
// this system reads and writes: case-insensitive sections and keys, blanks
// around names and values trimmed, one pair of enclosing quotes removed from
// a value on reading, a new key at the end of its section, a new section at
// the end of the file, every other line kept byte for byte, CR LF line ends.
//
// Writes replace the file atomically (platform ReplaceFileAtomically).
// Not thread-safe per object; distinct objects may be used concurrently.
#ifndef ZARVELON_SOURCEHELPER_PROFILE_PROFILE_H_
#define ZARVELON_SOURCEHELPER_PROFILE_PROFILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv::profile {

// One file parsed once, for many reads (and writes, saved together).
class ProfileFile {
 public:
  ProfileFile() = default;
  // A missing or unreadable file loads as empty; Exists() tells which.
  static ProfileFile Load(const std::string& path);

  bool Exists() const { return exists_; }
  const std::string& Path() const { return path_; }

  // The value, cut to max_chars characters, or "" when the section or key
  // is missing (the first matching section and key win, as on Windows).
  std::string Get(std::string_view section, std::string_view key,
                  size_t max_chars = 65535) const;
  // Sets a key in memory (creating the section at the end of the file and
  // the key at the end of its section). Save() writes it.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes a key (all of its lines in the first matching section).
  void Remove(std::string_view section, std::string_view key);
  // Key names of a section in file order (the first matching section).
  std::vector<std::string> Keys(std::string_view section) const;

  // Writes the whole file atomically; false when it could not be written.
  bool Save();
  // The bytes Save() would write.
  std::string Serialize() const;

 private:
  struct Line {
    std::string text;  // the line as it stands in the file, without its end
  };
  int FindSection(std::string_view section) const;  // index into lines_, -1
  std::string path_;
  bool exists_ = false;
  bool final_newline_ = true;
  std::vector<Line> lines_;
};

// Single-key conveniences with the Win32 signatures' meaning: the value
// cut to size - 1 characters and terminated; returns the characters stored.
int ReadString(const char* path, const char* section, const char* key, char* out, int size);
bool WriteString(const char* path, const char* section, const char* key, const char* value);

}  // namespace zv::profile

#endif  // ZARVELON_SOURCEHELPER_PROFILE_PROFILE_H_
