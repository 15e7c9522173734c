// Control ids of the satellite tune dialog, shared by its layouts, its
// behaviour, UpdateLNBSettings and the tests.
#ifndef ZARVELON_SOURCEHELPER_SATELLITE_TUNE_CONTROLS_H_
#define ZARVELON_SOURCEHELPER_SATELLITE_TUNE_CONTROLS_H_

namespace zv::sat {

enum TuneControl : int {
  kFrequency = 1001,
  kSymbolRate,
  kLnbFrequency,
  kHorizontal,  // "Horizontal/LHCP"
  kVertical,    // "Vertical/RHCP"
  kNoLnbPower,  // "No LNB power"
  kTone,        // "Enabled" under "22KHz Tone"
  kModulation,
  kCodeRate,
  kInputNone,
  kInputToneBurstA,
  kInputToneBurstB,
  kInputDish,
  kInputD1,
  kInputD2,
  kInputD3,
  kInputD4,
  kSwitchList,
  kTune,
  kCancel,
  kPositioner,
  kInputSetup,
  kSeparator,
  kSatelliteList,
  kSatelliteRename,
  kSatelliteAdd,
  kSatelliteDelete,
  kMoveDish,
  kMuxTitle,
  kMuxList,
  kMuxRename,
  kMuxAdd,
  kMuxDelete,
  kLayoutIcon,
};

// The 100 ms timer that watches the Ctrl key.
inline constexpr int kCtrlTimer = 1;

}  // namespace zv::sat

#endif  // ZARVELON_SOURCEHELPER_SATELLITE_TUNE_CONTROLS_H_
