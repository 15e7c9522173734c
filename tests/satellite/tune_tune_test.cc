// Tune, Cancel, the LNB frequency warning, double-click tuning and moving
// the dish: what reaches HostContext and the satellite files.
#include <cstring>
#include <string>
#include <vector>

#include "tests/satellite/tune_fixture.h"

namespace zv::sat::test {
namespace {

using ui::Answer;
using ui::ScriptedDialog;

// The three cases form a chain: each Tune stores its values with the satellite and the next case
// starts from them. "None" expects 10600 because D1 stored it just before, so the cases can't be
// reordered or run alone.
TEST_F(TuneTest, TuneWritesTheTuningFields) {
  UniversalLnb(0);
  host().aLNBInputs[0].nVoltageMode = 3;  // "14 v" whatever the polarity
  UniversalLnb(6);                        // "SW21 Dish 1": single band, tone off
  host().aLNBInputs[6].nLNBType = 0;
  host().aLNBInputs[6].nLOFLow = 5150;
  host().aLNBInputs[6].nToneMode = 2;
  WriteSatellite("0192.ini", "0192", "Astra 1", {"12603,H,22000,56,"});
  src().nLNBFrequency = 9750;
  // In turn: D1, then "None" (the satellite comes back with D1's values),
  // then "Dish". The supply that reaches nPolarity is the computed one for a
  // port or tone-burst input, the polarity radio's otherwise.
  struct Case {
    int radio;
    // The mux is horizontal, which alone would send supply 1. D1 sends 0 because its voltage mode
    // fixes it, while "None" and "Dish" send the radio's 1.
    int input_code;
    int polarity;
    int lnb_frequency;
    int tone;
  };
  const Case cases[] = {
      {kInputD1, 1, 0, 10600, 1}, {kInputNone, 0, 1, 10600, 1}, {kInputDish, 7, 1, 5150, 0}};
  for (const Case& c : cases) {
    // 5 matches none of the expected supplies, so a Tune that left nPolarity untouched can't pass.
    // Resetting the selection to 0 likewise makes the mux set the horizontal radio afresh in every
    // case.
    src().nPolarity = 5;
    host().nPolaritySelection = 0;
    host().szCurrentSatellite[0] = '\0';  // the user picks satellite and mux
    const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      d.SelectRow(kSatelliteList, 0);
      d.SelectRow(kMuxList, 0);
      d.Click(c.radio);
      d.Click(kTune);
      EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(src().nFrequency, 12603);
    EXPECT_EQ(src().nSymbolRate, 22000);
    EXPECT_EQ(host().nPolaritySelection, 1);
    EXPECT_EQ(src().nPolarity, c.polarity) << c.input_code;
    EXPECT_EQ(src().nDiSEqCInput, c.input_code);
    EXPECT_EQ(src().nLNBFrequency, c.lnb_frequency) << c.input_code;
    EXPECT_EQ(src().f22kHz, c.tone) << c.input_code;
    // Tune also updates the satellite's own memory, with the input code and LNB frequency that
    // went to the host.
    EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "DISEQC"), std::to_string(c.input_code));
    EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), std::to_string(c.lnb_frequency));
    EXPECT_TRUE(backend().Messages().empty());
  }
}

// Runs the change in both directions over two openings. The polarity radio stays vertical
// throughout, so the difference in nPolarity, 0 and then 1, comes from D1's fixed 18 v alone.
TEST_F(TuneTest, ChangingTheInputBetweenD1AndNoneChangesTheSupplySent) {
  UniversalLnb(0);
  host().aLNBInputs[0].nVoltageMode = 4;  // "18 v"
  src().nFrequency = 11000;
  src().nLNBFrequency = 9750;
  host().nPolaritySelection = 0;  // "Vertical/RHCP": supply 0 by itself
  src().nDiSEqCInput = 1;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.Click(kInputNone);
    d.Click(kTune);
  });
  EXPECT_EQ(src().nDiSEqCInput, 0);
  EXPECT_EQ(src().nPolarity, 0);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.Click(kInputD1);
    d.Click(kTune);
  });
  EXPECT_EQ(src().nDiSEqCInput, 1);
  EXPECT_EQ(src().nPolarity, 1);
  // A supply forced by the input must not write back to the user's polarity choice, or the next
  // input would inherit the wrong radio.
  EXPECT_EQ(host().nPolaritySelection, 0);
}

