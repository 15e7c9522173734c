// What the positioner tests stand on: a zeroed HostContext attached to the
// helper, the scripted dialog backend, and the stand-in plug-in whose DiSEqC
// messages land, with the device sleeps, the busy cursor and the USALS debug
// lines, in one ordered event list.
#ifndef ZARVELON_TESTS_POSITIONER_POSITIONER_WIRE_H_
#define ZARVELON_TESTS_POSITIONER_POSITIONER_WIRE_H_

#include <memory>
#include <string>
#include <vector>

#include "sourcehelper/positioner/send_entry.h"
#include "ui/scripted/scripted_backend.h"
#include "zarvelon/records.h"

namespace zv::test {

// "E0 31 6E E1 52"
std::string Hex(const pos::DiSEqCMessage& message);
std::string Hex(pos::Command command, int data = 0);

class PositionerWire {
 public:
  PositionerWire();
  ~PositionerWire();
  PositionerWire(const PositionerWire&) = delete;
  PositionerWire& operator=(const PositionerWire&) = delete;

  HostContext& host() { return *host_; }
  ui::ScriptedBackend& backend() { return backend_; }

  // hSourceModule: the recording plug-in (the default), one without the
  // export, or none.
  void UseRecorder();
  void UseModuleWithoutExport();

  // In order: sent messages as Hex, "sleep 15", "busy on", "busy off" and
  // "debug <line>" for the helper's debug lines (without the newline).
  const std::vector<std::string>& Events() const { return events_; }
  // Only the sent messages.
  std::vector<std::string> Sent() const;
  void Clear() { events_.clear(); }

  void Record(std::string event) { events_.push_back(std::move(event)); }

 private:
  std::unique_ptr<HostContext> host_;
  ui::ScriptedBackend backend_;
  HMODULE recorder_ = nullptr;
  HMODULE without_export_ = nullptr;
  std::vector<std::string> events_;
};

}  // namespace zv::test

#endif  // ZARVELON_TESTS_POSITIONER_POSITIONER_WIRE_H_
