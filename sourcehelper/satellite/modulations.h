// The modulations of the advanced tune layout and the code rates of each, by
// the indices the "ADV" mux lines and SourceContext keep. The advanced
// dialog shows them and the imports map onto them.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_MODULATIONS_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_MODULATIONS_H_

#include <string>
#include <vector>

namespace zv::sat {

// The modulation list's indices.
inline constexpr int kModulationDvbsQpsk = 0;
inline constexpr int kModulationTurboQpsk = 1;
inline constexpr int kModulation8Psk = 2;
inline constexpr int kModulation16Qam = 3;
inline constexpr int kModulationDciiCombinedQpsk = 4;
inline constexpr int kModulationDciiSplitIQpsk = 5;
inline constexpr int kModulationDciiSplitQQpsk = 6;
inline constexpr int kModulationDciiOqpsk = 7;
inline constexpr int kModulationDvbS2 = 8;

// The modulation list, index 0 to 8.
const std::vector<std::string>& Modulations();
// The code-rate list of a modulation (empty for an unknown one) and the
// entry chosen when that modulation is chosen.
const std::vector<std::string>& CodeRates(int modulation);
int DefaultCodeRate(int modulation);

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_MODULATIONS_H_
