/*
 * Converts between channel numbers and whole MHz for the ATSC and cable plans, and holds the named
 * DVB-T bandplans. ATSC is computed from formulas and a small table; cable uses one table built at
 * compile time and searched for the reverse direction. In these conversions 0 means no match. The
 * bandplans are built once, on first use, and list their frequencies in kHz.
 */
#include "sourcehelper/terrestrial/channel_plans.h"

#include <array>

namespace zv::terr {
namespace {

// Indexed from kFirstAtscChannel. The step from 69 to 79 breaks the 6 MHz spacing, so these
// channels need a table.
constexpr std::array<int, 5> kLowVhf = {57, 63, 69, 79, 85};

// Runs of 6 MHz steps: first channel, its frequency, last channel.
struct CableRun {
  int first, mhz, last;
};
// The runs must cover the channels without a gap, or the table keeps a 0 there. Channel 24 lies in
// the run from 23: 219 + 6 * 1 = 225.
constexpr CableRun kCableRuns[] = {
    {1, 75, 1},     {2, 57, 4},    {5, 79, 6},     {7, 177, 13},
    {14, 123, 22},  {23, 219, 94}, {95, 93, 99},   {100, 651, 134},
};

constexpr std::array<uint16_t, kLastCableChannel> BuildCableTable() {
  std::array<uint16_t, kLastCableChannel> table{};
  for (const CableRun& run : kCableRuns) {
    for (int ch = run.first; ch <= run.last; ++ch) {
      table[ch - 1] = static_cast<uint16_t>(run.mhz + 6 * (ch - run.first));
    }
  }
  return table;
}

constexpr std::array<uint16_t, kLastCableChannel> kCableTable = BuildCableTable();

// last is included when a step lands on it: 177500 to 226500 by 7000 gives eight frequencies.
void AddSteps(std::vector<int>* list, int first, int last, int step) {
  for (int f = first; f <= last; f += step) list->push_back(f);
}

std::vector<int> Steps(int first, int last, int step) {
  std::vector<int> list;
  AddSteps(&list, first, last, step);
  return list;
}

std::vector<Bandplan> BuildBandplans() {
  const std::vector<int> seven = {kBandwidth7MHz};
  const std::vector<int> eight = {kBandwidth8MHz};
  const std::vector<int> both = {kBandwidth7MHz, kBandwidth8MHz};
  const std::vector<int> complete = Steps(111000, 858000, 1000);
  const std::vector<int> complete500 = Steps(111000, 858500, 500);

  std::vector<int> australia = Steps(177500, 226500, 7000);
  AddSteps(&australia, 522500, 816500, 7000);
  std::vector<int> new_zealand = {57500, 64500};
  AddSteps(&new_zealand, 177500, 219500, 7000);

  return {
      {"Australia", seven, false, australia},
      {"Complete (7 MHz)", seven, false, complete},
      {"Complete (8 MHz)", eight, false, complete},
      {"Complete (7 & 8 MHz)", both, false, complete},
      {"Complete 500k (7 MHz)", seven, false, complete500},
      {"Complete 500k (8 MHz)", eight, false, complete500},
      {"Complete 500k (7 & 8 MHz)", both, false, complete500},
      {"Europe VHF (7 MHz)", seven, false, Steps(177500, 226500, 7000)},
      {"Europe VHF (8 MHz)", eight, false, Steps(178000, 226000, 8000)},
      {"Europe UHF", eight, false, Steps(474000, 858000, 8000)},
      {"France VHF", eight, false, {210700, 218700}},
      {"Ireland VHF", eight, false, Steps(178000, 218000, 8000)},
      {"Italy VHF",
       seven,
       false,
       {56000, 64500, 84500, 177500, 186000, 194500, 203500, 212500, 219500, 226500}},
      {"New Zealand VHF", seven, false, new_zealand},
      {"UK UHF", eight, true, Steps(474000, 850000, 8000)},
      {"USA BAS", eight, false, Steps(2031500, 2103500, 12000)},
  };
}

// Never changed after it is built, so the pointers FindBandplan returns stay valid.
const std::vector<Bandplan>& Bandplans() {
  static const std::vector<Bandplan> plans = BuildBandplans();
  return plans;
}

}  // namespace

int AtscFrequency(int channel) {
  if (channel < kFirstAtscChannel || channel > kLastAtscChannel) return 0;
  if (channel <= 6) return kLowVhf[channel - kFirstAtscChannel];
  // Channel 7 gives 177 and 13 gives 213; the next formula starts at 473 for channel 14.
  if (channel <= 13) return 6 * channel + 135;
  return 6 * channel + 389;
}

int AtscChannel(int mhz) {
  if (mhz >= 57 && mhz <= 85) {
    for (size_t k = 0; k < kLowVhf.size(); ++k) {
      if (kLowVhf[k] == mhz) return kFirstAtscChannel + static_cast<int>(k);
    }
    return 0;
  }
  // Above the low channels the division rounds down, so 180 also gives channel 7, whose own
  // frequency is 177. The low channels need an exact match.
  if (mhz >= 177 && mhz <= 213) return 7 + (mhz - 177) / 6;
  if (mhz >= 473 && mhz <= 803) return 14 + (mhz - 473) / 6;
  return 0;
}

int CableFrequency(int channel, bool hrc) {
  if (channel < kFirstCableChannel || channel > kLastCableChannel) return 0;
  // With hrc the plan lies 1 MHz lower: channel 2 is 56 instead of 57. CableChannel adds the 1
  // back before it searches.
  return kCableTable[channel - 1] - (hrc ? 1 : 0);
}

int CableChannel(int mhz, bool hrc) {
  // Widened: a frequency near INT_MAX must not wrap when 1 is added.
  const long long wanted = static_cast<long long>(mhz) + (hrc ? 1 : 0);
  for (size_t k = 0; k < kCableTable.size(); ++k) {
    if (kCableTable[k] == wanted) return static_cast<int>(k) + 1;
  }
  return 0;
}

// Element k belongs to channel k + 1, without the hrc shift.
std::span<const uint16_t> CableTable() { return kCableTable; }

std::vector<std::string> BandplanNames() {
  std::vector<std::string> names;
  for (const Bandplan& plan : Bandplans()) names.push_back(plan.name);
  return names;
}

// The match is exact, including case and the bandwidth in parentheses, so pass a name as
// BandplanNames gives it.
const Bandplan* FindBandplan(std::string_view name) {
  for (const Bandplan& plan : Bandplans()) {
    if (plan.name == name) return &plan;
  }
  return nullptr;
}

}  // namespace zv::terr
