// UpdateLNBSettings and the "Satellite Input Setup" dialog, through the
// stand-in of the tune dialog.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sourcehelper/satellite/input_setup_dialog.h"
#include "sourcehelper/satellite/lnb_settings.h"
#include "tests/satellite/sat_standin.h"

namespace zv::sat::test {
namespace {

using ui::ScriptedDialog;
using Lnb = DialogTest;

// Resets the whole record first, so modes, ranges and automatic choice go back to 0 whatever a
// test stored before. The values left are a two-band LNB: 9750 serves frequencies below 11700,
// 10600 those from 11700 up.
void Universal(LNBInput& in) {
  in = LNBInput{};
  // Type 1 is the one the setup dialog lists as "Multi band"; 0 is shown as single band and 2 is
  // stored for "Stacked".
  in.nLNBType = 1;
  in.nLOFLow = 9750;
  in.nLOFHigh = 10600;
  in.nSwitchFrequency = 11700;
}

// Checks the calculation with automatic choice off: the input radio, plus the switch entry when
// the radio is "Dish", picks the record, and the frequency picks its band. Input 0 at 11699 takes
// the low 9750 without tone; at 11700 it takes 10600 with the tone on, so the switch frequency
// itself belongs to the high band.
TEST_F(Lnb, ManualChoiceComputesTheSelectedInput) {
  Universal(host().aLNBInputs[0]);
  host().aLNBInputs[5] = host().aLNBInputs[0];
  // A local oscillator of 0 is shown as the word, not the digit. The case types 10700, below
  // 11700, so this low value is the one used.
  host().aLNBInputs[5].nLOFLow = 0;       // "zero"
  // With the voltage off the polarity becomes -1, although the case has the horizontal radio
  // chosen.
  host().aLNBInputs[5].nVoltageMode = 2;  // off
  host().aLNBInputs[13] = host().aLNBInputs[0];
  // Differs from the 10600 of the other records, so the "Dish" case proves that the switch entry
  // reached this record and not input 0.
  host().aLNBInputs[13].nLOFHigh = 11300;
  host().aLNBInputs[13].nToneMode = 7;  // unknown: the tone stays at 0
  // The expected polarity is 1 for horizontal, 0 for vertical and -1 for no voltage.
  struct Case {
    int input_radio, switch_entry;
    const char* frequency;
    bool horizontal;
    const char* lnb;
    bool tone;
    int polarity;
  } const cases[] = {
      {kInputD1, 0, "11699", true, "9750", false, 1},
      {kInputD1, 0, "11700", false, "10600", true, 0},
      {kInputToneBurstB, 0, "10700", true, "zero", false, -1},
      {kInputDish, 7, "12000", true, "11300", false, 1},  // table index 13
      {kInputD1, 0, "", false, "9750", false, 0},         // no frequency reads as 0
  };
  RunStandIn([&](ScriptedDialog& d, StandIn&) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.frequency);
      d.Click(c.input_radio);
      // Set for every case, but it counts only under "Dish": entry 7 there is input code 14, which
      // is table index 13.
      d.Choose(kSwitchList, c.switch_entry);
      d.Type(kFrequency, c.frequency);
      d.Click(c.horizontal ? kHorizontal : kVertical);
      // The tone starts checked and the polarity at 99, values that most cases do not expect, so a
      // call that wrote nothing would be noticed.
      d.SetCheck(kTone, true);
      host().SourceContext.nPolarity = 99;
      UpdateLNBSettings(d, host(), false);
      EXPECT_EQ(d.Text(kLnbFrequency), c.lnb);
      EXPECT_EQ(d.Checked(kTone), c.tone);
      EXPECT_EQ(host().SourceContext.nPolarity, c.polarity);
    }
  });
}

// With "None" selected there is no record to compute from, so the LNB frequency, tone and polarity
// must survive the call, with automatic choice off as well as on.
TEST_F(Lnb, NoneLeavesEverythingAsItWas) {
  Universal(host().aLNBInputs[0]);
  host().aLNBInputs[0].nAutoSelect = 2;  // by orbit: takes no part
  // The range holds the 12000 typed below. If mode 2 were matched by frequency, input 0 would be
  // chosen and the checks would fail.
  host().aLNBInputs[0].nAutoFreqLow = 0;
  host().aLNBInputs[0].nAutoFreqHigh = 20000;
  RunStandIn([&](ScriptedDialog& d, StandIn&) {
    d.Click(kInputNone);
    d.Type(kFrequency, "12000");
    d.Type(kLnbFrequency, "5150");
    d.SetCheck(kTone, true);
    host().SourceContext.nPolarity = 7;
    for (bool automatic : {false, true}) {
      UpdateLNBSettings(d, host(), automatic);
      EXPECT_TRUE(d.Checked(kInputNone));
      EXPECT_EQ(d.Text(kLnbFrequency), "5150");
      EXPECT_TRUE(d.Checked(kTone));
      EXPECT_EQ(host().SourceContext.nPolarity, 7);
    }
  });
}

