/*
 * Loads the serial receiver modules, publishes their handles in the host context and drives the
 * helper's control exports, looked up by name. Load has to come first, because InitAndTune does
 * nothing while no module is loaded. The later calls depend on open_, which only a successful init
 * sets.
 */
#include "host/serial_control.h"

#include <cstdio>
#include <string>

#include "host/host_libraries.h"
#include "host/host_messages.h"
#include "platform/bounded_text.h"
#include "platform/platform.h"

namespace zv::host {
namespace {

using NoArgument = int (*)(void);
using OneArgument = int (*)(int);

// Both adapters share one signature so that Call can invoke either kind of export; this one
// ignores the integer.
int CallPlain(void* function, int) { return reinterpret_cast<NoArgument>(function)(); }
int CallWithInt(void* function, int n) { return reinterpret_cast<OneArgument>(function)(n); }

}  // namespace

SerialControl::SerialControl(const HostOptions& options, HostContext* ctx, HMODULE helper)
    : options_(options), ctx_(ctx), helper_(helper) {}

SerialControl::~SerialControl() {
  // The helper is shut down while the modules are still loaded, and the context drops their
  // handles before they are unloaded.
  DeInit();
  ctx_->nSerialReceiverModules = 0;
  for (HMODULE& module : ctx_->hSerialReceiverModules) module = nullptr;
  for (HMODULE module : modules_) Unload(module);
}

bool SerialControl::Load(std::string* error) {
  for (const std::string& name : options_.serial.modules) {
    // Checked before loading, so the index into the context's array stays below the limit. On an
    // early return, modules already loaded stay in modules_ for the destructor to unload.
    if (modules_.size() >= ZV_MAX_SERIAL_MODULES) {
      *error = "at most " + std::to_string(ZV_MAX_SERIAL_MODULES) + " serial receiver modules";
      return false;
    }
    std::string path = ResolveLibrary(name);
    HMODULE module = plat::LoadModule(path.c_str());
    if (module == nullptr) {
      *error = "cannot load the serial receiver module " + path + ": " + plat::LastLoadError();
      return false;
    }
    modules_.push_back(module);
    ctx_->hSerialReceiverModules[modules_.size() - 1] = module;
  }
  ctx_->nSerialReceiverModules = static_cast<int>(modules_.size());
  CopyText(ctx_->nSerialReceiverType, options_.serial.type);
  CopyText(ctx_->szSerialPort, options_.serial.port);
  return true;
}

int SerialControl::Call(const char* export_name, int (*call)(void*, int), int argument) {
  void* function = plat::FindExport(helper_, export_name);
  if (function == nullptr) {
    Say(std::string("the helper has no ") + export_name);
    // A missing export thus looks like a result of 0, which InitAndTune takes as a port that did
    // not open.
    return 0;
  }
  int result = call(function, argument);
  Say(std::string(export_name) + " returned " + std::to_string(result));
  return result;
}

void SerialControl::InitAndTune() {
  if (!active()) return;
  open_ = Call("SourceHelper_InitSerialControl", CallPlain, 0) == 1;
  if (open_) Call("SourceHelper_TuneSerialControl", CallWithInt, options_.serial.tune);
}

void SerialControl::Start() {
  if (open_) Call("SourceHelper_SerialControlStart", CallPlain, 0);
}

void SerialControl::SignalAndStop() {
  if (!open_) return;
  Call("SourceHelper_SerialControlGetSignal", CallPlain, 0);
  Call("SourceHelper_SerialControlStop", CallPlain, 0);
}

void SerialControl::DeInit() {
  if (!open_) return;
  Call("SourceHelper_DeInitSerialControl", CallPlain, 0);
  // Makes a second call, such as the destructor's, do nothing.
  open_ = false;
}

}  // namespace zv::host
