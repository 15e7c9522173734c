#include "plugins/common/stream_thread.h"

#include "base/delivery_ring_writer.h"
#include "base/shared_word.h"
#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv {
namespace {
constexpr unsigned kStopPollMs = 50;
}  // namespace

int StreamThread::Start(SourceContext* ctx, Body body, void* user, DeviceStep device_start) {
  ctx_ = ctx;
  body_ = body;
  user_ = user;
  HANDLE thread = plat::CreateSuspendedThread(&StreamThread::Entry, this);
  ctx->hThread = thread;
  if (thread == nullptr) {
    StoreShared(&ctx->fStop, 0);
    RunExitSteps(false);
    return 0;
  }
  // Reads hThread, so the handle is stored first.
  SourceHelper_SetWorkerThreadPriorities(0);
  if (device_start != nullptr) device_start(user);
  StoreShared(&ctx->fStop, 0);
  StoreShared(&ctx->fThreadDone, 0);
  plat::ResumeThread(thread);
  return 1;
}

int StreamThread::Stop(DeviceStep device_stop) {
  if (ctx_ == nullptr) return 1;
  StoreShared(&ctx_->fStop, 1);
  while (LoadShared(&ctx_->fThreadDone) == 0) plat::Sleep(kStopPollMs);
  // A thread that ended on its own has already cleared fStop; this request
  // came after it and is no longer wanted.
  StoreShared(&ctx_->fStop, 0);
  if (device_stop != nullptr) device_stop(user_);
  return 1;
}

bool StreamThread::StopRequested() const { return LoadShared(&ctx_->fStop) != 0; }

unsigned StreamThread::Entry(void* self) {
  auto* thread = static_cast<StreamThread*>(self);
  thread->body_(*thread, thread->user_);
  thread->RunExitSteps(true);
  return 0;
}

void StreamThread::RunExitSteps(bool release_handle) {
  SourceContext* ctx = ctx_;
  DeliveryRingWriter(ctx).End();
  if (release_handle) plat::ReleaseThreadHandle(ctx->hThread);
  StoreShared(&ctx->fStop, 0);
  // Last: once it is seen, Stop returns and a new Start may follow.
  StoreShared(&ctx->fThreadDone, 1);
}

}  // namespace zv
