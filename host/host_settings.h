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
//   [dialogs]     no_lnb_zero_warning (0/1), bandplan (the DVB-T plan's name)
//   [tuning WORD] what the dialog WORD tuned last: frequency polarity
//                 polarity_choice symbol_rate lnb tone input modulation
//                 code_rate bandwidth inversion qam_mode port address
//                 interface (texts as they are, the rest whole numbers)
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
// tuning names the dialog about to tune ("dvbs", "tcp", ...): its
// [tuning WORD] section goes into the source record; the other dialogs'
// are kept for them.
void ApplySettings(std::string_view text, HostContext* ctx,
                   std::vector<SettingsProblem>* problems = nullptr,
                   std::string_view tuning = {});
// The same for the text of the file at path, each line passed over reported
// to `report` as "zarvelon-host: settings PATH: line N: what".
void ApplySettingsFile(const std::string& path, std::string_view text, HostContext* ctx,
                       std::FILE* report, std::string_view tuning = {});
// The settings of ctx as the file text (CR LF line ends): with the
// [tuning WORD] sections of previous (the text read) for the other dialogs,
// and the source record's tuning as this dialog's when tuning is given.
std::string FormatSettings(const HostContext& ctx, std::string_view previous = {},
                           std::string_view tuning = {});

}  // namespace zv::host

#endif  // ZARVELON_HOST_HOST_SETTINGS_H_
