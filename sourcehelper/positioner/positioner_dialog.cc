#include "sourcehelper/positioner/positioner_dialog.h"

#include <cstdint>
#include <string>

#include "platform/bounded_text.h"
#include "platform/platform.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/positioner/degree_text.h"
#include "sourcehelper/positioner/positioner.h"
#include "zarvelon/sourcehelper.h"

namespace zv::pos {
namespace {

using ui::Control;
using ui::ControlKind;

constexpr const char kHelperCaption[] = "Zarvelon Source Helper";

ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.name = "positioner";
  t.caption = "DiSEqC Positioner Controller";
  t.width = 232;
  t.height = 232;
  auto add = [&t](int id, ControlKind kind, const char* caption, int x, int y, int w, int h,
                  uint32_t flags = 0) {
    t.controls.push_back(Control{id, kind, caption, x, y, w, h, flags});
  };
  const auto kButton = ControlKind::kButton;
  const auto kGroup = ControlKind::kGroupBox;
  const auto kLabel = ControlKind::kLabel;
  const auto kEdit = ControlKind::kEdit;

  add(kPositionerSwitchGroup, kGroup, "Switch Input", 4, 4, 224, 32);
  add(kPositionerSwitch1, kButton, "DiSEqC 1", 12, 16, 48, 14);
  add(kPositionerSwitch2, kButton, "DiSEqC 2", 64, 16, 48, 14);
  add(kPositionerSwitch3, kButton, "DiSEqC 3", 116, 16, 48, 14);
  add(kPositionerSwitch4, kButton, "DiSEqC 4", 168, 16, 48, 14);

  add(kPositionerDriveGroup, kGroup, "Positioner", 4, 40, 224, 32);
  add(kPositionerStepEast, kButton, "<< East", 12, 52, 48, 14);
  add(kPositionerDriveEast, kButton, "< East", 64, 52, 48, 14);
  add(kPositionerDriveWest, kButton, "> West", 116, 52, 48, 14);
  add(kPositionerStepWest, kButton, ">> West", 168, 52, 48, 14);

  add(kPositionerMemoryGroup, kGroup, "Memories", 4, 76, 224, 32);
  add(kPositionerMemoryLabel, kLabel, "Satellite Position", 12, 90, 62, 8);
  add(kPositionerMemory, kEdit, "", 76, 88, 32, 12, ui::kDigitsOnly);
  add(kPositionerMemoryGoTo, kButton, "Go To", 116, 87, 48, 14);
  add(kPositionerMemoryStore, kButton, "Store", 168, 87, 48, 14);

  add(kPositionerLimitGroup, kGroup, "Limits", 4, 112, 224, 32);
  add(kPositionerSetEast, kButton, "Set East", 12, 124, 64, 14);
  add(kPositionerLimitsOff, kButton, "Disable", 84, 124, 64, 14);
  add(kPositionerSetWest, kButton, "Set West", 156, 124, 60, 14);

  add(kPositionerUSALSGroup, kGroup, "USALS", 4, 148, 224, 80);
  add(kPositionerLatitudeLabel, kLabel, "Location - Lat.", 12, 162, 58, 8);
  add(kPositionerLatitude, kEdit, "", 72, 160, 44, 12);
  add(kPositionerLongitudeLabel, kLabel, "Lon.", 122, 162, 18, 8);
  add(kPositionerLongitude, kEdit, "", 142, 160, 44, 12);
  add(kPositionerOrbitalLabel, kLabel, "Orbital Location", 12, 180, 58, 8);
  add(kPositionerOrbital, kEdit, "", 72, 178, 44, 12);
  add(kPositionerUSALSGoTo, kButton, "Go To", 142, 177, 48, 14);
  add(kPositionerHemisphereNote, kLabel,
      "Enter longitude and orbital location as negative numbers for the western "
      "hemisphere, and latitude as a negative number for the southern hemisphere.",
      12, 196, 208, 28);
  return t;
}

}  // namespace

const ui::DialogTemplate& PositionerTemplate() {
  static const ui::DialogTemplate dialog = MakeTemplate();
  return dialog;
}

void PositionerDialog::OnInit(ui::DialogView& view) {
  if (!LookUpSendEntry(host_.hSourceModule)) {
    view.MessageBox(
        "The currently selected source doesn't support DiSEqC functions - you shouldn't "
        "actually see this error!",
        kHelperCaption, ui::Icon::kError, ui::Buttons::kOk);
    // The location fields stay as they were, but an automatic request is
    // answered: left standing, it would move the dish unasked at the next
    // opening against a source that can send.
    host_.nPositionerGoTo = 0;
    closed_ = true;
    view.EndDialog(1);
    return;
  }
  moving_ = false;
  view.StartTimer(kPositionerTimer, 1000);
  Send(Command::kPositionerPowerOn);

  view.SetText(kPositionerLatitude, ShowThousandths(host_.nSiteLatitude));
  view.SetText(kPositionerLongitude, ShowThousandths(host_.nSiteLongitude));
  view.SetText(kPositionerOrbital, ShowThousandths(host_.nUSALSOrbitalPosition));

  if (host_.nPositionerGoTo != 0) {
    if (host_.fUSALS) {
      view.SetText(kPositionerOrbital, ShowThousandths(host_.nPositionerGoTo));
      view.PostClick(kPositionerUSALSGoTo);
    } else {
      view.SetText(kPositionerMemory, std::to_string(static_cast<uint32_t>(host_.nPositionerGoTo)));
      view.PostClick(kPositionerMemoryGoTo);
    }
  }
}

