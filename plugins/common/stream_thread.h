// The stream-thread handshake every source plug-in follows, written once.
//
// Zarvelon_Start: Start() creates the thread suspended, stores its handle in
// hThread, gives it the host's priority (SourceHelper_SetWorkerThreadPriorities
// (0), an import of the helper library), starts the device, clears fStop
// and fThreadDone and only then lets the thread run, so a stop right after
// Start is never lost and a stale fThreadDone never ends a wait.
// Zarvelon_Stop: Stop() sets fStop, tests fThreadDone every 50 ms with no
// time limit, then stops the device.
// The thread runs the plug-in's body, then the exit steps: -1000 into
// nBuffersReady under csBufferCount, its own handle released, fStop back to
// 0 and fThreadDone set last.
//
// Start and Stop are called from the host's user-interface thread; the body
// runs on the stream thread and polls StopRequested().
#ifndef ZARVELON_PLUGINS_COMMON_STREAM_THREAD_H_
#define ZARVELON_PLUGINS_COMMON_STREAM_THREAD_H_

#include "zarvelon/records.h"

namespace zv {

class StreamThread {
 public:
  using Body = void (*)(StreamThread& thread, void* user);
  using DeviceStep = void (*)(void* user);

  // Returns 1 when the thread runs; 0 when it could not be created (then
  // the exit steps have been taken at once, so a later Stop returns).
  int Start(SourceContext* ctx, Body body, void* user, DeviceStep device_start = nullptr);
  // Returns 1. Without a Start there is nothing to wait for.
  int Stop(DeviceStep device_stop = nullptr);

  // For the body: true once Stop asked the thread to end.
  bool StopRequested() const;
  SourceContext* context() const { return ctx_; }

 private:
  static unsigned Entry(void* self);
  void RunExitSteps(bool release_handle);

  SourceContext* ctx_ = nullptr;
  Body body_ = nullptr;
  void* user_ = nullptr;
};

}  // namespace zv

#endif  // ZARVELON_PLUGINS_COMMON_STREAM_THREAD_H_
