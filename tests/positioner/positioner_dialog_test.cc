// The positioner dialog on the scripted backend, with the stand-in plug-in
// recording what goes out.
#include "sourcehelper/positioner/positioner_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/positioner/send_entry.h"
#include "tests/positioner/positioner_wire.h"
#include "zarvelon/sourcehelper.h"

namespace zv::pos {
namespace {

using test::Hex;
using Strings = std::vector<std::string>;

// Drives the positioner dialog through a scripted backend and checks the DiSEqC messages, captions
// and host fields that result. A test fills the host record, then passes a driver that plays the
// user while the dialog call is still in progress; what is checked after the call is what closing
// left behind. Messages collect in one ordered list on the wire object, so a test clears that list
// just before the action it wants to isolate. The host record carries both input and result:
// location, queued move and countdown are read from it and written back to it.
class PositionerDialogTest : public testing::Test {
 protected:
  // Opens the dialog with driver acting as the user; returns the result.
  int Open(ui::DialogDriver driver) {
    // The driver has to be registered before the call below, because it runs inside that call,
    // which returns only once the dialog is finished.
    wire_.backend().OnDialog("positioner", std::move(driver));
    return SourceHelper_DiSEqCPositionerDialog(nullptr);
  }
  // Opens it, clears what the opening sent, and hands over to body.
  int OpenIdle(const std::function<void(ui::ScriptedDialog&)>& body) {
    return Open([&](ui::ScriptedDialog& d) {
      // Drops the power-on message "E0 31 03", so the body sees only what its own actions send.
      wire_.Clear();
      body(d);
      // Closing writes the fields back to the host and halts a drive that is still running, so
      // events read after this call may hold more than the body caused.
      d.Close();
    });
  }
  HostContext& host() { return wire_.host(); }
  Strings Sent() const { return wire_.Sent(); }
  // The two captions are the visible sign of the drive state: these texts mean idle, and "Stop" on
  // both means a drive is running in either direction.
  static void ExpectIdleCaptions(ui::ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kPositionerDriveEast), "< East");
    EXPECT_EQ(d.Text(kPositionerDriveWest), "> West");
  }
  static void ExpectStopCaptions(ui::ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kPositionerDriveEast), "Stop");
    EXPECT_EQ(d.Text(kPositionerDriveWest), "Stop");
  }

  test::PositionerWire wire_;
};

TEST(PositionerTemplateTest, FiveGroupsEveryButtonAndTheHemisphereNote) {
  const ui::DialogTemplate& t = PositionerTemplate();
  EXPECT_EQ(t.name, "positioner");
  EXPECT_EQ(t.caption, "DiSEqC Positioner Controller");
  Strings groups, buttons;
  std::string note;
  for (const ui::Control& c : t.controls) {
    if (c.kind == ui::ControlKind::kGroupBox) groups.push_back(c.caption);
    if (c.kind == ui::ControlKind::kButton) buttons.push_back(c.caption);
    if (c.id == kPositionerHemisphereNote) note = c.caption;
    // The flag keeps signs and letters out of the memory field, which leaves an empty field and
    // too large a number as the input the handlers must deal with.
    if (c.id == kPositionerMemory) {
      EXPECT_TRUE(c.flags & ui::kDigitsOnly);
    }
  }
  // Whole vectors are compared, so the order of controls in the template counts too. "Go To"
  // appears twice, once for the memories and once for USALS, and only its place tells the two
  // apart.
  EXPECT_EQ(groups, (Strings{"Switch Input", "Positioner", "Memories", "Limits", "USALS"}));
  EXPECT_EQ(buttons,
            (Strings{"DiSEqC 1", "DiSEqC 2", "DiSEqC 3", "DiSEqC 4", "<< East", "< East", "> West",
                     ">> West", "Go To", "Store", "Set East", "Disable", "Set West", "Go To"}));
  for (const char* word :
       {"longitude", "orbital location", "western", "latitude", "southern", "negative"}) {
    EXPECT_NE(note.find(word), std::string::npos) << word;
  }
}

