// The recently used network streams of the UDP/TCP dialog: one list file
// per mode beside the host executable, one stream a line, TAB-separated
// fields, CR LF line ends, the stream tuned last first.
//
// Records and files only, no state of its own; used on the host's
// user-interface thread (the dialog).
#ifndef ZARVELON_SOURCEHELPER_NETWORK_STREAM_LIST_H_
#define ZARVELON_SOURCEHELPER_NETWORK_STREAM_LIST_H_

#include <string>

namespace zv::net {

// nStreamSourceMode values.
enum StreamMode : int { kModeMulticast = 0, kModeUnicast = 1, kModeTcp = 2 };
inline bool ValidMode(int mode) { return mode >= kModeMulticast && mode <= kModeTcp; }

// One entry of the list, fields in this order. The address holds what
// szAddress of SourceContext holds, so a stream picked from the list tunes
// the address it was saved with.
struct RecentStream {
  char szAddress[260];
  int nPort;
  char szInterface[128];
  char szDescription[256];
};

// The list block holds this many entries; loading stops at it.
inline constexpr int kMaxRecentStreams = 1000;
// The most characters a line of these files holds: every field at its
// fullest with its TABs fits (259 + 11 + 127 + 255 + 3). A longer line is
// skipped whole.
inline constexpr size_t kStreamLineChars = 1023;

inline constexpr char kOutOfSpaceMessage[] =
    "Out of space for TCP/UDP list entries - tell support@zarvelon.dev this happened!";

// "UDPMulticast.lst", "UDPUnicast.lst" or "TCP.lst".
const char* StreamListFileName(int mode);
// The list file of a mode in a folder (without a trailing separator); ""
// when the folder is "".
std::string StreamListPath(const std::string& folder, int mode);

// Fills entries (room for kMaxRecentStreams) from the file, in file order,
// and returns how many. A file that cannot be opened gives 0. full is set
// when the 1000th entry was read (reading stops there). refused, when
// given, says why a file that is there was not read (not a regular file,
// too large), "" otherwise; such a file is better not written over.
int LoadStreamList(const std::string& path, int mode, RecentStream* entries, bool* full,
                   std::string* refused = nullptr);

// Fills one entry from a line cut at every TAB, in the order of the mode's
// fields. Missing fields stay empty, texts are cut to their fields, a port
// that is not a number reads as 0.
void ParseStreamLine(const char* line, int mode, RecentStream* entry);

// The line of one entry in the mode's format, with CR LF. TABs and line
// breaks inside texts are written as blanks, so a text cannot add fields or
// lines of its own.
std::string StreamLine(int mode, const RecentStream& entry);

// Equal in the mode's sense: unicast the port; TCP address and port;
// multicast address, port and interface. Texts compare exactly.
bool SameStream(int mode, const RecentStream& a, const RecentStream& b);

// Writes current first, then every entry not equal to it, in order. The file
// is replaced whole or left as it was; false when it cannot be written.
bool SaveStreamList(const std::string& path, int mode, const RecentStream& current,
                    const RecentStream* entries, int count);

}  // namespace zv::net

#endif  // ZARVELON_SOURCEHELPER_NETWORK_STREAM_LIST_H_
