// Which capture path the FireWire plug-in uses, read from the settings file
// "Zarvelon_VaviZARE.ini" beside the plug-in:
//
//   [capture]
//   source=simulated
//   file=C:\tapes\match.ts
//   sample_packets=64
//   realtime=1
//
// source            directshow | firewire | simulated
// file              simulated: a file of 188-byte packets; empty = generated
//                   stream (the whole rest of the line, ';' included)
// sample_packets    simulated: source packets per sample, 1..1024 (64)
// realtime          simulated: 1 paced at bitrate, 0 as fast as possible (1)
// bitrate           simulated: kbit/s of the pacing, 1..200000 (24000)
// generated_packets simulated, generated stream: its length, 0 endless (0)
//
// Without the file (or without a source key) the platform's real path is
// used: directshow on Windows, firewire on Linux. The simulated deck is used
// only when asked for; a real path that finds no deck reports it and never
// falls back to the simulation.
#ifndef ZARVELON_DEVICES_AVC_CAPTURE_SETTINGS_H_
#define ZARVELON_DEVICES_AVC_CAPTURE_SETTINGS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace zv::avc {

inline constexpr char kSettingsFileName[] = "Zarvelon_VaviZARE.ini";

enum class CaptureSource { kDirectShow, kFirewire, kSimulated };

struct CaptureSettings {
  CaptureSource source =
#ifdef _WIN32
      CaptureSource::kDirectShow;
#else
      CaptureSource::kFirewire;
#endif
  std::string file;
  int sample_packets = 64;
  bool realtime = true;
  int bitrate_kbps = 24000;
  uint64_t generated_packets = 0;
};

struct SettingsResult {
  CaptureSettings settings;
  std::string error;  // empty when the text was accepted
};

// Parses the text of a settings file. Keys outside [capture] and unknown
// keys are ignored; a bad value is an error that names the key.
SettingsResult ParseCaptureSettings(std::string_view text);

// Reads the file at path; a missing file gives the defaults.
SettingsResult LoadCaptureSettings(const std::string& path);

}  // namespace zv::avc

#endif  // ZARVELON_DEVICES_AVC_CAPTURE_SETTINGS_H_