// Tunes twice in one opening. The first attempt stops at the question and shows which fields were
// written before it; the second goes through unasked, because the check box has already set the
// host's flag.
TEST_F(TuneTest, ZeroLnbFrequencyAsksAndTheCheckBoxSilencesTheNextTune) {
  src().nFrequency = 1450;
  src().nLNBFrequency = 10600;
  src().f22kHz = 0;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.Type(kLnbFrequency, "0");
    // Turns the tone on from 0. The tone is written after the question, so f22kHz tells a stopped
    // Tune from a completed one.
    d.Click(kTone);
    backend().OnDialog("lnb_warning", [&](ScriptedDialog& w) {
      EXPECT_EQ(w.Caption(), "LNB Frequency Warning");
      EXPECT_EQ(w.Focused(), kWarningYes);
      EXPECT_EQ(backend().Beeps(), 1);
      EXPECT_TRUE(w.Visible(w.IdOf("Warning: The LNB frequency is zero.")));
      EXPECT_NE(
          w.IdOf("If you're attempting to tune L-Band frequencies this isn't a problem but "
                 "if you're using the actual  receive frequency you must correct this first."),
          0);
      EXPECT_NE(w.IdOf("Do you want to continue?"), 0);
      w.Click("Don't show this warning again");
      // The flag changes at the click on the check box and not when the question is answered,
      // which is why "No" right after it does not take it back.
      EXPECT_EQ(host().fNoLNBZeroWarning, 1);
      w.Click("No");
    });
    d.Type(kFrequency, "1500");
    d.Click(kTune);
    EXPECT_TRUE(d.IsOpen());
    // Steps before the question are written, the rest not.
    EXPECT_EQ(src().nFrequency, 1500);
    EXPECT_EQ(src().nLNBFrequency, 0);
    EXPECT_EQ(src().f22kHz, 0);
    d.Click(kTune);  // no warning now
    EXPECT_FALSE(d.IsOpen());
  });
  EXPECT_EQ(src().f22kHz, 1);
  // Tune was clicked twice, yet the warning appears once in the list of opened dialogs.
  EXPECT_EQ(backend().Opened(), (std::vector<std::string>{"dvbs", "lnb_warning"}));
}

// Pairs each answer with the check box. Only "Yes" lets Tune finish; "No" and the close box both
// return to the tune dialog. The flag depends on the box alone: two clicks bring it back to 0, and
// one click counts even when the warning is just closed.
TEST_F(TuneTest, ZeroLnbWarningAnswers) {
  struct Case {
    const char* action;  // "Yes", "No" or "" for the close box
    int ticks;           // clicks on "Don't show this warning again" first
    int dialog_result;
    int warning_flag;
  };
  const Case cases[] = {
      {"Yes", 0, 1, 0}, {"No", 0, 0, 0}, {"", 0, 0, 0}, {"Yes", 2, 1, 0}, {"", 1, 0, 1}};
  for (const Case& c : cases) {
    // The last case leaves the flag at 1 and any set flag would suppress the warning, so each case
    // starts from 0.
    host().fNoLNBZeroWarning = 0;
    const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      // The word "zero" counts as a zero frequency too, just as the typed digit does in the test
      // above.
      d.Type(kLnbFrequency, "zero");
      backend().OnDialog("lnb_warning", [&](ScriptedDialog& w) {
        for (int k = 0; k < c.ticks; ++k) w.Click(kWarningDontShow);
        if (*c.action != '\0') {
          w.Click(c.action);
        } else {
          w.Close();
        }
      });
      d.Click(kTune);
      // After "No" or the close box the tune dialog is still open; cancelling it ends the run with
      // result 0.
      if (d.IsOpen()) d.Click(kCancel);
    });
    EXPECT_EQ(result, c.dialog_result) << c.action << c.ticks;
    EXPECT_EQ(host().fNoLNBZeroWarning, c.warning_flag) << c.action << c.ticks;
  }
}

