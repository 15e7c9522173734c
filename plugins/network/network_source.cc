#include "plugins/network/network_source.h"

#include <cstring>
#include <memory>
#include <vector>

#include "platform/bounded_text.h"
#include "zarvelon/sourcehelper.h"

namespace zv::network {
namespace {

// Payload bytes gathered between pipe writes: one write per burst of
// datagrams, not one per datagram.
constexpr size_t kStagingBytes = 1024 * 1024;
constexpr size_t kStagingFlush = 512 * 1024;

class StagingSink : public PayloadSink {
 public:
  StagingSink() { buffer_.resize(kStagingBytes); }
  void Take(const uint8_t* data, size_t size) override {
    while (size > 0) {
      if (used_ == buffer_.size()) Flush();
      size_t n = size < buffer_.size() - used_ ? size : buffer_.size() - used_;
      std::memcpy(buffer_.data() + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
    }
  }
  // Room to receive into directly (a stream needs no unpacking), at least
  // kMinRoom bytes; Commit says how much was put there.
  static constexpr size_t kMinRoom = 64 * 1024;
  uint8_t* Room(size_t* room) {
    if (buffer_.size() - used_ < kMinRoom) Flush();
    *room = buffer_.size() - used_;
    return buffer_.data() + used_;
  }
  void Commit(size_t n) { used_ += n; }
  void FlushIfFull() {
    if (used_ >= kStagingFlush) Flush();
  }
  void Flush() {
    if (used_ > 0) SourceHelper_SyncData(buffer_.data(), static_cast<int>(used_));
    used_ = 0;
  }

 private:
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

bool ValidPort(int port) { return port >= 1 && port <= 65535; }

}  // namespace

NetworkSource::NetworkSource(Dialogs dialogs) : dialogs_(dialogs) {}

int NetworkSource::Init(SourceContext* ctx) {
  if (ctx == nullptr) return 0;
  ctx_ = ctx;
  return 1;
}

int NetworkSource::DeInit() {
  ctx_ = nullptr;
  return 1;
}

int NetworkSource::GetDescription(char* description, char* usage, int* first, int* second,
                                  int* third) {
  if (description != nullptr) CopyText(description, ZV_PLUGIN_TEXT_SIZE, kCaption);
  if (usage != nullptr) CopyText(usage, ZV_PLUGIN_TEXT_SIZE, kUsageLine);
  if (first != nullptr) *first = 0;
  if (second != nullptr) *second = 8192;
  if (third != nullptr) *third = 0;  // no tuner capabilities
  return 1;
}

int NetworkSource::ParseCommandLine(SourceContext*, char* args, int quiet) {
  StreamAddress address;
  std::string error;
  if (args == nullptr || !ParseStreamAddress(args, &address, &error)) {
    if (args == nullptr) error = "no arguments";
    plat::DebugPrintf("Network: %s\n", error.c_str());
    if (!quiet) {
      std::string text = error + "\nUsage: " + kUsageLine;
      plat::MessageBox(nullptr, text.c_str(), kCaption, plat::kMbOk | plat::kMbIconError);
    }
    return 0;
  }
  parsed_ = address;
  have_parsed_ = true;
  mode_ = address.mode;
  return 1;
}

int NetworkSource::TuneDialog(HWND parent) {
  if (ctx_ == nullptr) return 0;
  if (have_parsed_ && parsed_.has_address) {
    if (parsed_.mode == kUnicast) {
      unicast_bind_ = parsed_.address;
    } else {
      CopyText(ctx_->szAddress, parsed_.address);
    }
    if (parsed_.mode == kMulticast) CopyText(ctx_->szInterface, parsed_.interface_address);
    ctx_->nPort = parsed_.port;
  }
  have_parsed_ = false;
  if (ctx_->fNoTuneDialog) return 1;
  DialogCall dialog = mode_ == kMulticast ? dialogs_.multicast
                      : mode_ == kUnicast ? dialogs_.unicast
                                          : dialogs_.tcp;
  return dialog != nullptr && dialog(parent) == 1 ? 1 : 0;
}

bool NetworkSource::ReadTarget(Target* target, std::string* error) {
  Target t;
  t.mode = mode_;
  t.port = ctx_->nPort;
  char address[sizeof ctx_->szAddress];
  CopyText(address, ctx_->szAddress);
  char interface_text[sizeof ctx_->szInterface];
  CopyText(interface_text, ctx_->szInterface);
  StreamAddress shown;
  shown.mode = mode_;
  shown.port = t.port;
  if (mode_ == kMulticast) {
    shown.address = address;
    shown.interface_address = interface_text;
  } else if (mode_ == kUnicast) {
    shown.address = unicast_bind_;
  } else {
    shown.address = address;
  }
  t.text = FormatStreamAddress(shown);
  if (!ValidPort(t.port)) {
    *error = "The port " + std::to_string(t.port) + " is not one of 1 to 65535.";
    return false;
  }
  std::string reason;
  if (mode_ == kMulticast) {
    if (!plat::ResolveIPv4(address, &t.address, &reason)) {
      *error = "The multicast group cannot be used: " + reason + ".";
      return false;
    }
    if (!plat::IsMulticastIPv4(t.address)) {
      *error = "\"" + std::string(address) + "\" is not a multicast group (224.0.0.0 to " +
               "239.255.255.255).";
      return false;
    }
    if (interface_text[0] != '\0' &&
        !plat::ResolveIPv4(interface_text, &t.interface_address, &reason)) {
      *error = "The interface cannot be used: " + reason + ".";
      return false;
    }
  } else if (mode_ == kUnicast) {
    if (!unicast_bind_.empty() && !plat::ResolveIPv4(unicast_bind_.c_str(), &t.address, &reason)) {
      *error = "The local address cannot be used: " + reason + ".";
      return false;
    }
  } else if (!plat::ResolveIPv4(address, &t.address, &reason)) {
    *error = "The TCP host cannot be used: " + reason + ".";
    return false;
  }
  t.valid = true;
  *target = t;
  return true;
}

int NetworkSource::Tune() {
  if (ctx_ == nullptr) return 0;
  std::string error;
  Target target;
  if (!ReadTarget(&target, &error)) {
    target_ = Target();
    SetTunerText("n/a");
    Report(error);
    return 0;
  }
  target_ = target;
  SetTunerText(target_.text);
  SetSignalText("Tuned to " + target_.text);
  return 1;
}

void NetworkSource::Report(const std::string& text) {
  plat::DebugPrintf("Network: %s\n", text.c_str());
  SetSignalText(text);
  if (ctx_ != nullptr && !ctx_->fQuiet) {
    plat::MessageBox(ctx_->hParentWnd, text.c_str(), kCaption, plat::kMbOk | plat::kMbIconError);
  }
}

int NetworkSource::Start() {
  if (ctx_ == nullptr) return 1;
  {
    std::lock_guard<std::mutex> guard(status_lock_);
    counts_ = ReceiveCounts();
  }
  thread_.Start(ctx_, &StreamBody, this, &OpenSocket);
  return 1;
}

int NetworkSource::Stop() { return thread_.Stop(); }

// On Start's thread, before the stream thread runs.
void NetworkSource::OpenSocket(void* self) {
  auto* source = static_cast<NetworkSource*>(self);
  const Target& t = source->target_;
  source->socket_ = plat::kNoSocket;
  if (!t.valid) {
    source->Report("Nothing to receive: the stream has not been tuned.");
    return;
  }
  std::string error;
  if (t.mode == kTcp) {
    source->socket_ = plat::ConnectTcp(plat::FormatIPv4(t.address).c_str(), t.port,
                                       kConnectTimeoutMs, nullptr, &error);
  } else {
    plat::UdpReceiveOptions options;
    options.port = t.port;
    options.group = t.mode == kMulticast ? t.address : 0;
    options.interface_address = t.mode == kMulticast ? t.interface_address : t.address;
    options.receive_buffer = kReceiveBufferBytes;
    source->udp_ = options;
    source->socket_ = plat::OpenUdpReceiver(options, &error);
    if (source->socket_ != plat::kNoSocket) {
      plat::DebugPrintf("Network: receiving %s, receive buffer %d bytes\n", t.text.c_str(),
                        plat::ReceiveBufferSize(source->socket_));
    }
  }
  if (source->socket_ == plat::kNoSocket) {
    source->Report("Cannot receive " + t.text + ": " + error + ".");
    return;
  }
  source->SetSignalText("Waiting for " + t.text);
}

void NetworkSource::StreamBody(StreamThread& thread, void* self) {
  auto* source = static_cast<NetworkSource*>(self);
  if (source->socket_ == plat::kNoSocket) return;  // reported by OpenSocket
  SourceHelper_StartSyncThread(thread.context(), 0);
  source->Receive(thread);
  SourceHelper_StopSyncThread();
  if (source->target_.mode == kTcp) {
    plat::CloseSocket(source->socket_);
  } else {
    plat::CloseUdpReceiver(source->socket_, source->udp_);
  }
  source->socket_ = plat::kNoSocket;
}

void NetworkSource::Receive(StreamThread& thread) {
  const bool tcp = target_.mode == kTcp;
  StagingSink staging;
  auto unpacker = std::make_unique<DatagramUnpacker>(&staging);
  std::vector<uint8_t> datagram(DatagramUnpacker::kMaxDatagram);
  ReceiveCounts tcp_counts;
  uint32_t peer = tcp ? target_.address : 0;
  uint64_t last_report = plat::MonotonicMs();
  ReceiveCounts at_last_report;
  std::string ended;
  bool failed = false;  // ended by an error, not by the peer's close

  auto publish = [&](bool force) {
    uint64_t now = plat::MonotonicMs();
    const ReceiveCounts& c = tcp ? tcp_counts : unpacker->counts();
    // The first data is shown at once, then once a second.
    const bool first_data = at_last_report.datagrams == 0 && c.datagrams > 0;
    if (!force && !first_data && now - last_report < 1000) return;
    double seconds = static_cast<double>(now - last_report) / 1000.0;
    if (seconds <= 0) seconds = 1;
    unsigned long long per_second =
        static_cast<unsigned long long>((c.datagrams - at_last_report.datagrams) / seconds);
    unsigned long long kb_per_second =
        static_cast<unsigned long long>((c.bytes - at_last_report.bytes) / seconds / 1000);
    char text[ZV_PLUGIN_TEXT_SIZE];
    std::string from = peer != 0 ? plat::FormatIPv4(peer) : std::string("-");
    if (!ended.empty()) {
      FormatText(text, sizeof text, "%s%s: %s", failed ? ZV_STREAM_FAILED_PREFIX : "",
                 target_.text.c_str(), ended.c_str());
    } else if (c.datagrams == 0) {
      FormatText(text, sizeof text, "Waiting for %s", target_.text.c_str());
    } else if (tcp) {
      FormatText(text, sizeof text, "%s %llu reads/s %llu kB/s", target_.text.c_str(), per_second,
                 kb_per_second);
    } else {
      FormatText(
          text, sizeof text, "%s from %s %llu dg/s %llu kB/s lost %llu late %llu partial %llu",
          target_.text.c_str(), from.c_str(), per_second, kb_per_second,
          static_cast<unsigned long long>(c.rtp_lost), static_cast<unsigned long long>(c.rtp_late),
          static_cast<unsigned long long>(c.partial + c.malformed));
    }
    SetSignalText(text);
    std::lock_guard<std::mutex> guard(status_lock_);
    counts_ = c;
    at_last_report = c;
    last_report = now;
  };

  while (!thread.StopRequested() && ended.empty()) {
    int ready = plat::WaitReadable(socket_, kPollMs);
    if (ready < 0) {
      ended = "receiving failed";
      failed = true;
      break;
    }
    if (ready == 0) {
      // A pause in the stream: a gap still open will not be filled.
      if (!tcp && unpacker->holding()) unpacker->Flush();
      staging.Flush();
      publish(false);
      continue;
    }
    for (int burst = 0; burst < 256; ++burst) {
      uint32_t from = 0;
      size_t room = datagram.size();
      uint8_t* into = tcp ? staging.Room(&room) : datagram.data();
      int n = plat::SocketReceive(socket_, into, static_cast<int>(room), tcp ? nullptr : &from);
      if (n == plat::kReceiveNothing) break;
      if (n == plat::kReceiveFailed) {
        ended = tcp ? "the connection failed" : "receiving failed";
        failed = true;
        break;
      }
      if (tcp) {
        if (n == 0) {
          ended = "the connection was closed by the peer";
          break;
        }
        ++tcp_counts.datagrams;
        tcp_counts.bytes += static_cast<uint64_t>(n);
        staging.Commit(static_cast<size_t>(n));
      } else {
        if (from != 0) peer = from;
        unpacker->Push(datagram.data(), static_cast<size_t>(n));
      }
      staging.FlushIfFull();
    }
    staging.Flush();
    publish(false);
  }
  if (!tcp) unpacker->Flush();
  staging.Flush();
  if (!ended.empty()) plat::DebugPrintf("Network: %s: %s\n", target_.text.c_str(), ended.c_str());
  publish(true);
}

ReceiveCounts NetworkSource::counts() {
  std::lock_guard<std::mutex> guard(status_lock_);
  return counts_;
}

}  // namespace zv::network
