// Choosing satellites and muxes in the tune dialog: the fields a mux fills,
// the polarity rule, the per-satellite LNB memory, hidden advanced muxes,
// the Ctrl title and the events that recompute the LNB values.
#include <string>
#include <vector>

#include "sourcehelper/satellite/input_setup_dialog.h"
#include "tests/satellite/tune_fixture.h"

namespace zv::sat::test {
namespace {

using ui::ScriptedDialog;

// The circular polarities share the radios of the linear ones: L ticks Horizontal like H, and R
// ticks Vertical like V. The four muxes cover each letter once and alternate so that both radios
// have to change.
TEST_F(TuneTest, MuxFillsFieldsAndItsPolarityPicksTheRadio) {
  WriteSatellite("0192.ini", "0192", "Astra 1",
                 {"10714,L,22000,56,Left", "11778,V,27500,00,Vert", "12000,R,27500,00,Right",
                  "12100,H,27500,00,Horiz"});
  host().nPolaritySelection = 0;  // "Vertical/RHCP"
  // The script runs while the dialog is open and has to end it itself, here with Close.
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    struct Case {
      int row;
      const char* frequency;
      bool horizontal;
    };
    for (const Case& c : {Case{0, "10714", true}, Case{1, "11778", false}, Case{2, "12000", false},
                          Case{3, "12100", true}}) {
      d.SelectRow(kMuxList, c.row);
      EXPECT_EQ(d.Text(kFrequency), c.frequency);
      EXPECT_EQ(d.Text(kSymbolRate), c.row == 0 ? "22000" : "27500");
      EXPECT_EQ(d.Checked(kHorizontal), c.horizontal) << c.row;
      EXPECT_EQ(d.Checked(kVertical), !c.horizontal) << c.row;
      // Row and table index agree here because each mux of the table is listed; with hidden muxes
      // they need not.
      EXPECT_EQ(host().nCurrentMux, c.row);
    }
    d.Close();
  });
}

// "No LNB power" survives mux clicks only after Tune has stored it. The first opening shows a mux
// still overriding the unconfirmed choice, the second shows the confirmed one holding.
TEST_F(TuneTest, NoLnbPowerConfirmedByTuneSticksAcrossMuxClicks) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10714,L,22000,56,", "11778,V,27500,00,"});
  host().nPolaritySelection = 0;
  // Not zero, so that Tune goes through without the LNB frequency warning.
  src().nLNBFrequency = 9750;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.Click(kNoLnbPower);
    d.SelectRow(kSatelliteList, 0);
    // Not confirmed yet: a mux still sets the radios.
    d.SelectRow(kMuxList, 0);
    EXPECT_TRUE(d.Checked(kHorizontal));
    // The mux click moved the choice to Horizontal, so it has to be made again before Tune
    // confirms it.
    d.Click(kNoLnbPower);
    d.Click(kTune);
  });
  // -1 stands for no LNB power in both places: the remembered selection, which decides what the
  // next opening does, and the tuned record.
  EXPECT_EQ(host().nPolaritySelection, -1);
  EXPECT_EQ(src().nPolarity, -1);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(kNoLnbPower));
    d.SelectRow(kSatelliteList, 0);
    // An L mux, a V mux and the L mux again: neither polarity may take the choice away, so both
    // radios stay clear.
    for (int row : {0, 1, 0}) {
      d.SelectRow(kMuxList, row);
      EXPECT_TRUE(d.Checked(kNoLnbPower));
      EXPECT_FALSE(d.Checked(kHorizontal));
      EXPECT_FALSE(d.Checked(kVertical));
    }
    d.Close();
  });
}

// With an input selected, a mux click works out the LNB frequency, tone and polarity at once.
// 10714 gives 9750 without tone, 12603 gives 10600 with tone. V and H reach the record as 0 and 1
// before Tune is ever pressed.
TEST_F(TuneTest, MuxRecomputesTheLnbValuesOfTheSelectedInput) {
  UniversalLnb(0);
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10714,V,22000,56,", "12603,H,22000,56,"});
  // The record numbers inputs from 1 and keeps 0 for "None", so input 1 is the LNB at index 0 set
  // up above.
  src().nDiSEqCInput = 1;
  host().nPolaritySelection = 0;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    d.SelectRow(kMuxList, 0);
    EXPECT_EQ(d.Text(kLnbFrequency), "9750");
    EXPECT_FALSE(d.Checked(kTone));
    EXPECT_EQ(src().nPolarity, 0);
    d.SelectRow(kMuxList, 1);
    EXPECT_EQ(d.Text(kLnbFrequency), "10600");
    EXPECT_TRUE(d.Checked(kTone));
    EXPECT_EQ(src().nPolarity, 1);
    d.Close();
  });
}