TEST_F(PositionerDialogTest, OpensWithPowerOnAndTheStoredLocation) {
  // Angles in the host are thousandths of a degree, negative for west and south: -5500 is shown as
  // "-5.500".
  host().nSiteLatitude = 52000;
  host().nSiteLongitude = -5500;
  host().nUSALSOrbitalPosition = -30000;
  const int result = Open([&](ui::ScriptedDialog& d) {
    EXPECT_EQ(Sent(), Strings{"E0 31 03"});
    EXPECT_EQ(d.Text(kPositionerLatitude), "52.000");
    EXPECT_EQ(d.Text(kPositionerLongitude), "-5.500");
    EXPECT_EQ(d.Text(kPositionerOrbital), "-30.000");
    EXPECT_EQ(d.Text(kPositionerMemory), "");
    EXPECT_EQ(d.Caption(), "DiSEqC Positioner Controller");
    EXPECT_EQ(d.TimerInterval(kPositionerTimer), 1000u);
    ExpectIdleCaptions(d);
    d.Close();
    EXPECT_FALSE(d.IsOpen());
    EXPECT_FALSE(d.TimerRunning(kPositionerTimer));
  });
  EXPECT_EQ(result, 1);
  // Closing stores the fields even when nobody edited them, so the trip from number to text and
  // back must be lossless: 52000 becomes "52.000" and then 52000 again.
  EXPECT_EQ(host().nSiteLatitude, 52000);
  EXPECT_EQ(host().nSiteLongitude, -5500);
  EXPECT_EQ(host().nUSALSOrbitalPosition, -30000);
  EXPECT_EQ(Sent(), Strings{"E0 31 03"});  // no halt: nothing was driving
}

TEST_F(PositionerDialogTest, ButtonsSendTheirCommands) {
  struct Case {
    int id;
    const char* memory;  // typed into "Satellite Position" first
    std::string sent;
  };
  // The last byte of the switch command rises by 4 per input, from C0 to CC. The memory number
  // travels as one hex byte: 42 gives 2A, 255 gives FF, and an empty field counts as 0.
  const Case cases[] = {
      {kPositionerSwitch1, "", "E0 10 38 C0"},        {kPositionerSwitch2, "", "E0 10 38 C4"},
      {kPositionerSwitch3, "", "E0 10 38 C8"},        {kPositionerSwitch4, "", "E0 10 38 CC"},
      {kPositionerStepEast, "", "E0 31 68 FF"},       {kPositionerStepWest, "", "E0 31 69 FF"},
      {kPositionerMemoryGoTo, "", "E0 31 6B 00"},     {kPositionerMemoryGoTo, "42", "E0 31 6B 2A"},
      {kPositionerMemoryStore, "255", "E0 31 6A FF"}, {kPositionerMemoryStore, "", "E0 31 6A 00"},
      {kPositionerSetEast, "", "E0 31 66"},           {kPositionerLimitsOff, "", "E0 31 63"},
      {kPositionerSetWest, "", "E0 31 67"},
  };
  OpenIdle([&](ui::ScriptedDialog& d) {
    for (const Case& c : cases) {
      // Typing replaces the old text: the store row with an empty field expects 00 although the
      // row before it left 255 there.
      d.Type(kPositionerMemory, c.memory);
      wire_.Clear();
      d.Click(c.id);
      EXPECT_EQ(Sent(), Strings{c.sent}) << "control " << c.id << " memory " << c.memory;
    }
    EXPECT_TRUE(wire_.backend().Messages().empty());
  });
}

TEST_F(PositionerDialogTest, ContinuousDriveToggles) {
  struct Case {
    int first, second;
    std::string drive;
  };
  // In the third row the West button is pressed during an eastward drive. It must send only the
  // halt, not a halt followed by a westward drive.
  const Case cases[] = {
      {kPositionerDriveEast, kPositionerDriveEast, "E0 31 68 00"},
      {kPositionerDriveWest, kPositionerDriveWest, "E0 31 69 00"},
      {kPositionerDriveEast, kPositionerDriveWest, "E0 31 68 00"},  // either "Stop" stops
  };
  OpenIdle([&](ui::ScriptedDialog& d) {
    for (const Case& c : cases) {
      wire_.Clear();
      d.Click(c.first);
      EXPECT_EQ(Sent(), Strings{c.drive});
      ExpectStopCaptions(d);
      wire_.Clear();
      d.Click(c.second);
      EXPECT_EQ(Sent(), Strings{"E0 31 60"});
      ExpectIdleCaptions(d);
    }
  });
}

