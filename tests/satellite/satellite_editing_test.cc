// The editing operations and their dialogs, driven through a stand-in of the
// tune dialog on the scripted backend.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/bounded_text.h"
#include "sourcehelper/satellite/satellite_file.h"
#include "sourcehelper/satellite/satellite_editing.h"
#include "tests/satellite/sat_standin.h"

namespace zv::sat::test {
namespace {

using ui::Answer;
using ui::Icon;
using ui::ScriptedDialog;
using Editing = DialogTest;

// Runs the add, rename and delete operations for satellites and muxes by clicking through scripted
// dialogs. A test prepares ini files or the table, sets the current satellite and mux in host(),
// and registers with OnDialog what is done in the dialog that will open. RunStandIn then clicks
// the button that starts the operation, so the registration has to come first. Afterwards the test
// compares the table in host(), the list updates in ListLog, the messages kept by the backend and
// the ini file on disk.
constexpr const char kCaption[] = "Zarvelon Source Helper";

// Uses EXPECT only, so a wrong text does not hide a wrong icon. Callers index Messages()
// themselves and therefore assert its size first.
void ExpectMessage(const ui::ShownMessage& m, const std::string& text, Icon icon) {
  EXPECT_EQ(m.text, text);
  EXPECT_EQ(m.caption, kCaption);
  EXPECT_EQ(m.icon, icon);
}

TEST_F(Editing, AddSatelliteAsksForWhatIsMissing) {
  WriteSatellite("0192.ini", "0192", "Astra");
  Load();
  backend().OnDialog("add_satellite", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Add Satellite");
    EXPECT_EQ(d.Focused(), kEditName);
    EXPECT_TRUE(d.Checked(kEditEast));
    EXPECT_FALSE(d.Checked(kEditWest));
    // The steps share one open dialog, so whatever one step typed is still there for the next;
    // each row therefore sets name, position and side again. "19.25" is refused against 19.2 E
    // because only the first decimal counts, and "180.1" is a single tenth over the limit.
    struct Step {
      const char* name;
      const char* position;
      bool west;
      const char* message;
      int focus;
    } const steps[] = {
        {"", "19.2", false, "Please provide a satellite name", kEditName},
        {"  \t ", "19.2", false, "Please provide a satellite name", kEditName},
        {"Sirius", "", false, "Please provide the orbital position", kEditPosition},
        {"Twin", "19.25", false, "The satellite \"Astra\" is already defined at 19.2 E", 0},
        {"Far", "180.1", true, "Please provide an orbital position of at most 180.0 degrees",
         kEditPosition},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.message);
      // Without this the size check below would count the messages of earlier steps too.
      backend().ClearMessages();
      d.Type(kEditName, s.name);
      d.Type(kEditPosition, s.position);
      d.Click(s.west ? kEditWest : kEditEast);
      d.Click(kEditOk);
      // An ASSERT that fails here returns from the handler only; the test function goes on after
      // RunStandIn.
      ASSERT_TRUE(d.IsOpen());
      ASSERT_EQ(backend().Messages().size(), 1u);
      ExpectMessage(backend().Messages()[0], s.message, Icon::kInformation);
      // Zero marks the duplicate position, for which the focus is left unchecked.
      if (s.focus != 0) {
        EXPECT_EQ(d.Focused(), s.focus);
      }
    }
    d.Click(kEditCancel);
    EXPECT_EQ(d.Result(), 0);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteAdd); });
  // Five refusals and a Cancel leave the one loaded satellite, and the list is not even redrawn.
  EXPECT_EQ(host().nSatellites, 1);
  EXPECT_TRUE(ListLog().empty());
}

