/*
 * Turns what the positioner code does to the outside world into one ordered list of strings that
 * tests can compare. The constructor routes the recorder's messages, the sleep hook, the debug
 * sink and the backend's busy callback into Record, then attaches a HostContext to the helper.
 * These hooks are process-wide or live in loaded modules and carry a bare pointer to the fixture,
 * so the destructor detaches them before the modules are freed.
 */
#include "tests/positioner/positioner_wire.h"

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "zarvelon/sourcehelper.h"

namespace zv::test {
namespace {

using DiSEqCObserver = void (*)(const unsigned char* msg, int length, void* user);
using SetObserver = void (*)(DiSEqCObserver observer, void* user);

std::string HexBytes(const unsigned char* bytes, int length) {
  std::string out;
  for (int k = 0; k < length; ++k) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X", bytes[k]);
    if (k > 0) out += ' ';
    out += two;
  }
  return out;
}

std::string BesideExecutable(const char* name) { return plat::ModuleFolder(nullptr) + name; }

HMODULE Load(const char* name) {
  HMODULE module = plat::LoadModule(BesideExecutable(name).c_str());
  EXPECT_NE(module, nullptr) << name << ": " << plat::LastLoadError();
  return module;
}

PositionerWire* Wire(void* user) { return static_cast<PositionerWire*>(user); }

}  // namespace

std::string Hex(const pos::DiSEqCMessage& message) {
  return HexBytes(message.bytes, message.length);
}

std::string Hex(pos::Command command, int data) { return Hex(pos::CommandMessage(command, data)); }

// The parentheses value-initialise the HostContext, so a field that no test sets starts from its
// default instead of stray memory.
PositionerWire::PositionerWire() : host_(new HostContext()) {
  backend_.SetProblemHandler([](const std::string& what) { ADD_FAILURE() << what; });
  backend_.OnBusy([this](bool begin) { Record(begin ? "busy on" : "busy off"); });
  recorder_ = Load(ZV_RECORDER_MODULE);
  without_export_ = Load(ZV_NO_DISEQC_MODULE);
  if (recorder_ != nullptr) {
    auto set =
        reinterpret_cast<SetObserver>(plat::FindExport(recorder_, "DiSEqCRecorder_SetObserver"));
    EXPECT_NE(set, nullptr);
    if (set != nullptr) {
      set([](const unsigned char* msg, int length,
             void* user) { Wire(user)->Record(HexBytes(msg, length)); },
          this);
    }
  }
  plat::SetSleepHook(
      [](unsigned ms, void* user) { Wire(user)->Record("sleep " + std::to_string(ms)); }, this);
  plat::SetDebugSink(
      [](const char* line, void* user) {
        std::string text(line);
        // Other debug output in the process is dropped; only lines that begin with the helper's
        // prefix become events.
        if (text.rfind("SourceHelper: ", 0) != 0) return;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        Wire(user)->Record("debug " + text);
      },
      this);
  // The source module is in place before the helper is given the context.
  UseRecorder();
  SourceHelper_Init(host_.get());
}

PositionerWire::~PositionerWire() {
  SourceHelper_Init(nullptr);
  plat::SetDebugSink(nullptr, nullptr);
  plat::SetSleepHook(nullptr, nullptr);
  pos::LookUpSendEntry(nullptr);  // the entry point must not outlive the module
  if (recorder_ != nullptr) {
    // The constructor keeps no copy of this export, so it is looked up again. It must be called
    // while the module is still loaded.
    auto set =
        reinterpret_cast<SetObserver>(plat::FindExport(recorder_, "DiSEqCRecorder_SetObserver"));
    if (set != nullptr) set(nullptr, nullptr);
    plat::FreeModule(recorder_);
  }
  if (without_export_ != nullptr) plat::FreeModule(without_export_);
}

// Both switches change only the context's field, without attaching the helper again, so a test can
// swap modules midway.
void PositionerWire::UseRecorder() { host_->hSourceModule = recorder_; }
void PositionerWire::UseModuleWithoutExport() { host_->hSourceModule = without_export_; }

std::vector<std::string> PositionerWire::Sent() const {
  std::vector<std::string> sent;
  for (const std::string& e : events_) {
    // Messages are upper-case hex, so these lower-case prefixes cannot match one: "sleep 15" is
    // left out, "E0 31 60" stays.
    if (e.rfind("sleep", 0) == 0 || e.rfind("busy", 0) == 0 || e.rfind("debug", 0) == 0) continue;
    sent.push_back(e);
  }
  return sent;
}

}  // namespace zv::test
