// The four channel/frequency conversions, for the host and the plug-ins.
#include "platform/guarded_export.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/terrestrial/channel_plans.h"
#include "zarvelon/sourcehelper.h"

namespace {

// Reads fHRC afresh at each call, so a change of cable plan takes effect with the next conversion.
// False without a host context and for every fHRC value other than 1.
bool Hrc() {
  const HostContext* host = zv::sh::Host();
  return host != nullptr && host->fHRC == 1;
}

}  // namespace

extern "C" {

int SourceHelper_GetFrequencyFromATSCChannel(int channel) {
  return zv::GuardExport("SourceHelper_GetFrequencyFromATSCChannel", 0,
                         [&] { return zv::terr::AtscFrequency(channel); });
}

int SourceHelper_GetATSCChannelFromFrequency(int mhz) {
  return zv::GuardExport("SourceHelper_GetATSCChannelFromFrequency", 0,
                         [&] { return zv::terr::AtscChannel(mhz); });
}

// The two cable conversions depend on Hrc() as well as on their argument, so a channel turned into
// a frequency maps back reliably only while fHRC stays the same between the calls.
int SourceHelper_GetFrequencyFromQAMChannel(int channel) {
  return zv::GuardExport("SourceHelper_GetFrequencyFromQAMChannel", 0,
                         [&] { return zv::terr::CableFrequency(channel, Hrc()); });
}

int SourceHelper_GetQAMChannelFromFrequency(int mhz) {
  return zv::GuardExport("SourceHelper_GetQAMChannelFromFrequency", 0,
                         [&] { return zv::terr::CableChannel(mhz, Hrc()); });
}

}  // extern "C"