// One double-click has to do the work of selecting the mux and pressing Tune. The LNB frequency is
// set beforehand so that the zero warning does not step in.
TEST_F(TuneTest, DoubleClickOnAMuxTunesIt) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10744,H,22000,56,", "11778,V,27500,00,"});
  src().nLNBFrequency = 9750;
  const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    d.DoubleClickRow(kMuxList, 1);
    EXPECT_FALSE(d.IsOpen());
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 11778);
  EXPECT_EQ(src().nSymbolRate, 27500);
  EXPECT_EQ(std::string(host().szCurrentSatellite), "Astra 1");
}

// Starts from an input code and a polarity selection that match no radio. With nothing checked,
// Tune has no choice to write and must keep both numbers rather than fall back to a default.
TEST_F(TuneTest, TuneWithoutASelectedRadioKeepsWhatTheRadiosWouldWrite) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  src().nLNBFrequency = 9750;
  src().nDiSEqCInput = 21;  // no input radio stands for it
  src().nPolarity = 0;
  host().nPolaritySelection = 7;  // nor a polarity radio
  const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    d.Click(kTune);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nDiSEqCInput, 21);
  EXPECT_EQ(host().nPolaritySelection, 7);
  // The supply still follows the selection, even a value no radio shows: nPolarity goes from 0 to
  // 7.
  EXPECT_EQ(src().nPolarity, 7);
  // The satellite remembers "no input" as 0.
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "DISEQC"), "0");
  EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), "9750");
}

// Changes the satellite, the mux and the tone before leaving, then compares the whole
// SourceContext with a copy taken before the dialog opened, so a stray write to any field is
// noticed.
TEST_F(TuneTest, CancelAndCloseBoxWriteNothing) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10744,H,22000,56,"});
  src().nFrequency = 11000;
  src().nSymbolRate = 27500;
  src().nLNBFrequency = 9750;
  src().nPolarity = 0;
  for (bool close_box : {false, true}) {
    const SourceContext before = src();
    const int selection = host().nPolaritySelection;
    const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      d.SelectRow(kSatelliteList, 0);
      d.SelectRow(kMuxList, 0);
      d.Click(kTone);
      // Both arms of a conditional need matching types. Close returns nothing, so the result of
      // Click is cast away.
      close_box ? d.Close() : static_cast<void>(d.Click(kCancel));
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::memcmp(&before, &src(), sizeof before), 0) << close_box;
    EXPECT_EQ(host().nPolaritySelection, selection);
    // The satellite's memory belongs to what Cancel must leave alone: no LOF key may turn up in
    // its file.
    EXPECT_EQ(ReadKey("0192.ini", "ZARVELON", "LOF"), "");
  }
}

// Choosing a modulation also sets a code rate. The second and third cases leave the rate untouched
// and get 9 and 0 instead of the 3 stored by the first, so a rate has to be chosen after the
// modulation.
TEST_F(TuneTest, AdvancedTuneWritesModulationAndCodeRate) {
  src().nLNBFrequency = 9750;
  struct Case {
    const char* modulation;
    const char* code_rate;  // nullptr: leave the default
    int expected_modulation;
    int expected_code_rate;
  };
  for (const Case& c :
       {Case{"8PSK", "5/6", 2, 3}, Case{"DVB-S2", nullptr, 8, 9}, Case{"16QAM", nullptr, 3, 0}}) {
    Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
      d.Choose(kModulation, c.modulation);
      if (c.code_rate != nullptr) d.Choose(kCodeRate, c.code_rate);
      d.Click(kTune);
    });
    EXPECT_EQ(src().nModulation, c.expected_modulation) << c.modulation;
    EXPECT_EQ(src().nCodeRate, c.expected_code_rate) << c.modulation;
  }
}

