// The channel plans of the terrestrial and cable dialogs: the ATSC broadcast
// plan (channels 2 to 69), the cable plan (channels 1 to 134, IRC or HRC by
// fHRC) and the sixteen DVB-T bandplans. Constant data; any thread.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_PLANS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_PLANS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zv::terr {

inline constexpr int kFirstAtscChannel = 2;
inline constexpr int kFirstUhfChannel = 14;
inline constexpr int kLastAtscChannel = 69;
inline constexpr int kFirstCableChannel = 1;
// The conversions and the QAM scan end here alike.
inline constexpr int kLastCableChannel = 134;

// 0 for a channel or frequency outside the plan (MHz).
int AtscFrequency(int channel);
int AtscChannel(int mhz);
// hrc: the HRC variant, every frequency 1 MHz below the table's.
int CableFrequency(int channel, bool hrc);
int CableChannel(int mhz, bool hrc);

// The cable table, indexed by channel - 1.
std::span<const uint16_t> CableTable();

// Bandwidth indexes as the records hold them.
inline constexpr int kBandwidth6MHz = 0;
inline constexpr int kBandwidth7MHz = 1;
inline constexpr int kBandwidth8MHz = 2;

struct Bandplan {
  std::string name;             // at most 63 characters, compared exactly
  std::vector<int> bandwidths;  // indexes, ascending: the order they are tried in
  bool offset_search = false;   // also try 167 kHz above and below
  std::vector<int> frequencies;  // kHz, in scan order
};

// The offset of the offset search, kHz.
inline constexpr int kOffsetKHz = 167;

// The names in table order.
std::vector<std::string> BandplanNames();
// Exact, case-sensitive; null when there is none.
const Bandplan* FindBandplan(std::string_view name);

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_CHANNEL_PLANS_H_
