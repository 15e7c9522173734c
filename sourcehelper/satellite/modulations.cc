/*
 * Holds the fixed lists of modulations and code rates and picks the code rate preselected for each
 * modulation. Other code keeps plain indices into these lists, so inserting or reordering an entry
 * changes the meaning of indices already stored.
 */
#include "sourcehelper/satellite/modulations.h"

namespace zv::sat {

const std::vector<std::string>& Modulations() {
  static const std::vector<std::string> list = {"DVB-S QPSK",  "Turbo QPSK",   "8PSK",
                                                "16QAM",       "DCII-C QPSK",  "DCII-I QPSK",
                                                "DCII-Q QPSK", "DCII-C OQPSK", "DVB-S2"};
  return list;
}

const std::vector<std::string>& CodeRates(int modulation) {
  static const std::vector<std::string> qpsk = {"1/2", "2/3", "3/4", "5/6", "7/8", "Auto"};
  static const std::vector<std::string> turbo = {"1/4", "1/2", "3/4"};
  static const std::vector<std::string> psk8 = {"2/3", "3/4-I", "3/4-II", "5/6", "8/9"};
  static const std::vector<std::string> qam16 = {"3/4"};
  static const std::vector<std::string> dcii = {"5/11", "1/2", "3/5", "2/3", "3/4",
                                                "4/5",  "5/6", "7/8", "Auto"};
  static const std::vector<std::string> s2 = {"1/2", "2/3", "3/5", "3/4",  "4/5",
                                              "5/6", "7/8", "8/9", "9/10", "Auto"};
  static const std::vector<std::string> none;
  switch (modulation) {
    case 0:
      return qpsk;
    case 1:
      return turbo;
    case 2:
      return psk8;
    case 3:
      return qam16;
    case 4:
    case 5:
    case 6:
    case 7:
      return dcii;
    case 8:
      return s2;
    default:
      return none;
  }
}

// The result indexes the list CodeRates returns for the same modulation. Where that list ends in
// "Auto" it names that last entry, 5, 8 or 9; other lists get their first entry. A list that gains
// an entry before "Auto" needs a new number here.
int DefaultCodeRate(int modulation) {
  switch (modulation) {
    case 0:
      return 5;
    case 4:
    case 5:
    case 6:
    case 7:
      return 8;
    case 8:
      return 9;
    default:
      return 0;
  }
}

}  // namespace zv::sat
