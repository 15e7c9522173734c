// The DVB-T tune dialog and its scan on the scripted backend.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/shared_word.h"
#include "tests/terrestrial/dialog_fixture.h"

namespace zv::terr::test {
namespace {

using ui::ScriptedDialog;
using DvbtTest = DialogTest;

// The file lines are in descending frequency order and the expected rows ascending, so opening
// must sort what it loads. The record codes bandwidth as an index, where 1 is 7 MHz and 2 is 8
// MHz, and frequency in kHz, so 474166 appears as 474.166.
TEST_F(DvbtTest, OpensWithTheSourceRecordAndTheList) {
  WriteLines("DVBT.lst", {"506000\t2\t1\tSecond", "474000\t1\t0\tFirst"});
  src().nFrequency = 474166;
  src().fSpectrumInversion = 1;
  src().nBandwidth = 1;
  src().nPolarity = 1;
  host().dwSourceCaps = ZV_CAP_ANTENNA_POWER;
  CopyText(host().szBandplan, "UK UHF");
  // A leftover index from an earlier use; opening has to reset it to -1, as no row of the freshly
  // filled list is selected.
  host().nSelectedDVBTMux = 3;
  const int result = RunDvbt([&](ScriptedDialog& d) {
    EXPECT_EQ(d.Caption(), "Tune Test Source");
    EXPECT_EQ(d.Text(kDvbtFrequency), "474.166");
    EXPECT_TRUE(d.Checked(kDvbtInversionYes));
    EXPECT_FALSE(d.Checked(kDvbtInversionNo));
    EXPECT_TRUE(d.Checked(kDvbtBandwidth7));
    EXPECT_FALSE(d.Checked(kDvbtBandwidth8));
    EXPECT_TRUE(d.Enabled(kDvbtAntennaPower));
    EXPECT_TRUE(d.Checked(kDvbtAntennaPower));
    EXPECT_EQ(d.ComboEntries(kDvbtBandplan).size(), 16u);
    EXPECT_EQ(d.ComboText(kDvbtBandplan), "UK UHF");
    EXPECT_EQ(host().nSelectedDVBTMux, -1);
    const std::vector<ui::ListColumn> columns = d.Columns(kDvbtMuxList);
    ASSERT_EQ(columns.size(), 4u);
    EXPECT_EQ(columns[0].title, "Freq.");
    EXPECT_EQ(columns[0].width, 55);
    EXPECT_EQ(columns[1].width, 40);
    EXPECT_EQ(columns[2].title, "B/W");
    EXPECT_EQ(columns[3].width, 165);
    // The second field of a file line is the bandwidth code and the third the inversion flag,
    // while the columns show them the other way round: "506000, 2, 1" becomes "506.000", "Yes", "8
    // MHz".
    EXPECT_EQ(Rows(d, kDvbtMuxList), (std::vector<std::vector<std::string>>{
                                         {"474.000", "No", "7 MHz", "First"},
                                         {"506.000", "Yes", "8 MHz", "Second"}}));
    EXPECT_EQ(d.Focused(), kDvbtFrequency);
    EXPECT_TRUE(d.FocusSelectedAll());
    d.Click("Cancel");
  });
  EXPECT_EQ(result, 0);
}

// Values the controls cannot represent must leave them blank instead of picking a nearest choice.
// Bandwidth 5 matches none of the three buttons, and "uk uhf" differs from the entry "UK UHF" in
// case, which is enough to leave the combo empty.
TEST_F(DvbtTest, OddRecordValuesShowNothingChecked) {
  src().nBandwidth = 5;
  host().dwSourceCaps = 0;
  src().nPolarity = 1;
  CopyText(host().szBandplan, "uk uhf");
  RunDvbt([&](ScriptedDialog& d) {
    for (int id : {kDvbtBandwidth6, kDvbtBandwidth7, kDvbtBandwidth8}) EXPECT_FALSE(d.Checked(id));
    EXPECT_FALSE(d.Enabled(kDvbtAntennaPower));
    EXPECT_EQ(d.ComboText(kDvbtBandplan), "");
    d.Close();
  });
}

TEST_F(DvbtTest, TuneWritesWhatTheControlsShow) {
  struct Case {
    const char* typed;
    uint32_t caps;
    bool antenna;
    int frequency, polarity;
  };
  // Typed MHz become whole kHz with further digits cut, not rounded: 474.1666 gives 474166, where
  // rounding would give 474167. Leading blanks and trailing text such as "MHz" are tolerated.
  // Empty or non-numeric text gives 0, and Tune still closes the dialog with result 1.
  const Case cases[] = {
      {"474.1666", ZV_CAP_ANTENNA_POWER, true, 474166, 1},
      {"474.1666", ZV_CAP_ANTENNA_POWER, false, 474166, 0},
      {"858", 0, false, 858000, 0},
      {"", ZV_CAP_ANTENNA_POWER, false, 0, 0},
      {"abc", 0, false, 0, 0},
      {" 177.5MHz", 0, false, 177500, 0},
  };
  for (const Case& c : cases) {
    host().dwSourceCaps = c.caps;
    // Without the capability Tune clears it whatever it held; with it the
    // check box opens clear.
    src().nPolarity = c.caps != 0 ? 0 : 1;
    // Starts from the 6 MHz code, so the 2 expected afterwards has to come from the click on "8
    // MHz" in this pass and not from the pass before.
    src().nBandwidth = 0;
    const int result = RunDvbt([&](ScriptedDialog& d) {
      d.Type(kDvbtFrequency, c.typed);
      if (c.antenna) d.Click(kDvbtAntennaPower);
      d.Click("8 MHz");
      d.Click("Yes");
      d.Choose(kDvbtBandplan, "Italy VHF");
      d.Click("Tune");
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(src().nFrequency, c.frequency) << c.typed;
    EXPECT_EQ(src().nPolarity, c.polarity) << c.typed;
    EXPECT_EQ(src().nBandwidth, 2);
    EXPECT_EQ(src().fSpectrumInversion, 1);
    EXPECT_STREQ(host().szBandplan, "Italy VHF");
  }
}

// Selecting a row copies its values into the controls, and a double click does the same and then
// acts as Tune. The two rows differ in all their fields, so the final record shows which row was
// taken.
TEST_F(DvbtTest, SelectingARowCopiesItAndDoubleClickTunes) {
  WriteLines("DVBT.lst", {"474000\t0\t1\tA", "506000\t1\t0\tB"});
  src().nBandwidth = 2;
  const int result = RunDvbt([&](ScriptedDialog& d) {
    d.SelectRow(kDvbtMuxList, 0);
    EXPECT_EQ(host().nSelectedDVBTMux, 0);
    EXPECT_EQ(d.Text(kDvbtFrequency), "474.000");
    EXPECT_TRUE(d.Checked(kDvbtInversionYes));
    EXPECT_TRUE(d.Checked(kDvbtBandwidth6));
    EXPECT_FALSE(d.Checked(kDvbtBandwidth8));
    // Row 0 is still in the controls here. The record must end up with row 1's 506000, no
    // inversion and bandwidth code 1, so the double click has to load its row before tuning.
    d.DoubleClickRow(kDvbtMuxList, 1);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(src().nFrequency, 506000);
  EXPECT_EQ(src().fSpectrumInversion, 0);
  EXPECT_EQ(src().nBandwidth, 1);
}

// The bandplan is stored on a different path from the tuning fields: choosing it reaches the host
// record even if the dialog is cancelled, while the typed 600 is dropped. Cancel also saves the
// list, which rewrites the old-form frequency 4740, in units of 100 kHz, as 474000.
TEST_F(DvbtTest, CancelKeepsTheChosenBandplanAndTheListIsSavedOnClose) {
  WriteLines("DVBT.lst", {"4740\t2\t0\tOld form"});
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "Australia");
    d.Type(kDvbtFrequency, "600");
    d.Click("Cancel");
  });
  EXPECT_STREQ(host().szBandplan, "Australia");
  EXPECT_EQ(src().nFrequency, 0);
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\tOld form\r\n");
}

TEST_F(DvbtTest, EditDescription) {
  WriteLines("DVBT.lst", {"474000\t2\t0\tOld"});
  const std::string long_text(60, 'n');
  RunDvbt([&](ScriptedDialog& d) {
    d.Click("...");
    EXPECT_TRUE(
        Messaged("Please select the mux who's description you want to change.", ui::Icon::kError));
    // Both drivers are registered under one dialog name before either is needed. Each opening uses
    // up the next one in order, so the first "..." after the selection gets the cancelling driver
    // and the second gets the one that presses OK.
    backend().OnDialog("edit_description", [&](ScriptedDialog& e) {
      EXPECT_EQ(e.Caption(), "Edit Channel Description");
      EXPECT_EQ(e.Text(kEditWhat), "Frequency");
      EXPECT_EQ(e.Text(kEditValue), "474.000");
      EXPECT_EQ(e.Text(kEditDescription), "Old");
      EXPECT_EQ(e.Focused(), kEditDescription);
      EXPECT_TRUE(e.FocusSelectedAll());
      e.Type(kEditDescription, "Changed, then cancelled");
      e.Click("Cancel");
    });
    backend().OnDialog("edit_description", [&](ScriptedDialog& e) {
      e.Type(kEditDescription, long_text);
      e.Click("OK");
    });
    d.SelectRow(kDvbtMuxList, 0);
    d.Click("...");
    EXPECT_EQ(d.Cell(kDvbtMuxList, 0, 3), "Old");
    d.Click("...");
    // The 60 typed characters are cut to 47. The list cell and the saved file must agree on the
    // cut text.
    EXPECT_EQ(d.Cell(kDvbtMuxList, 0, 3), long_text.substr(0, 47));
    EXPECT_EQ(d.Focused(), kDvbtMuxList);
    d.Close();
  });
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\t" + long_text.substr(0, 47) + "\r\n");
}

// Covers the three outcomes of the button in turn: no selection gives an error, the answer No
// leaves all three entries, and Yes removes the middle one. Removing the middle one shows that the
// later entry moves up from index 2 to 1.
TEST_F(DvbtTest, DeleteAsksFirst) {
  WriteLines("DVBT.lst", {"474000\t2\t0\tA", "482000\t2\t0\tB", "490000\t2\t0\tC"});
  RunDvbt([&](ScriptedDialog& d) {
    d.Click(kDvbtDelete);
    EXPECT_TRUE(Messaged("Please select the mux you want to delete.", ui::Icon::kError));
    d.SelectRow(kDvbtMuxList, 1);
    // The answer has to be queued before the click, because the question is asked and answered
    // while Click is still running.
    backend().QueueAnswer(ui::Answer::kNo);
    d.Click(kDvbtDelete);
    const ui::ShownMessage& asked = backend().Messages().back();
    EXPECT_EQ(asked.text, "Are you sure you want to delete this mux?");
    EXPECT_EQ(asked.icon, ui::Icon::kQuestion);
    EXPECT_EQ(asked.buttons, ui::Buttons::kYesNo);
    EXPECT_EQ(asked.default_button, 1);
    EXPECT_EQ(host().nDVBTMuxCount, 3);
    backend().QueueAnswer(ui::Answer::kYes);
    d.Click(kDvbtDelete);
    EXPECT_EQ(Rows(d, kDvbtMuxList).size(), 2u);
    EXPECT_EQ(d.Cell(kDvbtMuxList, 1, 3), "C");
    EXPECT_EQ(d.ListSelection(kDvbtMuxList), -1);
    // The selection index now names the entry that moved up.
    EXPECT_EQ(host().nSelectedDVBTMux, 1);
    EXPECT_EQ(d.Focused(), kDvbtMuxList);
    d.Close();
  });
  EXPECT_EQ(ReadBytes("DVBT.lst"), "474000\t2\t0\tA\r\n490000\t2\t0\tC\r\n");
}

// The source has a transmitter that a scan could find, so the empty tune log shows that the
// refusal came before any tuning, not that the scan found nothing.
TEST_F(DvbtTest, ScanWithoutABandplanStartsNothing) {
  UseSource("transmitter=474000,0,8,digital");
  RunDvbt([&](ScriptedDialog& d) {
    d.Click("Scan");
    EXPECT_TRUE(Messaged("Please select a bandplan appropriate for your location first",
                         ui::Icon::kError));
    EXPECT_FALSE(ScanRunning(host()));
    EXPECT_EQ(d.Text(kDvbtScan), "Scan");
    d.Close();
  });
  EXPECT_TRUE(TuneLog().empty());
}

TEST_F(DvbtTest, OffsetTransmitterIsListedAtItsFrequency) {
  // 167 kHz below 482000; the next frequency is tried at its nominal first.
  UseSource("transmitter=481833,0,8,digital");
  // A value outside the bandplan, so that finding it again afterwards proves the scan put the
  // user's frequency back.
  src().nFrequency = 123456;
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "UK UHF");
    d.Click("No");
    d.Click("Scan");
    EXPECT_EQ(d.Text(kDvbtScan), "Stop");
    WaitForScan(d);
    EXPECT_EQ(d.Text(kDvbtScan), "Scan");
    EXPECT_EQ(d.Text(kDvbtStatus), "");
    EXPECT_EQ(d.ProgressPos(kDvbtProgress), 0);
    EXPECT_EQ(d.ProgressRange(kDvbtProgress), std::make_pair(0, 48));
    EXPECT_TRUE(d.Checked(kDvbtBandwidth8));
    EXPECT_EQ(Rows(d, kDvbtMuxList),
              (std::vector<std::vector<std::string>>{{"481.833", "No", "8 MHz", ""}}));
    d.Close();
  });
  const std::vector<std::string> log = TuneLog();
  // Guards the copy of the first seven entries below, which would run past the end of a shorter
  // log.
  ASSERT_GE(log.size(), 7u);
  // Each frequency is tried at nominal, then 167 kHz up, then 167 kHz down, until one locks. For
  // 482000 the third try, 481833, is the one that locks.
  const std::vector<std::string> first = {"474000 2 1 0", "474167 2 1 0", "473833 2 1 0",
                                          "482000 2 1 0", "482167 2 1 0", "481833 2 1 1",
                                          "490000 2 1 0"};
  EXPECT_EQ(std::vector<std::string>(log.begin(), log.begin() + 7), first);
  // The single lock comes on a third attempt, so it saves no tuning and all 48 frequencies take
  // three: 144 in total. A transmitter at a nominal frequency would make the count smaller.
  EXPECT_EQ(log.size(), 48u * 3);
  EXPECT_EQ(src().nFrequency, 123456);
  // The log entries show the flag as 1 during the scan, so it has to be cleared again when the
  // scan ends.
  EXPECT_EQ(src().fQuiet, 0);
  EXPECT_TRUE(Logged("481.833 - locked\n"));
  EXPECT_TRUE(Logged("482.167\n"));
  EXPECT_EQ(ReadBytes("DVBT.lst"), "481833\t2\t0\t\r\n");
}