void PositionerDialog::OnCommand(ui::DialogView& view, int id) {
  if (closed_) return;
  switch (id) {
    case kPositionerSwitch1:
    case kPositionerSwitch2:
    case kPositionerSwitch3:
    case kPositionerSwitch4:
      Send(Command::kSwitchInput, id - kPositionerSwitch1 + 1);
      break;
    case kPositionerStepEast:
      StopDrive(view);
      Send(Command::kDriveEastStep);
      break;
    case kPositionerStepWest:
      StopDrive(view);
      Send(Command::kDriveWestStep);
      break;
    case kPositionerDriveEast:
      ToggleDrive(view, true);
      break;
    case kPositionerDriveWest:
      ToggleDrive(view, false);
      break;
    case kPositionerMemoryGoTo:
      SendMemoryCommand(view, false);
      break;
    case kPositionerMemoryStore:
      SendMemoryCommand(view, true);
      break;
    case kPositionerSetEast:
      StopDrive(view);
      Send(Command::kSetEastLimit);
      break;
    case kPositionerLimitsOff:
      StopDrive(view);
      Send(Command::kLimitsOff);
      break;
    case kPositionerSetWest:
      StopDrive(view);
      Send(Command::kSetWestLimit);
      break;
    case kPositionerUSALSGoTo:
      // A running drive goes on: the motor takes the new target itself.
      StoreUSALSFields(view);
      USALSGoTo(host_, view.Window());
      break;
    default:
      break;
  }
}

void PositionerDialog::OnTimer(ui::DialogView& view, int timer_id) {
  if (closed_ || timer_id != kPositionerTimer || host_.nPositionerGoTo == 0) return;
  // A negative delay counts as none left, so the dialog cannot stay open
  // for billions of ticks.
  if (host_.nPositionerDelay <= 0) {
    Close(view);
    return;
  }
  char caption[64];
  FormatText(caption, sizeof caption, "Positioner delay - %d second(s) left",
             host_.nPositionerDelay);
  view.SetCaption(caption);
  --host_.nPositionerDelay;
}

void PositionerDialog::StopDrive(ui::DialogView& view) {
  if (!moving_) return;
  PositionerHalt(view);
  moving_ = false;
}

void PositionerDialog::ToggleDrive(ui::DialogView& view, bool east) {
  if (moving_) {
    StopDrive(view);
    return;
  }
  Send(east ? Command::kDriveEast : Command::kDriveWest);
  moving_ = true;
  view.SetText(kPositionerDriveEast, "Stop");
  view.SetText(kPositionerDriveWest, "Stop");
}

void PositionerDialog::SendMemoryCommand(ui::DialogView& view, bool store) {
  StopDrive(view);
  int number = 0;
  if (!ReadMemoryNumber(view.GetText(kPositionerMemory), &number)) {
    view.MessageBox("Invalid satellite position", kHelperCaption, ui::Icon::kError,
                    ui::Buttons::kOk);
    return;
  }
  Send(store ? Command::kStorePosition : Command::kGoToPosition, number);
}

void PositionerDialog::StoreUSALSFields(ui::DialogView& view) {
  host_.nSiteLatitude = ReadThousandths(view.GetText(kPositionerLatitude));
  host_.nSiteLongitude = ReadThousandths(view.GetText(kPositionerLongitude));
  host_.nUSALSOrbitalPosition = ReadThousandths(view.GetText(kPositionerOrbital));
}

void PositionerDialog::Close(ui::DialogView& view) {
  if (closed_) return;
  closed_ = true;
  if (moving_) {
    Send(Command::kHalt);
    moving_ = false;
  }
  view.StopTimer(kPositionerTimer);
  StoreUSALSFields(view);
  host_.nPositionerGoTo = 0;
  view.EndDialog(1);
}

}  // namespace zv::pos

extern "C" int SourceHelper_DiSEqCPositionerDialog(HWND parent) {
  HostContext* host = zv::sh::Host();
  if (host == nullptr) return 0;  // not attached: nothing to show or store
  try {
    zv::pos::PositionerDialog behavior(*host);
    return zv::ui::RunModal(parent, zv::pos::PositionerTemplate(), behavior);
  } catch (...) {
    zv::plat::DebugString("SourceHelper: positioner dialog failed\n");
    return 0;
  }
}
