/*
 * Builds the host's texts as strings and leaves the printing to the caller. FormatSummary sends
 * its labelled values through Line, which keeps them in one column, with Number and GoodBad
 * writing the counts. The dish text arrives there ready-made in RunReport. No state is kept
 * between calls.
 */
#include "host/stream_report.h"

#include <cinttypes>
#include <cstdio>

namespace zv::host {
namespace {

// Two spaces, the label padded to 14 and one more space put the value after 17 characters. Only
// the head goes through the fixed buffer, so a long value is not cut.
void Line(std::string* out, const char* label, const std::string& value) {
  char head[32];
  std::snprintf(head, sizeof head, "  %-14s ", label);
  *out += head + value + "\n";
}

std::string Number(uint64_t v) {
  char s[32];
  std::snprintf(s, sizeof s, "%" PRIu64, v);
  return s;
}

std::string GoodBad(uint64_t good, uint64_t bad) {
  return Number(good) + " good, " + Number(bad) + " bad";
}

}  // namespace

std::string FormatStatus(const StatusInfo& s) {
  char line[512];
  // A bitrate of 38000000 shows as "  38.000 Mbit/s"; long signal or tuner texts are cut where the
  // buffer ends.
  std::snprintf(line, sizeof line, "%8.3f Mbit/s  buffers %" PRIu64 "  sync losses %d  %s  %s",
                s.bitrate / 1e6, s.buffers, s.sync_losses, s.signal.c_str(), s.tuner.c_str());
  return line;
}

std::string FormatDish(const SourceContext& sc) {
  // The empty result makes FormatSummary leave out the dish line.
  if (sc.nLNBFrequency == 0 && sc.nDiSEqCInput == 0) return std::string();
  std::string out = "LNB " + std::to_string(sc.nLNBFrequency) + " MHz, tone " +
                    (sc.f22kHz != 0 ? "on" : "off") + ", ";
  switch (sc.nPolarity) {
    case 0:
      out += "13 V (V/R)";
      break;
    case 1:
      out += "18 V (H/L)";
      break;
    case -1:
      out += "no supply";
      break;
    default:
      out += "supply " + std::to_string(sc.nPolarity) + "?";
      break;
  }
  // The ranges follow nDiSEqCInput in the record: 2 gives "DiSEqC port 2", 6 gives "tone burst B",
  // 7 gives "switch input 7".
  const int input = sc.nDiSEqCInput;
  if (input == 0) {
    out += ", no switch";
  } else if (input >= 1 && input <= 4) {
    out += ", DiSEqC port " + std::to_string(input);
  } else if (input == 5 || input == 6) {
    out += std::string(", tone burst ") + (input == 5 ? "A" : "B");
  } else {
    out += ", switch input " + std::to_string(input);
  }
  return out;
}

std::string FormatSummary(const RunReport& r, const zv::ts::StreamSummary& s) {
  std::string out = "zarvelon-host summary\n";
  char text[128];
  Line(&out, "source:", r.source);
  Line(&out, "tuner:", r.tuner);
  if (!r.dish.empty()) Line(&out, "dish:", r.dish);
  if (!r.signal.empty()) Line(&out, "signal:", r.signal);
  Line(&out, "packets:", Number(s.packets));
  Line(&out, "bytes:", Number(s.bytes));
  std::snprintf(text, sizeof text, "%.3f s", r.seconds);
  Line(&out, "duration:", text);
  // A run of no duration reports 0 instead of dividing by zero. For example, 9500000 bytes in 2 s
  // are 76000000 bits, so 38.000 Mbit/s.
  double bitrate = r.seconds > 0 ? static_cast<double>(s.bytes) * 8 / r.seconds : 0;
  std::snprintf(text, sizeof text, "%.3f Mbit/s", bitrate / 1e6);
  Line(&out, "bitrate:", text);
  Line(&out, "buffers:", Number(r.buffers));
  Line(&out, "lost buffers:",
       Number(r.buffers_lost) + " in " + Number(r.overruns) + " overruns" +
           (r.tail_unknown ? ", end of stream not taken" : ""));
  Line(&out, "sync losses:", std::to_string(r.sync_losses));
  Line(&out, "sync errors:", Number(s.sync_errors));
  Line(&out, "CC errors:", Number(s.continuity_errors));
  Line(&out, "PAT sections:", GoodBad(s.pat_good, s.pat_bad));
  Line(&out, "PMT sections:", GoodBad(s.pmt_good, s.pmt_bad));
  Line(&out, "SDT sections:", GoodBad(s.sdt_good, s.sdt_bad));
  Line(&out, "PSI sections:",
       GoodBad(s.psi_sections_good, s.psi_sections_bad) + ", " + Number(s.psi_sections_incomplete) +
           " incomplete");
  Line(&out, "PIDs:", Number(s.pid_packets.size()));
  // These lines bypass Line: PID 17 is written as 0x0011, followed by its packet count.
  for (const auto& [pid, count] : s.pid_packets) {
    std::snprintf(text, sizeof text, "    0x%04X %" PRIu64 "\n", pid, count);
    out += text;
  }
  for (const auto& [service, name] : s.service_names) {
    std::snprintf(text, sizeof text, "%d", service);
    Line(&out, "service:", std::string(text) + " \"" + name + "\"");
  }
  return out;
}

}  // namespace zv::host