// Both bandwidths lock at 500000, but 7 MHz is tried first and creates the entry; the later 8 MHz
// lock must neither add a second row nor change the first. The row's "Yes" comes from the
// inversion button, which the scan applies to what it finds.
TEST_F(DvbtTest, TwoBandwidthsLockingGiveOneEntryAtSevenMHz) {
  UseSource("transmitter=500000,0,7+8,digital");
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "Complete (7 & 8 MHz)");
    d.Click("Yes");
    d.Click("Scan");
    WaitForScan(d);
    EXPECT_EQ(Rows(d, kDvbtMuxList),
              (std::vector<std::vector<std::string>>{{"500.000", "Yes", "7 MHz", ""}}));
    d.Close();
  });
  const std::vector<std::string> log = TuneLog();
  // The plan has 748 frequencies, each tried at both bandwidths, which makes 1496 tunings.
  EXPECT_EQ(log.size(), 748u * 2);  // no offset search: one attempt per bandwidth
  EXPECT_EQ(log[0], "111000 1 1 0");
  EXPECT_EQ(log[1], "111000 2 1 0");
  // The scan leaves the last bandwidth tried.
  EXPECT_EQ(src().nBandwidth, 2);
}

// The entry at 482000 also locks during the scan, yet keeps its inversion and description, so a
// found frequency that is already listed is left alone. The analog transmitter at 506000 is logged
// but not listed.
TEST_F(DvbtTest, ScanFindsOnlyNewFrequenciesAndSortsTheList) {
  WriteLines("DVBT.lst", {"858000\t2\t0\tTop", "482000\t2\t1\tKnown"});
  UseSource("transmitter=482000,0,8,digital transmitter=474000,0,8,digital "
            "transmitter=506000,0,8,analog");
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "Europe UHF");
    d.Click("Scan");
    WaitForScan(d);
    EXPECT_EQ(Rows(d, kDvbtMuxList), (std::vector<std::vector<std::string>>{
                                         {"474.000", "No", "8 MHz", ""},
                                         {"482.000", "Yes", "8 MHz", "Known"},
                                         {"858.000", "No", "8 MHz", "Top"}}));
    d.Close();
  });
  EXPECT_TRUE(Logged("506.000 - analog\n"));
}

