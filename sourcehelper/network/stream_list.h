// The recently used network streams of the UDP/TCP dialog: one list file
// per mode beside the host executable, one stream a line, TAB-separated
// fields, CR LF line ends, the stream tuned last first.
//
// Used on the host's user-interface thread only (the dialog).
#ifndef ZARVELON_SOURCEHELPER_NETWORK_STREAM_LIST_H_
#define ZARVELON_SOURCEHELPER_NETWORK_STREAM_LIST_H_

#include <string>

namespace zv::net {

// nStreamSourceMode values.
enum StreamMode : int { kModeMulticast = 0, kModeUnicast = 1, kModeTcp = 2 };
inline bool ValidMode(int mode) { return mode >= kModeMulticast && mode <= kModeTcp; }

// One entry of the list, fields in this order.
struct RecentStream {
  char szAddress[128];
  int nPort;
  char szInterface[128];
  char szDescription[256];
};

// The list block holds this many entries; loading stops at it.
inline constexpr int kMaxRecentStreams = 1000;
// Lines are read into a buffer of this size (at most 254 characters a line;
// the rest of a longer line is read as the next line).
inline constexpr int kStreamLineBuffer = 256;

inline constexpr char kOutOfSpaceMessage[] =
    "Out of space for TCP/UDP list entries - tell support@zarvelon.dev this happened!";

// "UDPMulticast.lst", "UDPUnicast.lst" or "TCP.lst".
const char* StreamListFileName(int mode);
// The list file of a mode in the host executable's folder; "" when the
// folder cannot be found.
std::string StreamListPath(int mode);

// Fills entries (room for kMaxRecentStreams) from the file, in file order,
// and returns how many. A file that cannot be opened gives 0. full is set
// when the 1000th entry was read (reading stops there).
int LoadStreamList(const std::string& path, int mode, RecentStream* entries, bool* full);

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
