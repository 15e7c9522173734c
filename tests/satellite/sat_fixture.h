// A zeroed HostContext attached to the helper with every satellite slot
// free, and a Satellites folder of its own per test.
#ifndef ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_
#define ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_

#include <sstream>
#include <string>
#include <string_view>

#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "tests/satellite/host_folder.h"
#include "zarvelon/records.h"

namespace zv::sat::test {

class SatelliteTest : public HostFolderTest {
 protected:
  SatelliteTest() : HostFolderTest("zv_sat_") { sh::SetTuneMode("DVB"); }
  ~SatelliteTest() override { sh::SetTuneMode("DVB"); }

  // Loads as the dialog of the mode would: "DVB" or "DSS", advanced or not.
  void Load(const char* mode = "DVB", bool advanced = false) {
    sh::SetTuneMode(mode);
    host().fAdvanced = advanced ? 1 : 0;
    LoadSatellites(host(), folder(), std::string_view(mode) == "DSS" ? kKindDss : kKindDvb);
  }
  // The entry's position as "%.1f E/W", for order checks.
  std::string PositionOf(int index) {
    const SatelliteEntry& e = host().aSatellites[index];
    std::ostringstream out;
    out << e.nPosition / 10 << '.' << e.nPosition % 10 << (e.fWest ? " W" : " E");
    return out.str();
  }
  int FindByName(const std::string& name) {
    for (int k = 0; k < host().nSatellites; ++k) {
      if (name == host().aSatellites[k].szName) return k;
    }
    return -1;
  }
};

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_SAT_FIXTURE_H_
