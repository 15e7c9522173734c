// The five exports that open the terrestrial and cable dialogs.
#include "platform/guarded_export.h"
#include "sourcehelper/terrestrial/atsc_dialog.h"
#include "sourcehelper/terrestrial/library_lists.h"
#include "sourcehelper/terrestrial/dvbc_dialog.h"
#include "sourcehelper/terrestrial/dvbt_dialog.h"
#include "zarvelon/sourcehelper.h"

namespace {

using zv::terr::AtscLayout;

// A dialog that failed is a Cancel.
int OpenAtsc(const char* name, HWND parent, AtscLayout layout) {
  // The 0 equals what a cancelled dialog returns. ListFolder is called inside the lambda, so a
  // failure while finding the folder falls under the guard as well.
  return zv::GuardExport(name, 0, [&] {
    return zv::terr::RunAtscDialog(parent, layout, zv::terr::ListFolder());
  });
}

}  // namespace

extern "C" {

int SourceHelper_DVBTTuneDialog(HWND parent) {
  return zv::GuardExport("SourceHelper_DVBTTuneDialog", 0, [&] {
    return zv::terr::RunDvbtDialog(parent, zv::terr::ListFolder());
  });
}

// This layout sets fQAM to 0, which selects ATSC.lst and the broadcast plan.
int SourceHelper_ATSCTuneDialog(HWND parent) {
  return OpenAtsc("SourceHelper_ATSCTuneDialog", parent, AtscLayout::kAtsc);
}

// The same dialog with fQAM set to 1, so both the list file and the channel plan become the cable
// ones.
int SourceHelper_QAMTuneDialog(HWND parent) {
  return OpenAtsc("SourceHelper_QAMTuneDialog", parent, AtscLayout::kQam);
}

// Leaves fQAM as the host has it.
int SourceHelper_ISDBTTuneDialog(HWND parent) {
  return OpenAtsc("SourceHelper_ISDBTTuneDialog", parent, AtscLayout::kIsdbt);
}

int SourceHelper_DVBCTuneDialog(HWND parent) {
  return zv::GuardExport("SourceHelper_DVBCTuneDialog", 0, [&] {
    return zv::terr::RunDvbcDialog(parent, zv::terr::ListFolder());
  });
}

}  // extern "C"
