// The serial receiver control exports: the host's requests go to the module
// that answers to the selected receiver type, and the module reaches its
// receiver through the channel's two exports.
#include <string>

#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/serial/receiver_modules.h"
#include "sourcehelper/serial/serial_control.h"
#include "zarvelon/serial_receiver.h"
#include "zarvelon/sourcehelper.h"

namespace zv::serial {

SerialChannel& LibraryChannel() {
  // Never destroyed: a module may still poll it while the process ends.
  static SerialChannel* channel = new SerialChannel;
  return *channel;
}

namespace {

constexpr char kNoModule[] = "Unable to locate serial receiver module";
// Also shown when the module has no GetSerialParameters and when the channel is open already, so
// the text alone doesn't tell the cause.
constexpr char kNoPort[] = "Unable to open serial port for receiver control";

void ShowError(const char* text) {
  plat::MessageBox(nullptr, text, sh::kHelperCaption, plat::kMbOk | plat::kMbIconError);
}

// The module for the selected type, or -1 (also before SourceHelper_Init).
int FindModule(HostContext* host) { return host == nullptr ? -1 : FindSerialReceiverModule(*host); }

// Needs an index of 0 or more from FindModule, which also proves that host isn't null. The cast is
// unchecked: Function must match the export's real signature.
template <typename Function>
Function Export(HostContext* host, int index, const char* name) {
  return reinterpret_cast<Function>(ModuleExport(*host, index, name));
}

// szSerialPort holds at most 10 characters; its NUL may be missing.
std::string PortName(const HostContext& host) {
  const char* field = host.szSerialPort;
  size_t n = 0;
  while (n < sizeof host.szSerialPort && field[n] != '\0') ++n;
  // The copy supplies the NUL that the field may lack and that OpenChannel expects.
  return std::string(field, n);
}

int InitSerialControl() {
  HostContext* host = sh::Host();
  int index = FindModule(host);
  plat::DebugString("SourceHelper: SourceHelper_InitSerialControl()\n");
  if (index < 0) {
    ShowError(kNoModule);
    return 0;
  }
  auto get_parameters = Export<GetSerialParameters_t>(host, index, "GetSerialParameters");
  if (get_parameters == nullptr) {
    ShowError(kNoPort);
    return 0;
  }
  // A module that leaves a value unwritten gets the common 8N1 line.
  int baud = 0, data_bits = 8, parity = 0, stop_bits = 0, dtr = 1;
  get_parameters(&baud, &data_bits, &parity, &stop_bits, &dtr);
  if (baud == 0) return 1;
  plat::SerialLine line;
  line.baud = baud;
  line.data_bits = data_bits;
  line.parity = parity;
  line.stop_bits = stop_bits;
  line.dtr = dtr != 0;
  // A second opening without a close keeps the first channel.
  if (LibraryChannel().IsOpen()) {
    plat::DebugString("SourceHelper: the serial port is open already\n");
    ShowError(kNoPort);
    return 0;
  }
  if (!LibraryChannel().Open(PortName(*host).c_str(), line, &host->fSerialThreadRunning)) {
    ShowError(kNoPort);
    return 0;
  }
  return 1;
}

// The common path of the four forwarding exports without a debug line.
template <typename Function, typename Call>
int Forward(const char* export_name, Call call) {
  HostContext* host = sh::Host();
  int index = FindModule(host);
  if (index < 0) {
    ShowError(kNoModule);
    return 0;
  }
  auto function = Export<Function>(host, index, export_name);
  return function == nullptr ? 0 : call(function, host);
}

}  // namespace
}  // namespace zv::serial

using zv::GuardExport;
using zv::serial::Forward;

extern "C" {

int SourceHelper_InitSerialControl(void) {
  return GuardExport("SourceHelper_InitSerialControl", 0, zv::serial::InitSerialControl);
}

int SourceHelper_DeInitSerialControl(void) {
  return GuardExport("SourceHelper_DeInitSerialControl", 0, [] {
    zv::plat::DebugString("SourceHelper: SourceHelper_DeInitSerialControl()\n");
    zv::serial::LibraryChannel().Close();
    return 1;
  });
}

int SourceHelper_SetChannelSerialControl(int a, int b, int c) {
  return GuardExport("SourceHelper_SetChannelSerialControl", 0, [=] {
    HostContext* host = zv::sh::Host();
    int index = zv::serial::FindModule(host);
    // An owned copy, because %s needs a NUL and the view may have none. The line is written before
    // the index is tested, so a call without a module is logged too.
    std::string type(host == nullptr ? "" : zv::serial::SelectedReceiverType(*host));
    zv::plat::DebugPrintf(
        "SourceHelper: SourceHelper_SetChannelSerialControl(%d,%d,%d) with nSerialReceiverType = "
        "%s\n",
        a, b, c, type.c_str());
    if (index < 0) {
      zv::serial::ShowError(zv::serial::kNoModule);
      return 0;
    }
    auto set_channel = zv::serial::Export<SetChannel_t>(host, index, "SetChannel");
    return set_channel == nullptr ? 0 : set_channel(a, b, c);
  });
}

int SourceHelper_TuneSerialControl(int n) {
  return GuardExport("SourceHelper_TuneSerialControl", 0, [=] {
    return Forward<TuneReceiver_t>("TuneReceiver", [n](TuneReceiver_t f, HostContext* host) {
      return f(&host->SourceContext, n);
    });
  });
}

int SourceHelper_SerialControlStart(void) {
  return GuardExport("SourceHelper_SerialControlStart", 0, [] {
    return Forward<StartSerial_t>(
        "StartSerial", [](StartSerial_t f, HostContext* host) { return f(&host->SourceContext); });
  });
}

int SourceHelper_SerialControlStop(void) {
  return GuardExport("SourceHelper_SerialControlStop", 0, [] {
    return Forward<StopSerial_t>(
        "StopSerial", [](StopSerial_t f, HostContext* host) { return f(&host->SourceContext); });
  });
}

// A 0 may be the module's own value, a missing export or a missing module.
int SourceHelper_SerialControlGetSignal(void) {
  return GuardExport("SourceHelper_SerialControlGetSignal", 0, [] {
    return Forward<GetSignal_t>("GetSignal", [](GetSignal_t f, HostContext*) { return f(); });
  });
}

int SourceHelper_SendReceiverSerial(const unsigned char* data, int count) {
  return GuardExport("SourceHelper_SendReceiverSerial", 0,
                     [=] { return zv::serial::LibraryChannel().Send(data, count); });
}

int SourceHelper_ReceiveReceiverSerial(int* poll_count) {
  return GuardExport("SourceHelper_ReceiveReceiverSerial", 0,
                     [=] { return zv::serial::LibraryChannel().ReceiveByte(poll_count); });
}

}  // extern "C"