// The first two cases lack one requirement each and must leave the position at its marker value 7.
// The other two compute it in thousandths of a degree, east positive: "0192" is 19.2 east, giving
// 19200, and "3300" is 330.0 east, which is 30.0 west, giving -30000.
TEST_F(TuneTest, MoveDishNeedsASatelliteAndASite) {
  WriteSatellite("3300.ini", "3300", "Intelsat 903", {"11000,H,27500,00,"});
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  struct Case {
    int row;  // -1: none selected
    int latitude, longitude;
    const char* message;
    ui::Icon icon;
    int orbital;
  };
  // A site counts as missing only when latitude and longitude are both 0: the last case lies on
  // the equator with longitude -1000 and is accepted.
  const Case cases[] = {
      {-1, 52000, 0, "Select the satellite you wish to move to first", ui::Icon::kWarning, 7},
      {1, 0, 0, "Please enter your latitude and longitude by pressing the Positioner button",
       ui::Icon::kError, 7},
      {1, 52000, 0, nullptr, ui::Icon::kNone, -30000},
      {0, 0, -1000, nullptr, ui::Icon::kNone, 19200}};
  for (const Case& c : cases) {
    // Messages pile up in the backend, and the checks below expect none or exactly one for each
    // case.
    backend().ClearMessages();
    host().nSiteLatitude = c.latitude;
    host().nSiteLongitude = c.longitude;
    host().nUSALSOrbitalPosition = 7;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      if (c.row >= 0) d.SelectRow(kSatelliteList, c.row);
      d.Click(kMoveDish);
      d.Close();
    });
    EXPECT_EQ(host().nUSALSOrbitalPosition, c.orbital) << c.row;
    if (c.message == nullptr) {
      EXPECT_TRUE(backend().Messages().empty());
    } else {
      ASSERT_EQ(backend().Messages().size(), 1u);
      EXPECT_EQ(backend().Messages()[0].text, c.message);
      EXPECT_EQ(backend().Messages()[0].caption, "Zarvelon Source Helper");
      EXPECT_EQ(backend().Messages()[0].icon, c.icon);
    }
  }
}

// Opens the dialog through the three exported functions and looks at the advanced flag and the
// tune mode from inside the handler, while the dialog they were set for is open.
TEST_F(TuneTest, TheExportsChooseLayoutAndTuneMode) {
  struct Case {
    int (*open)(HWND);
    const char* dialog;
    int advanced;
    const char* mode;
  };
  const Case cases[] = {{SourceHelper_DSSTuneDialog, "dss", 0, "DSS"},
                        {SourceHelper_ADVTuneDialog, "adv", 1, "DVB"},
                        {SourceHelper_DVBSTuneDialog, "dvbs", 0, "DVB"}};
  // The table is in memory already: nothing is read from the host's folder.
  sh::TakeFirstTimeFlag();
  src().nLNBFrequency = 9750;
  for (const Case& c : cases) {
    int advanced_seen = -1;
    std::string mode_seen;
    backend().OnDialog(c.dialog, [&](ScriptedDialog& d) {
      advanced_seen = host().fAdvanced;
      mode_seen = sh::TuneMode();
      d.Type(kFrequency, "12000");
      // Enter acts as the Tune button: the export returns 1 and the typed 12000 reaches the host.
      d.PressEnter();
    });
    EXPECT_EQ(c.open(nullptr), 1) << c.dialog;
    EXPECT_EQ(advanced_seen, c.advanced) << c.dialog;
    EXPECT_EQ(mode_seen, c.mode) << c.dialog;
    EXPECT_EQ(src().nFrequency, 12000);
    // Cleared so that the next export has to write 12000 itself and can't pass on this one's
    // value.
    src().nFrequency = 0;
  }
  EXPECT_EQ(backend().Opened(), (std::vector<std::string>{"dss", "adv", "dvbs"}));
}

// With no host attached there is nothing to read or tune, so each export must return 0 before a
// dialog opens. The host is attached again at the end, so that code running after the test body
// finds it.
TEST_F(TuneTest, UnattachedExportsShowNothingAndReturnZero) {
  SourceHelper_Init(nullptr);
  for (int (*open)(HWND) :
       {SourceHelper_DVBSTuneDialog, SourceHelper_DSSTuneDialog, SourceHelper_ADVTuneDialog}) {
    EXPECT_EQ(open(nullptr), 0);
  }
  EXPECT_TRUE(backend().Opened().empty());
  SourceHelper_Init(&host());
}

}  // namespace
}  // namespace zv::sat::test
