/*
 * Runs the positioner dialog: lays it out, turns button presses into DiSEqC messages and carries
 * out a move the opener left in nPositionerGoTo. OnInit looks up the send entry before anything is
 * sent, fills the fields and posts the press that starts an automatic move; OnTimer then counts
 * nPositionerDelay down and calls Close. moving_ records a continuous drive, which step, memory
 * and limit commands halt first. closed_ is set before the dialog ends, so that late events do
 * nothing. The location fields travel back to the host on a USALS move and on closing.
 */
#include "sourcehelper/positioner/positioner_dialog.h"

#include <cstdint>
#include <string>

#include "platform/bounded_text.h"
#include "platform/guarded_export.h"
#include "platform/platform.h"
#include "sourcehelper/core/helper_caption.h"
#include "sourcehelper/core/library_state.h"
#include "sourcehelper/positioner/degree_text.h"
#include "sourcehelper/positioner/send_entry.h"
#include "ui/template_builder.h"
#include "zarvelon/sourcehelper.h"

namespace zv::pos {
namespace {

using ui::ControlKind;

ui::DialogTemplate MakeTemplate() {
  ui::TemplateBuilder b("positioner", "DiSEqC Positioner Controller", 232, 232);
  const auto kButton = ControlKind::kButton;
  const auto kGroup = ControlKind::kGroupBox;
  const auto kLabel = ControlKind::kLabel;
  const auto kEdit = ControlKind::kEdit;

  b.Add(kPositionerSwitchGroup, kGroup, "Switch Input", 4, 4, 224, 32);
  // The numbers are x, y, width and height. Buttons in a row of four stand 52 apart, 48 wide with
  // a gap of 4: 12, 64, 116, 168.
  b.Add(kPositionerSwitch1, kButton, "DiSEqC 1", 12, 16, 48, 14);
  b.Add(kPositionerSwitch2, kButton, "DiSEqC 2", 64, 16, 48, 14);
  b.Add(kPositionerSwitch3, kButton, "DiSEqC 3", 116, 16, 48, 14);
  b.Add(kPositionerSwitch4, kButton, "DiSEqC 4", 168, 16, 48, 14);

  b.Add(kPositionerDriveGroup, kGroup, "Positioner", 4, 40, 224, 32);
  b.Add(kPositionerStepEast, kButton, "<< East", 12, 52, 48, 14);
  b.Add(kPositionerDriveEast, kButton, "< East", 64, 52, 48, 14);
  b.Add(kPositionerDriveWest, kButton, "> West", 116, 52, 48, 14);
  b.Add(kPositionerStepWest, kButton, ">> West", 168, 52, 48, 14);

  b.Add(kPositionerMemoryGroup, kGroup, "Memories", 4, 76, 224, 32);
  b.Add(kPositionerMemoryLabel, kLabel, "Satellite Position", 12, 90, 62, 8);
  b.Add(kPositionerMemory, kEdit, "", 76, 88, 32, 12, ui::kDigitsOnly);
  b.Add(kPositionerMemoryGoTo, kButton, "Go To", 116, 87, 48, 14);
  b.Add(kPositionerMemoryStore, kButton, "Store", 168, 87, 48, 14);

  b.Add(kPositionerLimitGroup, kGroup, "Limits", 4, 112, 224, 32);
  b.Add(kPositionerSetEast, kButton, "Set East", 12, 124, 64, 14);
  b.Add(kPositionerLimitsOff, kButton, "Disable", 84, 124, 64, 14);
  b.Add(kPositionerSetWest, kButton, "Set West", 156, 124, 60, 14);

  b.Add(kPositionerUSALSGroup, kGroup, "USALS", 4, 148, 224, 80);
  b.Add(kPositionerLatitudeLabel, kLabel, "Location - Lat.", 12, 162, 58, 8);
  // The location fields take free text, unlike the digits-only memory field, because they need a
  // minus sign and a decimal point.
  b.Add(kPositionerLatitude, kEdit, "", 72, 160, 44, 12);
  b.Add(kPositionerLongitudeLabel, kLabel, "Lon.", 122, 162, 18, 8);
  b.Add(kPositionerLongitude, kEdit, "", 142, 160, 44, 12);
  b.Add(kPositionerOrbitalLabel, kLabel, "Orbital Location", 12, 180, 58, 8);
  b.Add(kPositionerOrbital, kEdit, "", 72, 178, 44, 12);
  b.Add(kPositionerUSALSGoTo, kButton, "Go To", 142, 177, 48, 14);
  b.Add(kPositionerHemisphereNote, kLabel,
        "Enter longitude and orbital location as negative numbers for the western "
        "hemisphere, and latitude as a negative number for the southern hemisphere.",
        12, 196, 208, 28);
  return b.Take();
}

}  // namespace

const ui::DialogTemplate& PositionerTemplate() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // between openings.
  static const ui::DialogTemplate dialog = MakeTemplate();
  return dialog;
}