// A DVB line has one code field, an ADV line two. The DVB "34" shows as "DVB-S QPSK" with "3/4",
// the ADV pair -1,8 as "DVB-S2" with "Auto", and 1,2 as "8PSK" with "3/4-I".
TEST_F(TuneTest, AdvancedMuxSetsModulationAndCodeRate) {
  WriteLines("0192.ini",
            {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10714,H,22000,34,Plain", "0=1",
             "[ADV]", "1=11000,V,27500,-1,8,S2 auto", "2=11500,V,27500,1,2,Psk", "0=2"});
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    // One DVB and two ADV muxes share the list, in that order.
    ASSERT_EQ(d.ListRowCount(kMuxList), 3);
    struct Case {
      int row;
      const char* modulation;
      const char* code_rate;
    };
    for (const Case& c :
         {Case{0, "DVB-S QPSK", "3/4"}, Case{1, "DVB-S2", "Auto"}, Case{2, "8PSK", "3/4-I"}}) {
      d.SelectRow(kMuxList, c.row);
      EXPECT_EQ(d.ComboText(kModulation), c.modulation) << c.row;
      EXPECT_EQ(d.ComboText(kCodeRate), c.code_rate) << c.row;
    }
    d.Close();
  });
}

// The table stays loaded between openings, so the DVB-S dialog meets four muxes and must list only
// the two that are not marked advanced.
TEST_F(TuneTest, DvbsDialogHidesAdvancedMuxesOfATableTheAdvancedDialogLoaded) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10714,H,22000,34,A",
                         "2=12000,V,27500,34,C", "0=2", "[ADV]", "1=11000,V,27500,2,8,B",
                         "2=12500,H,30000,0,2,D", "0=2"});
  // This opening is needed for its effect: it fills the table with the advanced muxes. Resetting
  // the first-time flag between the two runs would defeat the test.
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    EXPECT_EQ(d.ListRowCount(kMuxList), 4);
    d.Close();
  });
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    ASSERT_EQ(d.ListRowCount(kMuxList), 2);
    const std::vector<std::vector<std::string>> expected = {{"10714", "H", "22000", "A"},
                                                            {"12000", "V", "27500", "C"}};
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(d.Row(kMuxList, row), expected[row]);
      d.SelectRow(kMuxList, row);
      EXPECT_EQ(d.Text(kFrequency), expected[row][0]);
      EXPECT_EQ(d.Text(kSymbolRate), expected[row][2]);
      // nCurrentMux indexes the whole table, hidden muxes included, so it must not be taken for
      // the row. The entry it points to has to be the one shown in the clicked row.
      const MuxEntry& mux = host().aSatellites[0].pMuxes[host().nCurrentMux];
      EXPECT_EQ(mux.nFrequency, std::stoi(expected[row][0]));
      EXPECT_EQ(mux.fAdvancedOnly, 0);
    }
    d.Close();
  });
}

// A low oscillator of 0 is shown as the word "zero". Leaving the input for "None" then moves the
// focus to the field with its text selected, so typing replaces it; a real value such as 9750
// leaves the focus on the radio button.
TEST_F(TuneTest, NoneMakesTheLnbFieldEditableWithAZeroReadyToBeTypedOver) {
  struct Case {
    int lof_low;
    const char* shown;
    int focus;  // where typing goes once "None" is clicked
    bool selected;
  } const cases[] = {{0, "zero", kLnbFrequency, true}, {9750, "9750", kInputNone, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    UniversalLnb(1);
    // Only the low oscillator is changed, and the 11000 typed below makes the low one count, so
    // the field shows this value.
    host().aLNBInputs[1].nLOFLow = c.lof_low;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      d.Type(kFrequency, "11000");
      d.Click(kInputD2);
      ASSERT_EQ(d.Text(kLnbFrequency), c.shown);
      EXPECT_FALSE(d.Enabled(kLnbFrequency));
      d.Click(kInputNone);
      EXPECT_TRUE(d.Enabled(kLnbFrequency));
      EXPECT_EQ(d.Focused(), c.focus);
      // The text selection matters only when the LNB field has the focus; in the 9750 case the
      // first half is already false, as expected.
      EXPECT_EQ(d.Focused() == kLnbFrequency && d.FocusSelectedAll(), c.selected);
      d.Close();
    });
  }
}

