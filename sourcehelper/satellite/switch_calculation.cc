/*
 * Three independent switches, each on one mode field of the input, derive the LNB frequency, the
 * tone and the supply from the tuned frequency and the polarity.
 */
#include "sourcehelper/satellite/switch_calculation.h"

namespace zv::sat {

void CalculateSwitch(const LNBInput& input, int frequency, int horizontal, int* lof, int* tone,
                     int* supply) {
  // The switch frequency itself belongs to the high band: with nSwitchFrequency at 11700, tuning
  // to 11700 gives true and 11699 gives false.
  const bool high_band = frequency >= input.nSwitchFrequency;
  switch (input.nLNBType) {
    case 0:
      *lof = input.nLOFLow;
      break;
    case 1:
      *lof = high_band ? input.nLOFHigh : input.nLOFLow;
      break;
    case 2:
      *lof = horizontal ? input.nLOFLow : input.nLOFHigh;
      break;
    default:
      break;
  }
  switch (input.nToneMode) {
    case 0:
      *tone = high_band ? 1 : 0;
      break;
    case 1:
      *tone = 1;
      break;
    case 2:
      *tone = 0;
      break;
    default:
      break;
  }
  switch (input.nVoltageMode) {
    case 0:
      *supply = horizontal;
      break;
    case 1:
      *supply = high_band ? 1 : 0;
      break;
    case 2:
      *supply = -1;
      break;
    case 3:
      *supply = 0;
      break;
    case 4:
      *supply = 1;
      break;
    default:
      break;
  }
}

}  // namespace zv::sat