// Each case types a frequency and lets the automatic choice move the radios. The cases share one
// open dialog, so each starts from the controls the one before left, and the last row depends on
// that.
TEST_F(Lnb, AutomaticChoiceByFrequencyRange) {
  for (int k = 0; k < ZV_LNB_INPUTS; ++k) {
    Universal(host().aLNBInputs[k]);
    // Only the low value tells them apart. From 11700 up each record gives 10600, so there the
    // switch entry has to show which input was chosen.
    host().aLNBInputs[k].nLOFLow = 9000 + k;  // tells the inputs apart
  }
  // Mode 1 chooses by frequency range. Both ends belong to the range: 10700 and 11500 match, as do
  // 12000 and 12750.
  auto range = [this](int k, int low, int high, int mode = 1) {
    host().aLNBInputs[k].nAutoSelect = mode;
    host().aLNBInputs[k].nAutoFreqLow = low;
    host().aLNBInputs[k].nAutoFreqHigh = high;
  };
  range(1, 10700, 11699);
  range(4, 11000, 11500);      // overlaps input 1: the higher index wins
  range(10, 12000, 12750);     // "SW44 Dish 2": Dish, entry 4
  // This range covers each frequency tried except 13500 and has the highest index, so it would win
  // those cases if its mode were ignored.
  range(19, 10000, 13000, 3);  // by network ID: takes no part
  struct Case {
    const char* frequency;
    int radio, switch_entry;
    const char* lnb;
  } const cases[] = {
      {"10700", kInputD2, -1, "9001"},         {"11000", kInputToneBurstA, -1, "9004"},
      {"11500", kInputToneBurstA, -1, "9004"}, {"11600", kInputD2, -1, "9001"},
      {"12000", kInputDish, 4, "10600"},       {"12750", kInputDish, 4, "10600"},
      {"13500", kInputDish, 4, "10600"},  // no match: the controls stay
  };
  RunStandIn([&](ScriptedDialog& d, StandIn&) {
    d.Click(kInputD1);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.frequency);
      d.Type(kFrequency, c.frequency);
      UpdateLNBSettings(d, host(), true);
      // Input codes count from 1, one above the table index. D2 is 2, tone burst A is 5, and
      // "Dish" is 7 plus the switch entry, so entry 4 gives 11 for index 10.
      EXPECT_EQ(SelectedInputCode(d),
                c.radio == kInputDish ? 7 + c.switch_entry : (c.radio == kInputD2 ? 2 : 5));
      EXPECT_TRUE(d.Checked(c.radio));
      // Counts the whole radio group, because choosing an input must also clear the one chosen
      // before.
      int checked = 0;
      for (int id : {kInputD1, kInputD2, kInputD3, kInputD4, kInputToneBurstA, kInputToneBurstB,
                     kInputNone, kInputDish}) {
        checked += d.Checked(id) ? 1 : 0;
      }
      EXPECT_EQ(checked, 1);
      if (c.switch_entry >= 0) {
        EXPECT_EQ(d.ComboSelection(kSwitchList), c.switch_entry);
      }
      EXPECT_EQ(d.Text(kLnbFrequency), c.lnb);
    }
    // Without automatic choice the frequency does not move the input.
    d.Type(kFrequency, "10700");
    // Input 1 would match 10700, so staying on "Dish" shows that the last argument alone turns the
    // automatic choice on.
    UpdateLNBSettings(d, host(), false);
    EXPECT_TRUE(d.Checked(kInputDish));
  });
}

// ---- "Satellite Input Setup" ----------------------------------------------