// Each satellite file keeps an LNB frequency and an input of its own. Selecting another satellite
// stores the values of the one being left if they were changed, then shows those remembered for
// the new one.
TEST_F(TuneTest, SatelliteRemembersItsLnbFrequencyAndInput) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  // The memory is written as text: "zero" for a frequency of 0, and an input number. Number 9 lies
  // beyond the plain ports, so it ticks the dish radio and picks "SW42 Dish 1" in the switch list.
  WriteLines("0130.ini", {"[SATTYPE]", "1=0130", "2=Hotbird", "[ZARVELON]", "LOF=zero", "DISEQC=9",
                         "[DVB]", "1=11034,V,27500,34,", "0=1"});
  UniversalLnb(1);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);  // Astra 1, nothing remembered
    EXPECT_EQ(d.Text(kLnbFrequency), "0");
    d.Click(kInputD2);
    EXPECT_EQ(d.Text(kLnbFrequency), "9750");
    d.SelectRow(kSatelliteList, 1);  // Hotbird: leaving Astra stores its values
    EXPECT_EQ(d.Text(kLnbFrequency), "zero");
    EXPECT_TRUE(d.Checked(kInputDish));
    EXPECT_FALSE(d.Checked(kInputD2));
    EXPECT_EQ(d.ComboText(kSwitchList), "SW42 Dish 1");
    // Coming back must restore D2 from what was stored a moment ago, although Hotbird had switched
    // the controls to a dish input.
    d.SelectRow(kSatelliteList, 0);
    EXPECT_TRUE(d.Checked(kInputD2));
    d.Close();
  });
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), "9750");
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "DISEQC"), "2");
  // The value is kept in the loaded table as well as in the file.
  EXPECT_EQ(host().aSatellites[0].nDiSEqC, 2);
  EXPECT_EQ(ReadKey("0130.ini", "ZARVELON", "LOF"), "zero");
  EXPECT_EQ(ReadKey("0130.ini", "ZARVELON", "DISEQC"), "9");
  // The word "zero" in the file is the number 0 in the table.
  EXPECT_EQ(host().aSatellites[1].nLOF, 0);
}

// Merely selecting a satellite must write nothing to its file, and a value changed on one
// satellite must not leak to the next.
TEST_F(TuneTest, PassingOverSatellitesLeavesTheirFilesAndShowsNoInheritedLnb) {
  for (const char* code : {"0192", "0130", "0282"}) {
    WriteSatellite(std::string(code) + ".ini", code, std::string("Sat ") + code,
                   {"11778,V,27500,00,"});
  }
  UniversalLnb(1);
  // The value the dialog opens with; satellites without a memory have to show it, whatever was
  // shown before them.
  src().nLNBFrequency = 10600;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    // The arrow keys through the list: each row selected in turn.
    for (int row : {0, 1, 2, 1, 0}) {
      d.SelectRow(kSatelliteList, row);
      EXPECT_EQ(d.Text(kLnbFrequency), "10600") << row;
      EXPECT_TRUE(d.Checked(kInputNone)) << row;
    }
    // What the user changes stays with the satellite it was changed on; the
    // next one, without a memory, shows what the dialog opened with.
    d.Click(kInputD2);
    d.SelectRow(kSatelliteList, 1);
    EXPECT_TRUE(d.Checked(kInputNone));
    EXPECT_FALSE(d.Checked(kInputD2));
    EXPECT_EQ(d.Text(kLnbFrequency), "10600");
    // Typing a frequency counts as a change too. It is stored when the next row is selected,
    // together with input 0, since "None" is ticked.
    d.Type(kLnbFrequency, "9750");
    d.SelectRow(kSatelliteList, 2);
    EXPECT_EQ(d.Text(kLnbFrequency), "10600");
    d.Close();
  });
  // Listed from east to west: 28.2 E, 19.2 E, 13.0 E.
  EXPECT_EQ(ReadKey("0282.ini", "ZARVELON", "DISEQC"), "2");
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), "9750");
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "DISEQC"), "0");
  // This satellite was selected twice but never changed, so its file must not have gained the
  // section at all.
  EXPECT_TRUE(Keys("0130.ini", "ZARVELON").empty());
}

