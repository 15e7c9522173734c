// Opening the satellite tune dialog: caption, fields, capabilities, the
// lists after a tune, the shortened dialog and the advanced lists.
#include <cstring>
#include <string>
#include <vector>

#include "platform/bounded_text.h"

#include "tests/satellite/tune_fixture.h"

namespace zv::sat::test {
namespace {

using ui::ScriptedDialog;

// The receiver's name is filled in for both cases, so it is fSerialReceiver alone that decides
// whether " plus Humax" is appended. Despite its prefix, nSerialReceiverType holds text.
TEST_F(TuneTest, CaptionNamesSourceAndSerialReceiver) {
  struct Case {
    int serial;
    const char* expected;
  };
  for (const Case& c : {Case{0, "Tune USB2.0 DVB-S"}, Case{1, "Tune USB2.0 DVB-S plus Humax"}}) {
    src().fSerialReceiver = c.serial;
    CopyText(host().nSerialReceiverType, "Humax");
    // The caption is copied out of the driver and compared after the run. If the driver were never
    // called, the string would stay empty and the check would fail.
    std::string caption;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      caption = d.Caption();
      d.Close();
    });
    EXPECT_EQ(caption, c.expected);
  }
}

TEST_F(TuneTest, FieldsShowTheLastTuning) {
  src().nFrequency = 12603;
  src().nSymbolRate = 22000;
  src().nLNBFrequency = 10600;
  src().f22kHz = 1;
  src().nDiSEqCInput = 0;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kFrequency), "12603");
    EXPECT_EQ(d.Text(kSymbolRate), "22000");
    EXPECT_EQ(d.Text(kLnbFrequency), "10600");
    EXPECT_TRUE(d.Checked(kTone));
    EXPECT_EQ(d.Focused(), kFrequency);
    // With the whole frequency selected, the first key typed replaces the old value.
    EXPECT_TRUE(d.FocusSelectedAll());
    EXPECT_EQ(d.TimerInterval(kCtrlTimer), 100u);
    EXPECT_EQ(d.ComboEntries(kSwitchList).size(), 14u);
    // Input 0 is not a dish input, so the combo rests on its first entry.
    EXPECT_EQ(d.ComboText(kSwitchList), "SW21 Dish 1");
    EXPECT_EQ(d.Text(kMuxTitle), "");
    d.Close();
  });
  // The test writes no satellite files, so there is nothing to select and both indexes stay at -1.
  EXPECT_EQ(host().nCurrentSatellite, -1);
  EXPECT_EQ(host().nCurrentMux, -1);
}

TEST_F(TuneTest, PolarityRadioFollowsTheLastConfirmedChoice) {
  struct Case {
    int selection;
    bool horizontal, vertical, off;
  };
  // 1 is horizontal, 0 is vertical and -1 is no LNB power. A value outside these, such as 7,
  // leaves all three radios unchecked instead of falling back to one of them.
  const Case cases[] = {{1, true, false, false},
                        {0, false, true, false},
                        {-1, false, false, true},
                        {7, false, false, false}};
  for (const Case& c : cases) {
    host().nPolaritySelection = c.selection;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      EXPECT_EQ(d.Checked(kHorizontal), c.horizontal) << c.selection;
      EXPECT_EQ(d.Checked(kVertical), c.vertical) << c.selection;
      EXPECT_EQ(d.Checked(kNoLnbPower), c.off) << c.selection;
      d.Close();
    });
  }
}

TEST_F(TuneTest, InputRadioFollowsTheLastInputAndManualControlsOnlyForNone) {
  struct Case {
    int input;
    int radio;  // 0: none checked
    int switch_entry;
  };
  // For the dish inputs the combo entry is the input less 7: input 9 gives entry 2 and input 20
  // gives 13, the last of the 14 entries. Input 21 is past the end, so no radio is checked and the
  // combo falls back to entry 0.
  const Case cases[] = {{0, kInputNone, 0},
                        {3, kInputD3, 0},
                        {5, kInputToneBurstA, 0},
                        {6, kInputToneBurstB, 0},
                        {9, kInputDish, 2},
                        {20, kInputDish, 13},
                        {21, 0, 0}};
  const int radios[] = {kInputNone, kInputD1,         kInputD2,         kInputD3,
                        kInputD4,   kInputToneBurstA, kInputToneBurstB, kInputDish};
  for (const Case& c : cases) {
    src().nDiSEqCInput = c.input;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      // Every radio is compared, not just the expected one, so a second checked button fails too.
      // For input 21 the expected id 0 matches none of them.
      for (int id : radios) EXPECT_EQ(d.Checked(id), id == c.radio) << c.input << " " << id;
      EXPECT_EQ(d.ComboSelection(kSwitchList), c.switch_entry) << c.input;
      for (int id : {kLnbFrequency, kTone, kNoLnbPower}) {
        // The manual LNB controls depend on the input being exactly 0. The out-of-range input 21
        // disables them as well, although it checks no radio.
        EXPECT_EQ(d.Enabled(id), c.input == 0) << c.input << " " << id;
      }
      d.Close();
    });
  }
}

