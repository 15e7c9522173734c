// The one seam to the operating system. Everything outside platform/,
// ui/<backend>/ and devices/ reaches the system only through this header.
// Implementations: platform/posix (Linux) and platform/win32 (Windows),
// chosen at build time. All functions may be called from any thread unless
// noted.
#ifndef ZARVELON_PLATFORM_PLATFORM_H_
#define ZARVELON_PLATFORM_PLATFORM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zarvelon/platform_types.h"

// <windows.h> makes FreeModule a function-like macro for FreeLibrary, which
// would mangle our declaration. (DeleteFile, MessageBox and CreateDirectory
// are plain renames to their A forms, the same in every file.)
#ifdef FreeModule
#undef FreeModule
#endif

namespace zv::plat {

// ---- Threads -------------------------------------------------------------
// A thread handle is the HANDLE kept in the records (hThread). It is created
// suspended; ResumeThread lets it run. The thread (or its creator) releases
// the handle exactly once with ReleaseThreadHandle; the thread goes on.
using ThreadProc = unsigned (*)(void* arg);
HANDLE CreateSuspendedThread(ThreadProc proc, void* arg);  // null on failure
bool ResumeThread(HANDLE thread);
void ReleaseThreadHandle(HANDLE thread);
// Win32 priority values: 0 normal, 2 highest, -15 idle, 15 time-critical.
inline constexpr int kPriorityNormal = 0;
inline constexpr int kPriorityHighest = 2;
inline constexpr int kPriorityIdle = -15;
inline constexpr int kPriorityTimeCritical = 15;
bool SetThreadPriority(HANDLE thread, int priority);

void Sleep(unsigned milliseconds);
// Monotonic milliseconds, for pacing and timeouts of our own (never of the
// waits the contract fixes, which have no time limit).
uint64_t MonotonicMs();

// ---- Debug-string channel -----------------------------------------------
// OutputDebugStringA on Windows; stderr on Linux unless a sink is set.
using DebugSink = void (*)(const char* line, void* user);
void DebugString(const char* line);
void DebugPrintf(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Replaces the sink of this module (null restores the default). zv_platform
// is a static library, so each executable, the helper library and every
// plug-in holds its own copy with its own sink: a sink set by the host or a
// test sees only the lines of the module that set it.
void SetDebugSink(DebugSink sink, void* user);

// ---- Anonymous pipe -------------------------------------------------------
// Suggested capacity in bytes; on Linux raised toward it with F_SETPIPE_SZ
// as far as the system allows.
bool CreatePipe(HANDLE* read_end, HANDLE* write_end, size_t suggested_capacity);
// Blocks until at least one byte is available; returns bytes read, 0 at end
// of stream (write end closed and pipe empty) or on failure.
int PipeRead(HANDLE read_end, void* buffer, int size);
// Blocks while the pipe is full; returns bytes written (all of them unless
// the read end is gone), 0 on failure.
int PipeWrite(HANDLE write_end, const void* data, int size);
void ClosePipe(HANDLE end);

// ---- Modules --------------------------------------------------------------
HMODULE LoadModule(const char* path);  // null on failure
void FreeModule(HMODULE module);
void* FindExport(HMODULE module, const char* name);  // null when missing
std::string LastLoadError();
// The module that contains the given address (our own: pass a function).
HMODULE ModuleOfAddress(const void* address);
// Full file name of a module; null means the main executable. Returns the
// length copied (bounded and terminated), 0 on failure.
int ModuleFileName(HMODULE module, char* buffer, int size);
// The folder of a module's file with its trailing separator, where the files
// beside it are looked for; empty when the name cannot be had. Null means
// the main executable.
std::string ModuleFolder(HMODULE module);
inline constexpr char kPathSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

// ---- Files ----------------------------------------------------------------
// File handles are HANDLEs (SourceHelper_ReadLine takes one).
HANDLE OpenFileForRead(const char* path);                 // null when it cannot be opened
HANDLE CreateFileForWrite(const char* path);              // truncates; null on failure
int ReadFile(HANDLE file, void* buffer, int size);        // bytes read, 0 at end/failure
bool WriteFile(HANDLE file, const void* data, int size);  // all or false
void CloseFile(HANDLE file);
// Files read whole are regular files of at most this many bytes (64 MiB,
// far beyond any settings or satellite file): a device, a FIFO or a huge
// file is refused instead of exhausting memory or blocking for ever.
inline constexpr uint64_t kMaxWholeFileBytes = uint64_t{64} << 20;
// False when the file is missing, unreadable, not a regular file or above
// the limit. error, when given, says why for a file that is there (empty
// when there is no such file).
bool ReadWholeFile(const char* path, std::string* contents, std::string* error = nullptr);
// Writes a temporary file beside the target and renames it over the target,
// so a crash never leaves a truncated file. A successful save removes the
// temporary files of the target that saves of processes no longer running
// left behind (killed between the write and the rename).
bool ReplaceFileAtomically(const char* path, std::string_view contents);
bool DeleteFile(const char* path);
bool FileExists(const char* path);
bool CreateDirectory(const char* path);  // true if it exists afterwards
// Names (not paths) of the regular files in a folder matching a pattern with
// '*' and '?' (case-insensitive, as on Windows), in the system's order.
std::vector<std::string> ListFolder(const char* folder, const char* pattern);

// ---- Serial port -----------------------------------------------------------
// The line a serial receiver asks for, in the Win32 DCB's values: parity 0
// none, 1 odd, 2 even, 3 mark, 4 space; stop bits 0 one, 1 one and a half,
// 2 two. How each maps onto termios is in sourcehelper/serial/README.md.
struct SerialLine {
  int baud = 9600;
  int data_bits = 8;
  int parity = 0;
  int stop_bits = 0;
  bool dtr = true;
};
// Opens a port for this process alone, raw, at the line asked for, with
// every kind of flow control off, DTR as asked, RTS low, reads that return
// at once and both directions discarded. Windows: the name followed by ":"
// (a name in the device namespace, \\.\COM12, as it is), for overlapped
// input and output. Linux: a name not starting with '/' is a device under
// /dev/ ("ttyUSB0", "pts/3"). Null when the port cannot be opened or the
// line cannot be set exactly as asked (a speed or a parity the device or
// the platform does not have): never a port running with other settings.
HANDLE OpenSerialPort(const char* name, const SerialLine& line);
// What has arrived, at most size bytes, without waiting; 0 when nothing.
int SerialRead(HANDLE port, void* buffer, int size);
// Blocks until bytes may have arrived or a modem line changed.
enum class SerialWaitResult { kEvent, kWoken, kFailed };
// kWoken once SerialWake was called (and for every wait after it); kFailed
// when the port can no longer be waited on (the device is gone).
SerialWaitResult SerialWait(HANDLE port);
// From any thread: ends the current and every later SerialWait.
void SerialWake(HANDLE port);
// Writes the bytes one at a time, each completed before the next, from one
// thread at a time; returns how many were written.
int SerialWrite(HANDLE port, const void* data, int size);
// REQUIRES: no thread is inside SerialWait, SerialRead or SerialWrite.
void CloseSerialPort(HANDLE port);

// ---- Network ----------------------------------------------------------------
// The IPv4 addresses of the interfaces that are up, in dotted form, loopback
// excluded.
std::vector<std::string> LocalIPv4Addresses();
// The IPv4 addresses that resolving the computer's own host name gives, in
// the resolver's order, as "%d.%d.%d.%d" (loopback ones included). False
// when the name cannot be resolved.
bool OwnHostNameIPv4(std::vector<std::string>* addresses);

// IPv4 addresses are held in host byte order.
bool ParseIPv4(const char* text, uint32_t* address);  // dotted form only
std::string FormatIPv4(uint32_t address);
inline bool IsMulticastIPv4(uint32_t address) { return (address >> 28) == 0xE; }
// A dotted address or a host name; the first IPv4 address it names. Text
// that cannot be a host name (PlausibleHostName) is refused without asking
// the name service.
bool PlausibleHostName(const char* name);
bool ResolveIPv4(const char* name, uint32_t* address, std::string* error);

// Sockets. Every socket is non-blocking; WaitReadable and the connect take
// a time limit, so a stream thread can test its stop flag between them.
using SocketHandle = intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

struct UdpReceiveOptions {
  int port = 0;
  uint32_t group = 0;              // multicast group to join; 0 for plain unicast
  uint32_t interface_address = 0;  // where to join (0 any); for unicast the bind address
  int receive_buffer = 0;          // bytes asked for; 0 leaves the system's size
};
// Binds the port (and joins the group). Unicast ports are exclusive, so a
// port in use is reported; multicast receivers share the port with others.
SocketHandle OpenUdpReceiver(const UdpReceiveOptions& options, std::string* error);
// Leaves the group joined by OpenUdpReceiver, if any, and closes.
void CloseUdpReceiver(SocketHandle socket, const UdpReceiveOptions& options);
// The receive buffer the system actually gave, in bytes.
int ReceiveBufferSize(SocketHandle socket);

// Connects to a host name or address; gives up after timeout_ms, or as soon
// as *stop (when given) becomes non-zero.
// *stop is read as the stream threads' stop flag is written (atomically).
SocketHandle ConnectTcp(const char* host, int port, unsigned timeout_ms, const volatile int* stop,
                        std::string* error);
// A listener on address:port (port 0 picks a free one; BoundPort tells it).
SocketHandle ListenTcp(uint32_t address, int port, std::string* error);
SocketHandle AcceptTcp(SocketHandle listener, unsigned timeout_ms);  // kNoSocket on time-out
// A sender of datagrams; multicast goes out on multicast_interface with a
// time-to-live of 1 and is looped back to this computer's receivers.
SocketHandle OpenUdpSender(uint32_t multicast_interface, std::string* error);
int BoundPort(SocketHandle socket);

// 1 readable (or closed by the peer), 0 time-out, -1 failure.
int WaitReadable(SocketHandle socket, unsigned timeout_ms);
// Bytes received (a datagram is taken whole; 0 from TCP is the peer's
// close), kReceiveNothing when nothing is waiting, kReceiveFailed.
inline constexpr int kReceiveNothing = -1;
inline constexpr int kReceiveFailed = -2;
// from (when given) gets the sender's address of a datagram.
int SocketReceive(SocketHandle socket, void* buffer, int size, uint32_t* from = nullptr);
// Datagrams that are waiting, one per slot, without waiting (one system
// call on Linux): how many were received, 0 when none, or kReceiveFailed.
struct DatagramSlot {
  uint8_t* data = nullptr;
  int capacity = 0;
  int size = 0;        // received
  uint32_t from = 0;   // the sender's address
};
int ReceiveDatagrams(SocketHandle socket, DatagramSlot* slots, int count);
// Why the last receive on this thread that gave kReceiveFailed failed.
std::string LastReceiveError();
// A datagram to address:port; true when it went whole.
bool SendDatagram(SocketHandle socket, uint32_t address, int port, const void* data, int size);
// All bytes on a stream socket (waits while the system's buffer is full).
bool SendAll(SocketHandle socket, const void* data, int size);
void CloseSocket(SocketHandle socket);

// ---- Message boxes ---------------------------------------------------------
// Win32 MB_* values, used on every target.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr unsigned kMbDefButton2 = 0x100;
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
// Plug-ins show their messages with this. On Windows MessageBoxA; on Linux
// the message goes to the debug channel and stderr and the default button is
// the answer. A hook (tests) sees every message of this module instead and
// answers it (one hook per module, as the debug sink).
// Call it qualified (plat::MessageBox): on Windows an HWND argument also
// finds the system's MessageBoxA, and an unqualified call is ambiguous.
using MessageBoxHook = int (*)(HWND owner, const char* text, const char* caption, unsigned flags,
                               void* user);
int MessageBox(HWND owner, const char* text, const char* caption, unsigned flags);
void SetMessageBoxHook(MessageBoxHook hook, void* user);

// Sleeps that tests may record instead of waiting (plug-in pacing of
// device commands goes through here; the stream threads' polling does not).
// The hook, too, is this module's.
using SleepHook = void (*)(unsigned milliseconds, void* user);
void DeviceSleep(unsigned milliseconds);
void SetSleepHook(SleepHook hook, void* user);

// ---- Fault injection (tests) ------------------------------------------------
// Makes the nth next call of an operation fail (1 = the next one). 0 clears.
// The faults are this module's: a test that links the code it fails sees
// them; a library loaded from a file keeps its own, untouched.
// kDieBeforeRename ends the process at once between a save's temporary file
// and its rename, as a kill there would, with kDiedBeforeRenameExitCode.
enum class Fault { kFileWrite, kRename, kPipeRead, kPipeWrite, kFileRead, kDieBeforeRename };
inline constexpr int kDiedBeforeRenameExitCode = 86;
void InjectFault(Fault fault, int nth_call);
void ClearFaults();

}  // namespace zv::plat

#endif  // ZARVELON_PLATFORM_PLATFORM_H_