TEST_F(PositionerDialogTest, ButtonsThatStopARunningDriveFirst) {
  struct Case {
    int id;
    std::string sent;
  };
  const Case cases[] = {
      {kPositionerStepEast, "E0 31 68 FF"},   {kPositionerStepWest, "E0 31 69 FF"},
      {kPositionerMemoryGoTo, "E0 31 6B 05"}, {kPositionerMemoryStore, "E0 31 6A 05"},
      {kPositionerSetEast, "E0 31 66"},       {kPositionerLimitsOff, "E0 31 63"},
      {kPositionerSetWest, "E0 31 67"},
  };
  OpenIdle([&](ui::ScriptedDialog& d) {
    d.Type(kPositionerMemory, "5");
    // All rows share one open dialog, so each must leave the drive stopped; otherwise the next
    // press of West would halt instead of starting a drive.
    for (const Case& c : cases) {
      d.Click(kPositionerDriveWest);
      wire_.Clear();
      d.Click(c.id);
      // Order matters here: the halt goes out before the command itself.
      EXPECT_EQ(Sent(), (Strings{"E0 31 60", c.sent})) << "control " << c.id;
      ExpectIdleCaptions(d);
      // Stopped for good: the next press starts nothing else.
      wire_.Clear();
      // Had the first press left the drive marked as running, this second one would send "E0 31
      // 60" again.
      d.Click(c.id);
      EXPECT_EQ(Sent(), Strings{c.sent});
    }
  });
}

TEST_F(PositionerDialogTest, SwitchAndUSALSLeaveTheDriveRunningUntilClosing) {
  host().nSiteLatitude = 52000;
  host().nUSALSOrbitalPosition = 19200;
  Open([&](ui::ScriptedDialog& d) {
    d.Click(kPositionerDriveEast);
    wire_.Clear();
    d.Click(kPositionerSwitch3);
    d.Click(kPositionerUSALSGoTo);
    const Strings sent = Sent();
    // One switch message plus six for the USALS move: three of preamble and the angle three times.
    // An eighth would mean that a halt had slipped in.
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(sent[0], "E0 10 38 C8");
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "E0 31 60"), 0);
    ExpectStopCaptions(d);
    wire_.Clear();
    d.Close();
    EXPECT_EQ(Sent(), Strings{"E0 31 60"});
  });
}

TEST_F(PositionerDialogTest, MemoryNumberAbove255SendsNothing) {
  OpenIdle([&](ui::ScriptedDialog& d) {
    for (int id : {kPositionerMemoryGoTo, kPositionerMemoryStore}) {
      // The halt comes before the range check, so a refused number still stops a running drive.
      // With 256 typed, the idle pass sends nothing and the driving pass sends just "E0 31 60".
      for (bool driving : {false, true}) {
        d.Type(kPositionerMemory, "256");
        if (driving) d.Click(kPositionerDriveEast);
        wire_.Clear();
        wire_.backend().ClearMessages();
        d.Click(id);
        EXPECT_EQ(Sent(), driving ? Strings{"E0 31 60"} : Strings{});
        ASSERT_EQ(wire_.backend().Messages().size(), 1u);
        const ui::ShownMessage& m = wire_.backend().Messages()[0];
        EXPECT_EQ(m.text, "Invalid satellite position");
        EXPECT_EQ(m.caption, "Zarvelon Source Helper");
        EXPECT_EQ(m.icon, ui::Icon::kError);
        ExpectIdleCaptions(d);
      }
    }
  });
}

