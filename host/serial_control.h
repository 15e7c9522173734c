// The host's side of serial receiver control: loads the receiver modules
// named on the command line, lists them in HostContext with the selected
// type and port, and calls the helper's control exports in a host's order
// (init, tune, start, signal, stop, deinit), printing each result.
#ifndef ZARVELON_HOST_SERIAL_CONTROL_H_
#define ZARVELON_HOST_SERIAL_CONTROL_H_

#include <string>
#include <vector>

#include "host/host_options.h"
#include "zarvelon/records.h"

namespace zv::host {

class SerialControl {
 public:
  // Inactive (every call does nothing) without --serial-module.
  SerialControl(const HostOptions& options, HostContext* ctx, HMODULE helper);
  ~SerialControl();
  SerialControl(const SerialControl&) = delete;
  SerialControl& operator=(const SerialControl&) = delete;

  // Loads the modules and fills the records; false with a message.
  bool Load(std::string* error);
  bool active() const { return !modules_.empty(); }

  // InitSerialControl, then TuneSerialControl with --serial-tune; the rest
  // is skipped when the port did not open.
  void InitAndTune();
  void Start();
  void SignalAndStop();
  void DeInit();

 private:
  int Call(const char* export_name, int (*call)(void* function, int argument), int argument);

  const HostOptions& options_;
  HostContext* ctx_;
  HMODULE helper_;
  std::vector<HMODULE> modules_;
  bool open_ = false;
};

}  // namespace zv::host

#endif  // ZARVELON_HOST_SERIAL_CONTROL_H_
