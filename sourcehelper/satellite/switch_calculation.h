// LNB frequency, 22 kHz tone and LNB supply from one input's configuration,
// the tuned frequency and the polarity.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_SWITCH_CALCULATION_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_SWITCH_CALCULATION_H_

#include "zarvelon/records.h"

namespace zv::sat {

// Writes each output whose governing mode is in range and leaves the others
// as the caller set them. horizontal is 1 for horizontal or left-hand
// circular, 0 otherwise. A stacked LNB uses nLOFLow (the setup dialog's
// "LNB H/L freq" field) for horizontal/left and nLOFHigh ("V/R") for
// vertical/right.
void CalculateSwitch(const LNBInput& input, int frequency, int horizontal, int* lof, int* tone,
                     int* supply);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_SWITCH_CALCULATION_H_
