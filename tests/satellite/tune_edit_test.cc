// The tune dialog's small buttons: what needs a selection, and the lists
// after satellites and muxes are added, renamed and removed.
#include <string>
#include <vector>

#include "sourcehelper/satellite/satellite_editing.h"
#include "tests/satellite/tune_fixture.h"

namespace zv::sat::test {
namespace {

using ui::Answer;
using ui::ScriptedDialog;

// Each case opens the dialog afresh with no row chosen and clicks one button. The refusals differ:
// renaming a satellite, adding a mux or deleting a mux beeps, deleting a satellite shows a
// message, and renaming a mux does neither.
TEST_F(TuneTest, ButtonsThatNeedASelection) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  struct Case {
    int button;
    int beeps;
    size_t messages;
    const char* opens;  // the dialog the button opens without a selection
  };
  // Adding a satellite needs none: an empty database starts there.
  const Case cases[] = {{kSatelliteRename, 1, 0, nullptr}, {kSatelliteAdd, 0, 0, "add_satellite"},
                        {kSatelliteDelete, 0, 1, nullptr}, {kMuxAdd, 1, 0, nullptr},
                        {kMuxRename, 0, 0, nullptr},       {kMuxDelete, 1, 0, nullptr}};
  // The expected log grows through the whole loop and is compared once at the end. It comes to
  // seven entries: "dvbs" for each of the six cases, and "add_satellite" right after the second of
  // them.
  std::vector<std::string> opened;
  for (const Case& c : cases) {
    backend().ClearMessages();
    // Messages are cleared for each case, but the beeps are counted as a difference from the value
    // read here.
    const int beeps_before = backend().Beeps();
    opened.push_back("dvbs");
    if (c.opens != nullptr) {
      opened.push_back(c.opens);
      // The answer to the nested dialog has to be in place before the click that opens it.
      // Cancelling it keeps the counts below at one satellite and one mux.
      backend().OnDialog(c.opens, [](ScriptedDialog& d) { d.Click(kEditCancel); });
    }
    Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
      d.Click(c.button);
      d.Close();
    });
    EXPECT_EQ(backend().Beeps() - beeps_before, c.beeps) << c.button;
    EXPECT_EQ(backend().Messages().size(), c.messages) << c.button;
    EXPECT_EQ(host().nSatellites, 1);
    EXPECT_EQ(host().aSatellites[0].nMuxes, 1);
  }
  EXPECT_EQ(backend().Opened(), opened);
}

// By frequency the five muxes interleave as A, B, C, D, E, with B and D in the ADV section. The
// DVB-S list shows only A, C and E, so a row number is not an index into the satellite's mux
// table.
TEST_F(TuneTest, RowsKeepTheirOwnMuxesWhenHiddenMuxesSitBetween) {
  WriteLines("0192.ini", {"[SATTYPE]", "1=0192", "2=Astra 1", "[DVB]", "1=10714,H,22000,34,A",
                         "2=12000,V,27500,34,C", "3=12600,V,27500,34,E", "0=3", "[ADV]",
                         "1=11000,V,27500,2,8,B", "2=12500,H,30000,0,2,D", "0=2"});
  Run(TuneLayout::kAdvanced, [&](ScriptedDialog& d) { d.Close(); });
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    ASSERT_EQ(d.ListRowCount(kMuxList), 3);
    d.SelectRow(kMuxList, 1);  // C
    d.Click(kMuxDelete);
    ASSERT_EQ(d.ListRowCount(kMuxList), 2);
    EXPECT_EQ(host().nCurrentMux, -1);
    const std::vector<std::vector<std::string>> expected = {{"10714", "H", "22000", "A"},
                                                            {"12600", "V", "27500", "E"}};
    // Row 1 goes first because it is the one that moved: E stood at row 2 until C was deleted.
    for (int row : {1, 0}) {
      EXPECT_EQ(d.Row(kMuxList, row), expected[row]);
      d.SelectRow(kMuxList, row);
      EXPECT_EQ(d.Text(kFrequency), expected[row][0]);
      // The mux is looked up through nCurrentMux, not through the row, so a row tied to a hidden
      // neighbour would show up here as a wrong name.
      const MuxEntry& mux = host().aSatellites[0].pMuxes[host().nCurrentMux];
      EXPECT_EQ(std::string(mux.szName), expected[row][3]);
    }
    d.Close();
  });
  // Five muxes less the deleted C. Key 0 holds a section's count, so DVB drops from 3 to 2 while
  // ADV keeps its 2.
  EXPECT_EQ(host().aSatellites[0].nMuxes, 4);
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "0"), "2");
  EXPECT_EQ(ReadKey("0192.ini", "ADV", "0"), "2");
}

