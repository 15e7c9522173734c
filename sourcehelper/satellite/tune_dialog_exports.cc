// The three exports that open the satellite tune dialog.
#include "platform/guarded_export.h"
#include "sourcehelper/satellite/satellite_table.h"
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
