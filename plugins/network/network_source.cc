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
    handed_ += used_;
    used_ = 0;
  }
  // Bytes given to the synchroniser so far.
  uint64_t handed() const { return handed_; }

 private:
  ByteRoom buffer_;
  size_t used_ = 0;
  uint64_t handed_ = 0;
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

void NetworkSource::Report(const std::string& text, bool owned) {
  plat::DebugPrintf("Network: %s\n", text.c_str());
  SetSignalText(text);
  if (ctx_ != nullptr && !ctx_->fQuiet) {
    plat::MessageBox(owned ? ctx_->hParentWnd : nullptr, text.c_str(), kCaption,
                     plat::kMbOk | plat::kMbIconError);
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

// On Start's thread, before the stream thread runs: a UDP port is bound
// here, so a port in use is said at once; TCP connects on the stream thread.
void NetworkSource::OpenSocket(void* self) {
  auto* source = static_cast<NetworkSource*>(self);
  const Target& t = source->target_;
  source->socket_ = plat::kNoSocket;
  if (!t.valid) {
    source->Report("Nothing to receive: the stream has not been tuned.");
    return;
  }
  if (t.mode == kTcp) {
    source->SetSignalText("Connecting to " + t.text);
    return;
  }
  std::string error;
  plat::UdpReceiveOptions options;
  options.port = t.port;
  options.group = t.mode == kMulticast ? t.address : 0;
  options.interface_address = t.mode == kMulticast ? t.interface_address : t.address;
  options.receive_buffer = kReceiveBufferBytes;
  source->udp_ = options;
  source->socket_ = plat::OpenUdpReceiver(options, &error);
  if (source->socket_ == plat::kNoSocket) {
    source->Report("Cannot receive " + t.text + ": " + error + ".");
    return;
  }
  plat::DebugPrintf("Network: receiving %s, receive buffer %d bytes\n", t.text.c_str(),
                    plat::ReceiveBufferSize(source->socket_));
  source->SetSignalText("Waiting for " + t.text);
}

void NetworkSource::StreamBody(StreamThread& thread, void* self) {
  auto* source = static_cast<NetworkSource*>(self);
  const bool tcp = source->target_.valid && source->target_.mode == kTcp;
  if (tcp && !source->Connect(thread)) return;
  if (source->socket_ == plat::kNoSocket) return;  // reported by OpenSocket
  SourceHelper_StartSyncThread(thread.context(), 0);
  source->Receive(thread);
  SourceHelper_StopSyncThread();
  if (tcp) {
    plat::CloseSocket(source->socket_);
  } else {
    plat::CloseUdpReceiver(source->socket_, source->udp_);
  }
  source->socket_ = plat::kNoSocket;
}

// The connect hears Stop (the host's Ctrl-C) within its 50 ms polls, so a
// peer that never answers keeps nobody waiting for the whole time-out.
bool NetworkSource::Connect(StreamThread& thread) {
  const Target& t = target_;
  std::string error;
  socket_ = plat::ConnectTcp(plat::FormatIPv4(t.address).c_str(), t.port, kConnectTimeoutMs,
                             &thread.context()->fStop, &error);
  if (socket_ != plat::kNoSocket) {
    plat::DebugPrintf("Network: connected to %s\n", t.text.c_str());
    SetSignalText("Waiting for " + t.text);
    return true;
  }
  if (thread.StopRequested()) {
    plat::DebugPrintf("Network: %s\n", error.c_str());
    SetSignalText(t.text + ": stopped while connecting");
  } else {
    // No owner window: the host's thread may be waiting in Stop, and an
    // owned box would wait for it.
    Report("Cannot receive " + t.text + ": " + error + ".", false);
  }
  return false;
}

// What one run of the stream thread keeps between its steps.
struct NetworkSource::Session {
  static constexpr int kBatch = 32;  // datagrams per receive call
  explicit Session(const Target& target)
      : tcp(target.mode == kTcp),
        unpacker(&staging),
        slab(tcp ? 0 : static_cast<size_t>(kBatch) * DatagramUnpacker::kMaxDatagram),
        peer(tcp ? target.address : 0) {
    for (int i = 0; i < (tcp ? 0 : kBatch); ++i) {
      slots[i].data = slab.data() + static_cast<size_t>(i) * DatagramUnpacker::kMaxDatagram;
      slots[i].capacity = static_cast<int>(DatagramUnpacker::kMaxDatagram);
    }
  }
  const ReceiveCounts& counts() const { return tcp ? tcp_counts : unpacker.counts(); }

  const bool tcp;
  StagingSink staging;
  DatagramUnpacker unpacker;
  ByteRoom slab;
  plat::DatagramSlot slots[kBatch];
  ReceiveCounts tcp_counts;
  uint32_t peer;
  std::string ended;    // why the stream ended on its own
  bool failed = false;  // ended by an error, not by the peer's close
  // The signal's figures.
  uint64_t last_report = plat::MonotonicMs();
  ReceiveCounts at_last_report;
  // Pacing of the wake-ups.
  uint64_t last_wake = plat::MonotonicMs();
  uint64_t buffer_bytes = 0;  // what the socket can hold while the thread sleeps
  // The TCP ring gate: bytes of the ring's count when receiving began, and
  // bytes the synchroniser kept for itself (its warm-up, a resync).
  uint32_t delivered_at_start = 0;
  uint64_t written_off = 0;
};

namespace {

// Up to this many milliseconds between wake-ups while a stream flows
// slowly, so a wake-up takes a batch rather than a datagram.
constexpr uint64_t kMaxPaceMs = 10;
// Datagrams received per wake-up before the loop looks at its stop flag.
constexpr int kBatchesPerWake = 16;
constexpr int kReadsPerWake = 64;
// What the synchroniser keeps back before the first buffer reaches the
// ring: the ten dropped buffers, its search window and the buffer it fills.
constexpr uint64_t kSyncKeepsBytes = 12ull * ZV_SYNC_FILL_LIMIT + 8192;
// A ring that takes nothing this long while it has room: the bytes on their
// way were kept by the synchroniser, not waiting for the host.
constexpr uint64_t kSyncKeptAfterMs = 200;

int BuffersReady(SourceContext* ctx) {
  zv_lock_enter(&ctx->csBufferCount);
  int n = ctx->nBuffersReady;
  zv_lock_leave(&ctx->csBufferCount);
  return n;
}

uint32_t BytesDelivered(SourceContext* ctx) {
  zv_lock_enter(&ctx->csByteCount);
  uint32_t n = static_cast<uint32_t>(ctx->nBytesDelivered);
  zv_lock_leave(&ctx->csByteCount);
  return n;
}

// Bytes handed to the synchroniser that are not yet ring buffers.
uint64_t OnTheirWay(SourceContext* ctx, uint64_t handed, uint32_t delivered_at_start,
                    uint64_t written_off) {
  const uint64_t delivered = static_cast<uint32_t>(BytesDelivered(ctx) - delivered_at_start);
  const uint64_t accounted = delivered + written_off;
  return handed > accounted ? handed - accounted : 0;
}

// Whether the ring has room for more of a TCP stream: the host has not
// fallen kTcpRingHighWater buffers behind, counting what is on its way.
bool RingHasRoom(SourceContext* ctx, uint64_t handed, uint32_t delivered_at_start,
                 uint64_t written_off) {
  const int ready = BuffersReady(ctx);
  if (ready >= kTcpRingHighWater) return false;
  const uint64_t room = static_cast<uint64_t>(kTcpRingHighWater - (ready > 0 ? ready : 0)) *
                        ZV_SYNC_FILL_LIMIT;
  return OnTheirWay(ctx, handed, delivered_at_start, written_off) <= room + kSyncKeepsBytes;
}

}  // namespace

void NetworkSource::Receive(StreamThread& thread) {
  Session session(target_);
  SourceContext* ctx = thread.context();
  session.delivered_at_start = BytesDelivered(ctx);
  // Linux reports twice what it was asked for (its own overhead), and a
  // datagram costs the buffer more than its bytes: a quarter is what counts.
  session.buffer_bytes = static_cast<uint64_t>(plat::ReceiveBufferSize(socket_)) / 4;
  while (!thread.StopRequested() && session.ended.empty()) {
    if (session.tcp && !WaitForRingRoom(session, thread)) break;
    int ready = plat::WaitReadable(socket_, kPollMs);
    if (ready < 0) {
      session.ended = "receiving failed";
      session.failed = true;
      break;
    }
    if (ready == 0) {
      // A pause in the stream: a gap still open will not be filled.
      if (session.unpacker.holding()) session.unpacker.Flush();
      session.staging.Flush();
      Publish(session, false);
      continue;
    }
    const uint64_t before = session.counts().bytes;
    const bool drained = session.tcp ? ReceiveStream(session, thread) : ReceiveDatagrams(session);
    session.staging.Flush();
    Publish(session, false);
    // A socket still holding data is read on at once.
    if (drained) PaceWakeUps(session, static_cast<int>(session.counts().bytes - before), thread);
  }
  Finish(session);
}

bool NetworkSource::ReceiveDatagrams(Session& session) {
  for (int round = 0; round < kBatchesPerWake; ++round) {
    int n = plat::ReceiveDatagrams(socket_, session.slots, Session::kBatch);
    if (n == plat::kReceiveFailed) {
      session.ended = "receiving failed: " + plat::LastReceiveError();
      session.failed = true;
      return false;
    }
    for (int i = 0; i < n; ++i) {
      if (session.slots[i].from != 0) session.peer = session.slots[i].from;
      session.unpacker.Push(session.slots[i].data, static_cast<size_t>(session.slots[i].size));
    }
    session.staging.FlushIfFull();
    if (n < Session::kBatch) return true;
  }
  return false;
}

// Straight into the staging buffer: a stream needs no unpacking. Reads stop
// while the ring is full enough; the sender then waits on TCP's window.
bool NetworkSource::ReceiveStream(Session& session, StreamThread& thread) {
  SourceContext* ctx = thread.context();
  for (int round = 0; round < kReadsPerWake; ++round) {
    if (!RingHasRoom(ctx, session.staging.handed(), session.delivered_at_start,
                     session.written_off)) {
      return false;
    }
    size_t room = 0;
    uint8_t* into = session.staging.Room(&room);
    int n = plat::SocketReceive(socket_, into, static_cast<int>(room));
    if (n == plat::kReceiveNothing) return true;
    if (n == plat::kReceiveFailed) {
      session.ended = "the connection failed: " + plat::LastReceiveError();
      session.failed = true;
      return false;
    }
    if (n == 0) {
      session.ended = "the connection was closed by the peer";
      return false;
    }
    ++session.tcp_counts.datagrams;
    session.tcp_counts.bytes += static_cast<uint64_t>(n);
    session.staging.Commit(static_cast<size_t>(n));
    session.staging.FlushIfFull();
  }
  return false;
}

// TCP only: false when Stop came while the host was behind.
bool NetworkSource::WaitForRingRoom(Session& session, StreamThread& thread) {
  SourceContext* ctx = thread.context();
  session.staging.Flush();
  uint32_t delivered = BytesDelivered(ctx);
  uint64_t moved = plat::MonotonicMs();
  while (!RingHasRoom(ctx, session.staging.handed(), session.delivered_at_start,
                      session.written_off)) {
    if (thread.StopRequested()) return false;
    plat::Sleep(1);
    Publish(session, false);
    const uint64_t now = plat::MonotonicMs();
    if (BytesDelivered(ctx) != delivered) {
      delivered = BytesDelivered(ctx);
      moved = now;
    } else if (BuffersReady(ctx) < kTcpRingHighWater && now - moved >= kSyncKeptAfterMs) {
      session.written_off += OnTheirWay(ctx, session.staging.handed(), session.delivered_at_start,
                                        session.written_off);
    }
  }
  return true;
}

// A slow stream is taken in batches: after a wake-up that found the socket
// empty the thread sleeps, for as long as the socket's buffer holds eight
// times what arrives meanwhile (at most kMaxPaceMs), so a sleep that the
// system stretches loses nothing.
void NetworkSource::PaceWakeUps(Session& session, int received, StreamThread& thread) {
  const uint64_t now = plat::MonotonicMs();
  const uint64_t interval = now > session.last_wake ? now - session.last_wake : 1;
  session.last_wake = now;
  if (received <= 0 || thread.StopRequested()) return;
  const uint64_t per_ms = static_cast<uint64_t>(received) / interval + 1;
  uint64_t pace = session.buffer_bytes / (8 * per_ms);
  if (pace > kMaxPaceMs) pace = kMaxPaceMs;
  if (pace > 0) plat::Sleep(static_cast<unsigned>(pace));
}

void NetworkSource::Publish(Session& session, bool force) {
  uint64_t now = plat::MonotonicMs();
  const ReceiveCounts& c = session.counts();
  // The first data is shown at once, then once a second.
  const bool first_data = session.at_last_report.datagrams == 0 && c.datagrams > 0;
  if (!force && !first_data && now - session.last_report < 1000) return;
  double seconds = static_cast<double>(now - session.last_report) / 1000.0;
  if (seconds <= 0) seconds = 1;
  const ReceiveCounts& last = session.at_last_report;
  unsigned long long per_second =
      static_cast<unsigned long long>((c.datagrams - last.datagrams) / seconds);
  unsigned long long kb_per_second =
      static_cast<unsigned long long>((c.bytes - last.bytes) / seconds / 1000);
  char text[ZV_PLUGIN_TEXT_SIZE];
  std::string from = session.peer != 0 ? plat::FormatIPv4(session.peer) : std::string("-");
  if (!session.ended.empty()) {
    FormatText(text, sizeof text, "%s%s: %s", session.failed ? ZV_STREAM_FAILED_PREFIX : "",
               target_.text.c_str(), session.ended.c_str());
  } else if (c.datagrams == 0) {
    FormatText(text, sizeof text, "Waiting for %s", target_.text.c_str());
  } else if (session.tcp) {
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
  session.at_last_report = c;
  session.last_report = now;
}

void NetworkSource::Finish(Session& session) {
  session.unpacker.Flush();
  session.staging.Flush();
  if (!session.ended.empty()) {
    plat::DebugPrintf("Network: %s: %s\n", target_.text.c_str(), session.ended.c_str());
  }
  Publish(session, true);
}

ReceiveCounts NetworkSource::counts() {
  std::lock_guard<std::mutex> guard(status_lock_);
  return counts_;
}

}  // namespace zv::network