TEST_F(PositionerDialogTest, FieldsAreStoredOnClosingAndBeforeAUSALSMove) {
  // A non-zero start value shows that the typed "0" really overwrites the longitude.
  host().nSiteLongitude = 7000;
  host().nPositionerGoTo = 0;
  const int result = Open([&](ui::ScriptedDialog& d) {
    d.Type(kPositionerLatitude, "52");
    d.Type(kPositionerLongitude, "0");
    d.Type(kPositionerOrbital, "19.2");
    wire_.Clear();
    d.Click(kPositionerUSALSGoTo);
    EXPECT_EQ(host().nSiteLatitude, 52000);
    EXPECT_EQ(host().nSiteLongitude, 0);
    EXPECT_EQ(host().nUSALSOrbitalPosition, 19200);
    const Strings sent = Sent();
    ASSERT_EQ(sent.size(), 6u);
    // Index 3 is the first angle message, after the three of preamble. Its bytes depend on the
    // values just typed; a move computed from the old longitude of 7000 would give a different
    // angle.
    EXPECT_EQ(sent[3], "E0 31 6E E1 52");
    EXPECT_EQ(wire_.backend().BusyWindows(), std::vector<HWND>{d.Window()});

    // Digits beyond the thousandth are dropped: -33900.5 is stored as -33900, and -0.5 as 0.
    d.Type(kPositionerLatitude, "-33.9005");
    d.Type(kPositionerLongitude, "east");  // no number: 0
    d.Type(kPositionerOrbital, "-0.0005");
    d.Close();
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(host().nSiteLatitude, -33900);
  EXPECT_EQ(host().nSiteLongitude, 0);
  EXPECT_EQ(host().nUSALSOrbitalPosition, 0);
}

TEST_F(PositionerDialogTest, AutomaticUSALSMoveAndCountdown) {
  host().nSiteLatitude = 45000;
  host().nSiteLongitude = 10000;
  host().nUSALSOrbitalPosition = 19200;
  host().fUSALS = 1;
  // With fUSALS set, the queued number is an orbital position in thousandths of a degree. It
  // replaces the stored 19200 before the move is sent.
  host().nPositionerGoTo = 13000;
  host().nPositionerDelay = 3;
  const int result = Open([&](ui::ScriptedDialog& d) {
    // The queued press went out once the dialog had opened.
    EXPECT_EQ(d.Text(kPositionerOrbital), "13.000");
    EXPECT_EQ(Sent(), (Strings{"E0 31 03", "E0 10 03", "E0 10 00", "E0 10 03", "E0 31 6E E0 35",
                               "E1 31 6E E0 35", "E0 31 6E E0 35"}));
    EXPECT_EQ(host().nUSALSOrbitalPosition, 13000);
    // The caption shows the delay as it stood before the tick lowers it, so a delay of 3 gives
    // three captions, and the fourth tick, finding 0, closes the dialog.
    for (int left : {3, 2, 1}) {
      ASSERT_TRUE(d.Tick(kPositionerTimer));
      EXPECT_EQ(d.Caption(), "Positioner delay - " + std::to_string(left) + " second(s) left");
      EXPECT_TRUE(d.IsOpen());
      EXPECT_EQ(host().nPositionerDelay, left - 1);
    }
    ASSERT_TRUE(d.Tick(kPositionerTimer));
    EXPECT_FALSE(d.IsOpen());
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(host().nPositionerDelay, 0);
  EXPECT_EQ(host().nPositionerGoTo, 0);
  EXPECT_EQ(host().nUSALSOrbitalPosition, 13000);
  EXPECT_EQ(host().nSiteLatitude, 45000);
}

TEST_F(PositionerDialogTest, AutomaticMemoryMove) {
  struct Case {
    int go_to;
    std::string shown;
    Strings sent;  // after the power-on
    bool invalid;
  };
  // With fUSALS clear, the queued number is a memory number. It is shown as unsigned 32-bit, so -1
  // becomes 4294967295 and is refused as above 255, just like 300.
  const Case cases[] = {
      {7, "7", {"E0 31 6B 07"}, false},
      {255, "255", {"E0 31 6B FF"}, false},
      {300, "300", {}, true},
      {-1, "4294967295", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.go_to);
    host().fUSALS = 0;
    host().nPositionerGoTo = c.go_to;
    host().nPositionerDelay = 1;
    // The wire object outlives each pass, so messages and boxes from the previous row must go
    // before the next opening.
    wire_.Clear();
    wire_.backend().ClearMessages();
    Open([&](ui::ScriptedDialog& d) {
      EXPECT_EQ(d.Text(kPositionerMemory), c.shown);
      Strings expected{"E0 31 03"};
      expected.insert(expected.end(), c.sent.begin(), c.sent.end());
      EXPECT_EQ(Sent(), expected);
      EXPECT_EQ(wire_.backend().Messages().size(), c.invalid ? 1u : 0u);
      if (c.invalid) {
        EXPECT_EQ(wire_.backend().Messages()[0].text, "Invalid satellite position");
      }
      d.Tick(kPositionerTimer);
      EXPECT_EQ(d.Caption(), "Positioner delay - 1 second(s) left");
      d.Tick(kPositionerTimer);  // the countdown closes it either way
      EXPECT_FALSE(d.IsOpen());
    });
    // The request is cleared even when its number was refused, so a later opening does not repeat
    // it.
    EXPECT_EQ(host().nPositionerGoTo, 0);
  }
}

TEST_F(PositionerDialogTest, TimerTicksDoNothingOutsideAutomaticMode) {
  // A delay of 0 would close an automatic session at its first tick. Here no move is queued, so
  // the dialog must ignore the ticks and stay open.
  host().nPositionerDelay = 0;
  OpenIdle([&](ui::ScriptedDialog& d) {
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(d.Tick(kPositionerTimer));
    EXPECT_TRUE(d.IsOpen());
    EXPECT_EQ(d.Caption(), "DiSEqC Positioner Controller");
    EXPECT_TRUE(Sent().empty());
  });
}

TEST_F(PositionerDialogTest, NegativeDelayClosesAtTheFirstTick) {
  host().fUSALS = 0;
  host().nPositionerGoTo = 3;
  // A delay below zero counts as already run out: the dialog closes without ever showing a
  // countdown caption.
  host().nPositionerDelay = -2;
  Open([&](ui::ScriptedDialog& d) {
    d.Tick(kPositionerTimer);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Caption(), "DiSEqC Positioner Controller");
  });
  EXPECT_EQ(host().nPositionerGoTo, 0);
}

TEST_F(PositionerDialogTest, PluginWithoutTheExport) {
  wire_.UseModuleWithoutExport();
  host().nSiteLatitude = 52000;
  host().nSiteLongitude = 7000;
  host().nUSALSOrbitalPosition = 19200;
  // An automatic request, as the tune dialog makes it.
  host().fUSALS = 1;
  host().nPositionerGoTo = 13000;
  host().nPositionerDelay = 3;
  // By the time the driver runs, the dialog has already closed itself. The call still returns 1,
  // unlike the 0 given when no host is attached.
  const int result = Open([&](ui::ScriptedDialog& d) { EXPECT_FALSE(d.IsOpen()); });
  EXPECT_EQ(result, 1);
  ASSERT_EQ(wire_.backend().Messages().size(), 1u);
  const ui::ShownMessage& m = wire_.backend().Messages()[0];
  EXPECT_EQ(m.text,
            "The currently selected source doesn't support DiSEqC functions - you shouldn't "
            "actually see this error!");
  EXPECT_EQ(m.caption, "Zarvelon Source Helper");
  EXPECT_EQ(m.icon, ui::Icon::kError);
  // Checks the full event list rather than just the messages, so sleeps, busy cursor changes and
  // debug lines are ruled out as well.
  EXPECT_TRUE(wire_.Events().empty());
  EXPECT_EQ(host().nSiteLatitude, 52000);
  EXPECT_EQ(host().nSiteLongitude, 7000);
  // Still 19200, not the queued 13000: the refused request must not leak into the stored position.
  EXPECT_EQ(host().nUSALSOrbitalPosition, 19200);
  // The request is answered: a later opening against a source that can send
  // must not move the dish unasked.
  EXPECT_EQ(host().nPositionerGoTo, 0);
}

TEST_F(PositionerDialogTest, NotAttachedShowsNothing) {
  // Detaches the host that the fixture attached. The dialog call must then return 0 without
  // opening a window, as there is no record to read from or store into.
  SourceHelper_Init(nullptr);
  EXPECT_EQ(SourceHelper_DiSEqCPositionerDialog(nullptr), 0);
  EXPECT_TRUE(wire_.backend().Opened().empty());
}

}  // namespace
}  // namespace zv::pos