void PositionerDialog::OnInit(ui::DialogView& view) {
  if (!LookUpSendEntry(host_.hSourceModule)) {
    view.MessageBox(
        "The currently selected source doesn't support DiSEqC functions - you shouldn't "
        "actually see this error!",
        sh::kHelperCaption, ui::Icon::kError, ui::Buttons::kOk);
    // The location fields stay as they were, but an automatic request is
    // answered: left standing, it would move the dish unasked at the next
    // opening against a source that can send.
    host_.nPositionerGoTo = 0;
    // With closed_ set, a later Close returns at once. Otherwise it would read the still empty
    // edit fields and store 0 as the site's location.
    closed_ = true;
    view.EndDialog(1);
    return;
  }
  moving_ = false;
  // The timer also runs in manual use; OnTimer ignores its ticks while nPositionerGoTo is 0.
  view.StartTimer(kPositionerTimer, 1000);
  Send(Command::kPositionerPowerOn);

  view.SetText(kPositionerLatitude, ShowThousandths(host_.nSiteLatitude));
  view.SetText(kPositionerLongitude, ShowThousandths(host_.nSiteLongitude));
  view.SetText(kPositionerOrbital, ShowThousandths(host_.nUSALSOrbitalPosition));

  // Zero means no request, so memory 0 and orbital position 0 can only be chosen by hand.
  if (host_.nPositionerGoTo != 0) {
    if (host_.fUSALS) {
      // The target travels through the field: 19200 is shown as "19.200", and the posted press
      // reads it back into nUSALSOrbitalPosition before the move.
      view.SetText(kPositionerOrbital, ShowThousandths(host_.nPositionerGoTo));
      view.PostClick(kPositionerUSALSGoTo);
    } else {
      // The cast keeps a minus sign out of the digits-only field: -1 becomes 4294967295, which
      // ReadMemoryNumber then refuses as above 255.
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
      // Relies on the four ids being consecutive: "DiSEqC 3" gives 2 + 1 = 3, sent as data byte
      // C8. A running drive is not stopped.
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
      // Halting first means the dish is not being driven when the limit command goes out.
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
      // Takes its angles from the host record, not from the view, so the fields must be stored
      // before this call.
      USALSGoTo(host_, view.Window());
      break;
    default:
      break;
  }
}

void PositionerDialog::OnTimer(ui::DialogView& view, int timer_id) {
  // With a delay of 2, the first tick shows 2 seconds, the second shows 1 and the third closes the
  // dialog. The count is kept in the host record itself.
  if (closed_ || timer_id != kPositionerTimer || host_.nPositionerGoTo == 0) return;
  // A negative delay counts as none left, so the dialog cannot stay open
  // for billions of ticks.
  if (host_.nPositionerDelay <= 0) {
    Close(view);
    return;
  }
  // The longest caption has 19 + 10 + 15 = 44 characters and a terminator, as the delay is
  // positive here.
  char caption[64];
  FormatText(caption, sizeof caption, "Positioner delay - %d second(s) left",
             host_.nPositionerDelay);
  view.SetCaption(caption);
  --host_.nPositionerDelay;
}

void PositionerDialog::StopDrive(ui::DialogView& view) {
  // Without a running drive no halt is sent, so callers need not check first.
  if (!moving_) return;
  PositionerHalt(view);
  moving_ = false;
}

void PositionerDialog::ToggleDrive(ui::DialogView& view, bool east) {
  // Either button stops a running drive, whatever its direction; reversing takes a second press.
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
  // The range must be checked here, because CommandMessage keeps only the low 8 bits: 256 would
  // become memory 0. The drive has already been halted even when the number is refused, and an
  // empty field counts as memory 0.
  if (!ReadMemoryNumber(view.GetText(kPositionerMemory), &number)) {
    view.MessageBox("Invalid satellite position", sh::kHelperCaption, ui::Icon::kError,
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
    // Sends the halt directly, without putting the button captions back, since the dialog is
    // ending.
    Send(Command::kHalt);
    moving_ = false;
  }
  view.StopTimer(kPositionerTimer);
  // The fields have to be read before EndDialog, while the view still has its controls.
  StoreUSALSFields(view);
  // Clears the request, so that the next opening does not repeat the move.
  host_.nPositionerGoTo = 0;
  view.EndDialog(1);
}

}  // namespace zv::pos

extern "C" int SourceHelper_DiSEqCPositionerDialog(HWND parent) {
  return zv::GuardExport("SourceHelper_DiSEqCPositionerDialog", 0, [&] {
    HostContext* host = zv::sh::Host();
    if (host == nullptr) return 0;  // not attached: nothing to show or store
    // Lives on this stack frame, which is enough because the dialog is modal and ends before the
    // function returns.
    zv::pos::PositionerDialog behavior(*host);
    return zv::ui::RunModal(parent, zv::pos::PositionerTemplate(), behavior);
  });
}