// 19.2 W beside 19.2 E: added, ordered, listed again and saved at once.
TEST_F(Editing, AddSatelliteWestOfAnExistingEast) {
  WriteSatellite("0192.ini", "0192", "Astra");
  WriteSatellite("3300.ini", "3300", "Hispasat");
  Load();
  // Valid indices are set on purpose, so that the -1 expected below shows a reset and not a value
  // left from the start.
  host().nCurrentSatellite = 0;
  host().nCurrentMux = 0;
  backend().OnDialog("add_satellite", [&](ScriptedDialog& d) {
    d.Type(kEditName, "Mirror");
    d.Type(kEditPosition, "19.2");
    d.Click(kEditWest);
    d.Click(kEditOk);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.Result(), 1);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteAdd); });
  ASSERT_EQ(host().nSatellites, 3);
  // The order runs from east to west, so the new 19.2 W lands between the two loaded entries and
  // pushes Hispasat from slot 1 to slot 2.
  EXPECT_EQ(PositionOf(0), "19.2 E");
  EXPECT_EQ(PositionOf(1), "19.2 W");
  EXPECT_EQ(PositionOf(2), "30.0 W");
  // Taken only after the run, since the sort decides which slot the new satellite ends up in.
  const SatelliteEntry& added = host().aSatellites[1];
  EXPECT_STREQ(added.szName, "Mirror");
  // A west position is coded as 3600 minus its tenths of a degree: 3600 - 192 = 3408.
  EXPECT_STREQ(added.szFileName, "3408.ini");
  // The add writes the file itself, so nothing is left for a later save.
  EXPECT_EQ(added.fDirty, 0);
  EXPECT_EQ(added.nMuxes, 0);
  // Sorting may have moved the entries, so an index kept from before could name another satellite.
  EXPECT_EQ(host().nCurrentSatellite, -1);
  EXPECT_EQ(host().nCurrentMux, -1);
  // Listed again, the new one chosen.
  EXPECT_EQ(ListLog(), (std::vector<std::string>{"fill", "show satellite 1"}));
  // With no LNB values and no muxes the file consists of its header alone, without even a count.
  EXPECT_EQ(FileLines("3408.ini"), (std::vector<std::string>{"[SATTYPE]", "1=3408", "2=Mirror"}));
  EXPECT_TRUE(backend().Messages().empty());
}

TEST_F(Editing, AddSatelliteWhenTheTableIsFull) {
  // The table is filled in memory, without files; each slot gets a position, name and file name of
  // its own.
  for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
    SatelliteEntry& e = host().aSatellites[k];
    e.nPosition = k;
    FormatText(e.szName, sizeof e.szName, "Sat %d", k);
    FormatText(e.szFileName, sizeof e.szFileName, "%04d.ini", k);
  }
  host().nSatellites = ZV_MAX_SATELLITES;
  backend().OnDialog("add_satellite", [&](ScriptedDialog& d) {
    d.Type(kEditName, "One too many");
    d.Type(kEditPosition, "60.0");
    d.Click(kEditWest);
    d.Click(kEditOk);
    // The dialog still ends with 1: its own checks pass, and the lack of room shows up as an error
    // message, not as a refusal that keeps it open.
    EXPECT_EQ(d.Result(), 1);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteAdd); });
  EXPECT_EQ(host().nSatellites, ZV_MAX_SATELLITES);
  ASSERT_EQ(backend().Messages().size(), 1u);
  ExpectMessage(backend().Messages()[0],
                "Out of room for satellites - please tell support@zarvelon.dev you saw this",
                Icon::kError);
  // 60.0 W would have been coded 3600 - 600 = 3000, so this is the file a wrongly accepted
  // satellite would leave.
  EXPECT_FALSE(Exists("3000.ini"));
  EXPECT_TRUE(ListLog().empty());
}

TEST_F(Editing, RenameSatellite) {
  WriteSatellite("astra.ini", "0192", "Astra");
  Load();
  host().nCurrentSatellite = 0;
  // Longer than a stored name can be: of the 60 characters the table and the file both keep 47.
  const std::string long_name(60, 'x');
  // The cases build on each other: each one opens with the name the case before it stored, which
  // is why the cancelled one comes first and expects "Astra" unchanged.
  struct Case {
    bool ok;
    std::string typed, stored;
  } const cases[] = {{false, "Ignored", "Astra"},
                     {true, "Astra 1KR", "Astra 1KR"},
                     {true, long_name, long_name.substr(0, 47)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Registered anew for each case, as each case opens the dialog once. The handler refers to c,
    // which lives until RunStandIn has returned.
    backend().OnDialog("edit_satellite", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Caption(), "Edit Satellite Name");
      EXPECT_EQ(d.Text(kEditPosition), "19.2 E");
      EXPECT_EQ(d.Text(kEditName), host().aSatellites[0].szName);
      d.Type(kEditName, c.typed);
      d.Click(c.ok ? kEditOk : kEditCancel);
    });
    RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteRename); });
    EXPECT_EQ(host().aSatellites[0].szName, c.stored);
    // Checked after Cancel as well, to show that the file was left alone.
    EXPECT_EQ(ReadKey("astra.ini", "SATTYPE", "2"), c.stored);
    if (c.ok) {
      EXPECT_EQ(host().szCurrentSatellite, c.stored);
      // Exactly one entry is expected after each accepted rename, so the log must not carry over
      // from the run before. Only the row is redrawn, because a new name cannot change the order
      // by position.
      EXPECT_EQ(ListLog(), std::vector<std::string>{"redraw satellite 0"});
    }
  }
  // A rename changes the name inside the file and not the file's own name, even where that does
  // not follow the position code.
  EXPECT_STREQ(host().aSatellites[0].szFileName, "astra.ini");
}

