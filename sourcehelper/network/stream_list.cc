/*
 * Turns the recently used streams of one mode into lines of text and back. Loading cuts each line
 * at its TABs into an entry of the caller's block; saving builds the whole text in memory, current
 * stream first, and hands it over in one piece. The mode decides the file name, the fields and
 * their order, and which entries count as the same stream, so path, load and save must be given
 * the same mode. Nothing is kept between calls.
 */
#include "sourcehelper/network/stream_list.h"

#include <climits>
#include <cstring>
#include <string_view>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "zarvelon/sourcehelper.h"

namespace zv::net {
namespace {

// A decimal integer the way "%d" reads one: blanks skipped, an optional
// sign, digits. No digits reads as 0; a number too large for an int stops
// at the int's limit instead of wrapping.
int ReadDecimal(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops one above INT_MAX because that is the magnitude of INT_MIN: "-9999999999" ends at
    // -2147483648, and "9999999999" is brought down to 2147483647 below. Clamping at every digit
    // also keeps the multiplication from overflowing, however long the text is.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

void AppendText(std::string* line, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    *line += (*p == '\t' || *p == '\r' || *p == '\n') ? ' ' : *p;
  }
}

}  // namespace

const char* StreamListFileName(int mode) {
  switch (mode) {
    case kModeMulticast:
      return "UDPMulticast.lst";
    case kModeUnicast:
      return "UDPUnicast.lst";
    default:
      return "TCP.lst";
  }
}

std::string StreamListPath(int mode) {
  std::string folder = sh::HostDirectory();
  // The empty path is passed on as a signal: LoadStreamList then returns 0 and SaveStreamList
  // false.
  if (folder.empty()) return std::string();
  return folder + plat::kPathSeparator + StreamListFileName(mode);
}

void ParseStreamLine(const char* line, int mode, RecentStream* entry) {
  // Clears what an earlier use left in the entry, so fields the line lacks read as empty text and
  // port 0.
  std::memset(entry, 0, sizeof *entry);
  std::string_view rest(line);
  for (int field = 0;; ++field) {
    size_t tab = rest.find('\t');
    // With no TAB left, tab is npos and the piece is the whole rest, so the last field is stored
    // before the loop ends. In unicast mode "5004", TAB, "News" gives port 5004 and the
    // description "News"; further fields get kind -1 and are dropped.
    std::string_view piece = rest.substr(0, tab);
    // Field order per mode: multicast address, port, interface, description;
    // unicast port, description; TCP address, port, description.
    int kind = -1;  // 0 address, 1 port, 2 interface, 3 description
    if (mode == kModeMulticast) {
      kind = field < 4 ? field : -1;
    } else if (mode == kModeUnicast) {
      kind = field == 0 ? 1 : field == 1 ? 3 : -1;
    } else {
      kind = field == 0 ? 0 : field == 1 ? 1 : field == 2 ? 3 : -1;
    }
    switch (kind) {
      case 0:
        CopyText(entry->szAddress, piece);
        break;
      case 1:
        entry->nPort = ReadDecimal(piece);
        break;
      case 2:
        CopyText(entry->szInterface, piece);
        break;
      case 3:
        CopyText(entry->szDescription, piece);
        break;
      default:
        break;
    }
    if (tab == std::string_view::npos) break;
    rest.remove_prefix(tab + 1);
  }
}

int LoadStreamList(const std::string& path, int mode, RecentStream* entries, bool* full) {
  *full = false;
  if (path.empty()) return 0;
  HANDLE file = plat::OpenFileForRead(path.c_str());
  if (file == nullptr) return 0;
  int count = 0;
  char line[kStreamLineBuffer];
  while (SourceHelper_ReadLine(file, line, kStreamLineBuffer) > 0) {
    ParseStreamLine(line, mode, &entries[count]);
    // Checked after storing, so the index never passes 999. A file of exactly 1000 entries sets
    // full as well, because no further line is tried.
    if (++count == kMaxRecentStreams) {
      *full = true;
      break;
    }
  }
  plat::CloseFile(file);
  return count;
}

// The field order must match the one ParseStreamLine expects, or saved lists load into the wrong
// fields.
std::string StreamLine(int mode, const RecentStream& entry) {
  std::string line;
  const std::string port = std::to_string(entry.nPort);
  if (mode != kModeUnicast) {
    AppendText(&line, entry.szAddress);
    line += '\t';
  }
  line += port;
  line += '\t';
  if (mode == kModeMulticast) {
    AppendText(&line, entry.szInterface);
    line += '\t';
  }
  AppendText(&line, entry.szDescription);
  line += "\r\n";
  return line;
}

// Descriptions are not compared, so saving a stream with a changed description replaces its old
// line instead of adding a second one.
bool SameStream(int mode, const RecentStream& a, const RecentStream& b) {
  if (a.nPort != b.nPort) return false;
  if (mode == kModeUnicast) return true;
  if (std::strcmp(a.szAddress, b.szAddress) != 0) return false;
  return mode != kModeMulticast || std::strcmp(a.szInterface, b.szInterface) == 0;
}

bool SaveStreamList(const std::string& path, int mode, const RecentStream& current,
                    const RecentStream* entries, int count) {
  if (path.empty()) return false;
  std::string contents = StreamLine(mode, current);
  for (int i = 0; i < count; ++i) {
    // Drops every entry equal to current, which is already the first line; duplicates among the
    // other entries are kept.
    if (!SameStream(mode, entries[i], current)) contents += StreamLine(mode, entries[i]);
  }
  return plat::ReplaceFileAtomically(path.c_str(), contents);
}

}  // namespace zv::net
