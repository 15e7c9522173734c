// The network stream source: everything the Zarvelon_Network exports do.
// One instance per loaded plug-in (network.cc); tests make their own.
//
// Threads: every call comes from the host's thread, except Tune (also a
// helper scan's thread). A UDP port is bound when Start is called, on the
// caller's thread, so a port in use is reported at once; a TCP connection
// is made by the stream thread, which hears Stop while the peer has not
// answered. The stream thread then receives until Stop, through the
// helper's packet synchroniser into the ring: datagrams as fast as they
// come (UDP cannot wait), a TCP stream no faster than the host takes the
// ring. The signal and tuner texts are the Source's, under its lock; the
// status lock guards the counts.
#ifndef ZARVELON_PLUGINS_NETWORK_NETWORK_SOURCE_H_
#define ZARVELON_PLUGINS_NETWORK_NETWORK_SOURCE_H_

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/platform.h"
#include "plugins/common/source.h"
#include "plugins/common/stream_thread.h"
#include "plugins/network/datagram_unpacker.h"
#include "plugins/network/stream_address.h"
#include "zarvelon/plugin.h"
#include "zarvelon/records.h"

namespace zv::network {

inline constexpr char kCaption[] = "Zarvelon Network Source";
inline constexpr char kUsageLine[] =
    "udp://group:port[@interface] | udp://[address]:port | tcp://host:port | multicast | unicast "
    "| tcp";
// Asked of the system for UDP sockets: about a second of a 30 Mbit/s feed.
inline constexpr int kReceiveBufferBytes = 8 * 1024 * 1024;
inline constexpr unsigned kConnectTimeoutMs = 5000;
inline constexpr unsigned kPollMs = 50;
// Ring buffers not yet taken by the host above which a TCP stream is not
// read (of 256). A host counts buffers as taken before it has copied them,
// so as many again may still be in its hands: a quarter of the ring leaves
// room for those and for what is on its way.
inline constexpr int kTcpRingHighWater = 64;

class NetworkSource final : public plugin::Source {
 public:
  using DialogCall = int (*)(HWND parent);
  // The helper's three dialogs (ordinals 27, 31, 46), by mode.
  struct Dialogs {
    DialogCall multicast;
    DialogCall unicast;
    DialogCall tcp;
  };
  explicit NetworkSource(Dialogs dialogs);
  NetworkSource(const NetworkSource&) = delete;
  NetworkSource& operator=(const NetworkSource&) = delete;

  int Init(SourceContext* ctx) override;
  int DeInit() override;
  int Start() override;
  int Stop() override;
  int Tune() override;
  int ParseCommandLine(SourceContext* ctx, char* args, int quiet) override;
  int TuneDialog(HWND parent) override;
  int GetDescription(char* description, char* usage, int* first, int* second, int* third) override;

  // For tests.
  Mode mode() const { return mode_; }
  ReceiveCounts counts();

 private:
  struct Target {
    bool valid = false;
    Mode mode = kMulticast;
    uint32_t address = 0;  // group, TCP peer, or the unicast bind address
    int port = 0;
    uint32_t interface_address = 0;
    std::string text;  // as the tuner string shows it
  };

  struct Session;

  static void StreamBody(StreamThread& thread, void* self);
  static void OpenSocket(void* self);
  bool Connect(StreamThread& thread);
  // The receiving, in its steps.
  void Receive(StreamThread& thread);
  // Both: true when the socket had nothing more to give.
  bool ReceiveDatagrams(Session& session);
  bool ReceiveStream(Session& session, StreamThread& thread);
  bool WaitForRingRoom(Session& session, StreamThread& thread);
  void PaceWakeUps(Session& session, int received, StreamThread& thread);
  void Publish(Session& session, bool force);
  void Finish(Session& session);
  // owned: the box over the host's window (only from the host's thread).
  void Report(const std::string& text, bool owned = true);
  bool ReadTarget(Target* target, std::string* error);

  Dialogs dialogs_;
  SourceContext* ctx_ = nullptr;
  Mode mode_ = kMulticast;
  StreamAddress parsed_;
  bool have_parsed_ = false;
  std::string unicast_bind_;  // a unicast address from the command line; "" any
  Target target_;
  plat::SocketHandle socket_ = plat::kNoSocket;
  plat::UdpReceiveOptions udp_;
  StreamThread thread_;
  std::mutex status_lock_;  // guards what follows
  ReceiveCounts counts_;
};

}  // namespace zv::network

#endif  // ZARVELON_PLUGINS_NETWORK_NETWORK_SOURCE_H_