TEST_F(Lnb, SetupOpensOnTheTuneDialogsInput) {
  // Index 10 gets a value other than 0 in each field checked below, so a dialog that opened on
  // another, zeroed record would fail.
  Universal(host().aLNBInputs[10]);
  host().aLNBInputs[10].nVoltageMode = 3;
  host().aLNBInputs[10].nToneMode = 1;
  host().aLNBInputs[10].nAutoSelect = 2;
  // Orbital positions are stored as tenths of a degree going east, from 0 to 3599. West is 3600
  // minus the tenths, so 3470 is 130 tenths west, shown as "13.0" with the "West" radio.
  host().aLNBInputs[10].nAutoOrbitalPosition = 3470;
  host().aLNBInputs[10].nPolarityMode = 2;
  host().aLNBInputs[10].nAutoNetworkId = 1;
  backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Satellite Input Setup");
    EXPECT_EQ(d.ComboEntries(kSetupInput), InputNames());
    EXPECT_EQ(d.ComboText(kSetupInput), "SW44 Dish 2");
    // The dialog also keeps the index of the input it shows in the host record, not just in its
    // list.
    EXPECT_EQ(host().nSetupInput, 10);
    EXPECT_EQ(d.ComboText(kSetupLnbType), "Multi band");
    EXPECT_EQ(d.Text(kSetupLofLow), "9750");
    EXPECT_EQ(d.Text(kSetupLofHigh), "10600");
    EXPECT_EQ(d.Text(kSetupSwitchFreq), "11700");
    EXPECT_TRUE(d.Checked(kSetupVolt14));
    EXPECT_TRUE(d.Checked(kSetupToneOn));
    EXPECT_TRUE(d.Checked(kSetupPositionerNone));
    EXPECT_TRUE(d.Checked(kSetupAutoSelect));
    EXPECT_TRUE(d.Checked(kSetupAutoOrbital));
    EXPECT_EQ(d.Text(kSetupOrbital), "13.0");
    EXPECT_TRUE(d.Checked(kSetupWest));
    EXPECT_EQ(d.Text(kSetupNetworkId), "1");
    EXPECT_TRUE(d.Checked(kSetupPolFixedHL));
    for (int id : {kSetupPositionerLabel, kSetupPositionerNone, kSetupPositionerDiseqc}) {
      EXPECT_FALSE(d.Enabled(id));
    }
    d.Click(kSetupCancel);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) {
    d.Click(kInputDish);
    d.Choose(kSwitchList, 4);
    d.Click(kInputSetup);
  });
  // "None" opens on the first input.
  backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.ComboText(kSetupInput), "DiSEqC Port 1");
    EXPECT_EQ(host().nSetupInput, 0);
    d.Close();
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kInputSetup); });
}

// Only a multi-band LNB has bands: choosing a type without them moves a
// "Band" supply to "Polarity" and a "Band" tone to "Off", so no greyed-out
// choice goes on deciding. A record shown keeps what it holds.
TEST_F(Lnb, SetupLabelsEnablingAndBandModesByType) {
  // The rows are steps in one dialog, each starting from the radios the last one left. Row three
  // returns to "Multi band" and still expects "Polarity" and "Off": a moved choice does not come
  // back by itself.
  struct Case {
    const char* type;
    bool band_chosen_first;  // the user picks both "Band" radios before the type
    const char* left;
    const char* middle;
    bool right, band;
    int voltage, tone;  // the radios checked after the choice
  } const cases[] = {
      {"Multi band", false, "LNB low freq", "high", true, true, kSetupVoltBand, kSetupToneBand},
      {"Stacked", false, "LNB H/L freq", "V/R", true, false, kSetupVoltPolarity, kSetupToneOff},
      {"Multi band", false, "LNB low freq", "high", true, true, kSetupVoltPolarity, kSetupToneOff},
      {"Single band", true, "LNB freq", "", false, false, kSetupVoltPolarity, kSetupToneOff},
      {"Multi band", false, "LNB low freq", "high", true, true, kSetupVoltPolarity, kSetupToneOff},
      {"Stacked", false, "LNB H/L freq", "V/R", true, false, kSetupVoltPolarity, kSetupToneOff},
  };
  // Inputs 0 and 1 start with the same "Band" modes and type 0. Only input 0 gets a new type;
  // input 1 is merely displayed, so the two records show the difference at the end.
  host().aLNBInputs[0].nToneMode = 0;     // "Band"
  host().aLNBInputs[0].nVoltageMode = 1;  // "Band"
  host().aLNBInputs[1].nToneMode = 0;
  host().aLNBInputs[1].nVoltageMode = 1;
  backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kSetupLeftLabel), "LNB freq");  // single band as stored
    // Shown, not chosen: the stored modes stay, greyed out.
    EXPECT_TRUE(d.Checked(kSetupToneBand));
    EXPECT_TRUE(d.Checked(kSetupVoltBand));
    EXPECT_FALSE(d.Enabled(kSetupToneBand));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.type);
      // Possible only because the row before left "Multi band" chosen, which keeps both "Band"
      // radios enabled.
      if (c.band_chosen_first) {
        d.Click(kSetupVoltBand);
        d.Click(kSetupToneBand);
      }
      d.Choose(kSetupLnbType, c.type);
      EXPECT_EQ(d.Text(kSetupLeftLabel), c.left);
      EXPECT_EQ(d.Text(kSetupMiddleLabel), c.middle);
      EXPECT_EQ(d.Enabled(kSetupLofHigh), c.right);
      for (int id : {kSetupSwitchFreq, kSetupVoltBand, kSetupToneBand}) {
        EXPECT_EQ(d.Enabled(id), c.band);
      }
      EXPECT_TRUE(d.Checked(c.voltage));
      EXPECT_TRUE(d.Checked(c.tone));
      // The radio that is checked must also be one the user can reach, for every type.
      EXPECT_TRUE(d.Enabled(c.voltage));
      EXPECT_TRUE(d.Enabled(c.tone));
    }
    d.Choose(kSetupInput, 1);  // the next input, shown only
    EXPECT_TRUE(d.Checked(kSetupToneBand));
    EXPECT_TRUE(d.Checked(kSetupVoltBand));
    d.Click(kSetupOk);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kInputSetup); });
  // The last row chose "Stacked", which is stored as 2.
  EXPECT_EQ(host().aLNBInputs[0].nLNBType, 2);
  EXPECT_EQ(host().aLNBInputs[0].nToneMode, 2);     // "Off"
  EXPECT_EQ(host().aLNBInputs[0].nVoltageMode, 0);  // "Polarity"
  // OK was clicked while input 1 was on display, yet its modes stay as stored, since showing a
  // record is not an edit.
  EXPECT_EQ(host().aLNBInputs[1].nToneMode, 0);
  EXPECT_EQ(host().aLNBInputs[1].nVoltageMode, 1);
}