// The plug-in switches the antenna supply from nPolarity at every tune, so
// the scan must start with it as the box shows.
TEST_F(DvbtTest, ScanPowersTheAntennaAsTheBoxSays) {
  struct Case {
    const char* what;
    unsigned caps;
    int before;
    bool click;  // toggles the box from what nPolarity showed
    int during;
  };
  // The "unticked" case starts with 1, so the box opens ticked and the click clears it, giving 0.
  // In the last case the record holds 1, but a source without the capability must still be scanned
  // with 0.
  const Case cases[] = {
      {"ticked", ZV_CAP_ANTENNA_POWER, 0, true, 1},
      {"unticked", ZV_CAP_ANTENNA_POWER, 1, true, 0},
      {"left ticked", ZV_CAP_ANTENNA_POWER, 1, false, 1},
      {"no switchable power", 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    // Done anew in each pass because the tune log counts from the latest Use; the check for a
    // non-empty log then concerns this pass alone.
    UseSource("transmitter=482000,0,8,digital");
    host().dwSourceCaps = c.caps;
    src().nPolarity = c.before;
    int polarity_while_scanning = -1;
    RunDvbt([&](ScriptedDialog& d) {
      d.Choose(kDvbtBandplan, "UK UHF");
      if (c.click) d.Click(kDvbtAntennaPower);
      d.Click("Scan");
      // Read straight after the click, before any update is handled, so the value must already be
      // in place when the click returns.
      polarity_while_scanning = src().nPolarity;
      WaitForScan(d);
      d.Close();
    });
    EXPECT_EQ(polarity_while_scanning, c.during) << c.what;
    EXPECT_FALSE(TuneLog().empty()) << c.what;
  }
}

TEST_F(DvbtTest, StatusLineSaysWhatOfTheListFileWasNotReadAndCancelKeepsIt) {
  std::vector<std::string> lines;
  // Seventy lines against a capacity of 64 leave the six that the status line reports.
  for (int k = 0; k < 70; ++k) lines.push_back(std::to_string(474000 + 8000 * k) + "\t2\t0\tm");
  WriteLines("DVBT.lst", lines);
  const std::string before = ReadBytes("DVBT.lst");
  RunDvbt([&](ScriptedDialog& d) {
    EXPECT_EQ(d.Text(kDvbtStatus), "DVBT.lst holds more than 64 muxes: 6 lines are kept in it unread");
    EXPECT_EQ(host().nDVBTMuxCount, ZV_DVBT_MUXES);
    d.Click("Cancel");
  });
  // Closing saves the list, and the save must carry the six unread lines along; writing just the
  // loaded entries would shorten the user's file.
  EXPECT_EQ(ReadBytes("DVBT.lst"), before);
}

TEST_F(DvbtTest, StoppedScanKeepsWhatItFound) {
  // In steps of 8000 from 474000, the plan's 48th and last frequency is 850000. The second
  // transmitter therefore stays out of the list if the scan stops anywhere before its end.
  UseSource("transmitter=490000,0,8,digital transmitter=850000,0,8,digital delay=2");
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "UK UHF");
    d.Click("Scan");
    PumpUntil(d, [&] { return host().nDVBTMuxCount == 1; });
    // While the scan runs, the list cannot be edited.
    EXPECT_FALSE(d.Enabled(kDvbtEdit));
    EXPECT_FALSE(d.Enabled(kDvbtDelete));
    // The button now reads "Stop", and the click merely requests the end. The editing buttons come
    // back once the remaining updates have been handled and the scan thread is gone.
    d.Click(kDvbtScan);
    EXPECT_EQ(d.Text(kDvbtScan), "Stop");  // until the scan has ended
    WaitForScan(d);
    EXPECT_EQ(d.Text(kDvbtScan), "Scan");
    EXPECT_TRUE(d.Enabled(kDvbtEdit));
    EXPECT_TRUE(d.Enabled(kDvbtDelete));
    EXPECT_EQ(Rows(d, kDvbtMuxList),
              (std::vector<std::vector<std::string>>{{"490.000", "No", "8 MHz", ""}}));
    EXPECT_EQ(d.ProgressPos(kDvbtProgress), 0);
    d.Close();
  });
  EXPECT_LT(TuneLog().size(), 48u * 3);
  EXPECT_EQ(src().fQuiet, 0);
  EXPECT_EQ(ReadBytes("DVBT.lst"), "490000\t2\t0\t\r\n");
}

