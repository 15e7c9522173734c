// The host's settings file: the parts of HostContext that a user sets once
// (site, priorities, positioner, the LNB input table) and that the helper's
// dialogs may change. A plain INI text:
//
//   [site]        latitude, longitude        thousandths of a degree, N/E positive
//   [stream]      stream_priority            nStreamThreadPriority 0..3
//                 worker_priority            nWorkerThreadPriority 0..2
//   [positioner]  delay (seconds), usals (0/1), usals_position
//   [lnb1]..[lnb20]  type lof_high lof_low switch voltage tone positioner
//                 auto_select auto_freq_low auto_freq_high auto_orbital
//                 auto_network polarity     (the LNBInput fields, in order)
//
// Sections and keys are case-insensitive; a missing key keeps its default.
// A line the host cannot use (not a header or key=value line, an unknown
// section or key, a value that is no whole number) is reported with its line
// number and passed over; the rest of the file still applies.
#ifndef ZARVELON_HOST_HOST_SETTINGS_H_
#define ZARVELON_HOST_HOST_SETTINGS_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings_reader.h"
#include "zarvelon/records.h"

namespace zv::host {

// Defaults for a fresh HostContext: a universal LNB on every input.
void ApplyDefaultSettings(HostContext* ctx);
// Reads the settings text over what ctx holds; the lines passed over go
// into *problems (when given), in file order.
void ApplySettings(std::string_view text, HostContext* ctx,
                   std::vector<SettingsProblem>* problems = nullptr);
// The same for the text of the file at path, each line passed over reported
// to `report` as "zarvelon-host: settings PATH: line N: what".
void ApplySettingsFile(const std::string& path, std::string_view text, HostContext* ctx,
                       std::FILE* report);
// The settings of ctx as the file text (CR LF line ends).
std::string FormatSettings(const HostContext& ctx);

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_SETTINGS_H_