// Walks through the automatic choice controls. The check box switches the three radios on and off,
// and the chosen radio decides which fields are enabled: the range, the orbital position or the
// network ID. The zeroed record opens with the box clear and the frequency radio checked but
// disabled.
TEST_F(Lnb, SetupAutomaticChoiceEnabling) {
  struct Step {
    int click;
    int auto_select;
    bool radios, range, orbital, network;
  } const steps[] = {
      {kSetupAutoSelect, 1, true, true, false, false},
      {kSetupAutoOrbital, 2, true, false, true, false},
      {kSetupAutoNetwork, 3, true, false, false, true},
      {kSetupAutoSelect, 0, false, false, false, false},
      {kSetupAutoSelect, 3, true, false, false, true},  // the radio stays chosen
      {kSetupAutoFrequency, 1, true, true, false, false},
  };
  backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Checked(kSetupAutoSelect));
    EXPECT_TRUE(d.Checked(kSetupAutoFrequency));
    EXPECT_FALSE(d.Enabled(kSetupAutoFrequency));
    EXPECT_FALSE(d.Enabled(kSetupFreqLow));
    for (const Step& s : steps) {
      // The expected mode only labels a failure here; the stored mode is compared once, after OK.
      SCOPED_TRACE(s.auto_select);
      d.Click(s.click);
      for (int id : {kSetupAutoFrequency, kSetupAutoOrbital, kSetupAutoNetwork}) {
        EXPECT_EQ(d.Enabled(id), s.radios);
      }
      EXPECT_EQ(d.Enabled(kSetupFreqLow), s.range);
      EXPECT_EQ(d.Enabled(kSetupFreqHigh), s.range);
      EXPECT_EQ(d.Enabled(kSetupOrbital), s.orbital);
      EXPECT_EQ(d.Enabled(kSetupEast), s.orbital);
      EXPECT_EQ(d.Enabled(kSetupWest), s.orbital);
      EXPECT_EQ(d.Enabled(kSetupNetworkId), s.network);
    }
    d.Click(kSetupOk);
  });
  RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kInputSetup); });
  EXPECT_EQ(host().aLNBInputs[0].nAutoSelect, 1);
}

// The text is read as tenths, dropping further digits, then turned into the stored code. "28.25"
// East gives 282, "13" West gives 3600 - 130 = 3470, "0.1" West gives 3599, and text without a
// number gives 0.
TEST_F(Lnb, SetupReadsTheOrbitalLocation) {
  struct Case {
    const char* text;
    bool west;
    int code;
  } const cases[] = {{"13", true, 3470}, {"19.2", false, 192}, {"28.25", false, 282},
                     {"5.", false, 50},  {"abc", false, 0},    {"0.1", true, 3599}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Mode 2 opens the dialog with the orbital field and the East and West radios enabled, ready
    // for the driver to use.
    host().aLNBInputs[2].nAutoSelect = 2;
    backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
      d.Type(kSetupOrbital, c.text);
      d.Click(c.west ? kSetupWest : kSetupEast);
      d.Click(kSetupOk);
    });
    RunStandIn([](ScriptedDialog& d, StandIn&) {
      d.Click(kInputD3);
      d.Click(kInputSetup);
    });
    EXPECT_EQ(host().aLNBInputs[2].nAutoOrbitalPosition, c.code);
  }
}

