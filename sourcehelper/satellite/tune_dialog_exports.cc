// The exports of the satellite part: the three that open the tune dialog
// and the switch calculation on the host's input table.
#include "platform/guarded_export.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/satellite/switch_calculation.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "zarvelon/sourcehelper.h"

namespace {

// A dialog that failed is a Cancel.
int Open(const char* name, HWND parent, zv::sat::TuneLayout layout) {
  return zv::GuardExport(
      name, 0, [&] { return zv::sat::RunTuneDialog(parent, layout, zv::sat::SatelliteFolder()); });
}

}  // namespace

extern "C" {

int SourceHelper_DVBSTuneDialog(HWND parent) {
  return Open("SourceHelper_DVBSTuneDialog", parent, zv::sat::TuneLayout::kDvbs);
}

int SourceHelper_DSSTuneDialog(HWND parent) {
  return Open("SourceHelper_DSSTuneDialog", parent, zv::sat::TuneLayout::kDss);
}

int SourceHelper_ADVTuneDialog(HWND parent) {
  return Open("SourceHelper_ADVTuneDialog", parent, zv::sat::TuneLayout::kAdvanced);
}

}  // extern "C"

namespace {

void CalculateSwitchParameters(int frequency, int horizontal, int input, int* lof, int* tone,
                               int* supply) {
  // An index outside the table or a missing output would reach memory that
  // is not ours: leave every output as it is instead.
  HostContext* host = zv::sh::Host();
  if (host == nullptr || input < 0 || input >= ZV_LNB_INPUTS || lof == nullptr || tone == nullptr ||
      supply == nullptr) {
    return;
  }
  zv::sat::CalculateSwitch(host->aLNBInputs[input], frequency, horizontal, lof, tone, supply);
}

}  // namespace

extern "C" void SourceHelper_CalculateSwitchParameters(int frequency, int horizontal, int input,
                                                       int* lof, int* tone, int* supply) {
  zv::GuardExport("SourceHelper_CalculateSwitchParameters", [&] {
    CalculateSwitchParameters(frequency, horizontal, input, lof, tone, supply);
  });
}