TEST_F(Editing, RenameSatelliteRefusesAnEmptyNameAndStaysOpen) {
  WriteSatellite("astra.ini", "0192", "Astra", {"10800,H,22000,12,b"});
  Load();
  host().nCurrentSatellite = 0;
  backend().OnDialog("edit_satellite", [&](ScriptedDialog& d) {
    // Blanks only are no name either: saved, the satellite would vanish.
    for (const char* empty : {"", "   ", " \t "}) {
      // Each refusal must bring exactly one message of its own.
      backend().ClearMessages();
      d.Type(kEditName, empty);
      d.Click(kEditOk);
      ASSERT_TRUE(d.IsOpen());
      ASSERT_EQ(backend().Messages().size(), 1u);
      ExpectMessage(backend().Messages()[0], "Please provide a satellite name", Icon::kInformation);
      EXPECT_EQ(d.Focused(), kEditName);
    }
    // A name given then is taken, its outer blanks off as the file gives it back.
    d.Type(kEditName, "  Astra 1 ");
    d.Click(kEditOk);
    EXPECT_FALSE(d.IsOpen());
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteRename); });
  EXPECT_STREQ(host().aSatellites[0].szName, "Astra 1");
  EXPECT_EQ(ReadKey("astra.ini", "SATTYPE", "2"), "Astra 1");
  // The file still loads, with its mux.
  SourceHelper_ResetFirstTimeFlag();
  Load();
  ASSERT_EQ(host().nSatellites, 1);
  EXPECT_STREQ(host().aSatellites[0].szName, "Astra 1");
  // The rename rewrites the file, and the mux line has to survive that.
  EXPECT_EQ(host().aSatellites[0].nMuxes, 1);
}

TEST_F(Editing, DeleteSatellite) {
  // Written out of order on purpose. Loaded from east to west they are Astra 2, Astra 1 and Hot
  // Bird, so index 1 below is Astra 1.
  WriteSatellite("0282.ini", "0282", "Astra 2", {"10700,H,22000,12,a"});
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10800,H,22000,12,b"});
  WriteSatellite("0130.ini", "0130", "Hot Bird");
  Load();

  // Nothing selected: a warning only.
  host().nCurrentSatellite = -1;
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteDelete); });
  ASSERT_EQ(backend().Messages().size(), 1u);
  ExpectMessage(backend().Messages()[0], "Select the satellite you wish to delete first",
                Icon::kWarning);

  // No (the default answer): nothing happens.
  backend().ClearMessages();
  host().nCurrentSatellite = 1;
  host().nCurrentMux = 0;
  // No answer is queued, so the backend takes the default button. Index 1 of Yes and No is No, and
  // the deletion has to be confirmed explicitly.
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteDelete); });
  ASSERT_EQ(backend().Messages().size(), 1u);
  // A reference into the backend's messages; it is read only before the next run can add another.
  const ui::ShownMessage& question = backend().Messages()[0];
  ExpectMessage(question, "Are you sure you want to remove satellite \"Astra 1\"?",
                Icon::kQuestion);
  EXPECT_EQ(question.buttons, ui::Buttons::kYesNo);
  EXPECT_EQ(question.default_button, 1);
  EXPECT_EQ(question.answer, Answer::kNo);
  EXPECT_EQ(host().nSatellites, 3);
  EXPECT_TRUE(Exists("0192.ini"));

  // Answers the next question only. The satellite is not selected again: index 1 still stands, as
  // answering No left the selection alone.
  backend().QueueAnswer(Answer::kYes);
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kSatelliteDelete); });
  EXPECT_FALSE(Exists("0192.ini"));
  ASSERT_EQ(host().nSatellites, 2);
  EXPECT_STREQ(host().aSatellites[0].szName, "Astra 2");
  EXPECT_STREQ(host().aSatellites[1].szName, "Hot Bird");
  // The entries close up over the gap, and the slot freed at the end is marked unused by position
  // -1.
  EXPECT_EQ(host().aSatellites[2].nPosition, -1);
  EXPECT_EQ(host().nCurrentSatellite, -1);
  EXPECT_EQ(host().nCurrentMux, -1);
  // The list is filled again but no satellite is shown, as none is current after the deletion.
  EXPECT_EQ(ListLog(), std::vector<std::string>{"fill"});
}

