/*
 * Turns the per-mode text file of recent streams into RecentStream records and back.
 * LoadStreamList passes each line it reads to ParseStreamLine; SaveStreamList builds the new
 * contents with StreamLine and leaves out entries that SameStream finds equal to the current one.
 * ParseStreamLine and StreamLine must agree on each mode's field order, so a change to one needs
 * the same change in the other.
 */
#include "sourcehelper/network/stream_list.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "base/list_file.h"
#include "base/text.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::net {
namespace {

// A port too large for an int stops at the int's limit instead of wrapping;
// a port that is no number reads as 0.
constexpr Overflow kPortOverflow = Overflow::kClamp;

}  // namespace

// A mode outside the enum counts as TCP here and in the functions below, so file name and line
// format still match.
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

std::string StreamListPath(const std::string& folder, int mode) {
  // An empty path means "no list" to the load and save functions; without this test the result
  // would be a file directly under the root.
  if (folder.empty()) return std::string();
  return folder + plat::kPathSeparator + StreamListFileName(mode);
}

void ParseStreamLine(const char* line, int mode, RecentStream* entry) {
  // Clears what the caller's array held before, so a short line leaves no remains of an older
  // entry.
  std::memset(entry, 0, sizeof *entry);
  const std::vector<std::string_view> fields = lists::SplitFields(line);
  for (size_t field = 0; field < fields.size(); ++field) {
    const std::string_view piece = fields[field];
    // Field order per mode: multicast address, port, interface, description;
    // unicast port, description; TCP address, port, description.
    int kind = -1;  // 0 address, 1 port, 2 interface, 3 description
    if (mode == kModeMulticast) {
      kind = field < 4 ? field : -1;
    } else if (mode == kModeUnicast) {
      // "5004 TAB News" gives field 0 kind 1 (port 5004) and field 1 kind 3 (description); the
      // address stays empty.
      kind = field == 0 ? 1 : field == 1 ? 3 : -1;
    } else {
      kind = field == 0 ? 0 : field == 1 ? 1 : field == 2 ? 3 : -1;
    }
    switch (kind) {
      case 0:
        CopyText(entry->szAddress, piece);
        break;
      case 1:
        entry->nPort = DecimalOr(piece, kPortOverflow, 0);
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
  }
}

int LoadStreamList(const std::string& path, int mode, RecentStream* entries, bool* full,
                   std::string* refused) {
  *full = false;
  if (refused != nullptr) refused->clear();
  if (path.empty()) return 0;
  std::string text;
  std::string why;
  if (lists::ReadListFile(path, &text, &why) != lists::ReadResult::kRead) {
    if (refused != nullptr) *refused = why;
    return 0;
  }
  int count = 0;
  lists::LineReader lines(text, path, kStreamLineChars);
  std::string line;
  std::string_view next;
  while (lines.Next(&next)) {
    line.assign(next);  // ParseStreamLine takes a terminated line
    ParseStreamLine(line.c_str(), mode, &entries[count]);
    // The test follows the store: the 1000th entry goes to index 999, then reading stops before
    // index 1000. A file of exactly 1000 entries therefore also sets full.
    if (++count == kMaxRecentStreams) {
      *full = true;
      break;
    }
  }
  return count;
}

std::string StreamLine(int mode, const RecentStream& entry) {
  std::string line;
  const std::string port = std::to_string(entry.nPort);
  if (mode != kModeUnicast) {
    lists::AppendText(&line, FixedText(entry.szAddress));
    line += '\t';
  }
  line += port;
  line += '\t';
  if (mode == kModeMulticast) {
    lists::AppendText(&line, FixedText(entry.szInterface));
    line += '\t';
  }
  lists::AppendText(&line, FixedText(entry.szDescription));
  line += "\r\n";
  return line;
}

// The description is not compared, so saving a stream under a new description replaces its old
// entry.
bool SameStream(int mode, const RecentStream& a, const RecentStream& b) {
  if (a.nPort != b.nPort) return false;
  if (mode == kModeUnicast) return true;
  if (std::strcmp(a.szAddress, b.szAddress) != 0) return false;
  return mode != kModeMulticast || std::strcmp(a.szInterface, b.szInterface) == 0;
}

bool SaveStreamList(const std::string& path, int mode, const RecentStream& current,
                    const RecentStream* entries, int count) {
  if (path.empty()) return false;
  // With 1000 entries and a new stream this writes 1001 lines; the next load stops before the last
  // one, so the oldest entry drops out.
  std::string contents = StreamLine(mode, current);
  for (int i = 0; i < count; ++i) {
    if (!SameStream(mode, entries[i], current)) contents += StreamLine(mode, entries[i]);
  }
  return lists::WriteListFile(path, contents);
}

}  // namespace zv::net
