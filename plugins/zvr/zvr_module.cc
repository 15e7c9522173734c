// Zarvelon_ZVR: the serial receiver module of the ZVR receiver. It answers
// to the receiver type "ZVR" and speaks the protocol of devices/zvr: one
// command line per request, one reply line back.
#include <string>

#include "devices/zvr/zvr_protocol.h"
#include "platform/guarded_export.h"
#include "zarvelon/serial_receiver.h"
#include "zarvelon/sourcehelper.h"

namespace {

constexpr char kReceiverName[] = "ZVR";

// Throws away what an earlier, late reply left behind.
void DiscardWaiting() {
  for (;;) {
    int count = 1;
    SourceHelper_ReceiveReceiverSerial(&count);
    if (count == 0) return;  // a millisecond without a byte
  }
}

// Sends one command and reads its reply; false on silence for the reply
// time-out, a line too long or a reply that is not one.
bool Exchange(const std::string& command, zv::zvr::Reply* reply) {
  DiscardWaiting();
  std::string line = command + zv::zvr::kEndOfLine;
  SourceHelper_SendReceiverSerial(reinterpret_cast<const unsigned char*>(line.data()),
                                  static_cast<int>(line.size()));
  // The poll count is the silence the whole reply may take, in milliseconds.
  int count = zv::zvr::kReplyTimeoutMs;
  std::string answer;
  for (;;) {
    int byte = SourceHelper_ReceiveReceiverSerial(&count);
    if (count == 0) return false;
    if (byte == zv::zvr::kEndOfLine) break;
    if (byte == '\n') continue;
    if (answer.size() >= zv::zvr::kMaxLine) return false;
    answer += static_cast<char>(byte);
  }
  return zv::zvr::ParseReply(answer, reply);
}

int Simple(const std::string& command) {
  zv::zvr::Reply reply;
  return Exchange(command, &reply) && reply.ok ? 1 : 0;
}

int Value(const std::string& command) {
  zv::zvr::Reply reply;
  return Exchange(command, &reply) && reply.ok && reply.has_value ? reply.value : 0;
}

}  // namespace

extern "C" {

ZV_EXPORT_C const char* GetReceiverName(void) { return kReceiverName; }

ZV_EXPORT_C void GetSerialParameters(int* baud, int* data_bits, int* parity, int* stop_bits,
                                     int* dtr) {
  *baud = zv::zvr::kBaud;
  *data_bits = zv::zvr::kDataBits;
  *parity = zv::zvr::kParity;
  *stop_bits = zv::zvr::kStopBits;
  *dtr = zv::zvr::kDtr;
}

// a, b, c: the receiver's channel triple (for example bank, list, program).
ZV_EXPORT_C int SetChannel(int a, int b, int c) {
  return zv::GuardExport("SetChannel", 0, [=] { return Simple(zv::zvr::ChannelCommand(a, b, c)); });
}

// n: the service to select once tuned, 0 for none. 1 when the receiver
// locked, 0 when it did not or did not answer.
ZV_EXPORT_C int TuneReceiver(SourceContext* source, int n) {
  return zv::GuardExport("TuneReceiver", 0, [=] {
    if (source == nullptr) return 0;
    zv::zvr::TuneRequest t;
    t.frequency_mhz = source->nFrequency;
    t.polarity = source->nPolarity;
    t.symbol_rate = source->nSymbolRate;
    t.lnb_mhz = source->nLNBFrequency;
    t.tone = source->f22kHz != 0 ? 1 : 0;
    t.input = source->nDiSEqCInput;
    t.service = n;
    return Value(zv::zvr::TuneCommand(t));
  });
}

ZV_EXPORT_C int StartSerial(SourceContext*) {
  return zv::GuardExport("StartSerial", 0, [] { return Simple(zv::zvr::kStartCommand); });
}

ZV_EXPORT_C int StopSerial(SourceContext*) {
  return zv::GuardExport("StopSerial", 0, [] { return Simple(zv::zvr::kStopCommand); });
}

// The signal quality 0..100; 0 also when the receiver does not answer.
ZV_EXPORT_C int GetSignal(void) {
  return zv::GuardExport("GetSignal", 0, [] { return Value(zv::zvr::kSignalCommand); });
}

}  // extern "C"