// The dialog opens with input 1, which locks the LNB field. The satellite's stored input 0 then
// switches to "None" from code, without a click on the radio, and has to unlock the field just the
// same.
TEST_F(TuneTest, RestoringNoneMakesTheManualControlsEditable) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra 1", "[ZARVELON]", "LOF=9750", "DISEQC=0"});
  src().nDiSEqCInput = 1;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Enabled(kLnbFrequency));
    d.SelectRow(kSatelliteList, 0);
    EXPECT_TRUE(d.Checked(kInputNone));
    EXPECT_TRUE(d.Enabled(kLnbFrequency));
    EXPECT_EQ(d.Text(kLnbFrequency), "9750");
    d.Close();
  });
}

// The title changes on the timer tick, not on the key itself, so each change of the key is
// followed by a tick. The second tick with Ctrl still down must not append the file name again.
TEST_F(TuneTest, CtrlKeyShowsTheFileNameInTheMuxTitle) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    d.SetCtrlDown(true);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1 - 0192.ini");
    EXPECT_EQ(host().fCtrlDown, 1);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1 - 0192.ini");
    d.SetCtrlDown(false);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    EXPECT_EQ(host().fCtrlDown, 0);
    d.Close();
  });
}

// The title is empty at opening, but the first Ctrl change rewrites it. With no satellite ever
// selected there is no name or file to add, so it reads "Muxes" and keeps that after the key is
// released.
TEST_F(TuneTest, CtrlTitleWithoutAnySatelliteSelectedYetReadsMuxes) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kMuxTitle), "");
    d.SetCtrlDown(true);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes");
    d.SetCtrlDown(false);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes");
    d.Close();
  });
}

TEST_F(TuneTest, CtrlTitleNamesTheFileOfTheSatelliteLastSelectedInAnEarlierOpening) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  // A second satellite keeps the list from being empty after the deletion, so the missing
  // selection in the next opening is not just due to a lack of rows.
  WriteSatellite("0130.ini", "0130", "Hotbird", {"11034,V,27500,34,"});
  // Astra 1, selected last, is deleted: the next opening selects nothing,
  // and its name and file are still those of the satellite last selected.
  backend().QueueAnswer(ui::Answer::kYes);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    d.Click(kSatelliteDelete);
    d.Close();
  });
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 1);
    EXPECT_EQ(d.ListSelection(kSatelliteList), -1);
    EXPECT_EQ(d.Text(kMuxTitle), "");
    d.SetCtrlDown(true);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1 - 0192.ini");
    d.SetCtrlDown(false);
    d.Tick(kCtrlTimer);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    d.Close();
  });
}

// Two inputs have automatic ranges that meet without overlapping, 10700 to 11699 and 11700 to
// 12750. 11000 picks index 1 with 9750, 12000 picks index 10 with 10600, and 3000 lies in neither,
// so the last choice stays.
TEST_F(TuneTest, TypedFrequencyChoosesTheInputWhoseRangeHoldsIt) {
  UniversalLnb(1);
  UniversalLnb(10);
  host().aLNBInputs[1].nAutoSelect = 1;  // "D2" for the low band
  host().aLNBInputs[1].nAutoFreqLow = 10700;
  host().aLNBInputs[1].nAutoFreqHigh = 11699;
  host().aLNBInputs[10].nAutoSelect = 1;  // "SW44 Dish 2" for the high band
  host().aLNBInputs[10].nAutoFreqLow = 11700;
  host().aLNBInputs[10].nAutoFreqHigh = 12750;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(kInputNone));
    d.Type(kFrequency, "11000");
    EXPECT_TRUE(d.Checked(kInputD2));
    EXPECT_EQ(d.Text(kLnbFrequency), "9750");
    d.Type(kFrequency, "12000");
    EXPECT_TRUE(d.Checked(kInputDish));
    EXPECT_EQ(d.ComboText(kSwitchList), "SW44 Dish 2");
    EXPECT_EQ(d.Text(kLnbFrequency), "10600");
    // A chosen input supplies the LNB frequency itself, so the field is locked, also when the
    // choice was automatic.
    EXPECT_FALSE(d.Enabled(kLnbFrequency));
    d.Type(kFrequency, "3000");  // no range: the controls stay
    EXPECT_TRUE(d.Checked(kInputDish));
    d.Close();
  });
}

