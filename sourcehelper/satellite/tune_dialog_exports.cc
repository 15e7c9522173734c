// The three exports that open the satellite tune dialog.
#include "sourcehelper/satellite/satellite_table.h"
#include "sourcehelper/satellite/tune_dialog.h"
#include "zarvelon/sourcehelper.h"

namespace {

int Open(HWND parent, zv::sat::TuneLayout layout) {
  // No exception crosses the boundary; a dialog that failed is a Cancel.
  try {
    return zv::sat::RunTuneDialog(parent, layout, zv::sat::SatelliteFolder());
  } catch (...) {
    return 0;
  }
}

}  // namespace

extern "C" {

int SourceHelper_DVBSTuneDialog(HWND parent) { return Open(parent, zv::sat::TuneLayout::kDvbs); }

int SourceHelper_DSSTuneDialog(HWND parent) { return Open(parent, zv::sat::TuneLayout::kDss); }

int SourceHelper_ADVTuneDialog(HWND parent) { return Open(parent, zv::sat::TuneLayout::kAdvanced); }

}  // extern "C"