// 11111 lies between the two existing frequencies, yet the new mux is expected at the end. Its
// tuning values come from the fields of the tune dialog; the nested dialog supplies only the name.
TEST_F(TuneTest, AddedMuxIsTheLastRowAndSelectsItself) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"10714,H,22000,34,A", "12000,V,27500,34,C"});
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    d.Type(kFrequency, "11111");
    d.Type(kSymbolRate, "29900");
    d.Click(kHorizontal);
    backend().OnDialog("add_mux", [&](ScriptedDialog& add) {
      add.Type(kEditName, "New one");
      add.Click(kEditOk);
    });
    d.Click(kMuxAdd);
    ASSERT_EQ(d.ListRowCount(kMuxList), 3);
    EXPECT_EQ(d.LastEnsuredVisible(kMuxList), 2);
    EXPECT_EQ(d.Row(kMuxList, 2), (std::vector<std::string>{"11111", "H", "29900", "New one"}));
    // Selecting row 0 first overwrites the typed frequency with 10714, so the 11111 read
    // afterwards must come from the new row's own mux.
    d.SelectRow(kMuxList, 0);
    d.SelectRow(kMuxList, 2);
    EXPECT_EQ(d.Text(kFrequency), "11111");
    EXPECT_EQ(host().nCurrentMux, 2);
    d.Close();
  });
  // Key 0 is the count and muxes are numbered from 1, so the third one is stored under key 3.
  EXPECT_EQ(ReadKey("0192.ini", "DVB", "3"), "11111,H,29900,12,New one");
}

TEST_F(TuneTest, AddedSatelliteIsSelectedAsByAClickWhereverItLists) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  src().nFrequency = 11778;
  src().nSymbolRate = 27500;
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    backend().OnDialog("add_satellite", [&](ScriptedDialog& add) {
      add.Type(kEditName, "Astra 2");
      add.Type(kEditPosition, "28.2");
      add.Click(kEditOk);
    });
    d.Click(kSatelliteAdd);
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 2);
    EXPECT_EQ(d.Row(kSatelliteList, 0), (std::vector<std::string>{"28.2 E", "Astra 2"}));
    // The new one, listed before the one that was chosen, is chosen now and
    // scrolled to; like a click it takes the tuned satellite's mark away.
    EXPECT_EQ(d.ListSelection(kSatelliteList), 0);
    EXPECT_EQ(d.LastEnsuredVisible(kSatelliteList), 0);
    EXPECT_FALSE(d.Highlighted(kSatelliteList, 1));
    EXPECT_EQ(d.ListRowCount(kMuxList), 0);
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes on Astra 2");
    EXPECT_EQ(host().nCurrentSatellite, 0);
    d.Close();
  });
  // The file name is the position in tenths of a degree, padded to four digits: 28.2 gives 0282.
  EXPECT_EQ(ReadKey("0282.ini", "SATTYPE", "2"), "Astra 2");
}

// Only the name is typed, so the position and with it the file 0192.ini stay the same. The new
// name has to reach the list cell, the host record and the file.
TEST_F(TuneTest, RenamedSatelliteBecomesTheCurrentName) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    backend().OnDialog("edit_satellite", [&](ScriptedDialog& edit) {
      edit.Type(kEditName, "Astra 1KR");
      edit.Click(kEditOk);
    });
    d.Click(kSatelliteRename);
    EXPECT_EQ(d.Cell(kSatelliteList, 0, 1), "Astra 1KR");
    d.Close();
  });
  EXPECT_EQ(std::string(host().szCurrentSatellite), "Astra 1KR");
  EXPECT_EQ(ReadKey("0192.ini", "SATTYPE", "2"), "Astra 1KR");
}

TEST_F(TuneTest, DeletedSatelliteLeavesTheListsRefilled) {
  WriteSatellite("0192.ini", "0192", "Astra 1", {"11778,V,27500,00,"});
  WriteSatellite("0130.ini", "0130", "Hotbird", {"11034,V,27500,34,"});
  // The confirmation appears during the click, so its answer is queued before the dialog runs.
  backend().QueueAnswer(Answer::kYes);
  Run(TuneLayout::kDvbs, [&](ScriptedDialog& d) {
    d.SelectRow(kSatelliteList, 0);
    d.Click(kSatelliteDelete);
    // Hotbird moves up into row 0, the row that was selected, but must not inherit the selection:
    // list and host record both go to -1.
    ASSERT_EQ(d.ListRowCount(kSatelliteList), 1);
    EXPECT_EQ(d.Cell(kSatelliteList, 0, 1), "Hotbird");
    EXPECT_EQ(d.ListSelection(kSatelliteList), -1);
    EXPECT_EQ(d.ListRowCount(kMuxList), 0);
    EXPECT_EQ(host().nCurrentSatellite, -1);
    // The mux list's title names no satellite.
    EXPECT_EQ(d.Text(kMuxTitle), "Muxes");
    d.Click(kMoveDish);  // nothing selected any more
    d.Close();
  });
  ASSERT_EQ(backend().Messages().size(), 2u);
  EXPECT_EQ(backend().Messages()[0].text, "Are you sure you want to remove satellite \"Astra 1\"?");
  EXPECT_EQ(backend().Messages()[1].text, "Select the satellite you wish to move to first");
  EXPECT_FALSE(std::filesystem::exists(folder() + "0192.ini"));
}

}  // namespace
}  // namespace zv::sat::test