TEST_F(TuneTest, CapabilitiesEnableTheirControls) {
  struct Case {
    uint32_t caps;
    bool ports, tone_burst, dish, positioner;
  };
  // Any one of the four named capabilities is enough to enable the ports D1 to D4. Tone burst,
  // dish inputs and positioner each need their own bit, and no single bit enables another's
  // controls.
  const Case cases[] = {{0, false, false, false, false},
                        {ZV_CAP_ANTENNA_POWER, true, false, false, false},
                        {ZV_CAP_TONE_BURST, true, true, false, false},
                        {ZV_CAP_SWITCH_INPUTS, true, false, true, false},
                        {ZV_CAP_POSITIONER, true, false, false, true},
                        {0x62, true, true, true, true}};
  for (const Case& c : cases) {
    // This replaces the capabilities set by the fixture, which would otherwise enable all of these
    // controls.
    host().dwSourceCaps = c.caps;
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      for (int id : {kInputD1, kInputD2, kInputD3, kInputD4}) {
        EXPECT_EQ(d.Enabled(id), c.ports) << c.caps;
      }
      EXPECT_EQ(d.Enabled(kInputToneBurstA), c.tone_burst) << c.caps;
      EXPECT_EQ(d.Enabled(kInputToneBurstB), c.tone_burst) << c.caps;
      EXPECT_EQ(d.Enabled(kInputDish), c.dish) << c.caps;
      EXPECT_EQ(d.Enabled(kSwitchList), c.dish) << c.caps;
      EXPECT_EQ(d.Enabled(kPositioner), c.positioner) << c.caps;
      EXPECT_EQ(d.Enabled(kMoveDish), c.positioner) << c.caps;
      // Choosing no input must stay possible even with no capabilities at all.
      EXPECT_TRUE(d.Enabled(kInputNone));
      d.Close();
    });
  }
}

TEST_F(TuneTest, WithoutSatellitesTheEmptyListsShowAndAddMakesTheFirst) {
  src().nLNBFrequency = 9750;
  // The template supplies the full height to compare with: an empty database must not shorten the
  // dialog or hide its lists.
  const ui::DialogTemplate& t = TuneTemplate(TuneLayout::kDvbs);
  int added = 0;
  // One driver is registered for each of the two openings. Both share the counter, so the first
  // run enters "First" at 28.2 and the second "Second" at 5.0.
  for (int k = 0; k < 2; ++k) {
    backend().OnDialog("add_satellite", [&](ScriptedDialog& d) {
      ++added;
      d.Type(kEditName, added == 1 ? "First" : "Second");
      d.Type(kEditPosition, added == 1 ? "28.2" : "5.0");
      d.Click(kEditOk);
    });
  }
  const int result = Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Height(), t.height);
    for (int id : {kSatelliteList, kMuxList, kSatelliteAdd, kMuxAdd}) EXPECT_TRUE(d.Visible(id)) << id;
    EXPECT_EQ(d.ListRowCount(kSatelliteList), 0);
    EXPECT_EQ(d.Columns(kSatelliteList).size(), 2u);
    // Nothing chosen, and still "Add satellite" adds; the new one is
    // chosen and scrolled to, so its muxes can follow.
    ASSERT_TRUE(d.Click(kSatelliteAdd));
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 1);
    EXPECT_EQ(d.ListSelection(kSatelliteList), 0);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on First");
    ASSERT_TRUE(d.Click(kSatelliteAdd));  // east to west: 5.0 E lists after 28.2 E
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 2);
    EXPECT_EQ(d.Cell(kSatelliteList, 1, 1), "Second");
    EXPECT_EQ(d.ListSelection(kSatelliteList), 1);
    EXPECT_EQ(d.LastEnsuredVisible(kSatelliteList), 1);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Second");
    d.Type(kFrequency, "11954");
    d.Type(kSymbolRate, "27500");
    // Tuning ends the dialog by itself with result 1, so this driver does not call Close.
    d.Click(kTune);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(src().nFrequency, 11954);
  EXPECT_EQ(src().nSymbolRate, 27500);
  // Nothing was typed into the LNB field, so the value set at the start must come through the tune
  // unchanged.
  EXPECT_EQ(src().nLNBFrequency, 9750);
  EXPECT_EQ(ReadKey("0282.ini", "SATTYPE", "2"), "First");
  EXPECT_EQ(ReadKey("0050.ini", "SATTYPE", "2"), "Second");
}

