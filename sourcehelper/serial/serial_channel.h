// A serial channel: the port a receiver module asked for,
// the reading thread that collects what arrives, and the 4096-byte receive
// ring between that thread and SourceHelper_ReceiveReceiverSerial.
//
// Open, Close and IsOpen are called from the host's thread; Send and
// Receive from a module's, at any time (on a closed channel they write and
// find nothing). The reading thread writes the ring and the caller of
// Receive reads it; both hold the ring lock only while they touch a
// position or the ring, never while they wait or use the port.
#ifndef ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CHANNEL_H_
#define ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CHANNEL_H_

#include <memory>

#include "platform/platform.h"

namespace zv::serial {

inline constexpr int kRingSize = 4096;

class SerialChannel {
 public:
  struct State;

  SerialChannel();
  // Closes the channel first when it is open.
  ~SerialChannel();
  SerialChannel(const SerialChannel&) = delete;
  SerialChannel& operator=(const SerialChannel&) = delete;

  // Opens the port and starts the reading thread at idle priority; returns
  // once the thread runs, with *running set to 1 by it (0 again when it
  // ends). False when the port cannot be opened as asked, or when the channel
  // is open already (the open one is kept).
  bool Open(const char* port_name, const plat::SerialLine& line, int* running);

  // Stops the reading thread, waits for it and closes the port. Nothing when
  // the channel is closed.
  void Close();

  bool IsOpen() const;

  // Writes the bytes one at a time, each completed before the next. Returns
  // count (0 when it is 0 or less, or data is null); failed writes are not
  // reported.
  int Send(const unsigned char* data, int count);

  // How many received bytes the ring holds now.
  int BytesWaiting();

  // The next received byte; otherwise sleeps 1 ms, counts *poll_count down
  // and tries again until it reaches 0, then returns 0. A count of 0 or less
  // waits until a byte arrives, while the channel is open.
  int ReceiveByte(int* poll_count);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace zv::serial

#endif  // ZARVELON_SOURCEHELPER_SERIAL_SERIAL_CHANNEL_H_