// Walks through a stacked LNB, an LNB of type 0 and "None" in one opening, at a fixed 12000 MHz,
// so each change of the LNB frequency comes from the click and not from the mux.
TEST_F(TuneTest, InputAndPolarityClicksRecompute) {
  UniversalLnb(0);
  host().aLNBInputs[0].nLNBType = 2;  // stacked: the LO follows the polarity
  // Makes the two oscillators distinct: vertical must give 11475 and horizontal 9750, although the
  // frequency stays the same.
  host().aLNBInputs[0].nLOFHigh = 11475;
  UniversalLnb(7);  // "SW21 Dish 2"
  host().aLNBInputs[7].nLOFLow = 5150;
  // Type 0 uses its low oscillator here even at 12000, so 5150 is expected.
  host().aLNBInputs[7].nLNBType = 0;
  host().nPolaritySelection = 0;
  src().nFrequency = 12000;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.Click(kInputD1);
    EXPECT_FALSE(d.Enabled(kLnbFrequency));
    EXPECT_FALSE(d.Enabled(kNoLnbPower));
    EXPECT_EQ(d.Text(kLnbFrequency), "11475");  // vertical takes the second LO
    d.Click(kHorizontal);
    EXPECT_EQ(d.Text(kLnbFrequency), "9750");
    EXPECT_EQ(src().nPolarity, 1);
    // The radio alone does not say which dish is meant; the switch list picks the input.
    d.Click(kInputDish);
    d.Choose(kSwitchList, "SW21 Dish 2");
    EXPECT_EQ(d.Text(kLnbFrequency), "5150");
    d.Click(kInputNone);
    EXPECT_TRUE(d.Enabled(kLnbFrequency));
    EXPECT_TRUE(d.Enabled(kTone));
    EXPECT_TRUE(d.Enabled(kNoLnbPower));
    // A value typed by hand under "None" must outlive a polarity click, which would have replaced
    // it under an input.
    d.Type(kLnbFrequency, "10750");
    d.Click(kVertical);  // "None" recomputes nothing
    EXPECT_EQ(d.Text(kLnbFrequency), "10750");
    d.Close();
  });
}

// Cancel is tried before OK because OK leaves its settings in the host record. In this order both
// passes start from "None" with 10750.
TEST_F(TuneTest, InputSetupResultRecomputesWithAutomaticChoice) {
  UniversalLnb(2);
  src().nFrequency = 11000;
  src().nLNBFrequency = 10750;
  for (bool ok : {false, true}) {
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      EXPECT_TRUE(d.Checked(kInputNone));
      // Registered before the click on the setup button, since the nested dialog is opened and
      // scripted within that click.
      backend().OnDialog("input_setup", [&](ScriptedDialog& setup) {
        setup.Choose(kSetupInput, "DiSEqC Port 3");
        setup.Click("Auto Select LNB");
        setup.Type(kSetupFreqLow, "10000");
        setup.Type(kSetupFreqHigh, "11500");
        setup.Click(ok ? "OK" : "Cancel");
      });
      d.Click(kInputSetup);
      // With OK, 11000 falls into the new range of 10000 to 11500, so D3 is chosen and its 9750
      // shown. Cancel must leave "None" and 10750 untouched.
      EXPECT_EQ(d.Checked(kInputD3), ok);
      EXPECT_EQ(d.Text(kLnbFrequency), ok ? "9750" : "10750");
      d.Close();
    });
    EXPECT_EQ(host().aLNBInputs[2].nAutoSelect, ok ? 1 : 0);
  }
}

// One file holds a mux in each of three sections, named after it, so the names listed tell which
// sections a layout read. The advanced layout reads [DVB] and [ADV]; neither it nor the DVB-S
// layout shows the DSS mux.
TEST_F(TuneTest, EachLayoutLoadsTheMuxesOfItsOwnSection) {
  WriteLines("0192.ini",
            {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10714,H,22000,34,Dvb", "0=1", "[DSS]",
             "1=12224,R,20000,00,Dss", "0=1", "[ADV]", "1=11000,V,27500,2,8,Adv", "0=1"});
  struct Case {
    TuneLayout layout;
    std::vector<std::string> names;
  };
  const Case cases[] = {{TuneLayout::kDss, {"Dss"}},
                        {TuneLayout::kDvbs, {"Dvb"}},
                        {TuneLayout::kAdvanced, {"Dvb", "Adv"}}};
  for (const Case& c : cases) {
    SourceHelper_ResetFirstTimeFlag();  // each layout loads the table itself
    std::vector<std::string> names;
    Run(c.layout, [&](ScriptedDialog& d) {
      d.SelectRow(kSatelliteList, 0);
      for (int row = 0; row < d.ListRowCount(kMuxList); ++row) {
        // Column 3 holds the mux name, after frequency, polarity and symbol rate.
        names.push_back(d.Cell(kMuxList, row, 3));
      }
      d.Close();
    });
    EXPECT_EQ(names, c.names) << TuneTemplate(c.layout).name;
  }
}

}  // namespace
}  // namespace zv::sat::test
