// The tab-separated list files beside the host executable: the channel
// lists and the recently used network streams. One reader, one field
// splitter, one way of writing texts into fields and one atomic write.
//
// Reading: the file is read whole through the bounded regular-file read
// (a FIFO or a device is refused, never waited on); CR LF, CR and LF each
// end a line; empty lines are passed over; a line longer than the file's
// room is skipped whole, with a debug line. Writing: CR LF line ends, the
// file replaced atomically.
#ifndef ZARVELON_BASE_LIST_FILE_H_
#define ZARVELON_BASE_LIST_FILE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zv::lists {

// The channel lists' line room: what a 256-byte line buffer holds.
inline constexpr size_t kChannelLineChars = 254;

enum class ReadResult {
  kRead,     // contents holds the file
  kMissing,  // no such file, or it cannot be opened: an empty list, no message
  kRefused,  // there, but not a regular file or too large; error says why
};

// Reads the whole list file.
ReadResult ReadListFile(const std::string& path, std::string* contents, std::string* error);

// The lines of a list file's text, one after the other.
class LineReader {
 public:
  // name goes into the debug line of a skipped line; room is the most
  // characters a line may hold.
  LineReader(std::string_view text, std::string name, size_t room);
  // The next line that is not empty and fits the room; false at the end.
  bool Next(std::string_view* line);
  // The line Next gave last and everything after it, as lines ended by
  // CR LF, empty lines left out: what a list with no more room keeps of
  // its file unread. count, when given, gets the number of lines.
  std::string FromLastLine(int* count = nullptr) const;

 private:
  // One line from at, without its end; at moves past the end.
  std::string_view Take(size_t* at) const;

  std::string_view text_;
  std::string name_;
  size_t room_;
  size_t at_ = 0;
  size_t last_ = 0;
  int number_ = 0;
};

// The line cut at every TAB; two TABs in a row give an empty field and
// the text after the last TAB is a field too.
std::vector<std::string_view> SplitFields(std::string_view line);
// Field n, or "" when the line has fewer.
inline std::string_view FieldAt(const std::vector<std::string_view>& fields, size_t n) {
  return n < fields.size() ? fields[n] : std::string_view();
}

// Appends a text to a line being written, TABs and line breaks as blanks,
// so a description can add no field and no line of its own.
void AppendText(std::string* line, std::string_view text);

// Replaces the file with contents atomically (a failed write leaves the
// old file whole); false, with a debug line, when it cannot.
bool WriteListFile(const std::string& path, const std::string& contents);

}  // namespace zv::lists

#endif  // ZARVELON_BASE_LIST_FILE_H_