struct AddMuxCase {
  const char* what;
  // Passed to Load together with advanced; the mode decides between DVB and DSS for a mux that is
  // not an advanced one.
  const char* mode;
  bool advanced;
  bool horizontal;
  bool circular;
  int modulation, code_rate;  // chosen in the advanced lists
  const char* signal;         // "Signal Parameters" as OK is pressed
  // Follows from two choices: horizontal gives H when linear and L when circular, vertical gives V
  // and R.
  const char* polarity;
  // What the new record must hold: kind 1 for DVB, 2 for DSS and 0 for advanced, then the indices
  // taken from the two lists.
  int kind, want_modulation, want_code_rate;
  // The ini section the mux is expected in, where it is line "1" and the count in key "0" is 1.
  const char* section;
  const char* line;
};

// The last two rows show that the modulation, not the advanced dialog, picks the section:
// modulation 0 stays in "DVB", modulation 2 goes to "ADV". The formats differ as well. A DVB line
// spells the code rate, so index 2 becomes "34"; an ADV line has the plain indices, code rate
// before modulation, hence "4,2"; a DSS line has "00".
const AddMuxCase kAddMuxCases[] = {
    {"DVB-S linear horizontal", "DVB", false, true, false, 0, 0, "11778 MHz H 27500", "H", 1, 0, 0,
     "DVB", "11778,H,27500,12,New"},
    {"DVB-S circular vertical", "DVB", false, false, true, 0, 0, "11778 MHz R 27500", "R", 1, 0, 0,
     "DVB", "11778,R,27500,12,New"},
    {"DSS", "DSS", false, true, true, 0, 0, "11778 MHz L 27500", "L", 2, 0, 0, "DSS",
     "11778,L,27500,00,New"},
    {"advanced DVB-S QPSK", "DVB", true, false, false, 0, 2, "11778 MHz V 27500", "V", 1, 0, 2,
     "DVB", "11778,V,27500,34,New"},
    {"advanced 8PSK", "DVB", true, true, false, 2, 4, "11778 MHz H 27500", "H", 0, 2, 4, "ADV",
     "11778,H,27500,4,2,New"},
};

