// zarvelon-host --meter: for pointing a dish. After the tune the host
// prints the plug-in's signal text about five times a second (lock,
// signal, C/N, error figures) until Ctrl-C or --seconds, and writes no
// stream: on a terminal as one bar line that is redrawn, otherwise as one
// plain line per reading.
#ifndef ZARVELON_HOST_HOST_METER_H_
#define ZARVELON_HOST_HOST_METER_H_

#include <cstdio>
#include <functional>
#include <string>

namespace zv::host {

inline constexpr unsigned kMeterEveryMs = 200;

// What a signal text says, as far as the meter draws it.
struct MeterFigures {
  bool locked = false;
  bool has_quality = false;
  double quality = 0;  // 0..1: C/N over 0..20 dB, or a relative figure
};
MeterFigures ReadMeterFigures(const std::string& signal_text);

// "[######--------------]  Locked, signal -46.0 dBm, C/N 9.0 dB, ..." with
// a bar of `width` cells (all empty when the text has no figure to draw).
std::string MeterLine(const std::string& signal_text, int width);

// Reads and shows the signal text every kMeterEveryMs until Ctrl-C or, when
// seconds is above 0, for that long. Plain lines go to out.
void RunMeter(const std::function<std::string()>& read_signal, bool terminal, double seconds,
              std::FILE* out);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_METER_H_
