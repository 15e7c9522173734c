/*
 * Converts what modern transponder lists say into the numbers of an import record. MapTransponder
 * picks the section by delivery system and then, where it matters, by modulation; the advanced
 * kinds go through Advanced, which looks up the code rate in the list of that modulation.
 * Combinations that cannot be mapped return false before the record is written to.
 * PositionCodeOfName stands apart and works on the name alone.
 */
#include "sourcehelper/import/transponder_mapping.h"

#include <cstdint>

#include "sourcehelper/satellite/modulations.h"

namespace zv::imp {
namespace {

constexpr int kTurboQpsk = sat::kModulationTurboQpsk;
constexpr int k8PskIndex = sat::kModulation8Psk;
constexpr int k16QamIndex = sat::kModulation16Qam;
constexpr int kDvbS2Index = sat::kModulationDvbS2;

// The entry of the modulation's code-rate list that the text names ("3/4"
// also names "3/4-I"), else the list's default entry.
int CodeRateIndex(int modulation, std::string_view text) {
  // The index into this list is what nFEC holds for the advanced section, so it has meaning only
  // together with the modulation in nType.
  const std::vector<std::string>& rates = sat::CodeRates(modulation);
  for (size_t k = 0; k < rates.size(); ++k) {
    const std::string& rate = rates[k];
    // Skipped so that the text "Auto" ends at the list's default entry like an unknown rate.
    if (rate == "Auto") continue;
    // The "-" must follow directly, so that a text such as "1/2" does not match a longer rate that
    // merely starts with it. The first match wins.
    if (rate == text || (rate.size() > text.size() && rate.compare(0, text.size(), text) == 0 &&
                         rate[text.size()] == '-')) {
      return static_cast<int>(k);
    }
  }
  return sat::DefaultCodeRate(modulation);
}

bool Advanced(int modulation, std::string_view code_rate, ImportRecord& record) {
  record.nType = MakeType(kSectionAdv, modulation);
  record.nFEC = CodeRateIndex(modulation, code_rate);
  return true;
}

}  // namespace

bool MapTransponder(Delivery delivery, Modulation modulation, std::string_view code_rate,
                    ImportRecord& record) {
  if (code_rate.empty()) code_rate = "Auto";
  switch (delivery) {
    case Delivery::kDvbS:
      switch (modulation) {
        case Modulation::kAuto:
        case Modulation::kQpsk:
          record.nType = MakeType(kSectionDvb, 0);
          record.nFEC = DvbFecNumber(code_rate);
          return true;
        case Modulation::k8Psk:
          return Advanced(k8PskIndex, code_rate, record);
        case Modulation::k16Qam:
          return Advanced(k16QamIndex, code_rate, record);
        case Modulation::kApsk:  // only DVB-S2 has APSK: the list was loose about the system
          return Advanced(kDvbS2Index, code_rate, record);
        case Modulation::kOther:
          return false;
      }
      return false;
    case Delivery::kDvbS2:
      // The modulation is not looked at for DVB-S2, so even kOther is accepted here.
      return Advanced(kDvbS2Index, code_rate, record);
    case Delivery::kTurbo:
      if (modulation == Modulation::kQpsk || modulation == Modulation::kAuto) {
        return Advanced(kTurboQpsk, code_rate, record);
      }
      if (modulation == Modulation::k8Psk) return Advanced(k8PskIndex, code_rate, record);
      return false;
    case Delivery::kDss:
      record.nType = MakeType(kSectionDss, 0);
      record.nFEC = DvbFecNumber(code_rate);
      return true;
    case Delivery::kOther:
      return false;
  }
  return false;
}

int PositionCodeOfName(std::string_view name) {
  if (name.empty()) return -1;
  const char direction = name.back();
  const bool west = direction == 'W' || direction == 'w';
  if (!west && direction != 'E' && direction != 'e') return -1;
  // The name is read backwards from its letter. "Astra-19.2E" gives decimal 2, then whole 9 + 10 =
  // 19, and so 192 tenths.
  size_t begin = name.size() - 1;
  int tenths = 0;
  size_t k = begin;
  // An optional decimal: ".5" before the letter.
  int decimal = -1;
  if (k >= 2 && name[k - 1] >= '0' && name[k - 1] <= '9' && name[k - 2] == '.') {
    decimal = name[k - 1] - '0';
    k -= 2;
  }
  int64_t whole = 0, scale = 1;
  size_t digits = 0;
  // Four digits at most keep the value small enough for an int: 9999.9 is 99999 tenths.
  while (k > 0 && name[k - 1] >= '0' && name[k - 1] <= '9' && digits < 4) {
    whole += (name[k - 1] - '0') * scale;
    scale *= 10;
    --k;
    ++digits;
  }
  if (digits == 0) return -1;
  tenths = static_cast<int>(whole * 10 + (decimal < 0 ? 0 : decimal));
  if (tenths > 1800) return -1;
  // West counts down from 3600: 34.5W is 3600 - 345 = 3255. 0W must give 0 and not 3600, so that
  // it equals 0E and codes stay within 0 to 3599.
  return west ? (tenths == 0 ? 0 : 3600 - tenths) : tenths;
}

}  // namespace zv::imp