TEST_F(Editing, AddMux) {
  for (const AddMuxCase& c : kAddMuxCases) {
    SCOPED_TRACE(c.what);
    SourceHelper_ResetFirstTimeFlag();
    // Written afresh for each case, so the mux of the case before is gone and the new one is again
    // the first.
    WriteSatellite("0192.ini", "0192", "Astra");
    Load(c.mode, c.advanced);
    host().nCurrentSatellite = 0;
    host().fCircular = 1;  // the dialog starts from linear
    backend().OnDialog("add_mux", [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Caption(), "Add Mux");
      // The 1 set before the run is already back to 0 by the time the dialog is open.
      EXPECT_EQ(host().fCircular, 0);
      EXPECT_TRUE(d.Checked(kEditLinear));
      // The click takes effect at once, in the host's flag and in the signal text, so the text is
      // compared after it.
      if (c.circular) {
        d.Click(kEditCircular);
        EXPECT_EQ(host().fCircular, 1);
      }
      EXPECT_EQ(d.Text(kEditSignal), c.signal);
      d.Type(kEditName, "New");
      d.Click(kEditOk);
    });
    RunStandIn(
        [&](ScriptedDialog& d, StandIn&) {
          // The add dialog has only the name and the linear or circular choice. Frequency, symbol
          // rate, direction and the two lists come from the tune dialog, so they are set before
          // the button is clicked.
          d.Type(kFrequency, "11778");
          d.Type(kSymbolRate, "27500");
          d.Click(c.horizontal ? kHorizontal : kVertical);
          d.Choose(kModulation, c.modulation);
          d.Choose(kCodeRate, c.code_rate);
          d.Click(kMuxAdd);
        },
        c.advanced);
    const SatelliteEntry& e = host().aSatellites[0];
    ASSERT_EQ(e.nMuxes, 1);
    const MuxEntry& mux = e.pMuxes[0];
    EXPECT_EQ(mux.nFrequency, 11778);
    EXPECT_EQ(mux.nSymbolRate, 27500);
    EXPECT_STREQ(mux.szPolarity, c.polarity);
    EXPECT_STREQ(mux.szName, "New");
    EXPECT_EQ(mux.nKind, c.kind);
    // The flag has to agree with the kind: set for advanced muxes, clear for DVB and DSS.
    EXPECT_EQ(mux.fAdvancedOnly, c.kind == kKindAdvanced ? 1 : 0);
    EXPECT_EQ(mux.nModulation, c.want_modulation);
    EXPECT_EQ(mux.nCodeRate, c.want_code_rate);
    EXPECT_EQ(e.fDirty, 0);
    // One row is appended at the mux's index; the list is not filled again.
    EXPECT_EQ(ListLog(), std::vector<std::string>{"append 0"});
    EXPECT_EQ(ReadKey("0192.ini", c.section, "1"), c.line);
    EXPECT_EQ(ReadKey("0192.ini", c.section, "0"), "1");
  }
}

TEST_F(Editing, AddMuxNameCutAndCancel) {
  WriteSatellite("0192.ini", "0192", "Astra", {"10700,H,22000,12,a"});
  Load();
  host().nCurrentSatellite = 0;
  const std::string long_name(100, 'm');
  // Two handlers for the same dialog are used up in the order they were registered: the first
  // click on kMuxAdd meets Cancel, the second meets OK.
  backend().OnDialog("add_mux", [&](ScriptedDialog& d) {
    d.Type(kEditName, "Not added");
    d.Click(kEditCancel);
  });
  backend().OnDialog("add_mux", [&](ScriptedDialog& d) {
    d.Type(kEditName, long_name);
    d.Click(kEditOk);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) {
    // Digits are read up to the first other character, so this gives 12000. The symbol rate is not
    // typed at all and is stored as 0.
    d.Type(kFrequency, "12000x");
    d.Click(kMuxAdd);
    d.Click(kMuxAdd);
  });
  const SatelliteEntry& e = host().aSatellites[0];
  // One mux from the file and one added; the cancelled dialog contributed nothing.
  ASSERT_EQ(e.nMuxes, 2);
  EXPECT_EQ(e.pMuxes[0].nFrequency, 10700);
  EXPECT_EQ(e.pMuxes[1].nFrequency, 12000);
  EXPECT_EQ(e.pMuxes[1].nSymbolRate, 0);
  // A mux name is cut to 63 characters, here from 100.
  EXPECT_EQ(std::string(e.pMuxes[1].szName), long_name.substr(0, 63));
  EXPECT_EQ(ListLog(), std::vector<std::string>{"append 1"});
}

