/*
 * Turns a receiver's signal text into a bar and shows it again and again until Ctrl-C or a time
 * limit. Each reading goes through ReadMeterFigures, which scales the quality to 0..1, and
 * MeterLine, which puts the filled cells in front of the unchanged text. Without a terminal the
 * text is written with the elapsed time instead and flushed at once.
 */
#include "host/host_meter.h"

#include <cstdlib>

#include "host/terminal.h"
#include "platform/platform.h"

namespace zv::host {
namespace {

constexpr double kFullScaleDb = 20.0;
constexpr int kBarCells = 24;

// The number after `label` in text, if there is one.
bool NumberAfter(const std::string& text, const char* label, double* value, std::string* unit) {
  size_t at = text.find(label);
  if (at == std::string::npos) return false;
  const char* start = text.c_str() + at + std::char_traits<char>::length(label);
  char* end = nullptr;
  *value = std::strtod(start, &end);
  // strtod leaves end at start when it converts nothing, so a label without a number counts as
  // absent.
  if (end == start) return false;
  while (*end == ' ') ++end;
  // The unit runs to a space, a comma or the end: "9.0 dB, ..." gives "dB".
  const char* unit_end = end;
  while (*unit_end != '\0' && *unit_end != ',' && *unit_end != ' ') ++unit_end;
  unit->assign(end, static_cast<size_t>(unit_end - end));
  return true;
}

}  // namespace

MeterFigures ReadMeterFigures(const std::string& text) {
  MeterFigures f;
  f.locked = text.compare(0, 6, "Locked") == 0;
  double value = 0;
  std::string unit;
  // The front ends' "C/N 9.0 dB", the USB receiver's "SNR 12.5 dB", or a
  // relative "C/N 50% (relative)" or "signal 50% (relative)".
  if ((NumberAfter(text, "C/N ", &value, &unit) || NumberAfter(text, "SNR ", &value, &unit)) &&
      (unit == "dB" || unit == "%")) {
    f.has_quality = true;
    f.quality = unit == "dB" ? value / kFullScaleDb : value / 100.0;
  } else if (NumberAfter(text, "signal ", &value, &unit) && unit == "%") {
    f.has_quality = true;
    f.quality = value / 100.0;
  }
  // Kept within 0..1 so that MeterLine's width - full cannot go below zero.
  if (f.quality < 0) f.quality = 0;
  if (f.quality > 1) f.quality = 1;
  return f;
}

std::string MeterLine(const std::string& signal_text, int width) {
  const MeterFigures f = ReadMeterFigures(signal_text);
  // Rounds to the nearest cell: 9.0 dB is 0.45, and 0.45 * 24 + 0.5 = 11.3 fills 11.
  const int full = f.has_quality ? static_cast<int>(f.quality * width + 0.5) : 0;
  std::string line = "[";
  line.append(static_cast<size_t>(full), '#');
  line.append(static_cast<size_t>(width - full), '-');
  line += "]  ";
  line += signal_text;
  return line;
}

void RunMeter(const std::function<std::string()>& read_signal, bool terminal, double seconds,
              std::FILE* out) {
  CatchInterrupt();
  TerminalBar bar;
  const uint64_t start = plat::MonotonicMs();
  while (!Interrupted()) {
    const std::string text = read_signal();
    if (terminal) {
      bar.Draw(MeterLine(text, kBarCells));
    } else {
      std::fprintf(out, "%.1f s  %s\n", static_cast<double>(plat::MonotonicMs() - start) / 1000.0,
                   text.c_str());
      std::fflush(out);
    }
    // Checked after the reading is shown, so a very short limit still shows one.
    if (seconds > 0 && static_cast<double>(plat::MonotonicMs() - start) >= seconds * 1000.0) break;
    plat::Sleep(kMeterEveryMs);
  }
  bar.End(true);
}

}  // namespace zv::host
