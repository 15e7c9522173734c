// The texts the host prints while and after streaming: the live status line
// and the summary.
#ifndef ZARVELON_HOST_STREAM_REPORT_H_
#define ZARVELON_HOST_STREAM_REPORT_H_

#include <cstdint>
#include <string>

#include "base/ts_analyser.h"
#include "zarvelon/records.h"

namespace zv::host {

struct StatusInfo {
  double bitrate = 0;  // bits per second over the last interval
  uint64_t buffers = 0;
  int sync_losses = 0;
  std::string signal;
  std::string tuner;
};

struct RunReport {
  std::string source;
  std::string tuner;
  std::string dish;  // FormatDish; empty for a source without a dish
  std::string signal;
  double seconds = 0;
  uint64_t buffers = 0;
  uint64_t buffers_lost = 0;
  uint64_t overruns = 0;
  bool tail_unknown = false;
  int sync_losses = 0;
};

std::string FormatStatus(const StatusInfo& status);
// What the record asks of the dish: "LNB 10600 MHz, tone on, 18 V (H/L),
// DiSEqC port 2". Empty when neither an LNB frequency nor an input is set
// (a source without a dish).
std::string FormatDish(const SourceContext& sc);
// One "label: value" per line, so that scripts can pick values out.
std::string FormatSummary(const RunReport& report, const zv::ts::StreamSummary& stream);

}  // namespace zv::host

#endif  // ZARVELON_HOST_STREAM_REPORT_H_
