// What the editing dialogs' smoke tests on the real backends share: the
// record they open the dialogs over, a tune dialog that lists nothing, and
// what each dialog must show.
#ifndef ZARVELON_TESTS_SATELLITE_EDITING_SMOKE_H_
#define ZARVELON_TESTS_SATELLITE_EDITING_SMOKE_H_

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat::test {

// The helper attached, one satellite with one mux, both selected. Null when
// the mux array could not be allocated.
inline std::unique_ptr<HostContext> HostWithOneSatellite() {
  auto host = std::make_unique<HostContext>();
  std::memset(host.get(), 0, sizeof(HostContext));
  SourceHelper_Init(host.get());
  SourceHelper_ResetFirstTimeFlag();
  SatelliteEntry& entry = host->aSatellites[0];
  entry.nPosition = 192;
  CopyText(entry.szName, "Astra 1KR");
  CopyText(entry.szFileName, "0192.ini");
  MuxEntry mux{};
  mux.nFrequency = 11778;
  mux.nSymbolRate = 27500;
  CopyText(mux.szPolarity, "V");
  CopyText(mux.szName, "First mux");
  if (!AppendMux(entry, mux)) return nullptr;
  host->nSatellites = 1;
  host->nCurrentSatellite = 0;
  host->nCurrentMux = 0;
  return host;
}

struct NoLists : TuneLists {
  void FillSatelliteLists(ui::DialogView&) override {}
  void AppendMuxRow(ui::DialogView&, int) override {}
  void RemoveMuxRow(ui::DialogView&, int) override {}
  void RedrawSatelliteRow(ui::DialogView&, int) override {}
  void RedrawMuxRow(ui::DialogView&, int) override {}
  void ShowSatelliteRow(ui::DialogView&, int) override {}
};

struct EditingCase {
  const char* name;
  const char* caption;
  std::vector<std::pair<int, const char*>> labels;  // labels and radios
  int name_chars;                                   // what the name field lets the user type
};

// In the order the tests open them, over HostWithOneSatellite.
inline const std::vector<EditingCase>& EditingCases() {
  static const std::vector<EditingCase> cases = {
      {"add_satellite",
       "Add Satellite",
       {{kEditSatelliteNameLabel, "Satellite Name"},
        {kEditOrbitalPositionLabel, "Orbital Position"},
        {kEditDegreesLabel, "deg."},
        {kEditEast, "East"},
        {kEditWest, "West"}},
       47},
      {"edit_satellite",
       "Edit Satellite Name",
       {{kEditOrbitalPositionLabel, "Orbital Position"},
        {kEditPosition, "19.2 E"},
        {kEditSatelliteNameLabel, "Satellite Name"}},
       47},
      {"add_mux",
       "Add Mux",
       {{kEditSignalLabel, "Signal Parameters"},
        {kEditSignal, "0 MHz V 0"},
        {kEditMuxNameLabel, "Mux Name"},
        {kEditPolarityTypeLabel, "Polarity Type"},
        {kEditLinear, "Linear"},
        {kEditCircular, "Circular"}},
       63},
      {"edit_mux",
       "Edit Mux Name",
       {{kEditSignalLabel, "Signal Parameters"},
        {kEditSignal, "11778 MHz V 27500"},
        {kEditMuxNameLabel, "Mux Name"}},
       127},
  };
  return cases;
}

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_EDITING_SMOKE_H_
