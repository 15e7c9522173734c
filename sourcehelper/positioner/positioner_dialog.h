// "DiSEqC Positioner Controller": manual control of a DiSEqC 1.2 dish motor
// and a four-input switch, a USALS section, and the automatic mode in which
// the opener asks for a move and a settle delay (nPositionerGoTo, fUSALS,
// nPositionerDelay). Runs modally on the user-interface thread.
#ifndef ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_DIALOG_H_
#define ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_DIALOG_H_

#include "ui/dialog.h"
#include "zarvelon/records.h"

namespace zv::pos {

enum PositionerControl : int {
  kPositionerSwitchGroup = 2601,
  kPositionerSwitch1,  // "DiSEqC 1" .. "DiSEqC 4", consecutive
  kPositionerSwitch2,
  kPositionerSwitch3,
  kPositionerSwitch4,
  kPositionerDriveGroup,
  kPositionerStepEast,   // "<< East"
  kPositionerDriveEast,  // "< East", "Stop" while driving
  kPositionerDriveWest,  // "> West", "Stop" while driving
  kPositionerStepWest,   // ">> West"
  kPositionerMemoryGroup,
  kPositionerMemoryLabel,
  kPositionerMemory,  // "Satellite Position", digits only
  kPositionerMemoryGoTo,
  kPositionerMemoryStore,
  kPositionerLimitGroup,
  kPositionerSetEast,
  kPositionerLimitsOff,  // "Disable"
  kPositionerSetWest,
  kPositionerUSALSGroup,
  kPositionerLatitudeLabel,
  kPositionerLatitude,  // degrees, north positive
  kPositionerLongitudeLabel,
  kPositionerLongitude,  // degrees, east positive
  kPositionerOrbitalLabel,
  kPositionerOrbital,  // degrees, east positive
  kPositionerUSALSGoTo,
  kPositionerHemisphereNote,
};

// The one-second timer of the automatic mode.
inline constexpr int kPositionerTimer = 1;

const ui::DialogTemplate& PositionerTemplate();  // name "positioner"

class PositionerDialog : public ui::DialogBehavior {
 public:
  explicit PositionerDialog(HostContext& host) : host_(host) {}

  void OnInit(ui::DialogView& view) override;
  void OnCommand(ui::DialogView& view, int id) override;
  void OnTimer(ui::DialogView& view, int timer_id) override;
  void OnCloseRequest(ui::DialogView& view) override { Close(view); }

 private:
  void StopDrive(ui::DialogView& view);
  void ToggleDrive(ui::DialogView& view, bool east);
  void SendMemoryCommand(ui::DialogView& view, bool store);
  void StoreUSALSFields(ui::DialogView& view);
  void Close(ui::DialogView& view);

  HostContext& host_;
  bool moving_ = false;  // a continuous drive is running
  bool closed_ = false;  // ended; later events (a queued press, a tick) do nothing
};

}  // namespace zv::pos

#endif  // ZARVELON_SOURCEHELPER_POSITIONER_POSITIONER_DIALOG_H_