// Tune, Cancel and the close box must each end a scan in progress before the dialog goes away.
// They differ in the frequency left behind: Tune stores the typed 177.5 as 177500, the other two
// leave the 1000 from before the scan.
TEST_F(DvbtTest, EveryWayOfClosingStopsTheScan) {
  enum class Way { kTune, kCancel, kCloseBox };
  for (Way way : {Way::kTune, Way::kCancel, Way::kCloseBox}) {
    UseSource("transmitter=474000,0,8,digital delay=2");
    src().nFrequency = 1000;
    const int result = RunDvbt([&](ScriptedDialog& d) {
      d.Choose(kDvbtBandplan, "Complete 500k (8 MHz)");
      d.Click("Scan");
      PumpUntil(d, [&] { return TuneLog().size() >= 3; });
      d.Type(kDvbtFrequency, "177.5");
      if (way == Way::kTune) d.Click("Tune");
      if (way == Way::kCancel) d.Click("Cancel");
      if (way == Way::kCloseBox) d.Close();
      // Checked without pumping first, so closing itself has to see the scan to its end.
      EXPECT_FALSE(ScanRunning(host()));
      EXPECT_FALSE(d.IsOpen());
    });
    EXPECT_EQ(result, way == Way::kTune ? 1 : 0);
    // For Tune, the typed value must be written after the scan has put back its saved 1000; in the
    // other order 1000 would win.
    EXPECT_EQ(src().nFrequency, way == Way::kTune ? 177500 : 1000);
    EXPECT_EQ(src().fQuiet, 0);
    EXPECT_LT(TuneLog().size(), 1496u);
  }
}