// The satellite is found by its name in the host record and the mux by the last frequency and
// symbol rate: 11778 with 27500 matches the second line, row 1.
TEST_F(TuneTest, OpeningAfterATuneSelectsAndHighlightsSatelliteAndMux) {
  WriteSatellite("0192.ini", "0192", "Astra 1",
                 {"10744,H,22000,56,First", "11778,V,27500,00,Second", "12603,H,22000,56,Third"});
  WriteSatellite("0130.ini", "0130", "Hotbird", {"11034,V,27500,34,Other"});
  CopyText(host().szCurrentSatellite, "Astra 1");
  src().nFrequency = 11778;
  src().nSymbolRate = 27500;
  // The tuned mux is vertical, so this choice deliberately disagrees with it. If the automatic
  // selection filled in the fields, the horizontal radio checked below would have been switched.
  host().nPolaritySelection = 1;  // confirmed while a horizontal mux was shown
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 2);
    EXPECT_EQ(d.Row(kSatelliteList, 0), (std::vector<std::string>{"19.2 E", "Astra 1"}));
    EXPECT_EQ(d.ListSelection(kSatelliteList), 0);
    EXPECT_TRUE(d.Highlighted(kSatelliteList, 0));
    EXPECT_FALSE(d.Highlighted(kSatelliteList, 1));
    EXPECT_EQ(d.LastEnsuredVisible(kSatelliteList), 0);
    ASSERT_EQ(d.ListRowCount(kMuxList), 3);
    EXPECT_EQ(d.ListSelection(kMuxList), 1);
    EXPECT_TRUE(d.Highlighted(kMuxList, 1));
    EXPECT_EQ(d.LastEnsuredVisible(kMuxList), 1);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    // The selection put nothing into the fields.
    EXPECT_EQ(d.Text(kFrequency), "11778");
    EXPECT_TRUE(d.Checked(kHorizontal));
    EXPECT_EQ(host().nHighlightedSatellite, 0);
    EXPECT_EQ(host().nHighlightedMux, 1);
    EXPECT_EQ(host().nCurrentSatellite, 0);
    // Row 1 is selected and highlighted in the list, but no mux counts as current until the user
    // picks one. The satellite, in contrast, is current straight away.
    EXPECT_EQ(host().nCurrentMux, -1);
    // Both flags must be back at 0 once the dialog is open; the click on row 2 below has to be
    // taken as a real one.
    EXPECT_EQ(host().fIgnoreMuxSelect, 0);
    EXPECT_EQ(host().fIgnoreSatSelect, 0);

    // The next click on a mux is the user's own and takes the highlight away.
    d.SelectRow(kMuxList, 2);
    EXPECT_FALSE(d.Highlighted(kMuxList, 1));
    EXPECT_EQ(d.Text(kFrequency), "12603");
    EXPECT_EQ(host().nCurrentMux, 2);
    EXPECT_EQ(host().nHighlightedMux, -1);
    // And another satellite takes the satellite's highlight.
    d.SelectRow(kSatelliteList, 1);
    EXPECT_FALSE(d.Highlighted(kSatelliteList, 0));
    EXPECT_EQ(host().nHighlightedSatellite, -1);
    d.Close();
  });
}