// A mux line splits at its commas: a name with one is refused, and the
// dialog stays open for the name to be changed.
TEST_F(Editing, MuxNamesRefuseACommaAndStayOpen) {
  struct Case {
    const char* dialog;
    int button;
  };
  // Adding and renaming must refuse alike, so both go through the same handler and differ only in
  // the dialog and the button.
  for (const Case& c : {Case{"add_mux", kMuxAdd}, Case{"edit_mux", kMuxRename}}) {
    SCOPED_TRACE(c.dialog);
    WriteSatellite("0192.ini", "0192", "Astra", {"10700,H,22000,12,a"});
    SourceHelper_ResetFirstTimeFlag();
    Load();
    host().nCurrentSatellite = 0;
    // Only the rename needs a current mux; the add gets by with the satellite.
    host().nCurrentMux = 0;
    backend().ClearMessages();
    backend().OnDialog(c.dialog, [&](ScriptedDialog& d) {
      d.Type(kEditName, "Sports, News");
      d.Click(kEditOk);
      ASSERT_TRUE(d.IsOpen());
      ASSERT_EQ(backend().Messages().size(), 1u);
      ExpectMessage(backend().Messages()[0], "A mux name cannot contain a comma",
                    Icon::kInformation);
      EXPECT_EQ(d.Focused(), kEditName);
      d.Type(kEditName, "Sports and News");
      d.Click(kEditOk);
      EXPECT_FALSE(d.IsOpen());
    });
    RunStandIn([&](ScriptedDialog& d, StandIn&) {
      // Matters to the add only. 12000 lies above the loaded 10700, so the new mux is also last
      // after the reload, which sorts by frequency.
      d.Type(kFrequency, "12000");
      d.Click(c.button);
    });
    const SatelliteEntry& e = host().aSatellites[0];
    // The last mux is the right one in both cases: index 1 after the add, and index 0 after
    // renaming the only mux.
    const MuxEntry& named = e.pMuxes[e.nMuxes - 1];
    EXPECT_STREQ(named.szName, "Sports and News");
    // Read back from the file as it was written.
    SourceHelper_ResetFirstTimeFlag();
    Load();
    EXPECT_STREQ(host().aSatellites[0].pMuxes[host().aSatellites[0].nMuxes - 1].szName,
                 "Sports and News");
  }
}

// No dialog handler is registered and no file loaded: without a current satellite a beep is the
// whole answer.
TEST_F(Editing, AddMuxWithoutSatelliteBeeps) {
  host().nCurrentSatellite = -1;
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kMuxAdd); });
  EXPECT_EQ(backend().Beeps(), 1);
  EXPECT_TRUE(ListLog().empty());
}

TEST_F(Editing, RenameMux) {
  WriteSatellite("0192.ini", "0192", "Astra", {"10700,l,22000,12,a", "10800,V,27500,34,b"});
  Load();
  host().nCurrentSatellite = 0;
  host().nCurrentMux = 1;
  backend().OnDialog("edit_mux", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Edit Mux Name");
    EXPECT_EQ(d.Text(kEditSignal), "10800 MHz V 27500");
    EXPECT_EQ(d.Text(kEditName), "b");
    d.Type(kEditName, "Renamed");
    d.Click(kEditOk);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kMuxRename); });
  EXPECT_STREQ(host().aSatellites[0].pMuxes[1].szName, "Renamed");
  // Lines are numbered from 1, so the mux at index 1 is key "2". Its other fields are written back
  // as they were.
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "2"), "10800,V,27500,34,Renamed");
  EXPECT_EQ(ListLog(), std::vector<std::string>{"redraw mux 1"});

  // No mux selected: no dialog.
  host().nCurrentMux = -1;
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kMuxRename); });
  // Also shows that the redraw logged by the first run is no longer there.
  EXPECT_TRUE(ListLog().empty());
}

TEST_F(Editing, RemoveMux) {
  WriteSatellite("0192.ini", "0192", "Astra",
                 {"10700,H,22000,12,a", "10800,V,27500,34,b", "10900,V,27500,34,c"});
  Load();
  host().nCurrentSatellite = 0;
  host().nCurrentMux = -1;
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kMuxDelete); });
  EXPECT_EQ(backend().Beeps(), 1);
  EXPECT_EQ(host().aSatellites[0].nMuxes, 3);

  host().nCurrentMux = 1;
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kMuxDelete); });
  // Still the one beep from the attempt without a selection, so the real removal is silent. Unlike
  // deleting a satellite it asks no question either.
  EXPECT_EQ(backend().Beeps(), 1);
  EXPECT_TRUE(backend().Messages().empty());
  const SatelliteEntry& e = host().aSatellites[0];
  ASSERT_EQ(e.nMuxes, 2);
  EXPECT_STREQ(e.pMuxes[0].szName, "a");
  EXPECT_STREQ(e.pMuxes[1].szName, "c");
  EXPECT_EQ(host().nCurrentMux, -1);
  EXPECT_EQ(ListLog(), std::vector<std::string>{"remove 1"});
  EXPECT_EQ(Keys("0192.ini", "DVB"), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "2"), "10900,V,27500,34,c");
}

}  // namespace
}  // namespace zv::sat::test
