// The synchroniser's exports: the pipe between a plug-in's stream thread
// and ReadPipeThread, the thread's life, and the priority selectors.
#include <cstdint>

#include "base/shared_word.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/core/packet_sync.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sh {
namespace {

using core::ByteSource;
using core::PacketSync;
using core::SyncObserver;

constexpr size_t kPipeCapacity = 15728640;
constexpr unsigned kStopPollMs = 10;

// The synchroniser's own state; written by the plug-in's stream thread
// (start, data, stop) and read by ReadPipeThread only after it was created.
struct SyncRun {
  HostContext* host = nullptr;
  SourceContext* ring = nullptr;
  bool lock_live = false;  // csPipeBytes created and not yet deleted
  bool running = false;    // a ReadPipeThread was started and not yet waited for
};
SyncRun g_run;

// Win32 priority values for the selectors 0..3.
constexpr int kStreamPriorities[] = {plat::kPriorityNormal, plat::kPriorityHighest,
                                     plat::kPriorityIdle, plat::kPriorityTimeCritical};
constexpr int kWorkerPriorities[] = {plat::kPriorityNormal, plat::kPriorityHighest,
                                     plat::kPriorityIdle};

// Selectors outside the row leave the thread alone (true: nothing failed).
template <size_t N>
bool ApplyPriority(HANDLE thread, int selector, const int (&row)[N]) {
  if (selector < 0 || selector >= static_cast<int>(N)) return true;
  return plat::SetThreadPriority(thread, row[selector]);
}

class PipeReader : public ByteSource {
 public:
  explicit PipeReader(HostContext* host) : host_(host) {}
  int Read(uint8_t* buffer, int size) override {
    int n = plat::PipeRead(host_->hPipeRead, buffer, size);
    if (n > 0) {
      zv_lock_enter(&host_->csPipeBytes);
      host_->nPipeBytes -= n;
      zv_lock_leave(&host_->csPipeBytes);
    }
    return n;
  }

 private:
  HostContext* host_;
};

void ReportSync(int spacing) {
  plat::DebugPrintf("SourceHelper: Sync with %d byte packets\n", spacing);
}

unsigned ReadPipeThread(void* arg) {
  auto* run = static_cast<SyncRun*>(arg);
  HostContext* host = run->host;
  plat::DebugString("SourceHelper: +ReadPipeThread\n");
  StoreShared(&host->nSyncLossCount, 0);
  PipeReader reader(host);
  {
    PacketSync sync(run->ring, host->nSyncByte, host->nPacketSize,
                    SyncObserver{&host->nSyncLossCount, &ReportSync}, &reader);
    sync.Run();
  }
  plat::ClosePipe(host->hPipeRead);
  host->hPipeRead = nullptr;
  plat::DebugString("SourceHelper: -ReadPipeThread\n");
  StoreShared(&host->fSyncThreadDone, 1);
  return 0;
}

}  // namespace
}  // namespace zv::sh

using zv::sh::g_run;

namespace {

int StartSyncThread(SourceContext* ctx, int mode) {
  HostContext* host = zv::sh::Host();
  if (host == nullptr || ctx == nullptr) return 1;
  // A second start without a stop would strand the first thread on its pipe.
  if (g_run.running || g_run.lock_live) SourceHelper_StopSyncThread();
  g_run.host = host;
  g_run.ring = ctx;
  zv_lock_init(&host->csPipeBytes);
  g_run.lock_live = true;
  host->nPipeBytes = 0;
  if (mode == 0) {
    host->nSyncByte = 0x47;
    host->nPacketSize = 188;
  } else if (mode == 1) {
    host->nSyncByte = 0x1D;
    host->nPacketSize = 131;
  }
  host->hPipeRead = nullptr;
  host->hPipeWrite = nullptr;
  if (!zv::plat::CreatePipe(&host->hPipeRead, &host->hPipeWrite, zv::sh::kPipeCapacity)) {
    host->hPipeRead = nullptr;
    host->hPipeWrite = nullptr;
    return 1;
  }
  HANDLE thread = zv::plat::CreateSuspendedThread(&zv::sh::ReadPipeThread, &g_run);
  if (thread == nullptr) {
    zv::plat::ClosePipe(host->hPipeRead);
    zv::plat::ClosePipe(host->hPipeWrite);
    host->hPipeRead = nullptr;
    host->hPipeWrite = nullptr;
    return 1;
  }
  // Cleared before the thread runs, so a stop that comes first still waits.
  zv::StoreShared(&host->fSyncThreadDone, 0);
  zv::sh::ApplyPriority(thread, ctx->nStreamThreadPriority, zv::sh::kStreamPriorities);
  g_run.running = true;
  zv::plat::ResumeThread(thread);
  zv::plat::ReleaseThreadHandle(thread);
  return 1;
}

int SyncData(const void* data, int count) {
  if (!g_run.running || data == nullptr || count <= 0) return 1;
  HostContext* host = g_run.host;
  int written = zv::plat::PipeWrite(host->hPipeWrite, data, count);
  zv_lock_enter(&host->csPipeBytes);
  host->nPipeBytes += written;
  zv_lock_leave(&host->csPipeBytes);
  return 1;
}

// Without a started thread there is nothing to wait for: returns at once.
int StopSyncThread() {
  HostContext* host = g_run.host;
  if (g_run.running) {
    zv::plat::ClosePipe(host->hPipeWrite);
    host->hPipeWrite = nullptr;
    while (zv::LoadShared(&host->fSyncThreadDone) == 0) zv::plat::Sleep(zv::sh::kStopPollMs);
    g_run.running = false;
  }
  if (g_run.lock_live) {
    zv_lock_delete(&host->csPipeBytes);
    g_run.lock_live = false;
  }
  return 1;
}

int GetSyncLossCount(int reset) {
  HostContext* host = zv::sh::Host();
  if (host == nullptr) return 0;
  if (reset != 0) zv::StoreShared(&host->nSyncLossCount, 0);
  return zv::LoadShared(&host->nSyncLossCount);
}

int SetWorkerThreadPriorities(int which) {
  HostContext* host = zv::sh::Host();
  if (host == nullptr) return 0;
  bool ok = which == 0 ? zv::sh::ApplyPriority(host->SourceContext.hThread,
                                               host->SourceContext.nStreamThreadPriority,
                                               zv::sh::kStreamPriorities)
                       : zv::sh::ApplyPriority(host->hWorkerThread, host->nWorkerThreadPriority,
                                               zv::sh::kWorkerPriorities);
  return ok ? 1 : 0;
}

}  // namespace

extern "C" {

int SourceHelper_StartSyncThread(SourceContext* ctx, int mode) {
  return zv::GuardExport("SourceHelper_StartSyncThread", 1,
                         [&] { return StartSyncThread(ctx, mode); });
}

int SourceHelper_SyncData(const void* data, int count) {
  return zv::GuardExport("SourceHelper_SyncData", 1, [&] { return SyncData(data, count); });
}

int SourceHelper_StopSyncThread(void) {
  return zv::GuardExport("SourceHelper_StopSyncThread", 1, [&] { return StopSyncThread(); });
}

int SourceHelper_GetSyncLossCount(int reset) {
  return zv::GuardExport("SourceHelper_GetSyncLossCount", 0,
                         [&] { return GetSyncLossCount(reset); });
}

int SourceHelper_SetWorkerThreadPriorities(int which) {
  return zv::GuardExport("SourceHelper_SetWorkerThreadPriorities", 0,
                         [&] { return SetWorkerThreadPriorities(which); });
}

}  // extern "C"
