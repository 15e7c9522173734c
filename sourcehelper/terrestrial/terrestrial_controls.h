// Control ids of the DVB-T, ATSC/QAM/ISDB-T and DVB-C dialogs and of the two
// small dialogs they open, shared by the layouts, the behaviours and the
// tests.
#ifndef ZARVELON_SOURCEHELPER_TERRESTRIAL_TERRESTRIAL_CONTROLS_H_
#define ZARVELON_SOURCEHELPER_TERRESTRIAL_TERRESTRIAL_CONTROLS_H_

namespace zv::terr {

enum DvbtControl : int {
  kDvbtFrequency = 4001,  // "Frequency MHz"
  kDvbtInversionYes,
  kDvbtInversionNo,
  kDvbtBandwidth6,
  kDvbtBandwidth7,
  kDvbtBandwidth8,
  kDvbtAntennaPower,  // "Enabled" under "Active Antenna Power"
  kDvbtMuxList,
  kDvbtEdit,    // "..."
  kDvbtDelete,  // icon button
  kDvbtProgress,
  kDvbtStatus,
  kDvbtScan,
  kDvbtBandplan,
  kDvbtTune,
  kDvbtCancel,
};

enum AtscControl : int {
  kAtscChannel = 5001,
  kAtscFrequency,  // "or frequency MHz"
  kAtscTune,
  kAtscCancel,
  kAtscMuxList,
  kAtscEdit,    // "..."
  kAtscAdd,     // icon button
  kAtscDelete,  // icon button
  kAtscScan,
  kAtscUhfOnly,    // ATSC layout
  kAtscIrc,        // QAM layout
  kAtscHrc,        // QAM layout
  kAtscCableMode,  // ISDB-T layout
  kAtscProgress,
  kAtscStatus,
};

enum DvbcControl : int {
  kDvbcFrequency = 6001,  // "Frequency MHz"
  kDvbcSymbolRate,
  kDvbcQamMode,
  kDvbcInversionYes,
  kDvbcInversionNo,
  kDvbcBandwidth6,
  kDvbcBandwidth7,
  kDvbcBandwidth8,
  kDvbcSeparator,
  kDvbcMuxList,
  kDvbcTune,
  kDvbcCancel,
  kDvbcIcon,  // the cable
};

// "Edit Channel Description" and "Add Channel".
enum SmallDialogControl : int {
  kEditWhat = 7001,  // "Frequency" or "Channel"
  kEditValue,
  kEditDescription,
  kEditOk,
  kEditCancel,
  kAddValue = 7101,  // beside "Channel/Freq"
  kAddDescription,
  kAddOk,
  kAddCancel,
};

}  // namespace zv::terr

#endif  // ZARVELON_SOURCEHELPER_TERRESTRIAL_TERRESTRIAL_CONTROLS_H_