TEST_F(DvbtTest, FullListStopsAddingAndTheScanGoesOn) {
  std::vector<std::string> lines;
  // The 64 entries run from 100000 to 100063, below the whole plan, so they fill the list without
  // matching any scanned frequency.
  for (int k = 0; k < ZV_DVBT_MUXES; ++k) lines.push_back(std::to_string(100000 + k) + "\t2\t0\tx");
  WriteLines("DVBT.lst", lines);
  UseSource("transmitter=474000,0,8,digital");
  RunDvbt([&](ScriptedDialog& d) {
    d.Choose(kDvbtBandplan, "Europe UHF");
    d.Click("Scan");
    WaitForScan(d);
    EXPECT_EQ(d.ListRowCount(kDvbtMuxList), ZV_DVBT_MUXES);
    d.Close();
  });
  EXPECT_EQ(host().nDVBTMuxCount, ZV_DVBT_MUXES);
  // One tuning for each of the 49 frequencies from 474000 to 858000: the full list, met at the
  // very first one, did not cut the scan short.
  EXPECT_EQ(TuneLog().size(), 49u);
  EXPECT_TRUE(Logged("474.000 - locked, list full\n"));
  EXPECT_TRUE(Logged("858.000, list full\n"));
}

TEST_F(DvbtTest, SourceWithoutTuneCannotScan) {
  // The first pass runs without the fixture having made any module active, the second with a
  // loaded module that lacks the export. Both must end in the same message and with the buttons
  // usable again.
  for (bool module : {false, true}) {
    if (module) UseSourceWithoutTune();
    RunDvbt([&](ScriptedDialog& d) {
      d.Choose(kDvbtBandplan, "Europe UHF");
      d.Click("Scan");
      WaitForScan(d);
      EXPECT_EQ(d.Text(kDvbtStatus), kCannotScanText);
      EXPECT_EQ(d.Text(kDvbtScan), "Scan");
      EXPECT_TRUE(d.Enabled(kDvbtDelete));
      d.Close();
    });
    EXPECT_TRUE(Logged("SourceHelper: the source has no Zarvelon_Tune; the scan ends\n"));
    EXPECT_EQ(src().fQuiet, 0);
  }
}

// Both flags are set although no scan thread exists. A dialog that took them at face value would
// wait on closing for a thread that can never finish, so the test passes by returning at all with
// Tune's result.
TEST_F(DvbtTest, StaleScanFlagsDoNotHangTheDialog) {
  StoreShared(&host().fScanRunning, 1);
  StoreShared(&host().fScanStop, 1);
  const int result = RunDvbt([&](ScriptedDialog& d) { d.Click("Tune"); });
  EXPECT_EQ(result, 1);
}

}  // namespace
}  // namespace zv::terr::test