TEST_F(TuneTest, ListColumns) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,Second"});
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    // The columns are kept in local vectors because the table below holds references into them.
    const std::vector<ui::ListColumn> sats = d.Columns(kSatelliteList);
    const std::vector<ui::ListColumn> muxes = d.Columns(kMuxList);
    // The sizes are asserted, not just expected, because the indexing that follows would otherwise
    // read past the end of a vector.
    ASSERT_EQ(sats.size(), 2u);
    ASSERT_EQ(muxes.size(), 4u);
    struct Expected {
      const ui::ListColumn& column;
      const char* title;
      int width;
      ui::Align align;
    };
    for (const Expected& e : {Expected{sats[0], "Orbit", 50, ui::Align::kLeft},
                              Expected{sats[1], "Name", 110, ui::Align::kLeft},
                              Expected{muxes[0], "Freq", 50, ui::Align::kLeft},
                              Expected{muxes[1], "Pol", 35, ui::Align::kCenter},
                              Expected{muxes[2], "SR", 50, ui::Align::kCenter},
                              Expected{muxes[3], "Name", 120, ui::Align::kLeft}}) {
      EXPECT_EQ(e.column.title, e.title);
      EXPECT_EQ(e.column.width, e.width) << e.title;
      EXPECT_EQ(e.column.align, e.align) << e.title;
    }
    d.SelectRow(kSatelliteList, 0);
    // The row takes the first three fields of the stored line and the last one; the fourth, "00",
    // is not listed.
    EXPECT_EQ(d.Row(kMuxList, 0), (std::vector<std::string>{"11778", "V", "27500", "Second"}));
    d.Close();
  });
}

TEST_F(TuneTest, AdvancedOpensWithTheModulationsCodeRates) {
  src().nModulation = 8;
  // The code rate is a zero-based index into the list of the current modulation. For DVB-S2, index
  // 2 is "3/5", after "1/2" and "2/3".
  src().nCodeRate = 2;
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.ComboEntries(kModulation), Modulations());
    EXPECT_EQ(d.ComboText(kModulation), "DVB-S2");
    EXPECT_EQ(d.ComboEntries(kCodeRate),
              (std::vector<std::string>{"1/2", "2/3", "3/5", "3/4", "4/5", "5/6", "7/8", "8/9",
                                        "9/10", "Auto"}));
    EXPECT_EQ(d.ComboText(kCodeRate), "3/5");
    // A new modulation replaces the list and resets the choice. Keeping the old index 2 would show
    // "3/4-II" here; the expected choice is the first entry, "2/3".
    d.Choose(kModulation, "8PSK");
    EXPECT_EQ(d.ComboEntries(kCodeRate),
              (std::vector<std::string>{"2/3", "3/4-I", "3/4-II", "5/6", "8/9"}));
    EXPECT_EQ(d.ComboText(kCodeRate), "2/3");
    d.Close();
  });
}

TEST_F(TuneTest, EveryModulationRefillsTheCodeRates) {
  struct Case {
    const char* modulation;
    size_t count;
    const char* first;
    const char* chosen;
  };
  // The default after a change depends on the list: where it offers "Auto" that is chosen,
  // otherwise its first entry. All modulations are chosen in one run of the dialog, so entries
  // left over from the previous one would show in the count.
  const Case cases[] = {{"DVB-S QPSK", 6, "1/2", "Auto"},   {"Turbo QPSK", 3, "1/4", "1/4"},
                        {"8PSK", 5, "2/3", "2/3"},          {"16QAM", 1, "3/4", "3/4"},
                        {"DCII-C QPSK", 9, "5/11", "Auto"}, {"DCII-I QPSK", 9, "5/11", "Auto"},
                        {"DCII-Q QPSK", 9, "5/11", "Auto"}, {"DCII-C OQPSK", 9, "5/11", "Auto"},
                        {"DVB-S2", 10, "1/2", "Auto"}};
  src().nModulation = 3;
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
    for (const Case& c : cases) {
      d.Choose(kModulation, c.modulation);
      const std::vector<std::string> rates = d.ComboEntries(kCodeRate);
      // No case expects zero entries, so passing this assertion also makes the call to front()
      // valid.
      ASSERT_EQ(rates.size(), c.count) << c.modulation;
      EXPECT_EQ(rates.front(), c.first) << c.modulation;
      EXPECT_EQ(d.ComboText(kCodeRate), c.chosen) << c.modulation;
    }
    d.Close();
  });
}

TEST_F(TuneTest, AdvancedWithAnUnknownModulationShowsNoCodeRates) {
  src().nModulation = 12;
  // The rate index 0 would fit any filled list, so it is the unknown modulation that leaves the
  // combo empty.
  src().nCodeRate = 0;
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.ComboSelection(kModulation), -1);
    EXPECT_TRUE(d.ComboEntries(kCodeRate).empty());
    d.Close();
  });
}