// Three inputs edited: Cancel keeps all 20 records, OK commits all three,
// and the tune dialog's settings follow the new table at once.
TEST_F(Lnb, SetupCommitsAllOrNothing) {
  // Automatic choice is 0 in each record, so the single click on its check box in the edits below
  // turns it on.
  for (int k = 0; k < ZV_LNB_INPUTS; ++k) Universal(host().aLNBInputs[k]);
  LNBInput before[ZV_LNB_INPUTS];
  // A byte copy of the table, so that any change to any field shows up in the comparisons.
  std::memcpy(before, host().aLNBInputs, sizeof before);
  // Moves between three inputs without confirming in between, so the dialog has to hold the edits
  // of all of them until OK or Cancel.
  auto edit_three = [](ScriptedDialog& d) {
    struct Edit {
      const char* input;
      const char* low;
      int voltage;
    } const edits[] = {{"DiSEqC Port 1", "9000", kSetupVolt18},
                       {"Toneburst A", "9100", kSetupVoltOff},
                       {"Quad LNB 2", "9200", kSetupVolt14}};
    for (const Edit& e : edits) {
      d.Choose(kSetupInput, e.input);
      d.Type(kSetupLofLow, e.low);
      d.Click(e.voltage);
      d.Click(kSetupAutoSelect);
      d.Type(kSetupFreqLow, "10000");
      d.Type(kSetupFreqHigh, "11000");
    }
  };
  // The Cancel button and the close box must both end with result 0. As neither changes the table,
  // each pass starts from the same records.
  for (bool cancel_with_close_box : {false, true}) {
    backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
      edit_three(d);
      if (cancel_with_close_box) {
        d.Close();
      } else {
        d.Click(kSetupCancel);
      }
      EXPECT_EQ(d.Result(), 0);
    });
    RunStandIn([](ScriptedDialog& d, StandIn&) { d.Click(kInputSetup); });
    EXPECT_EQ(std::memcmp(before, host().aLNBInputs, sizeof before), 0);
  }

  backend().OnDialog("input_setup", [&](ScriptedDialog& d) {
    edit_three(d);
    d.Click(kSetupOk);
    EXPECT_EQ(d.Result(), 1);
  });
  std::string lnb;
  int setup_result = -1;
  RunStandIn([&](ScriptedDialog& d, StandIn& standin) {
    d.Click(kInputD2);
    // 10500 lies in the range of all three edited inputs, so index 19 wins over 0 and 4. That is
    // switch entry 19 - 6 = 13, and being below 11700 it takes the low value 9200.
    d.Type(kFrequency, "10500");
    d.Click(kInputSetup);
    setup_result = standin.setup_result;
    lnb = d.Text(kLnbFrequency);
    EXPECT_TRUE(d.Checked(kInputDish));  // "Quad LNB 2", the highest match
    EXPECT_EQ(d.ComboSelection(kSwitchList), 13);
  });
  EXPECT_EQ(setup_result, 1);
  EXPECT_EQ(lnb, "9200");
  // Voltage modes as stored: 4 for 18 V, 2 for off and 3 for 14 V.
  const struct { int index, low, voltage; } wants[] = {{0, 9000, 4}, {4, 9100, 2}, {19, 9200, 3}};
  for (const auto& w : wants) {
    SCOPED_TRACE(w.index);
    const LNBInput& in = host().aLNBInputs[w.index];
    EXPECT_EQ(in.nLOFLow, w.low);
    EXPECT_EQ(in.nVoltageMode, w.voltage);
    EXPECT_EQ(in.nAutoSelect, 1);
    EXPECT_EQ(in.nAutoFreqLow, 10000);
    EXPECT_EQ(in.nAutoFreqHigh, 11000);
  }
  // A sample of inputs that were not edited, neighbours of the edited ones among them, must be the
  // same byte for byte.
  for (int k : {1, 2, 3, 5, 10, 18}) {
    EXPECT_EQ(std::memcmp(&before[k], &host().aLNBInputs[k], sizeof(LNBInput)), 0) << k;
  }
}

}  // namespace
}  // namespace zv::sat::test
