// The record the editing dialogs' smoke tests open their dialogs over: the
// helper attached, one satellite with one mux, both selected.
#ifndef ZARVELON_TESTS_SATELLITE_EDITING_HOST_H_
#define ZARVELON_TESTS_SATELLITE_EDITING_HOST_H_

#include <cstring>
#include <memory>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_table.h"
#include "zarvelon/records.h"
#include "zarvelon/sourcehelper.h"

namespace zv::sat::test {

// Null when the mux array could not be allocated.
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

}  // namespace zv::sat::test

#endif  // ZARVELON_TESTS_SATELLITE_EDITING_HOST_H_