// This inspects the templates directly and runs no dialog.
TEST_F(TuneTest, OnlyTheAdvancedLayoutHasModulationAndCodeRate) {
  for (TuneLayout layout : {TuneLayout::kDvbs, TuneLayout::kDss, TuneLayout::kAdvanced}) {
    const ui::DialogTemplate& t = TuneTemplate(layout);
    int lists = 0;
    std::string switch_label;
    for (const ui::Control& c : t.controls) {
      if (c.id == kModulation || c.id == kCodeRate) ++lists;
      // Searching backwards from position 0 can match only at the start, which makes this a prefix
      // test. It accepts the label with and without the colon, and the exact text is compared
      // after the loop.
      if (c.caption.rfind("Switch Input", 0) == 0) switch_label = c.caption;
    }
    const bool advanced = layout == TuneLayout::kAdvanced;
    EXPECT_EQ(lists, advanced ? 2 : 0) << t.name;
    EXPECT_EQ(switch_label, advanced ? "Switch Input" : "Switch Input:") << t.name;
    // The template carries no caption because the text is put together from the source name when
    // the dialog opens.
    EXPECT_TRUE(t.caption.empty()) << t.name;
  }
}

TEST_F(TuneTest, FirstOpeningOnARecordTheHostOnlyZeroedLoadsTheFolder) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  WriteSatellite("0130.ini", "0130", "Hotbird", {"11034,V,27500,34,"});
  // The first-time flag is set, but every slot reads as a satellite at 0.0 E.
  std::memset(host().aSatellites, 0, sizeof host().aSatellites);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 2);
    EXPECT_EQ(d.Cell(kSatelliteList, 1, 1), "Hotbird");
    d.Close();
  });
  EXPECT_EQ(host().nSatellites, 2);
  // Slot 2 is the first one behind the two loaded satellites. It must hold the free mark -1 and
  // not the 0 left by the memset, since 0 is a valid position.
  EXPECT_EQ(host().aSatellites[2].nPosition, -1);
}

TEST_F(TuneTest, TextsTheHostLeftUnterminatedAreReadToTheirFieldsEnd) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  // Filling each array to its last byte leaves no terminator, so a reader has to stop at the size
  // of the field. The expected caption is built from those same sizes.
  std::memset(host().szSourceName, 'S', sizeof host().szSourceName);
  std::memset(host().nSerialReceiverType, 'R', sizeof host().nSerialReceiverType);
  std::memset(host().szCurrentSatellite, 'C', sizeof host().szCurrentSatellite);
  src().fSerialReceiver = 1;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Tune " + std::string(sizeof host().szSourceName, 'S') + " plus " +
                               std::string(sizeof host().nSerialReceiverType, 'R'));
    EXPECT_EQ(d.ListSelection(kSatelliteList), -1);  // no satellite of that name
    d.SelectRow(kSatelliteList, 0);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 1");
    d.Close();
  });
  // Selecting the row has replaced the unterminated filler with a terminated name, which is what
  // allows the field to be read as a plain C string here.
  EXPECT_EQ(std::string(host().szCurrentSatellite), "Astra 1");
}

TEST_F(TuneTest, ASatelliteCountBeyondTheTableListsTheTableOnly) {
  sh::TakeFirstTimeFlag();  // the table is in memory: 512 entries and a wild count
  for (int k = 0; k < ZV_MAX_SATELLITES; ++k) {
    SatelliteEntry& e = host().aSatellites[k];
    // The index stays below 1800, so each satellite gets a position of its own, from 0 to 511.
    e.nPosition = k % 1800;
    FormatText(e.szName, sizeof e.szName, "Sat %d", k);
  }
  host().nSatellites = 100000;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    ASSERT_EQ(d.ListRowCount(kSatelliteList), ZV_MAX_SATELLITES);
    // The last row shows the last table entry, so the list follows the order of the table and
    // stops at its end, whatever the count says.
    EXPECT_EQ(d.Cell(kSatelliteList, ZV_MAX_SATELLITES - 1, 1), "Sat 511");
    d.SelectRow(kSatelliteList, ZV_MAX_SATELLITES - 1);
    EXPECT_EQ(d.ListRowCount(kMuxList), 0);
    d.Close();
  });
  // The count is brought back within the table before the fixture is torn down.
  host().nSatellites = ZV_MAX_SATELLITES;
}

}  // namespace
}  // namespace zv::sat::test
